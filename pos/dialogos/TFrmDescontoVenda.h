#pragma once

// The item discount (Shift+D): "A Receber", "Desconto %" or "Valor", each edit following the
// other (TFrmDescontoVendaLogica). Functionality code "FrmDescontoVenda": the owner grants
// discounts per user. F5 confirms, Esc leaves, Enter moves to the next control.

#include <optional>

#include "core/TfrmUniversal.h"
#include "platform/money/Currency.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmDescontoVenda : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmDescontoVenda(QWidget* AOwner = nullptr);
    void FormCreate() override;

    QLabel* lblReceber = nullptr;
    QLineEdit* EditDesconto = nullptr;
    QLineEdit* EditDescontoValor = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;

    [[nodiscard]] TFrmDescontoVendaLogica& Logica() { return FLogica; }
    void Abrir(Currency aPercentual, Currency aReceber);
    void ConfirmarClick();

    // Without the right: "Você não tem permissão ..." and nothing. The percentage confirmed (4
    // decimals) with the amount typed, if any; nothing when left.
    static std::optional<TDescontoItem> Executar(QWidget* AOwner, Currency aPercentual, Currency aReceber);

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Mostrar();
    TFrmDescontoVendaLogica FLogica;
};
