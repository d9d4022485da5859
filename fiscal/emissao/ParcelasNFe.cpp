/*
 * Splits a sale's total into dated instalments for a payment method, and checks and sets up the
 * payment tab for a payment type string. DividirParcelas adjusts the total with TotalAjustado,
 * splits it with ValoresParcelas, rejects a split below the method's minimum instalment and dates
 * each instalment with Vencimento. UsaContasReceber and UsaCartao classify the type strings, and
 * both ValidarParcelas and ConfigurarAbaPagamento rest on them.
 */
#include "fiscal/emissao/ParcelasNFe.h"

#include <algorithm>

#include "platform/money/Format.h"
#include "pos/pagamento/GerarParcelas.h"

namespace ParcelasNFe {

namespace {

const Currency Cem(100);

QString moeda(Currency aValor)
{
    return FormatFloat(u"###,###,##0.00", aValor);
}

} // namespace

QString TituloParcelas(TDestinoParcelas aDestino)
{
    return aDestino == TDestinoParcelas::ContasReceber ? QStringLiteral("Contas a Receber")
                                                       : QStringLiteral("Cartão de Credito ou Debito");
}

Currency TotalAjustado(Currency aTotal, Currency aAcrescimo, Currency aDesconto)
{
    // The surcharge and then the discount are percentages, each step rounded to four decimals: a
    // total of 1000 with 10 and 5 gives 1100, then 1045.
    const Currency comAcrescimo = Currency::multiplicarDividirABNT(aTotal, Cem + aAcrescimo, Cem, 4);
    return Currency::multiplicarDividirABNT(comAcrescimo, Cem - aDesconto, Cem, 4);
}

TResultadoParcelas DividirParcelas(Currency aTotal, const TFormaParcelamento& aForma, const QDate& aEmissao,
                                   TDestinoParcelas aDestino)
{
    TResultadoParcelas r;
    r.Titulo = TituloParcelas(aDestino);
    const int quantidade = static_cast<int>(aForma.DIAS.size());
    // No DIAS entries means no instalments, so only the title and the message come back.
    if (quantidade < 1) {
        r.Mensagem = QStringLiteral(" Quantidades de parcelas abaixo de 1. Não é possivel prosseguir.\r\n\r\nVerique o "
                                    "cadastro da forma de pagamento, no campo \"PRAZOS\" ");
        return r;
    }
    // A negative total counts as zero, and the adjusted total is rounded to cents before it is
    // split.
    const Currency total = TotalAjustado(std::max(aTotal, Currency()), aForma.ACRESCIMO, aForma.DESCONTO);
    // The counter's split, where the method's "Centavos" and "Arredondar" put the cents.
    const QList<Currency> valores =
        ValoresParcelas(total.arredondarABNT(2), quantidade, aForma.CENTAVOS_NA_PRIMEIRA, aForma.ARREDONDAR);
    // The minimum is checked against the last value when CENTAVOS_NA_PRIMEIRA is set, otherwise
    // against the first.
    const Currency parcela = valores.at(aForma.CENTAVOS_NA_PRIMEIRA ? quantidade - 1 : 0);
    if (aForma.PARCELAMINIMA > Currency() && aForma.PARCELAMINIMA > parcela) {
        r.Mensagem = QStringLiteral("Não atingiu parcela minima exigida pelo sistema. \r\n\r\nParcela minima exigida...: R$ ") +
                     moeda(aForma.PARCELAMINIMA) + QStringLiteral("\r\nParcela do cliente.......: R$ ") + moeda(parcela);
        return r;
    }
    // Instalments are numbered from 1, and each takes its due date from its own DIAS entry.
    for (int i = 1; i <= quantidade; ++i)
        r.Parcelas.append({i, Vencimento(aForma, aEmissao, i), valores.at(i - 1)});
    return r;
}

QDate Vencimento(const TFormaParcelamento& aForma, const QDate& aEmissao, int aNumero)
{
    // A number outside 1 to the count of DIAS falls back to the issue date.
    if (aNumero < 1 || aNumero > aForma.DIAS.size())
        return aEmissao;
    QDate vencimento = aEmissao.addDays(aForma.DIAS.at(aNumero - 1));
    // A fixed due day moves the date to that day of the same month, capped at the month's length:
    // day 31 in a 30-day month gives the 30th.
    if (aForma.VENCIMENTO_DIA > 0) {
        const QDate inicio(vencimento.year(), vencimento.month(), 1);
        vencimento = QDate(inicio.year(), inicio.month(), std::min(aForma.VENCIMENTO_DIA, inicio.daysInMonth()));
    }
    return vencimento;
}

QString DocumentoParcela(int aVenda, int aNumero)
{
    // Sale 57, instalment 3 gives "57/003".
    return QString::number(aVenda) + u'/' + QStringLiteral("%1").arg(aNumero, 3, 10, QLatin1Char('0'));
}

bool UsaContasReceber(const QString& aTipoPagamento)
{
    return aTipoPagamento == u"FPCREDITOLOJA" || aTipoPagamento == u"FBOLETO" || aTipoPagamento == u"FPCHEQUE";
}

bool UsaCartao(const QString& aTipoPagamento)
{
    return aTipoPagamento == u"FPCARTAODEBITO" || aTipoPagamento == u"FPCARTAOCREDITO";
}

QString ValidarParcelas(const QString& aTipoPagamento, bool aExistem, Currency aSoma, Currency aTotalAjustado)
{
    const bool receber = UsaContasReceber(aTipoPagamento);
    // An empty result means valid, so types that neither bill nor use a card always pass.
    if (!receber && !UsaCartao(aTipoPagamento))
        return {};
    if (!aExistem)
        return receber ? QStringLiteral("Nenhuma parcela encontrada para validação")
                       : QStringLiteral("Nenhuma transação de cartão encontrada");
    const Currency diferenca = (aSoma - aTotalAjustado).abs();
    // A difference up to Currency::fromRaw(100) either way is accepted.
    if (diferenca <= Currency::fromRaw(100))
        return {};
    // The amounts keep the decimal point of the message as it has always read.
    const QString cabecalho = receber ? QStringLiteral("Divergência nos valores:\r\nTotal Parcelas: R$ ")
                                      : QStringLiteral("Divergência no pagamento com cartão:\r\nTotal Cartão: R$ ");
    return cabecalho + aSoma.toXml(2) + QStringLiteral("\r\nTotal NFe: R$ ") + aTotalAjustado.toXml(2) +
           QStringLiteral("\r\nDiferença: R$ ") + diferenca.toXml(2);
}

TAbaPagamento ConfigurarAbaPagamento(const QString& aTipoPagamento)
{
    TAbaPagamento a;
    a.PainelContasReceber = UsaContasReceber(aTipoPagamento);
    a.CaixaCartao = UsaCartao(aTipoPagamento);
    a.Debito = aTipoPagamento == u"FPCARTAODEBITO";
    if (a.CaixaCartao)
        a.Tipo = a.Debito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
    // The sale's card data is cleared whenever the type is not a card.
    a.LimparCartaoVenda = !a.CaixaCartao;
    a.AbaVisivel = a.PainelContasReceber || a.CaixaCartao;
    return a;
}

} // namespace ParcelasNFe
