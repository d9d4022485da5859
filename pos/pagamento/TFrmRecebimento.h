#pragma once

// "Recebimento": the amount of one payment step ("Informe valor"), typed with two decimals.
// F5 or Enter confirms an amount above zero; Esc leaves.

#include <optional>

#include "platform/money/Currency.h"
#include "pos/dialogos/TDialogoPDV.h"

class QLabel;
class QLineEdit;

class TFrmRecebimento : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmRecebimento(QWidget* AOwner = nullptr);

    bool FCartao = false;
    QString FTipo;
    Currency FVReceber;
    Currency FVRecebido;
    QLabel* lblTipoPagamento = nullptr;
    QLineEdit* EditValor = nullptr;

    bool Confirmar() override;
    // The amount typed; nothing when left.
    static std::optional<Currency> Executar(QWidget* AOwner, const QString& ATitulo, bool ACartao, const QString& ATipo,
                                            Currency AReceber);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
};
