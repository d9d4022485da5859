// The NF-e instalments alone: the split by the form's days, surcharge, discount, minimum and fixed
// due day, and the check of the rows against the total the form asks.

#include <gtest/gtest.h>

#include "fiscal/emissao/ParcelasNFe.h"

using namespace ParcelasNFe;

namespace {

// Builds a Currency from a dot-decimal string through Currency::fromXml and dereferences the
// result at once, so every literal passed here must be an amount that parses.
Currency v(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }

// One row of the split table, with the form's amounts given as text. When `esperado` is empty,
// `mensagem` holds the rejection text that DividirParcelas must return instead of rows.
struct CasoDivisao
{
    const char* nome;
    const char* total;
    const char* acrescimo;
    const char* desconto;
    const char* minima;
    // Zero keeps each due date at emission plus the form's days. A day of the month moves every
    // later instalment onto that day: in "dia 10", 10/03 plus 30 gives 09/04, which becomes 10/04.
    int vencimentoDia;
    QList<int> dias;
    QDate emissao;
    QList<TParcela> esperado;
    QString mensagem;
};

// A fixed emission date keeps the expected due dates stable. Day 0 lands on it, and 30 and 60 days
// fall on 09/04 and 09/05.
const QDate Emissao(2026, 3, 10);

class DivisaoParcelas : public ::testing::TestWithParam<CasoDivisao>
{
};

TEST_P(DivisaoParcelas, ValuesDatesAndMessages)
{
    const CasoDivisao& c = GetParam();
    TFormaParcelamento f;
    f.ACRESCIMO = v(c.acrescimo);
    f.DESCONTO = v(c.desconto);
    f.PARCELAMINIMA = v(c.minima);
    f.VENCIMENTO_DIA = c.vencimentoDia;
    f.DIAS = c.dias;
    // Each case runs once per destination. Rows and message must match in both runs, and only the
    // title changes with the destination.
    for (TDestinoParcelas destino : {TDestinoParcelas::ContasReceber, TDestinoParcelas::Cartao}) {
        const TResultadoParcelas r = DividirParcelas(v(c.total), f, c.emissao, destino);
        EXPECT_EQ(r.Mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(r.Parcelas, c.esperado) << c.nome;
        EXPECT_EQ(r.Titulo, destino == TDestinoParcelas::ContasReceber ? QStringLiteral("Contas a Receber")
                                                                        : QStringLiteral("Cartão de Credito ou Debito"));
    }
}

// The common 0/30/60 schedule: three instalments, the first due on the emission date.
const QList<int> Dias03060{0, 30, 60};

// With the form's defaults the leftover cent goes to the first row: 100/3 gives 33.33 each, and
// 99.99 leaves 0.01 for the first. A 10 % surcharge makes 110.00. The later rows round to 36.67,
// and the first takes what remains, 110.00 − 73.34 = 36.66. A 5 % discount on two instalments
// gives 95.00, or 47.50 each. A 50,00 minimum against 33,33 yields no rows and a message with
// comma amounts. An empty DIAS is rejected. Due day 31 falls back to 30/04. Tests are named by
// index.
INSTANTIATE_TEST_SUITE_P(
    Casos, DivisaoParcelas,
    ::testing::Values(
        CasoDivisao{"tres", "100", "0", "0", "0", 0, Dias03060, Emissao,
                    {{1, Emissao, v("33.34")}, {2, QDate(2026, 4, 9), v("33.33")}, {3, QDate(2026, 5, 9), v("33.33")}},
                    {}},
        CasoDivisao{"acrescimo", "100", "10", "0", "0", 0, Dias03060, Emissao,
                    {{1, Emissao, v("36.66")}, {2, QDate(2026, 4, 9), v("36.67")}, {3, QDate(2026, 5, 9), v("36.67")}},
                    {}},
        CasoDivisao{"desconto", "100", "0", "5", "0", 0, {0, 30}, Emissao,
                    {{1, Emissao, v("47.50")}, {2, QDate(2026, 4, 9), v("47.50")}},
                    {}},
        CasoDivisao{"minima", "100", "0", "0", "50", 0, Dias03060, Emissao, {},
                    QStringLiteral("Não atingiu parcela minima exigida pelo sistema. \r\n\r\nParcela minima exigida...: "
                                   "R$ 50,00\r\nParcela do cliente.......: R$ 33,33")},
        CasoDivisao{"sem dias", "100", "0", "0", "0", 0, {}, Emissao, {},
                    QStringLiteral(" Quantidades de parcelas abaixo de 1. Não é possivel prosseguir.\r\n\r\nVerique o "
                                   "cadastro da forma de pagamento, no campo \"PRAZOS\" ")},
        CasoDivisao{"dia 10", "90", "0", "0", "0", 10, Dias03060, Emissao,
                    {{1, Emissao, v("30")}, {2, QDate(2026, 4, 10), v("30")}, {3, QDate(2026, 5, 10), v("30")}},
                    {}},
        // 31 in April falls on its last day
        CasoDivisao{"dia 31", "1000", "0", "0", "0", 31, {30}, QDate(2026, 3, 20),
                    {{1, QDate(2026, 4, 30), v("1000")}},
                    {}}),
    [](const ::testing::TestParamInfo<CasoDivisao>& i) { return std::to_string(i.index); });

// The NF-e's instalments put the cents where the payment method says, as the counter does.
struct CasoCentavosNFe
{
    const char* nome;
    bool primeira;            // "Centavos": first instalment, else the last
    bool arredondar;          // "Arredondar": whole reais
    QList<Currency> valores;  // 100,00 on 0/30/60
};

class BalcaoGuardaCadaPagamentoNFe : public ::testing::TestWithParam<CasoCentavosNFe>
{
};

// Only the cent placement and the whole-real rounding change here. There is no surcharge, discount
// or minimum, so every case splits exactly 100,00.
TEST_P(BalcaoGuardaCadaPagamentoNFe, TheMethodDecidesWhereTheCentsGo)
{
    const CasoCentavosNFe& c = GetParam();
    TFormaParcelamento f;
    f.DIAS = Dias03060;
    f.CENTAVOS_NA_PRIMEIRA = c.primeira;
    f.ARREDONDAR = c.arredondar;
    QList<Currency> valores;
    // Only the values are collected, so the dates and the destination play no part in what is
    // compared.
    for (const TParcela& p : DividirParcelas(v("100"), f, Emissao, TDestinoParcelas::ContasReceber).Parcelas)
        valores << p.Valor;
    EXPECT_EQ(valores, c.valores);
}

// With "Arredondar" set, the rows become whole reais, 33 each, and the spare 1,00 goes to the side
// that "Centavos" picks: 34/33/33 or 33/33/34.
INSTANTIATE_TEST_SUITE_P(
    Tabela, BalcaoGuardaCadaPagamentoNFe,
    ::testing::Values(CasoCentavosNFe{"Primeira", true, false, {v("33.34"), v("33.33"), v("33.33")}},
                      CasoCentavosNFe{"Ultima", false, false, {v("33.33"), v("33.33"), v("33.34")}},
                      CasoCentavosNFe{"ArredondarNaPrimeira", true, true, {v("34"), v("33"), v("33")}},
                      CasoCentavosNFe{"ArredondarNaUltima", false, true, {v("33"), v("33"), v("34")}}),
    [](const ::testing::TestParamInfo<CasoCentavosNFe>& i) { return std::string(i.param.nome); });

// The document number is the sale number, a slash, and the instalment number padded to three
// digits, so 7 and 12 give "7/012". Store credit, bank slip and cheque count as receivables but
// not as card. The two card kinds count as card but not as receivables.
TEST(ParcelasNFe, DocumentAndKinds)
{
    EXPECT_EQ(DocumentoParcela(123, 1), QStringLiteral("123/001"));
    EXPECT_EQ(DocumentoParcela(7, 12), QStringLiteral("7/012"));
    for (const char* tipo : {"FPCREDITOLOJA", "FBOLETO", "FPCHEQUE"}) {
        EXPECT_TRUE(UsaContasReceber(QString::fromLatin1(tipo)));
        EXPECT_FALSE(UsaCartao(QString::fromLatin1(tipo)));
    }
    for (const char* tipo : {"FPCARTAODEBITO", "FPCARTAOCREDITO"}) {
        EXPECT_TRUE(UsaCartao(QString::fromLatin1(tipo)));
        EXPECT_FALSE(UsaContasReceber(QString::fromLatin1(tipo)));
    }
    EXPECT_FALSE(UsaCartao(QStringLiteral("FPDINHEIRO")));
    EXPECT_FALSE(UsaContasReceber(QStringLiteral("FPINSTANTANEO")));
}

// The second argument tells whether any rows exist. Without rows, receivables and card each get
// their own message, while cash passes. A sum of 100.01 against 100 passes, but 99.98 fails with a
// 0.02 difference. These messages print amounts with a dot, unlike the comma in DividirParcelas's
// messages.
TEST(ParcelasNFe, ValidationAgainstTheFormsTotal)
{
    const QString loja = QStringLiteral("FPCREDITOLOJA");
    const QString credito = QStringLiteral("FPCARTAOCREDITO");
    EXPECT_EQ(ValidarParcelas(loja, false, {}, v("100")), QStringLiteral("Nenhuma parcela encontrada para validação"));
    EXPECT_EQ(ValidarParcelas(credito, false, {}, v("100")), QStringLiteral("Nenhuma transação de cartão encontrada"));
    EXPECT_EQ(ValidarParcelas(loja, true, v("100.01"), v("100")), QString());
    EXPECT_EQ(ValidarParcelas(loja, true, v("99.98"), v("100")),
              QStringLiteral("Divergência nos valores:\r\nTotal Parcelas: R$ 99.98\r\nTotal NFe: R$ 100.00\r\n"
                             "Diferença: R$ 0.02"));
    // Two card groups of 60,00 and 40,00 on 100,00: the first group alone is checked.
    EXPECT_EQ(ValidarParcelas(credito, true, v("60"), v("100")),
              QStringLiteral("Divergência no pagamento com cartão:\r\nTotal Cartão: R$ 60.00\r\nTotal NFe: R$ "
                             "100.00\r\nDiferença: R$ 40.00"));
    EXPECT_EQ(ValidarParcelas(QStringLiteral("FPDINHEIRO"), false, {}, v("100")), QString());

    // A form with a 10 % surcharge: the rows reach 110,00 and pass against the adjusted total.
    TFormaParcelamento f;
    // The 10 % surcharge splits into 36.66 + 36.67 + 36.67 = 110.00. That sum must be checked
    // against TotalAjustado, the surcharged total, not against the raw 100,00.
    f.ACRESCIMO = v("10");
    f.DIAS = {0, 30, 60};
    Currency soma;
    for (const TParcela& p : DividirParcelas(v("100"), f, Emissao, TDestinoParcelas::ContasReceber).Parcelas)
        soma += p.Valor;
    EXPECT_EQ(TotalAjustado(v("100"), f.ACRESCIMO, f.DESCONTO), v("110"));
    EXPECT_EQ(ValidarParcelas(loja, true, soma, TotalAjustado(v("100"), f.ACRESCIMO, f.DESCONTO)), QString());
    // Empty surcharge and discount leave the total as it came.
    EXPECT_EQ(TotalAjustado(v("100"), {}, {}), v("100"));
}

// Receivable kinds show the receivables panel. Card kinds show the card box, set Tipo to DEBITO or
// CREDITO, and keep the sale's card columns. Every other kind, the empty string included, hides
// the tab and clears those columns.
TEST(ParcelasNFe, TabArrangementByKind)
{
    struct Caso
    {
        const char* tipo;
        // panel|card box|debit|FTipo|clear the sale's card columns|tab visible
        const char* esperado;
    };
    for (const Caso& c : {Caso{"FPCREDITOLOJA", "1|0|0||1|1"}, Caso{"FBOLETO", "1|0|0||1|1"},
                          Caso{"FPCHEQUE", "1|0|0||1|1"}, Caso{"FPCARTAODEBITO", "0|1|1|DEBITO|0|1"},
                          Caso{"FPCARTAOCREDITO", "0|1|0|CREDITO|0|1"}, Caso{"FPDINHEIRO", "0|0|0||1|0"},
                          Caso{"FPINSTANTANEO", "0|0|0||1|0"}, Caso{"", "0|0|0||1|0"}}) {
        const TAbaPagamento a = ConfigurarAbaPagamento(QString::fromLatin1(c.tipo));
        // The six fields are packed into one string, so a failing kind prints its whole
        // arrangement in a single comparison.
        const QString r = QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(int(a.PainelContasReceber))
                              .arg(int(a.CaixaCartao))
                              .arg(int(a.Debito))
                              .arg(a.Tipo)
                              .arg(int(a.LimparCartaoVenda))
                              .arg(int(a.AbaVisivel));
        EXPECT_EQ(r, QString::fromLatin1(c.esperado)) << c.tipo;
    }
}

} // namespace
