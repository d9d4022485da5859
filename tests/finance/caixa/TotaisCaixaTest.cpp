// A cash register's totals by kind on a real database, with the movements written as the point
// of sale writes them.

#include <QString>

#include <gtest/gtest.h>

#include "finance/caixa/TTotaisCaixa.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

using namespace Qt::StringLiterals;

namespace {

// One row to write, all as text: the kind, then the credit and the debit in the display format
// that Currency::fromText reads, such as "1.234,56" or "0".
struct Mov { const char16_t* especie; const char16_t* credito; const char16_t* debito; };

// One case of the first test. Each case is written to a register number of its own, so rows from
// earlier cases never enter its sums.
struct CasoTotais {
    const char* nome;
    std::vector<Mov> movimentos;
    // Cartão, Cheque, Dinheiro, Crédito, Débito, Saldo.
    std::vector<QString> esperado;
};

} // namespace

class TotaisCaixa : public CadastrosFinanceiros
{
protected:
    // Writes one movement for company 1 with type 'VENDA'. The register and kind are bound as
    // parameters, and the amounts are bound as Currency variants rather than text.
    void movimento(int caixa, const QString& especie, Currency credito, Currency debito)
    {
        executar(u"INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
                 "VALUES (:C, 1, 'VENDA', :E, :VC, :VD)"_s,
                 {{"C", caixa}, {"E", especie}, {"VC", QVariant::fromValue(credito)},
                  {"VD", QVariant::fromValue(debito)}});
    }
    // Sums any SQL expression over one register's rows. The expression is spliced into the
    // statement text, while the register is bound. COALESCE turns the NULL that SUM gives on no
    // rows into 0. The result comes back as Currency text, so it compares directly with toText of
    // a total.
    QString soma(const QString& expressao, int caixa)
    {
        Query q(dm.DBConexao, u"SELECT COALESCE(SUM("_s + expressao + u"), 0) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C"_s);
        q.param(u"C"_s).setInteger(caixa);
        q.open();
        return q.field(0).asCurrency().toText();
    }
};

// Worked example from the second case. Cards are 40 + 10 = 50 and cheque is 15. Crédito is 65,
// because PRAZO and PIX credits stay out. Débito is 2, because only the cheque debit counts and
// PIX's 5 does not. Saldo is 65 - 2 = 63.
TEST_F(TotaisCaixa, SixBoxesByKind)
{
    const std::vector<CasoTotais> casos = {
        {"abertura 50, venda 100 em dinheiro, sangria 30",
         {{u"DINHEIRO", u"50,00", u"0"}, {u"DINHEIRO", u"100,00", u"0"}, {u"DINHEIRO", u"0", u"30,00"}},
         {u"0,00"_s, u"0,00"_s, u"120,00"_s, u"150,00"_s, u"30,00"_s, u"120,00"_s}},
        // The book's rows are money, cheque and cards: its debits cover the same kinds.
        {"prazo e pix fora do crédito e do débito",
         {{u"PRAZO", u"80,00", u"0"}, {u"PIX", u"25,00", u"0"}, {u"PIX", u"0", u"5,00"},
          {u"C-CREDITO", u"40,00", u"0"}, {u"C-DEBITO", u"10,00", u"0"}, {u"CHEQUE", u"15,00", u"0"},
          {u"CHEQUE", u"0", u"2,00"}},
         {u"50,00"_s, u"15,00"_s, u"0,00"_s, u"65,00"_s, u"2,00"_s, u"63,00"_s}},
        {"milhares", {{u"DINHEIRO", u"1.234,56", u"0"}, {u"CHEQUE", u"1.000,00", u"0"}},
         {u"0,00"_s, u"1.000,00"_s, u"1.234,56"_s, u"2.234,56"_s, u"0,00"_s, u"2.234,56"_s}},
        {"caixa sem movimento", {},
         {u"0,00"_s, u"0,00"_s, u"0,00"_s, u"0,00"_s, u"0,00"_s, u"0,00"_s}},
    };
    // Incremented before each case, so the cases use registers 1 to 4. The empty case reads a
    // register that has no rows and expects every box at zero.
    int caixa = 0;
    for (const CasoTotais& c : casos) {
        SCOPED_TRACE(c.nome);
        ++caixa;
        for (const Mov& m : c.movimentos)
            movimento(caixa, QString::fromUtf16(m.especie), Currency::fromText(QString::fromUtf16(m.credito)),
                      Currency::fromText(QString::fromUtf16(m.debito)));
        // Ler reads the totals from the same connection the rows were just written on, and Textos
        // formats them.
        const TTextosTotaisCaixa t = TConsultaTotaisCaixa::Textos(TConsultaTotaisCaixa::Ler(dm.DBConexao, caixa));
        // Compares the six texts as one vector, so a mismatch shows every box at once.
        EXPECT_EQ((std::vector<QString>{t.Cartao, t.Cheque, t.Dinheiro, t.Credito, t.Debito, t.Saldo}), c.esperado);
    }
}

