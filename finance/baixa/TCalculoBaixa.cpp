/*
 * Works out the amounts of a title's settlement. Empty or non-positive rates and charges become 0,
 * the value is rounded to cents, and the discount and interest rates become cent amounts of that
 * value. The charges' total and the amount paid follow from those amounts. Resto and RecusaPartes
 * start from the same cent value through ValorEmCentavos, so the computed figures, the balance and
 * the check of the stored parts all use one rounding.
 */
#include "finance/baixa/TCalculoBaixa.h"

#include "core/TUtilitarios.h"
#include "platform/money/Format.h"
#include "platform/money/Percentage.h"

namespace {

// An empty or non-positive field becomes 0.
void ZerarNaoPositivo(std::optional<Currency>& ACampo)
{
    // An empty optional and a zero or negative value both end as Currency(0). The dereferences
    // below never meet an empty field for the seven fields zeroed here.
    if (!ACampo || *ACampo <= Currency(0))
        ACampo = Currency(0);
}

} // namespace

void TCalculoBaixa::CalcularValoresBaixa(TValoresBaixa& AValores)
{
    // VALOR and VALOR_PAGO are left out. VALOR is taken on its own below, and VALOR_PAGO is
    // overwritten at the end. DESCONTOVALOR and DESPESAS_TOTAL are zeroed here only to be
    // recomputed.
    for (std::optional<Currency>* campo :
         {&AValores.DESCONTO, &AValores.DESPESAS_JUROS, &AValores.DESCONTOVALOR,
          &AValores.DESPESAS_TOTAL, &AValores.DESPESAS_BOLETO, &AValores.DESPESAS_CARTORIO,
          &AValores.DESPESAS_MULTA})
        ZerarNaoPositivo(*campo);

    // An empty VALOR counts as 0. The cent value is written back, so 66,6667 leaves here as 66,67,
    // and the rates below apply to that figure.
    const Currency valor = ValorEmCentavos(AValores.VALOR.value_or(Currency(0)));
    AValores.VALOR = valor;
    // Money is cents: each rate's amount is rounded once, here, before anything adds it up,
    // stores it or moves it.
    const Currency nValorDesconto =
        TUtilitarios::GetValorPercentualCentavos(valor, Percentage(*AValores.DESCONTO));
    const Currency nValorjuros =
        TUtilitarios::GetValorPercentualCentavos(valor, Percentage(*AValores.DESPESAS_JUROS));

    AValores.DESPESAS_JUROSVALOR = nValorjuros;
    AValores.DESCONTOVALOR = nValorDesconto;
    AValores.DESPESAS_TOTAL = *AValores.DESPESAS_BOLETO + nValorjuros
                              + *AValores.DESPESAS_CARTORIO + *AValores.DESPESAS_MULTA;
    // Worked example: value 100,00, discount 10 % (10,00), interest 2 % (2,00), bank slip 3,50, no
    // fine or notary charges. DESPESAS_TOTAL is 2,00 + 3,50 = 5,50, and VALOR_PAGO is 100,00 -
    // 10,00 + 5,50 = 95,50.
    AValores.VALOR_PAGO = valor - nValorDesconto + *AValores.DESPESAS_TOTAL;
}

Currency TCalculoBaixa::ValorEmCentavos(Currency AValor)
{
    return AValor.arredondarABNT(2);
}

TRestoBaixa TCalculoBaixa::Resto(Currency AValor, Currency APago, Currency ADesconto, Currency ADespesas)
{
    TRestoBaixa r;
    r.Real = AValor.arredondarABNT(2);
    // Each part is rounded before the sum and the sum once more. Charges are taken off what was
    // paid first. Example: paid 95,50, charges 5,50, discount 10,00 gives Quitado 100,00, so a
    // title of 100,00 has Saldo 0. Paid 50,00 with nothing else gives Saldo 50,00.
    r.Quitado = (APago.arredondarABNT(2) - ADespesas.arredondarABNT(2) + ADesconto.arredondarABNT(2)).arredondarABNT(2);
    r.Saldo = (r.Real - r.Quitado).arredondarABNT(2);
    return r;
}

QString TCalculoBaixa::RecusaPartes(Currency AValor, const TValoresBaixa& AValores)
{
    const Currency valor = ValorEmCentavos(AValor);
    const auto v = [](const std::optional<Currency>& c) { return c.value_or(Currency(0)); };
    const auto reais = [](Currency c) { return QStringLiteral("R$ ") + FormatFloat(u"#,##0.00", c); };
    // Empty fields count as 0, and the total must match the sum exactly. A total of 5,50 with
    // interest 2,00 and slip 3,50 passes; a total of 6,00 is refused with both figures.
    const Currency partes = v(AValores.DESPESAS_JUROSVALOR) + v(AValores.DESPESAS_MULTA) +
                            v(AValores.DESPESAS_CARTORIO) + v(AValores.DESPESAS_BOLETO);
    if (v(AValores.DESPESAS_TOTAL) != partes)
        return QStringLiteral("A despesa total (%1) não é a soma de juros, multa, cartório e outras despesas (%2).")
            .arg(reais(v(AValores.DESPESAS_TOTAL)), reais(partes));
    const Currency desconto = v(AValores.DESCONTOVALOR);
    if (desconto < Currency(0) || desconto > valor)
        return QStringLiteral("O desconto (%1) não pode passar do valor do título (%2).").arg(reais(desconto), reais(valor));
    // The checks run in order and only the first failure is returned. With 100,00 - 10,00 + 5,50,
    // the amount owed is 95,50. A payment of 96,00 is refused, while 50,00 passes and leaves a
    // balance.
    const Currency devido = valor - desconto + v(AValores.DESPESAS_TOTAL);
    const Currency pago = v(AValores.VALOR_PAGO);
    if (pago < Currency(0) || pago > devido)
        return QStringLiteral("O valor pago (%1) é maior que o devido: valor menos desconto mais despesas (%2).")
            .arg(reais(pago), reais(devido));
    // An empty string means every part adds up.
    return {};
}
