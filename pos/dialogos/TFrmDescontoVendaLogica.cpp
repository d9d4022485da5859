/*
 * Keeps the discount dialog's two edit texts in step. Abrir fills both texts from the item's
 * percentage and total, and the Tecla methods record which edit was typed in last. On leaving,
 * only the Sair method for that edit reads its text and rewrites the other edit. FPercentual and
 * FValor carry the result between calls, and a refused entry sets the percentage to zero and drops
 * the amount.
 */
#include "pos/dialogos/TFrmDescontoVendaLogica.h"

#include "core/TfrmUniversal.h"
#include "core/ValorDigitado.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// An information box with an empty title and only an OK button.
void mostrar(const QString& texto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), texto,
                                                StandardButtons::Ok);
}

} // namespace

bool TFrmDescontoVendaLogica::TemDireitoDesconto()
{
    return TfrmUniversal::TemPermissaoCodigo(QStringLiteral("FrmDescontoVenda"), QStringLiteral("VISUALIZAR"));
}

void TFrmDescontoVendaLogica::Abrir(Currency aPercentual, Currency aReceber)
{
    FReceber = aReceber;
    FPercentual = aPercentual;
    FValor.reset();
    // With both modes off, leaving either edit before a key is typed keeps the texts written here.
    FEditPercent = false;
    FEditValor = false;
    EditDesconto = aPercentual.toText(2);
    // The amount shown follows the percentage: 10 % of a total of 80,00 shows 8,00.
    EditDescontoValor = Currency::multiplicarDividirABNT(aReceber, aPercentual, Currency(100), 2).toText(2);
}

QString TFrmDescontoVendaLogica::TextoReceber() const
{
    return QStringLiteral("A Receber: R$ ") + FReceber.toText(2);
}

void TFrmDescontoVendaLogica::TeclaPercentual()
{
    FEditPercent = true;
    FEditValor = false;
}

void TFrmDescontoVendaLogica::TeclaValor()
{
    FEditPercent = false;
    FEditValor = true;
}

bool TFrmDescontoVendaLogica::SairPercentual()
{
    if (!FEditPercent)
        return true;
    const std::optional<Currency> lido = ValorDigitado::Ler(EditDesconto);
    // An unreadable text becomes 0 only so that the comparison can run; it still takes the refusal
    // branch through !lido.
    const Currency percentual = lido.value_or(Currency()).arredondarABNT(2);
    if (!lido || percentual > Currency(100)) {
        // Only a number above 100 gets the message; an unreadable text is cleared without one.
        if (lido)
            mostrar(QStringLiteral("Limite é 100%"));
        EditDesconto.clear();
        FPercentual = Currency();
        FValor.reset();
        return false;
    }
    FPercentual = percentual;
    FValor.reset();
    EditDesconto = percentual.toText(2);
    EditDescontoValor = Currency::multiplicarDividirABNT(FReceber, percentual, Currency(100), 2).toText(2);
    return true;
}

bool TFrmDescontoVendaLogica::SairValor()
{
    if (!FEditValor)
        return true;
    const std::optional<Currency> lido = ValorDigitado::Ler(EditDescontoValor);
    const Currency valor = lido.value_or(Currency()).arredondarABNT(2);
    if (!lido || valor > FReceber) {
        if (lido)
            mostrar(QStringLiteral("Limite é R$ ") + FReceber.toText(2));
        EditDescontoValor.clear();
        FPercentual = Currency();
        FValor.reset();
        return false;
    }
    FValor = valor;
    // The percentage is computed back from the amount to four decimals, and a zero total gives 0 %
    // instead of a division by zero: 8,00 off 80,00 gives 10,0000, and the edit shows it as 10,00.
    FPercentual = FReceber > Currency()
                      ? Currency::multiplicarDividirABNT(valor, Currency(100), FReceber, 4)
                      : Currency();
    EditDescontoValor = valor.toText(2);
    EditDesconto = FPercentual.toText(2);
    return true;
}