// Four-decimal amounts of every kind: each box equals the sum the test keeps while writing the
// rows, and a SUM over the table, to the cent.
TEST_F(TotaisCaixa, EveryBoxEqualsItsSumToTheCent)
{
    // Cycled by i % 6. Indexes 0 to 3 are DINHEIRO, CHEQUE, C-CREDITO and C-DEBITO, the kinds the
    // credit and debit boxes keep.
    const QString especies[] = {u"DINHEIRO"_s, u"CHEQUE"_s, u"C-CREDITO"_s, u"C-DEBITO"_s, u"PRAZO"_s, u"PIX"_s};
    TTotaisCaixa esperado;
    for (int i = 0; i < 240; ++i) {
        const QString& especie = especies[i % 6];
        const Currency credito = Currency::fromRaw((i * 7919LL) % 2000003);
        // A debit only on every fifth row, where i % 5 == 0; the other rows get a default
        // Currency.
        const Currency debito = i % 5 == 0 ? Currency::fromRaw((i * 104729LL) % 500009) : Currency();
        movimento(42, especie, credito, debito);
        // Register 43 gets mirrored rows: the next kind, with credit and debit swapped. A total
        // that ignored the register would pick these up and miss the expected sums.
        movimento(43, especies[(i + 1) % 6], debito, credito);
        // Mirrors the four kinds that the SQL IIF below counts for the debit box.
        if (i % 6 < 4) {
            esperado.VLR_DEBITO += debito;
            esperado.VLR_CREDITO += credito;
        }
        // Cash nets its credit minus its debit, while the cheque and card boxes take only the
        // credit. Any kind starting with "C-" counts as a card.
        if (especie == u"DINHEIRO"_s)
            esperado.VLR_DINHEIRO += credito - debito;
        if (especie == u"CHEQUE"_s)
            esperado.VLR_CHEQUE += credito;
        if (especie.startsWith(u"C-"_s))
            esperado.VLR_CARTAO += credito;
    }
    const TTotaisCaixa t = TConsultaTotaisCaixa::Ler(dm.DBConexao, 42);
    EXPECT_EQ(t.VLR_DEBITO, esperado.VLR_DEBITO);
    EXPECT_EQ(t.VLR_CREDITO, esperado.VLR_CREDITO);
    EXPECT_EQ(t.VLR_DINHEIRO, esperado.VLR_DINHEIRO);
    EXPECT_EQ(t.VLR_CHEQUE, esperado.VLR_CHEQUE);
    EXPECT_EQ(t.VLR_CARTAO, esperado.VLR_CARTAO);
    // A second, independent check: the database sums the same four kinds itself, and the two are
    // compared as text to the cent.
    EXPECT_EQ(t.VLR_DEBITO.toText(),
              soma(u"IIF(ESPECIE IN ('DINHEIRO', 'CHEQUE', 'C-CREDITO', 'C-DEBITO'), VLR_DEBITO, 0)"_s, 42));
    // Saldo is checked as text against FormatFloat of the expected saldo, using a
    // thousands-separated mask with two decimals.
    EXPECT_EQ(TConsultaTotaisCaixa::Textos(t).Saldo, FormatFloat(u"###,##0.00", esperado.Saldo()));
}
