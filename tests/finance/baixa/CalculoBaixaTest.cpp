// The settlement amounts of a title: rates of the value (in cents), charges, the amount paid, and
// what an empty or negative field and a rate above 100 % give.

#include <optional>

#include <gtest/gtest.h>

#include "finance/baixa/TCalculoBaixa.h"

namespace {

using Campo = std::optional<Currency>;

Campo v(const char* texto)
{
    return Currency::fromText(QString::fromUtf8(texto));
}

struct CasoBaixa
{
    const char* nome;
    TValoresBaixa entrada;
    const char* desconto;  // DESCONTOVALOR expected
    const char* juros;     // DESPESAS_JUROSVALOR expected
    const char* despesas;  // DESPESAS_TOTAL expected
    const char* pago;      // VALOR_PAGO expected
};

void PrintTo(const CasoBaixa& caso, std::ostream* os)
{
    *os << caso.nome;
}

TValoresBaixa valores(Campo valor, Campo desconto, Campo juros, Campo boleto, Campo cartorio,
                      Campo multa)
{
    TValoresBaixa r;
    r.VALOR = valor;
    r.DESCONTO = desconto;
    r.DESPESAS_JUROS = juros;
    r.DESPESAS_BOLETO = boleto;
    r.DESPESAS_CARTORIO = cartorio;
    r.DESPESAS_MULTA = multa;
    return r;
}

class CalculoBaixa : public ::testing::TestWithParam<CasoBaixa>
{
};

TEST_P(CalculoBaixa, GivesDiscountInterestChargesAndAmountPaid)
{
    const CasoBaixa& caso = GetParam();
    TValoresBaixa r = caso.entrada;
    TCalculoBaixa::CalcularValoresBaixa(r);
    EXPECT_EQ(r.DESCONTOVALOR, v(caso.desconto));
    EXPECT_EQ(r.DESPESAS_JUROSVALOR, v(caso.juros));
    EXPECT_EQ(r.DESPESAS_TOTAL, v(caso.despesas));
    EXPECT_EQ(r.VALOR_PAGO, v(caso.pago));
    // Every field is filled, none left negative.
    for (const Campo& campo : {r.VALOR, r.DESCONTO, r.DESPESAS_JUROS, r.DESPESAS_BOLETO,
                               r.DESPESAS_CARTORIO, r.DESPESAS_MULTA}) {
        ASSERT_TRUE(campo.has_value());
    }
    for (const Campo& campo : {r.DESCONTO, r.DESPESAS_JUROS, r.DESPESAS_BOLETO,
                               r.DESPESAS_CARTORIO, r.DESPESAS_MULTA})
        EXPECT_GE(*campo, Currency(0));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CalculoBaixa,
    ::testing::Values(
        CasoBaixa{"TodosOsCampos",
                  valores(v("1000,00"), v("10"), v("2"), v("2"), v("3"), v("5")), "100,00",
                  "20,00", "30,00", "930,00"},
        CasoBaixa{"DescontoAcimaDeCemEhOValorInteiro",
                  valores(v("1000,00"), v("150"), {}, {}, {}, {}), "1000,00", "0", "0", "0"},
        CasoBaixa{"VaziosViramZero", valores(v("250,00"), {}, {}, {}, {}, {}), "0", "0", "0",
                  "250,00"},
        CasoBaixa{"NegativosViramZero",
                  valores(v("250,00"), v("-5"), v("-1"), v("-2"), v("-3"), v("-4")), "0", "0",
                  "0", "250,00"},
        // Rounded once to cents (NBR 5891): a tail of exactly 5 goes to the even cent.
        CasoBaixa{"EmpateArredondaParaOParAbaixo",
                  valores(v("0,25"), v("10"), {}, {}, {}, {}), "0,02", "0", "0", "0,23"},
        CasoBaixa{"EmpateArredondaParaOParAcima",
                  valores(v("0,35"), v("10"), {}, {}, {}, {}), "0,04", "0", "0", "0,31"},
        CasoBaixa{"FracaoDeCentavoNuncaFica",
                  valores(v("33,33"), v("3"), v("2"), {}, {}, {}), "1,00", "0,67", "0,67", "33,00"},
        // The rate is applied to the value, not the value to the rate.
        CasoBaixa{"OrdemDosArgumentos", valores(v("150"), {}, v("1,65"), {}, {}, {}), "0",
                  "2,48", "2,48", "152,48"},
        CasoBaixa{"ValorVazio", valores({}, v("10"), v("2"), v("1"), {}, {}), "0", "0", "1,00",
                  "1,00"}),
    [](const ::testing::TestParamInfo<CasoBaixa>& info) { return info.param.nome; });

} // namespace
