// The instalment split shared by the store-credit and card dialogs: amounts, due dates, the
// minimum instalment, and that the instalments always add up to the total.

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "pos/pagamento/GerarParcelas.h"

namespace {

// Parses a pt-BR amount such as "100,00" or "33,34" into Currency, so that the table rows can be
// written as text.
Currency Dinheiro(const char* texto)
{
    return Currency::fromText(QString::fromUtf8(texto));
}

// One table row: the amount, the schedule in days, the surcharge and the fixed due day, then the
// expected pt-BR amounts, ISO due dates and paid flags, one per instalment; an empty expected list
// skips that check for the row.
struct CasoParcelas
{
    const char* nome;
    const char* valor;
    std::vector<int> dias;
    const char* acrescimo;
    int vencimentoDia;
    const char* emissao;                    // yyyy-MM-dd
    std::vector<const char*> valores;       // pt-BR amounts
    std::vector<const char*> vencimentos;   // yyyy-MM-dd
    std::vector<bool> quitados;
};

class GerarParcelasCasos : public ::testing::TestWithParam<CasoParcelas>
{
};

TEST_P(GerarParcelasCasos, AmountsAndDueDates)
{
    const CasoParcelas& caso = GetParam();
    TPrazosFormaPagto prazos;
    prazos.DIAS = QList<int>(caso.dias.begin(), caso.dias.end());
    prazos.ACRESCIMO = Dinheiro(caso.acrescimo);
    prazos.VENCIMENTO_DIA = caso.vencimentoDia;
    const QDate emissao = QDate::fromString(QString::fromUtf8(caso.emissao), Qt::ISODate);
    // The schedule is built from the row alone; fields the row does not set, such as the minimum
    // instalment and the discount, keep their defaults.
    const TResultadoParcelas r = GerarParcelas(Dinheiro(caso.valor), prazos, emissao);
    ASSERT_TRUE(r.ok()) << r.recusa.toStdString();
    // QList sizes are qsizetype, so the expected count is cast to compare without a sign mismatch.
    ASSERT_EQ(r.parcelas.size(), static_cast<qsizetype>(caso.valores.size()));
    Currency soma;
    for (qsizetype i = 0; i < r.parcelas.size(); ++i) {
        // Instalment numbers run from 1 in list order.
        EXPECT_EQ(r.parcelas[i].numero, i + 1);
        EXPECT_EQ(r.parcelas[i].valor.toText(2).toStdString(), caso.valores[i]) << "parcela " << i + 1;
        if (!caso.vencimentos.empty())
            EXPECT_EQ(r.parcelas[i].vencimento.toString(Qt::ISODate).toStdString(), caso.vencimentos[i]);
        if (!caso.quitados.empty())
            EXPECT_EQ(r.parcelas[i].quitado, caso.quitados[i]) << "parcela " << i + 1;
        soma += r.parcelas[i].valor;
    }
    // Every row must sum exactly to the result's total, whatever the per-instalment split.
    EXPECT_EQ(soma, r.total);
}

// The expected amounts show the first instalment taking the rounding difference: 100/3 gives 33,33
// for the others and 100,00 − 66,66 = 33,34 first, while 200/3 gives 66,67 for the others and
// 200,00 − 133,34 = 66,66 first. Due dates count from the issue date: 2026-03-02 + 90 days is
// 2026-05-31. With a fixed day, 2026-01-20 + 30 days falls in February, and day 31 is cut to the
// 28th, or the 29th in 2028.
INSTANTIATE_TEST_SUITE_P(
    Tabela, GerarParcelasCasos,
    ::testing::Values(
        // A method left at its defaults ("Centavos": the first instalment) puts the cents first.
        CasoParcelas{"CemEmTres", "100,00", {30, 60, 90}, "0", 0, "2026-03-02", {"33,34", "33,33", "33,33"},
                     {"2026-04-01", "2026-05-01", "2026-05-31"}, {false, false, false}},
        CasoParcelas{"DuzentosEmTres", "200,00", {30, 60, 90}, "0", 0, "2026-03-02", {"66,66", "66,67", "66,67"}, {}, {}},
        CasoParcelas{"AcrescimoDezPorCento", "100,00", {30, 60}, "10", 0, "2026-03-02", {"55,00", "55,00"}, {}, {}},
        CasoParcelas{"PrimeiraNoDiaDaVenda", "90,00", {0, 30, 60}, "0", 0, "2026-03-02", {"30,00", "30,00", "30,00"},
                     {"2026-03-02", "2026-04-01", "2026-05-01"}, {true, false, false}},
        CasoParcelas{"DiaFixoMesSeguinte", "50,00", {30}, "0", 10, "2026-01-25", {"50,00"}, {"2026-02-10"}, {false}},
        // The 0-day instalment is handed over with the sale whatever the fixed day.
        CasoParcelas{"DiaFixoAntesDaVenda", "50,00", {0}, "0", 10, "2026-01-25", {"50,00"}, {"2026-01-25"}, {true}},
        CasoParcelas{"Dia31FevereiroComum", "50,00", {30}, "0", 31, "2026-01-20", {"50,00"}, {"2026-02-28"}, {false}},
        CasoParcelas{"Dia31FevereiroBissexto", "50,00", {30}, "0", 31, "2028-01-20", {"50,00"}, {"2028-02-29"}, {false}},
        CasoParcelas{"Dia31MesDe30", "60,00", {30, 60}, "0", 31, "2026-03-05", {"30,00", "30,00"},
                     {"2026-04-30", "2026-05-31"}, {false, false}}),
    [](const ::testing::TestParamInfo<CasoParcelas>& info) { return std::string(info.param.nome); });

// With three instalments of 100, each is 33,33, below the minimum of 50, so no instalment is
// produced and the refusal quotes both figures.
TEST(GerarParcelas, RefusesBelowTheMinimumAndAnEmptySchedule)
{
    TPrazosFormaPagto prazos;
    prazos.DIAS = {30, 60, 90};
    prazos.PARCELAMINIMA = Currency(50);
    const TResultadoParcelas r = GerarParcelas(Currency(100), prazos, QDate(2026, 3, 2));
    EXPECT_TRUE(r.parcelas.isEmpty());
    EXPECT_EQ(r.recusa.toStdString(), "Não atingiu parcela minima exigida pelo sistema. \r\n\r\n"
                                      "Parcela minima exigida...: R$ 50,00\r\nParcela do cliente.......: R$ 33,33");

    // With an empty schedule there is nothing to split, and the refusal is the below-one message.
    prazos.DIAS.clear();
    const TResultadoParcelas vazio = GerarParcelas(Currency(100), prazos, QDate(2026, 3, 2));
    EXPECT_TRUE(vazio.parcelas.isEmpty());
    EXPECT_EQ(vazio.recusa, MensagemParcelasAbaixoDeUm());
    // The document number is the sale followed by the instalment number padded to three digits.
    EXPECT_EQ(DocumentoParcela(123, 1).toStdString(), "123/001");
}

// Whatever the amount, count, surcharge and discount, the instalments add up to the total after
// surcharge and discount, to the cent, and no instalment strays more than a few cents from the rest.
TEST(GerarParcelas, InstalmentsAlwaysAddUpToTheTotal)
{
    // A fixed seed makes the 20000 cases the same on every run, so a failure can be reproduced.
    std::mt19937 gerador(43);
    // From 0,01 to 100.000,00: raw values carry four decimal places, so cents times 100 is the raw
    // amount.
    std::uniform_int_distribution<std::int64_t> centavos(1, 10'000'000);
    std::uniform_int_distribution<int> quantidade(1, 24);
    // Up to 2500 hundredths, i.e. 0 to 25,00 percent, for both surcharge and discount.
    std::uniform_int_distribution<int> percentual(0, 2500);   // hundredths of a percent
    for (int i = 0; i < 20000; ++i) {
        const Currency valor = Currency::fromRaw(centavos(gerador) * 100);
        TPrazosFormaPagto prazos;
        const int n = quantidade(gerador);
        for (int d = 0; d < n; ++d)
            prazos.DIAS.append(30 * d);
        prazos.ACRESCIMO = Currency::fromRaw(percentual(gerador) * 100);
        prazos.DESCONTO = Currency::fromRaw(percentual(gerador) * 100);
        const TResultadoParcelas r = GerarParcelas(valor, prazos, QDate(2026, 3, 2));
        ASSERT_TRUE(r.ok());
        // The surcharge is applied first and the discount second, each kept at four places by ABNT
        // rounding, then the result is rounded to cents; e.g. 100,00 with 10 and 10 gives 110,0000
        // then 99,0000, so 99,00.
        const Currency esperado =
            Currency::multiplicarDividirABNT(
                Currency::multiplicarDividirABNT(valor, Currency(100) + prazos.ACRESCIMO, Currency(100), 4),
                Currency(100) - prazos.DESCONTO, Currency(100), 4)
                .arredondarABNT(2);
        Currency soma;
        for (const TParcelaGerada& p : r.parcelas) {
            soma += p.valor;
            // Each instalment must already be a whole number of cents.
            ASSERT_EQ(p.valor, p.valor.arredondarABNT(2));
            // The spread allowed from the first instalment grows with the count: fromRaw(100 * n)
            // is n cents.
            ASSERT_LE((p.valor - r.parcelas.front().valor).abs(), Currency::fromRaw(100 * n));
        }
        ASSERT_EQ(soma, esperado) << valor.toText(2).toStdString() << " em " << n;
        ASSERT_EQ(r.total, esperado);
    }
}

} // namespace
