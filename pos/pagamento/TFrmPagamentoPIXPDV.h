#pragma once

// "Pagamento PIX": the static PIX code of the amount, as text and as a QR code on the screen,
// for the customer's bank app; the operator confirms when the payment shows on the account.
// Nothing is sent anywhere.

#include <QDialog>
#include <QImage>

#include "platform/money/Currency.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFrmPagamentoPIXPDV : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmPagamentoPIXPDV(QWidget* AOwner = nullptr);

    int FIDVenda = 0;
    Currency FValorReceber;
    QString FInfoAdicional;
    bool FQRCodeGerado = false;

    QLineEdit* fleQREValor = nullptr;
    QLineEdit* edtQREInfoAdicional = nullptr;
    QPlainTextEdit* mQRE = nullptr;
    QLabel* imgQRE = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnSair = nullptr;

    // False with "Valor deve ser maior que zero para gerar PIX." for an amount not above zero;
    // otherwise the window, true exactly when the operator confirmed.
    static bool ExibirPagamentoPIX(int AIDVenda, const QString& AInfoAdicional, Currency AValor, QWidget* AOwner = nullptr);

    // Fills the window and draws the code; on a failure shows "Erro: " + text and gives false
    // (the window then closes with Cancel).
    bool GerarCodigo();
    void ConfirmaClick();
    // The QR code of `texto` (byte mode, level M) with a quiet zone of one module, each module a
    // square of whole pixels as large as fits in `lado`. Null when it cannot be encoded.
    [[nodiscard]] static QImage ImagemQRCode(const QString& texto, int lado);

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;
    void done(int AResultado) override;
};
