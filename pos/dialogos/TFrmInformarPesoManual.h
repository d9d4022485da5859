#pragma once

// "Peso do Produto": the weight typed when no scale is connected (digits, "," and ".";
// backspace and Enter).

#include <optional>

#include "platform/money/Currency.h"
#include "pos/dialogos/TDialogoPDV.h"

class QLineEdit;

class TFrmInformarPesoManual : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmInformarPesoManual(QWidget* AOwner = nullptr);
    QLineEdit* EditPeso = nullptr;

    // The weight typed; nothing when left.
    static std::optional<Currency> Executar(QWidget* AOwner);

    // A text the typed-amount reader refuses keeps the dialog open after its message.
    bool Confirmar() override;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
};
