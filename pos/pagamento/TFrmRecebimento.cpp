/*
 * Asks for the amount of one payment step in a modal dialog whose line edit starts at "0,00" and
 * accepts digits, dots and a comma with at most two decimals. Executar builds the dialog on the
 * stack, fills its fields and label from the arguments, runs it and returns FVRecebido only when
 * the dialog ends accepted. Enter in the edit is caught by eventFilter and handed to the base's
 * ConfirmarClick. Confirmar keeps the dialog open, with focus back on the edit, unless the text
 * reads as an amount above zero once rounded to two places.
 */
#include "pos/pagamento/TFrmRecebimento.h"
#include "core/ValorDigitado.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "core/TSistemaMensagens.h"

TFrmRecebimento::TFrmRecebimento(QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmRecebimento"), QStringLiteral("Recebimento"), AOwner)
{
    auto* cabecalho = new QLabel(QStringLiteral("Informe valor"), this);
    cabecalho->setObjectName(QStringLiteral("lblInformeValor"));
    lblTipoPagamento = new QLabel(this);
    lblTipoPagamento->setObjectName(QStringLiteral("lblTipoPagamento"));
    EditValor = new QLineEdit(QStringLiteral("0,00"), this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    EditValor->setAlignment(Qt::AlignRight);
    // Full-match rule: "1.234,5" and "12," are accepted while typing, but "1,234" is not, because
    // the comma part allows at most two digits.
    EditValor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*(,[0-9]{0,2})?")), this));
    // Lets eventFilter see the edit's key presses before the edit handles them.
    EditValor->installEventFilter(this);
    Corpo->addWidget(cabecalho);
    Corpo->addWidget(lblTipoPagamento);
    Corpo->addWidget(EditValor);
}

bool TFrmRecebimento::Confirmar()
{
    // An empty optional means the text could not be read as an amount; returning false keeps the
    // dialog open.
    const std::optional<Currency> lido = ValorDigitado::Ler(EditValor->text());
    if (!lido) {
        EditValor->setFocus();
        return false;
    }
    const Currency valor = lido->arredondarABNT(2);
    // Zero or less is refused, so a dialog confirmed with the initial "0,00" warns instead of
    // recording a payment.
    if (valor <= Currency())
    {
        TSistemaMensagens::Avisar(QStringLiteral("Nenhum valor informado."));
        EditValor->setFocus();
        return false;
    }
    FVRecebido = valor;
    return true;
}

bool TFrmRecebimento::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == EditValor && AEvento->type() == QEvent::KeyPress)
    {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        {
            ConfirmarClick();
            // Returning true consumes the key, so the edit does not also process Enter.
            return true;
        }
    }
    return TDialogoPDV::eventFilter(AObjeto, AEvento);
}

std::optional<Currency> TFrmRecebimento::Executar(QWidget* AOwner, const QString& ATitulo, bool ACartao,
                                                  const QString& ATipo, Currency AReceber)
{
    TFrmRecebimento janela(AOwner);
    janela.FCartao = ACartao;
    janela.FTipo = ATipo;
    janela.FVReceber = AReceber;
    janela.lblTipoPagamento->setText(ATitulo);
    // Selecting the text makes the first keystroke replace "0,00".
    janela.EditValor->selectAll();
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.FVRecebido;
}
