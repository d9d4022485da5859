// The product's price chain: each operation exact on four decimals and rounded once, half to
// even; a base of 0 leaves the value; a price below its base gives a margin of 0.

#include <gtest/gtest.h>

#include "catalogue/produtos/CadeiaPrecos.h"
#include "tests/support/QtPrinters.h"

namespace {

Currency c(const char* texto)
{
    return *Currency::fromXml(QString::fromLatin1(texto));
}

QString texto(const std::optional<Currency>& v)
{
    return v ? v->toXml(4) : QStringLiteral("(mantém)");
}

struct Caso
{
    const char* nome;
    std::optional<Currency> (*operacao)(Currency, Currency);
    const char* a;
    const char* b;
    const char* esperado;  // "(mantém)" when the value stays
};

class CadeiaPrecosCasos : public ::testing::TestWithParam<Caso>
{};

TEST_P(CadeiaPrecosCasos, CalculaUmaVezComQuatroCasas)
{
    const Caso& k = GetParam();
    EXPECT_EQ(texto(k.operacao(c(k.a), c(k.b))), QString::fromUtf8(k.esperado)) << k.nome;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, CadeiaPrecosCasos,
    ::testing::Values(
        Caso{"compra 10 a 20 %", CadeiaPrecos::PrecoCusto, "10", "20", "12.0000"},
        Caso{"custo 12 a 50 %", CadeiaPrecos::PrecoVenda, "12", "50", "18.0000"},
        Caso{"venda 9 abaixo do custo 12", CadeiaPrecos::MargemLucro, "12", "9", "0.0000"},
        Caso{"custo 4 sobre compra 3", CadeiaPrecos::MargemCusto, "3", "4", "33.3333"},
        Caso{"custo abaixo da compra", CadeiaPrecos::MargemCusto, "3", "2", "0.0000"},
        Caso{"compra 0 mantém o custo", CadeiaPrecos::PrecoCusto, "0", "20", "(mantém)"},
        Caso{"compra 0 mantém a margem", CadeiaPrecos::MargemCusto, "0", "5", "(mantém)"},
        Caso{"custo 0 mantém a venda", CadeiaPrecos::PrecoVenda, "0", "50", "(mantém)"},
        Caso{"custo negativo mantém a margem", CadeiaPrecos::MargemLucro, "-1", "5", "(mantém)"},
        // 2.99985: half to even once; two roundings or half-up would give 2.9999.
        Caso{"meio para o par", CadeiaPrecos::PrecoVenda, "1.9999", "50", "2.9998"},
        Caso{"meio para o par acima", CadeiaPrecos::PrecoVenda, "1.9997", "50", "2.9996"},
        Caso{"margem de dízima", CadeiaPrecos::MargemLucro, "3", "5", "66.6667"},
        Caso{"valores altos", CadeiaPrecos::PrecoVenda, "123456789.1234", "12.3456", "138698270.4814"}));

TEST(CadeiaPrecos, VendaRecalculadaDoCustoDigitado)
{
    // Purchase 3, cost typed 4, profit 50 %: "% Custo" 33.3333 and the sale from the cost.
    EXPECT_EQ(texto(CadeiaPrecos::MargemCusto(c("3"), c("4"))), QStringLiteral("33.3333"));
    EXPECT_EQ(texto(CadeiaPrecos::PrecoVenda(c("4"), c("50"))), QStringLiteral("6.0000"));
}

} // namespace
