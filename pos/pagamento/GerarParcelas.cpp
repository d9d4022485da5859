#include "pos/pagamento/GerarParcelas.h"

#include <algorithm>

namespace
{
// The due date of one instalment: the sale date plus the schedule's days, moved to the method's
// fixed day of that month when it has one. A 0-day instalment is the down payment handed over
// with the sale: it falls on the sale's day whatever the fixed day.
QDate Vencimento(const QDate& emissao, int dias, int vencimentoDia)
{
    QDate data = emissao.addDays(dias);
    if (vencimentoDia > 0 && dias > 0)
        data = QDate(data.year(), data.month(), std::min(vencimentoDia, data.daysInMonth()));
    return data;
}
} // namespace

QString MensagemParcelasAbaixoDeUm()
{
    return QStringLiteral(" Quantidades de parcelas abaixo de 1. Não é possivel prosseguir.\r\n\r\n"
                          "Verique o cadastro da forma de pagamento, no campo \"PRAZOS\" ");
}

QString DocumentoParcela(int idVenda, int numero)
{
    return QStringLiteral("%1/%2").arg(idVenda).arg(numero, 3, 10, QLatin1Char('0'));
}

Currency TotalParcelado(Currency valor, Currency acrescimo, Currency desconto)
{
    Currency total = valor.isNegative() ? Currency() : valor;
    // Surcharge, then discount, once on the total, kept to four decimals.
    total = Currency::multiplicarDividirABNT(total, Currency(100) + acrescimo, Currency(100), 4);
    total = Currency::multiplicarDividirABNT(total, Currency(100) - desconto, Currency(100), 4);
    // The customer owes whole cents: rounded once here, the instalments add up to it exactly
    // (a remainder taken from four decimals could round to a cent either way by NBR 5891).
    return total.arredondarABNT(2);
}

Currency ValorCoberto(Currency total, Currency acrescimo, Currency desconto)
{
    if ((acrescimo.isZero() && desconto.isZero()) || desconto >= Currency(100) || acrescimo <= Currency(-100) ||
        total <= Currency())
        return total;
    const Currency semDesconto = Currency::multiplicarDividirABNT(total, Currency(100), Currency(100) - desconto, 4);
    const Currency quociente = Currency::multiplicarDividirABNT(semDesconto, Currency(100), Currency(100) + acrescimo, 2);
    // The split rounds twice, so the plain quotient may miss by a cent: the nearest amount that
    // gives the total back is the one that was split.
    const Currency centavo = Currency::fromRaw(Currency::Escala / 100);
    for (int passo : {0, 1, -1, 2, -2}) {
        const Currency candidato = quociente + centavo * passo;
        if (candidato >= Currency() && TotalParcelado(candidato, acrescimo, desconto) == total)
            return candidato;
    }
    return quociente;
}

QList<Currency> ValoresParcelas(Currency total, int quantidade, bool centavosNaPrimeira, bool arredondar)
{
    QList<Currency> r;
    if (quantidade < 1)
        return r;
    Currency parcela = Currency::multiplicarDividirABNT(total, Currency(1), Currency(quantidade), 2);
    if (arredondar) {
        // Whole reais: the quotient cut, never rounded up, so that the rest is never negative.
        const std::int64_t real = Currency::Escala;
        const std::int64_t cortado = Currency::multiplicarDividirABNT(total, Currency(1), Currency(quantidade), 4).raw() / real;
        // Below one real each, whole reais would leave instalments of 0,00: the cents' split stays.
        if (cortado > 0)
            parcela = Currency::fromRaw(cortado * real);
    }
    const Currency resto = (total - parcela * quantidade).arredondarABNT(2);
    for (int i = 0; i < quantidade; ++i)
        r.append(parcela);
    r[centavosNaPrimeira ? 0 : quantidade - 1] += resto;
    return r;
}

bool CentavosNaPrimeira(const QString& arredondar) { return arredondar.trimmed() != u"U"; }

bool ArredondarParcelas(const QString& arredSN) { return arredSN.trimmed() == u"SIM"; }

TResultadoParcelas GerarParcelas(Currency valor, const TPrazosFormaPagto& prazos, const QDate& emissao)
{
    TResultadoParcelas resultado;
    const int qtParc = static_cast<int>(prazos.DIAS.size());
    if (qtParc < 1)
    {
        // Which method lacks its terms, so the owner knows what to correct.
        resultado.recusa = MensagemParcelasAbaixoDeUm();
        if (!prazos.NOME.isEmpty())
            resultado.recusa += QStringLiteral("\r\nForma de pagamento sem prazos: %1 (código %2).")
                                    .arg(prazos.NOME)
                                    .arg(prazos.CODIGO);
        return resultado;
    }
    const Currency ttNota = TotalParcelado(valor, prazos.ACRESCIMO, prazos.DESCONTO);
    const QList<Currency> valores = ValoresParcelas(ttNota, qtParc, prazos.CENTAVOS_NA_PRIMEIRA, prazos.ARREDONDAR);
    const Currency vlrParc = valores.at(prazos.CENTAVOS_NA_PRIMEIRA ? qtParc - 1 : 0);
    if (prazos.PARCELAMINIMA > Currency() && vlrParc < prazos.PARCELAMINIMA)
    {
        resultado.recusa = QStringLiteral("Não atingiu parcela minima exigida pelo sistema. \r\n\r\n"
                                          "Parcela minima exigida...: R$ ")
                           + prazos.PARCELAMINIMA.toText(2) + QStringLiteral("\r\nParcela do cliente.......: R$ ")
                           + vlrParc.toText(2);
        return resultado;
    }
    for (int i = 0; i < qtParc; ++i)
    {
        TParcelaGerada parcela;
        parcela.numero = i + 1;
        parcela.vencimento = Vencimento(emissao, prazos.DIAS[i], prazos.VENCIMENTO_DIA);
        parcela.valor = valores.at(i);
        // Paid means handed over: only the 0-day instalment, never one a fixed day lands on the
        // sale's date.
        parcela.quitado = prazos.DIAS[i] == 0;
        resultado.total += parcela.valor;
        resultado.parcelas.append(parcela);
    }
    return resultado;
}
