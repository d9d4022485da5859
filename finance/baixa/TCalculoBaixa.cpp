#include "finance/baixa/TCalculoBaixa.h"

#include "core/TUtilitarios.h"
#include "platform/money/Percentage.h"

namespace {

// An empty or non-positive field becomes 0.
void ZerarNaoPositivo(std::optional<Currency>& ACampo)
{
    if (!ACampo || *ACampo <= Currency(0))
        ACampo = Currency(0);
}

} // namespace

void TCalculoBaixa::CalcularValoresBaixa(TValoresBaixa& AValores)
{
    for (std::optional<Currency>* campo :
         {&AValores.DESCONTO, &AValores.DESPESAS_JUROS, &AValores.DESCONTOVALOR,
          &AValores.DESPESAS_TOTAL, &AValores.DESPESAS_BOLETO, &AValores.DESPESAS_CARTORIO,
          &AValores.DESPESAS_MULTA})
        ZerarNaoPositivo(*campo);

    const Currency valor = AValores.VALOR.value_or(Currency(0));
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
    AValores.VALOR_PAGO = valor - nValorDesconto + *AValores.DESPESAS_TOTAL;
}
