/*
 * Checks the pure rules the NFe purchase entry relies on, each by a table of cases or direct calls
 * with no database: how an item's fraction, margin and price follow one another depending on the
 * column just edited, what CFOP, CSOSN and freight share an item gets from the supplier's invoice,
 * whether the invoice's recipient is the company, and whether an Id and a protocol belong to the
 * document. Amounts go in and come out as XML decimal text through Currency, so each expected
 * value is written exactly as the rule rounds it.
 */
#include <optional>
#include <ostream>

#include <QString>

#include <gtest/gtest.h>

#include "fiscal/entrada/RegrasEntradaNFe.h"
#include "tests/support/QtPrinters.h"

// Failures print amounts as their XML text.
static void PrintTo(const Currency& valor, std::ostream* saida)
{
    *saida << valor.toXml(4).toStdString();
}

namespace {

using namespace RegrasEntradaNFe;

// A null text stands for an absent value (nullopt). Any other text is parsed as XML decimal text.
std::optional<Currency> Valor(const char* texto)
{
    if (texto == nullptr)
        return std::nullopt;
    return Currency::fromXml(QString::fromLatin1(texto));
}

// Fraction, margin and price kept in step, by the column the user left.
TEST(RegrasEntradaNFe, CalcularPrecosByTheColumnLeft)
{
    // Each case gives the item's four inputs and the edited column as text, with nullptr meaning
    // absent, then the three values expected after the recalculation.
    struct Caso
    {
        const char* nome;
        const char* unitario;
        const char* fracao;
        const char* margem;
        const char* preco;
        const char* campo;
        const char* vlrFracionado; // expected; nullptr = cleared
        const char* margemEsperada;
        const char* precoEsperado;
    };
    // The base is the unit value over the fraction. For example, 10 / 5 = 2, and a 30 margin gives
    // 2 x 1.3 = 2.6. When the price is edited instead, (3 - 2) / 2 x 100 = 50. A fraction of 0 or
    // an absent one bases on the unit value, 10 x 1.3 = 13. Editing the fraction to 4 with unit 12
    // gives 3, and a 50 margin reprices it to 4.5.
    const Caso casos[] = {
        {"margin over the fraction", "10", "5", "30", nullptr, "MG_LUCRO", "2", "30", "2.6"},
        {"price gives the margin", "10", "5", "30", "3", "PRC_VENDA", "2", "50", "3"},
        {"fraction 0 bases on the unit value", "10", "0", "30", nullptr, "MG_LUCRO", nullptr, "30", "13"},
        {"no fraction bases on the unit value", "10", nullptr, "30", "5", "QTDE_FRACIONADO", nullptr, "30", "13"},
        {"margin 0 clears the price", "10", "5", "0", "9", "MG_LUCRO", "2", "0", nullptr},
        {"new fraction reprices by the margin", "12", "4", "50", "20", "QTDE_FRACIONADO", "3", "50", "4.5"},
        {"fraction edit without margin keeps the price", "12", "4", nullptr, "20", "VLR_FRACIONADO", "3", nullptr, "20"},
        {"price 0 keeps the margin", "10", "5", "30", "0", "PRC_VENDA", "2", "30", "0"},
        {"another column changes only the fraction value", "10", "4", "30", "1", "DESCRICAO", "2.5", "30", "1"},
        {"unit 0: nothing but the fraction value", "0", "5", "30", "7", "MG_LUCRO", nullptr, "30", "7"},
        // 10 / 3 = 3.3333 (rounded once); 130 % of it = 4.33329 -> 4.3333.
        {"four decimals, rounded once", "10", "3", "30", nullptr, "MG_LUCRO", "3.3333", "30", "4.3333"},
        // (1 - 0.6667) / 0.6667 x 100 = 49.9925...
        {"margin to four decimals", "2", "3", nullptr, "1", "PRC_VENDA", "0.6667", "49.9925", "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TPrecoItem item;
        // The unit value is present in every case, so it is dereferenced.
        item.VL_UNITARIO = *Valor(c.unitario);
        item.QTDE_FRACIONADO = Valor(c.fracao);
        item.VLR_FRACIONADO = Currency(99); // always recomputed
        item.MG_LUCRO = Valor(c.margem);
        item.PRC_VENDA = Valor(c.preco);
        // The column name decides which of margin and price is derived from the other.
        CalcularPrecos(item, QString::fromLatin1(c.campo));
        EXPECT_EQ(item.VLR_FRACIONADO, Valor(c.vlrFracionado));
        EXPECT_EQ(item.MG_LUCRO, Valor(c.margemEsperada));
        EXPECT_EQ(item.PRC_VENDA, Valor(c.precoEsperado));
    }
    // Only the sale price and the fraction value count as price columns. The unit value and an
    // empty name do not.
    EXPECT_TRUE(CampoDePreco(QStringLiteral("PRC_VENDA")));
    EXPECT_TRUE(CampoDePreco(QStringLiteral("VLR_FRACIONADO")));
    EXPECT_FALSE(CampoDePreco(QStringLiteral("VL_UNITARIO")));
    EXPECT_FALSE(CampoDePreco(QString()));
}

// The supplier's CFOP decides the resale CFOP, the CSOSN and the entry CFOP; the freight
// share is per unit; tax codes that are not numbers become the Part's defaults.
TEST(RegrasEntradaNFe, ItemColumnsDerivedFromTheInvoice)
{
    struct CasoCfop
    {
        int fornecedor;
        TCfopEntrada esperado;
    };
    // Resale 5102/CSOSN 102 for ordinary sales and 5405/500 for 540x/640x. The entry CFOP starts
    // with 1 for 5xxx and 2 for 6xxx, except 5949, 6949 and 0, which all fall to 1102.
    const CasoCfop cfops[] = {
        {5101, {5102, 102, 1102}}, {5102, {5102, 102, 1102}}, {6101, {5102, 102, 2102}},
        {6102, {5102, 102, 2102}}, {5401, {5405, 500, 1403}}, {5403, {5405, 500, 1403}},
        {5405, {5405, 500, 1403}}, {6401, {5405, 500, 2403}}, {6403, {5405, 500, 2403}},
        {6405, {5405, 500, 2403}}, {5949, {5102, 102, 1102}}, {6949, {5102, 102, 1102}},
        {0, {5102, 102, 1102}},
    };
    for (const CasoCfop& c : cfops) {
        SCOPED_TRACE(c.fornecedor);
        const TCfopEntrada r = CfopEntrada(c.fornecedor);
        EXPECT_EQ(r.CFOP, c.esperado.CFOP);
        EXPECT_EQ(r.IDCSOSNICMS, c.esperado.IDCSOSNICMS);
        EXPECT_EQ(r.CFOP_ENTRADA, c.esperado.CFOP_ENTRADA);
    }

    // Freight 100 over a purchase of 1000, an item of 10 x 10: 1 per unit, 1 % of the line.
    TFreteItem f = FreteDoItem(100, 10, 100, 1000);
    EXPECT_EQ(f.PFRETE_VALOR, Currency(1));
    EXPECT_EQ(f.PFRETE, Currency(1));
    // 7.5 x 3.3333 / 250 = 0.0999990 -> 0.1000; 0.1 / 33.333 x 100 = 0.30000300... -> 0.3000.
    f = FreteDoItem(*Valor("7.5"), *Valor("3.3333"), *Valor("33.333"), 250);
    EXPECT_EQ(f.PFRETE_VALOR, Valor("0.1"));
    EXPECT_EQ(f.PFRETE, Valor("0.3"));
    // A purchase total of 0 gives zero for both values instead of a division by zero.
    f = FreteDoItem(100, 10, 0, 0);
    EXPECT_EQ(f.PFRETE_VALOR, Currency());
    EXPECT_EQ(f.PFRETE, Currency());

    // The text is trimmed and read as a number. Anything that is not a number, including an empty
    // string, gives the default passed in.
    EXPECT_EQ(CodigoNumerico(QStringLiteral("00"), -1), 0);
    EXPECT_EQ(CodigoNumerico(QStringLiteral(" 60 "), -1), 60);
    EXPECT_EQ(CodigoNumerico(QStringLiteral("ST"), -1), -1);
    EXPECT_EQ(CodigoNumerico(QString(), -1), -1);
    EXPECT_EQ(CodigoNumerico(QStringLiteral("xx"), 0), 0);
}

// The invoice must be addressed to the company: CNPJ always, IE unless empty or "isento".
TEST(RegrasEntradaNFe, TheRecipientIsTheCompany)
{
    // The company's CNPJ and IE are masked here. The comparisons in the cases pass with masked,
    // padded or bare digits, so only the digits are compared.
    const QString cnpj = QStringLiteral("11.222.333/0001-81");
    const QString ie = QStringLiteral("111.222.333.444");
    struct Caso
    {
        const char* nome;
        const char* cnpjXml;
        const char* ieXml;
        bool aceito;
    };
    // An IE of "isento" in either case, or an empty one, is accepted; an empty CNPJ is refused.
    const Caso casos[] = {
        {"same digits", "11222333000181", "111222333444", true},
        {"masked and padded", " 11.222.333/0001-81 ", "111.222.333-444", true},
        {"isento", "11222333000181", "isento", true},
        {"ISENTO", "11222333000181", "ISENTO", true},
        {"empty IE", "11222333000181", "", true},
        {"another CNPJ", "99222333000181", "111222333444", false},
        {"another IE", "11222333000181", "999222333444", false},
        {"empty CNPJ", "", "111222333444", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = ConferirDestinatario(cnpj, ie, QString::fromUtf8(c.cnpjXml), QString::fromUtf8(c.ieXml));
        // The result is nullopt when the recipient is accepted and holds the refusal text
        // otherwise.
        EXPECT_EQ(!r.has_value(), c.aceito);
    }
    // Both messages show the digits only, with lines separated by CR LF.
    EXPECT_EQ(ConferirDestinatario(cnpj, ie, QStringLiteral("99222333000181"), QString()),
              QStringLiteral("CNPJ do destinatário no XML não corresponde ao CNPJ da empresa!\r\n"
                             "CNPJ Empresa: 11222333000181\r\nCNPJ XML: 99222333000181\r\nProcesso cancelado."));
    EXPECT_EQ(ConferirDestinatario(cnpj, ie, QStringLiteral("11222333000181"), QStringLiteral("999")),
              QStringLiteral("Inscrição Estadual do destinatário no XML não corresponde à IE da empresa!\r\n"
                             "IE Empresa: 111222333444\r\nIE XML: 999\r\nProcesso cancelado."));
}

// The key comes from the Id only when it is one; the protocol must authorise this document.
TEST(RegrasEntradaNFe, TheKeyAndTheProtocolBelongToTheDocument)
{
    const QString chave = QStringLiteral("35240111222333000181550010000000011000000019");
    // The "NFe" prefix is matched in any case, and the key is the 44 digits after it.
    EXPECT_EQ(ChaveDoId(QStringLiteral("NFe") + chave), chave);
    EXPECT_EQ(ChaveDoId(QStringLiteral("nfe") + chave), chave);
    // These are refused: no key, another prefix, 43 or 45 digits, and any character that is not a
    // digit, even when the total length is right.
    const char* recusados[] = {
        "", "NFe", "CTe35240111222333000181550010000000011000000019",
        "NFe3524011122233300018155001000000001100000001",   // 43 digits
        "NFe352401112223330001815500100000000110000000190", // 45 digits
        "NFe../../../../etc/passwd0000000000000000000000000",
        "NFe3524011122233300018155001000000001100000/../",
        "NFe352401112223330001815500100000000110000001 9",
    };
    for (const char* id : recusados)
        EXPECT_FALSE(ChaveDoId(QString::fromLatin1(id)).has_value()) << id;

    const QString digest = QStringLiteral("q1w2e3r4t5y6u7i8o9p0AbCdEfG=");
    // The arguments are status, protocol key, protocol digest, document key and document digest. A
    // status of 100 or 150 with both pairs matching gives nullopt.
    EXPECT_FALSE(ConferirProtocolo(100, chave, digest, chave, digest).has_value());
    // A folded digVal and a padded key still match.
    EXPECT_FALSE(ConferirProtocolo(150, QLatin1Char(' ') + chave, QStringLiteral("q1w2e3r4t5y6\r\nu7i8o9p0AbCdEfG="), chave, digest)
                     .has_value());
    const QString semProtocolo = QStringLiteral(
        "XML sem protocolo de autorização da SEFAZ (cStat 100/150). Importe o XML autorizado (nfeProc).");
    // A status of 0, 110 or 101 all give the same no-protocol text, even with the key and digest
    // matching.
    EXPECT_EQ(ConferirProtocolo(0, QString(), QString(), chave, digest), semProtocolo);
    EXPECT_EQ(ConferirProtocolo(110, chave, digest, chave, digest), semProtocolo);
    EXPECT_EQ(ConferirProtocolo(101, chave, digest, chave, digest), semProtocolo);
    QString outraChave = chave;
    // Changing one digit of the protocol's key is enough to refuse it.
    outraChave[20] = u'9';
    EXPECT_TRUE(ConferirProtocolo(100, outraChave, digest, chave, digest).has_value());
    EXPECT_TRUE(ConferirProtocolo(100, chave, QStringLiteral("outro="), chave, digest).has_value());
    // An empty digest on both sides is refused even though the two are equal.
    EXPECT_TRUE(ConferirProtocolo(100, chave, QString(), chave, QString()).has_value());
}

} // namespace
