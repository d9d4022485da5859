// The sale-item and stock postings of TUtilitarios on real embedded databases: the item row with
// its prices, discounts and taxes, the re-discount, the stock exit and returns, the return of a
// whole sale, the sale's rows and status, the customer's last sale and the NFC-e numbering.

#include <gtest/gtest.h>

#include "core/IItensVendaAberta.h"
#include "core/TUtilitarios.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestCatalogo.h"

namespace {

// The fixture for every posting test uses the catalogue test database and helpers from
// TestCatalogo, plus readers for the item, balance and movement rows.
class PostagensVenda : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa();
        // User names are kept out of the messages, so the tests can compare message texts whole.
        estado.ConfigMensagem.ExibirNomeUsuario = false;
        // GetNumeroNFCe's pause between attempts is replaced by a function that only returns 0, so
        // no test depends on the real pause. TearDown puts an empty function back, so later tests
        // start from the default.
        TUtilitarios::DefinirPausaNumeroNFCe([] { return 0; });
    }
    void TearDown() override { TUtilitarios::DefinirPausaNumeroNFCe({}); }

    // The product row as the point of sale passes it: a SELECT * standing on the product.
    std::unique_ptr<Query> produto(int codigo)
    {
        // The query is open on the product row, as the point of sale passes it. It is returned in
        // a unique_ptr, so *produto(p) used as an argument lives until the end of the full call.
        auto q = std::make_unique<Query>(dm.DBConexao, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :C"));
        q->param(QStringLiteral("C")).setInteger(codigo);
        q->open();
        return q;
    }

    // One column of the item.
    Field campoItem(int venda, int numero, const char* coluna)
    {
        // The column name is spliced into the SQL text, so callers must pass only literal column
        // names; the sale and item numbers are bound as parameters.
        return primeiroCampo(QStringLiteral("SELECT %1 FROM VENDAS_ITENS WHERE CODIGO = :V AND ITEM = :I")
                                 .arg(QString::fromLatin1(coluna)),
                             {{"V", venda}, {"I", numero}});
    }
    // The text is whatever Field::asString gives; the expectations below show a comma as the
    // decimal sign and no trailing zeros, as in "1,65" and "4,5".
    QString item(int venda, int numero, const char* coluna) { return campoItem(venda, numero, coluna).asString(); }
    bool itemNulo(int venda, int numero, const char* coluna) { return campoItem(venda, numero, coluna).isNull(); }
    int itens(int venda)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", venda}});
    }
    Currency saldo(int p)
    {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}});
    }
    int movimentos() { return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")); }
    // Tests call this after an UPDATE of CONFIG_EMPRESAS, so that the postings that follow act on
    // the changed settings.
    void reativarEmpresa() { empresa.DefinirEmpresaAtiva(1); }
};

// One row of the item table. Every amount is a decimal string that the test turns into money.
struct CasoItem
{
    const char* nome;
    const char* qtde;
    const char* preco;
    const char* valorUnit;
    const char* aliqDesconto;
    const char* promocao;  // nullptr: no promotion
    // QUANTIDADE|VLR_UNIT|VLR_BRUTO|DESCONTO|VLR_DESCONTO|VLR_TOTAL, two decimals
    const char* esperado;
};

class InserirItem : public PostagensVenda, public ::testing::WithParamInterface<CasoItem>
{
};

// Each case inserts one product and one item, then compares the six amount columns as a single
// string joined with '|'.
TEST_P(InserirItem, PricesAndDiscounts)
{
    const CasoItem& c = GetParam();
    const int p = inserirProduto({{"PRC_VENDA", moeda(c.preco)},
                                  {"PROMOCAO", c.promocao ? QStringLiteral("SIM") : QStringLiteral("NAO")},
                                  {"PROMOCAODESCONTO", moeda(c.promocao ? c.promocao : "0")}});
    const int venda = inserirVenda();
    // The arguments are company 1, the sale, item number 1, the quantity, the product row, false,
    // the unit value given and the discount rate. A zero unit value leaves the product's price in
    // force.
    ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, 1, dinheiro(c.qtde), *produto(p), false,
                                                  dinheiro(c.valorUnit), dinheiro(c.aliqDesconto)));
    Query q(dm.DBConexao, QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO, VLR_DESCONTO, VLR_TOTAL "
                                         "FROM VENDAS_ITENS"));
    q.open();
    QStringList valores;
    for (int i = 0; i < q.fieldCount(); ++i)
        valores.append(q.field(i).asCurrency().toXml(4));
    EXPECT_EQ(valores.join(u'|'), QString::fromLatin1(c.esperado));
}

// How the cases come out. A negative quantity becomes 1, and a zero quantity stays 0 with a zero
// gross. Three units at 3.335 give 10.005, which is rounded once to 10.00 rather than 3 × 3.34. A
// unit value given replaces the price: 2 × 7.25 = 14.50. A 10 % promotion on 10 takes 1.00 off. A
// 5 % discount given replaces the promotion, taking 0.50. A 150 % discount is held at the gross,
// leaving 0. A price of 1.496 gives a gross of 1.50; 1 % of it is 0.01, leaving 1.49.
INSTANTIATE_TEST_SUITE_P(
    Tabela, InserirItem,
    ::testing::Values(
        CasoItem{"QuantidadeNegativaViraUm", "-2", "10", "0", "0", nullptr,
                 "1.0000|10.0000|10.0000|0.0000|0.0000|10.0000"},
        CasoItem{"QuantidadeZero", "0", "10", "0", "0", nullptr, "0.0000|10.0000|0.0000|0.0000|0.0000|0.0000"},
        CasoItem{"BrutoArredondadoUmaVez", "3", "3.335", "0", "0", nullptr,
                 "3.0000|3.3350|10.0000|0.0000|0.0000|10.0000"},
        CasoItem{"PrecoInformadoSubstitui", "2", "10", "7.25", "0", nullptr,
                 "2.0000|7.2500|14.5000|0.0000|0.0000|14.5000"},
        CasoItem{"PromocaoSozinha", "1", "10", "0", "0", "10", "1.0000|10.0000|10.0000|0.0000|1.0000|9.0000"},
        CasoItem{"DescontoSubstituiPromocao", "1", "10", "0", "5", "10", "1.0000|10.0000|10.0000|5.0000|0.5000|9.5000"},
        CasoItem{"DescontoAcimaDeCem", "1", "10", "0", "150", nullptr,
                 "1.0000|10.0000|10.0000|150.0000|10.0000|0.0000"},
        CasoItem{"UmPorCentoDe1496", "1", "1.496", "0", "1", nullptr, "1.0000|1.4960|1.5000|1.0000|0.0100|1.4900"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(PostagensVenda, ItemCopiesTheProductAndTheCompanySettings)
{
    // The IBPT rates are keyed by the NCM that the item ends up with, and the item copies the
    // rates and their amounts on its gross.
    executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, "
                            "ALIQ_MUNICIPAL) VALUES ('22030000', '', 13.45, 24.5, 18, 2.25)"));
    const int p = inserirProduto({{"REFERENCIA", QStringLiteral("CERV")}, {"DESCRICAO", QStringLiteral("Cerveja")},
                                  {"UNIDADE", QStringLiteral("LT")}, {"BALANCA", QStringLiteral("NAO")},
                                  {"PRC_VENDA", moeda("12.5")}, {"PRC_CUSTO", moeda("6")},
                                  {"ID_CEST", QStringLiteral("0302100")}, {"CODIGO_BARRA", QStringLiteral("789")},
                                  {"CFOP_DENTRO_ESTADO", 0}, {"ID_CST_ICMS", 60}, {"ID_CSOSN_ICMS", 500},
                                  {"ID_CST_ORIGEM", 0}, {"ID_CST_IPI", 53}, {"ID_CST_PIS", 4}, {"ID_CST_COFINS", 6},
                                  {"ALIQ_ICMS", moeda("18")}, {"ALIQ_IPI", moeda("5")},
                                  {"ALIQ_PIS", moeda("1.65")}, {"ALIQ_COFINS", moeda("7.6")}});
    const int venda = inserirVenda();
    // Item 3 is two units with no unit value or discount given, so the product price of 12.5 makes
    // a gross of 25.00, the base of the IBPT amounts below.
    ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, 3, dinheiro("2"), *produto(p), true, Currency(), Currency()));
    EXPECT_EQ(item(venda, 3, "ID_PRODUTO"), QString::number(p));
    const std::pair<const char*, const char*> colunas[] = {
        {"EMPRESA", "1"},
        {"STATUS", ""},
        {"REFERENCIA_PRODUTO", "CERV"},
        {"DESCRICAO", "Cerveja"},
        {"UND", "LT"},
        {"BALANCA", "NAO"},
        {"NCM", "22030000"},
        {"CEST", "0302100"},
        {"CFOP", "5102"},  // the product's 0: the company's
        {"SERIE", "1"},
        {"MODELO", "65"},
        {"CODIGOBARRA", "789"},
        {"VLR_CUSTO_PRODUTO", "6"},
        {"ICMS", "18"},
        {"IPI", "5"},
        {"PPIS", "1,65"},
        {"PCOFINS", "7,6"},
        {"IDCSTCSOSN", "500"},  // REGIME_TRIB 1: the CSOSN
        {"IDCSTORIGEM", "0"},
        {"IDCSTIPI", "53"},
        {"IDCSTPIS", "4"},
        {"IDCSTCOFINS", "6"},
        // IBPT rates and their amounts on the gross of 25.00.
        {"IN_ALIQ_FEDERAL", "13,45"},
        {"IN_ALIQ_ESTADUAL", "18"},
        {"IN_ALIQ_MUNICIPAL", "2,25"},
        {"IN_VL_FEDERAL", "3,36"},  // 3.3625
        {"IN_VL_ESTADUAL", "4,5"},
        {"IN_VL_MUNICIPAL", "0,56"},  // 0.5625
    };
    for (const auto& [coluna, esperado] : colunas)
        EXPECT_EQ(item(venda, 3, coluna), QString::fromUtf8(esperado)) << coluna;
    // With the tax reform off in the company, no IBS/CBS situation is copied onto the item.
    EXPECT_TRUE(itemNulo(venda, 3, "ID_CST_IBS_CBS"));
    EXPECT_TRUE(itemNulo(venda, 3, "CST_IBS_CBS"));

    // Another regime: the ICMS CST; a product CFOP of its own is kept.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET REGIME_TRIB = 3"));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CFOP_DENTRO_ESTADO = 5405"));
    reativarEmpresa();
    // The company is reactivated after the regime change, so the next item reads regime 3 and
    // takes the product's ICMS CST (60) instead of its CSOSN (500).
    ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, 4, dinheiro("1"), *produto(p), false, Currency(), Currency()));
    EXPECT_EQ(item(venda, 4, "IDCSTCSOSN"), QStringLiteral("60"));
    EXPECT_EQ(item(venda, 4, "CFOP"), QStringLiteral("5405"));

    // The same item number twice: the database refuses, False, nothing raised.
    EXPECT_FALSE(TUtilitarios::SQLInserirItemVenda(1, venda, 4, dinheiro("1"), *produto(p), false, Currency(), Currency()));
    EXPECT_EQ(itens(venda), 2);
}

// A company set up through its window has no NFC-e CFOP of its own (no window edits it): an item
// whose product names no CFOP takes the terminal's "CFOP padrão para NFC-e", never 0, which the
// authority's schema refuses.
TEST_F(PostagensVenda, ItemWithoutCfopTakesTheCompanysElseTheTerminalsDefault)
{
    // The product has CFOP 0, so the item's CFOP must come from the company or the terminal.
    const int p = inserirProduto({{"CFOP_DENTRO_ESTADO", 0}, {"ID_CSOSN_ICMS", 102}});
    const int venda = inserirVenda();
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_CFOP = 5405 WHERE NOME = 'CAIXA-01'"));
    // A company CFOP of 0 leads to the terminal's 5405; a company CFOP of 5102 wins over the
    // terminal's.
    const struct
    {
        int empresa;
        const char* esperado;
    } casos[] = {{0, "5405"}, {5102, "5102"}};
    int numero = 0;
    for (const auto& caso : casos) {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_CFOP_DENTRO_ET = :C"), {{"C", caso.empresa}});
        reativarEmpresa();
        // In each pass the terminal is named after the company is reactivated, and the item number
        // goes up by one so the second insert is not a duplicate.
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        ++numero;
        ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, numero, dinheiro("1"), *produto(p), false, Currency(),
                                                      Currency()));
        EXPECT_EQ(item(venda, numero, "CFOP"), QString::fromLatin1(caso.esperado)) << caso.empresa;
    }
    // With default company data and a terminal whose NFCE_CFOP is 0, CFOPPadraoNFCe itself returns
    // 0; nothing on that path produces a CFOP.
    TDadosEmpresa semCfop;
    TDadosTerminal terminalSemCfop;
    terminalSemCfop.NFCE_CFOP = 0;
    EXPECT_EQ(TUtilitarios::CFOPPadraoNFCe(semCfop, terminalSemCfop), 0);
}

TEST_F(PostagensVenda, TaxReformNeedsTheProductsIbsCbsSituation)
{
    // The IBS/CBS situation comes from the rows already present in the test database; the ASSERT
    // stops the test if that row is absent.
    const int idCst = valorInteiro(QStringLiteral("SELECT ID FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB = '000001'"));
    ASSERT_GT(idCst, 0);
    // The tax reform is switched on and the company reactivated, so every item from here on needs
    // its product's IBS/CBS situation.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM'"));
    reativarEmpresa();
    const int sem = inserirProduto({{"DESCRICAO", QStringLiteral("Sabão")}});
    const int com = inserirProduto({{"CUSTOM_ID_CST_IBS_CBS", idCst}, {"CUSTOM_ALIQ_IBS_UF", moeda("0.1")},
                                    {"CUSTOM_ALIQ_IBS_MUN", moeda("0.05")}, {"CUSTOM_ALIQ_CBS", moeda("0.9")},
                                    {"CUSTOM_ALIQ_IS", moeda("1.5")}});
    const int venda = inserirVenda();

    // A product with no situation is refused. No row is written, one message is shown with the
    // title checked below, and the call returns false.
    EXPECT_FALSE(TUtilitarios::SQLInserirItemVenda(1, venda, 1, dinheiro("1"), *produto(sem), false, Currency(), Currency()));
    EXPECT_EQ(itens(venda), 0);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().text,
              QStringLiteral("Produto \"Sabão\" sem configuração de IBS/CBS.\r\nConfigure em: Cadastros > Produtos > "
                             "Aba Reforma Tributária\r\nA venda não pode prosseguir."));
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Configuração Obrigatória"));

    // The item takes the situation's ID, its CST code and its class code from CAD_CST_IBS_CBS, and
    // the four rates from the product's CUSTOM_ columns.
    ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, 1, dinheiro("1"), *produto(com), false, Currency(), Currency()));
    EXPECT_EQ(item(venda, 1, "ID_CST_IBS_CBS"), QString::number(idCst));
    EXPECT_EQ(item(venda, 1, "CST_IBS_CBS"), QStringLiteral("000"));
    EXPECT_EQ(item(venda, 1, "CCLASS_TRIB"), QStringLiteral("000001"));
    EXPECT_EQ(item(venda, 1, "ALIQ_IBS_UF"), QStringLiteral("0,1"));
    EXPECT_EQ(item(venda, 1, "ALIQ_IBS_MUN"), QStringLiteral("0,05"));
    EXPECT_EQ(item(venda, 1, "ALIQ_CBS"), QStringLiteral("0,9"));
    EXPECT_EQ(item(venda, 1, "ALIQ_IS"), QStringLiteral("1,5"));
}

TEST_F(PostagensVenda, ReDiscountAddsToThePromotion)
{
    const int p = inserirProduto({{"REFERENCIA", QStringLiteral("PROMO")}, {"PRC_VENDA", moeda("10")},
                                  {"PROMOCAO", QStringLiteral("SIM")}, {"PROMOCAODESCONTO", moeda("10")}});
    const int venda = inserirVenda();
    // On insertion the 5 % given replaces the product's 10 % promotion: 5 % of 10 is 0.50.
    ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, 1, dinheiro("1"), *produto(p), false, Currency(), dinheiro("5")));
    EXPECT_EQ(item(venda, 1, "VLR_DESCONTO"), QStringLiteral("0,5"));  // on insertion the 5 % replaces the 10 %

    // A re-discount adds to the promotion instead: 10 % + 5 % of 10 is 1.50, leaving 8.50, while
    // DESCONTO keeps only the 5 given.
    ASSERT_TRUE(TUtilitarios::SQLUpdateDescontoItem(venda, 1, QStringLiteral("PROMO"), dinheiro("5")));
    EXPECT_EQ(item(venda, 1, "DESCONTO"), QStringLiteral("5"));
    EXPECT_EQ(item(venda, 1, "VLR_DESCONTO"), QStringLiteral("1,5"));  // 10 % + 5 %
    EXPECT_EQ(item(venda, 1, "VLR_TOTAL"), QStringLiteral("8,5"));

    // 10 % + 95 % comes to 105 % of the gross, so the discount is held at the gross of 10 and the
    // total becomes 0, with no message.
    ASSERT_TRUE(TUtilitarios::SQLUpdateDescontoItem(venda, 1, QStringLiteral("PROMO"), dinheiro("95")));
    EXPECT_EQ(item(venda, 1, "VLR_DESCONTO"), QStringLiteral("10"));  // capped at the gross
    EXPECT_EQ(item(venda, 1, "VLR_TOTAL"), QStringLiteral("0"));
    EXPECT_TRUE(tela.messages().isEmpty());

    // A reference that does not match the item fails without a message. An item number missing
    // from the sale (546) fails with "Item não encontrado na venda".
    EXPECT_FALSE(TUtilitarios::SQLUpdateDescontoItem(venda, 1, QStringLiteral("NAO-EXISTE"), dinheiro("5")));
    EXPECT_TRUE(tela.messages().isEmpty());
    EXPECT_FALSE(TUtilitarios::SQLUpdateDescontoItem(venda, 9, QStringLiteral("PROMO"), dinheiro("5")));
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().text, QStringLiteral("Item não encontrado na venda"));
}

// The open sale's items of the point of sale, standing in for its query: the post fails.
class ItensQueFalham final : public IItensVendaAberta
{
public:
    // The open-sale items as the point of sale holds them, replaced here by a fake. Only item 1 is
    // found, every value reads 2, each field set is recorded, and Gravar always throws, so the
    // test can see the Cancelar that follows.
    bool Localizar(int, int aItem) override { return aItem == 1; }
    Currency Valor(const QString&) const override { return Currency(2); }
    void Editar() override { emEdicao = true; }
    void DefinirValor(const QString& campo, Currency) override { campos.append(campo); }
    void Gravar() override { throw DbError(QStringLiteral("falha ao gravar")); }
    void Cancelar() override
    {
        emEdicao = false;
        cancelado = true;
    }
    bool EmEdicao() const override { return emEdicao; }

    bool emEdicao = false;
    bool cancelado = false;
    QStringList campos;
};

TEST_F(PostagensVenda, ReDiscountWorksThroughTheInstalledItemsAndCancelsAFailedEdit)
{
    inserirProduto({{"REFERENCIA", QStringLiteral("X")}});
    ItensQueFalham itens;
    TUtilitarios::DefinirItensVendaAberta(&itens);
    EXPECT_EQ(&TUtilitarios::ItensVendaAberta(), &itens);
    // Sale 0 is passed because the installed items ignore the sale number; reference "X" is the
    // product inserted above.
    EXPECT_FALSE(TUtilitarios::SQLUpdateDescontoItem(0, 1, QStringLiteral("X"), dinheiro("5")));
    // Installing nullptr brings back the default items, so ItensVendaAberta no longer returns the
    // fake.
    TUtilitarios::DefinirItensVendaAberta(nullptr);
    EXPECT_NE(&TUtilitarios::ItensVendaAberta(), &itens);
    // The three fields are set in this order before Gravar fails, and the failure ends in Cancelar
    // and a SQL_ERRO log line naming SQLUpdateDescontoItem.
    EXPECT_EQ(itens.campos, (QStringList{QStringLiteral("DESCONTO"), QStringLiteral("VLR_DESCONTO"),
                                         QStringLiteral("VLR_TOTAL")}));
    EXPECT_TRUE(itens.cancelado);
    EXPECT_TRUE(linhasMensagens().last().endsWith(QStringLiteral("SQL_ERRO: Erro em SQLUpdateDescontoItem: falha ao gravar")))
        << linhasMensagens().join(u'\n').toStdString();
}

TEST_F(PostagensVenda, SaleExitAndItemReturn)
{
    const int p = inserirProduto({{"ESTOQUESALDO", moeda("10")}, {"EMPRESA", 1}});
    ASSERT_TRUE(TUtilitarios::MovimentarEstoqueVenda(p, dinheiro("2"), dinheiro("5.5"), QStringLiteral("123"), 7,
                                                     QStringLiteral("PDV")));
    // The arguments after the document are the item number 3 and user 7; they appear in
    // NUMERO_DOCUMENTO "123-ITEM-3" and in USUARIO_ID.
    ASSERT_TRUE(TUtilitarios::EstornarEstoque(p, dinheiro("2"), dinheiro("5.5"), QStringLiteral("123"), 3, 7));
    ASSERT_TRUE(TUtilitarios::MovimentarEstoqueVenda(p, dinheiro("1"), dinheiro("5.5"), QStringLiteral("ABC"), 7,
                                                     QStringLiteral("PDV")));
    // The balance goes 10 − 2 + 2 − 1 = 9.
    EXPECT_EQ(saldo(p), dinheiro("9"));
    Query q(dm.DBConexao, QStringLiteral(
        "SELECT TIPO_MOVIMENTO || '|' || SUBTIPO_MOVIMENTO || '|' || DOCUMENTO || '|' || NUMERO_DOCUMENTO || '|' || "
        "OBSERVACAO || '|' || ORIGEM_MOVIMENTO || '|' || COALESCE(REFERENCIA_ID, -1) || '|' || LOCAL_ESTOQUE || '|' "
        "|| CANCELADO || '|' || USUARIO_ID FROM MOV_ESTOQUE ORDER BY ID"));
    q.open();
    QStringList linhas;
    for (; !q.eof(); q.next())
        linhas.append(q.field(0).asString());
    // The numeric document "123" fills REFERENCIA_ID, while "ABC" leaves it NULL (shown as -1).
    // The item return is an entry marked CANCELADO 'SIM'.
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("S|VENDA|VENDA-PDV|123|Venda realizada via PDV|VENDA|123|LOJA|NAO|7"),
                          QStringLiteral("E|DEVOLUCAO|CANCELAMENTO-ITEM|123-ITEM-3|Cancelamento do item 3 da venda "
                                         "123|VENDA|123|LOJA|SIM|7"),
                          QStringLiteral("S|VENDA|VENDA-PDV|ABC|Venda realizada via PDV|VENDA|-1|LOJA|NAO|7"),
                      }));
    EXPECT_TRUE(tela.messages().isEmpty());

    // Refusals: their message and False, nothing written.
    EXPECT_FALSE(TUtilitarios::MovimentarEstoqueVenda(p, dinheiro("10"), dinheiro("5.5"), QStringLiteral("124"), 7,
                                                      QStringLiteral("PDV")));
    EXPECT_FALSE(TUtilitarios::EstornarEstoque(p, Currency(), dinheiro("5.5"), QStringLiteral("124"), 1, 7));
    const auto msgs = tela.messages();
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_EQ(msgs[0].text, QStringLiteral("Erro ao movimentar estoque: Estoque insuficiente do produto \"REF%1\" (Produto). "
                                           "Disponível: 9,0000, Solicitado: 10,0000")
                                .arg(p));
    EXPECT_EQ(msgs[0].iconKind, QStringLiteral("ERRO"));
    EXPECT_EQ(msgs[1].text, QStringLiteral("Erro ao estornar estoque: Quantidade deve ser maior que zero"));
    EXPECT_EQ(movimentos(), 3);

    // With negative stock allowed by the company the exit goes through.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'SIM'"));
    reativarEmpresa();
    // Once the company allows negative stock, the same exit leaves 9 − 10 = −1.
    EXPECT_TRUE(TUtilitarios::MovimentarEstoqueVenda(p, dinheiro("10"), dinheiro("5.5"), QStringLiteral("124"), 7,
                                                     QStringLiteral("PDV")));
    EXPECT_EQ(saldo(p), dinheiro("-1"));
}

struct CasoOrigemCancelamento
{
    const char* origem;
    const char* documento;  // %1: the sale
    const char* origemGravada;
};

class OrigensCancelamento : public PostagensVenda, public ::testing::WithParamInterface<CasoOrigemCancelamento>
{
};

// One item of 2 units at 4.5 is cancelled, giving one entry of value 9 that takes the balance from
// 10 to 12. The document and ORIGEM_MOVIMENTO carry the origin in upper case, while the
// observation keeps it as passed, with the terminal, user and date from the fixture's session.
TEST_P(OrigensCancelamento, DocumentTextAndObservation)
{
    const auto& c = GetParam();
    const int p = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
    const int venda = inserirVenda();
    inserirItem(venda, 1, p, {{"QUANTIDADE", moeda("2")}, {"VLR_UNIT", moeda("4.5")}});
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(venda, QString::fromLatin1(c.origem), QStringLiteral("Venda cancelada")));
    Query q(dm.DBConexao, QStringLiteral("SELECT * FROM MOV_ESTOQUE"));
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(QStringLiteral("DOCUMENTO")).asString(), QString::fromLatin1(c.documento).arg(venda));
    EXPECT_EQ(q.field(QStringLiteral("ORIGEM_MOVIMENTO")).asString(), QString::fromLatin1(c.origemGravada));
    EXPECT_EQ(q.field(QStringLiteral("OBSERVACAO")).asString(),
              QStringLiteral("Venda cancelada - %1 (ID: %2) - Terminal: CAIXA-01 - Usuario: ANA - Data: 31/07/2025 10:20:30")
                  .arg(QString::fromLatin1(c.origem))
                  .arg(venda));
    EXPECT_EQ(q.field(QStringLiteral("NUMERO_DOCUMENTO")).asString(), QString::number(venda));
    EXPECT_EQ(q.field(QStringLiteral("REFERENCIA_ID")).asInteger(), venda);
    EXPECT_EQ(q.field(QStringLiteral("TIPO_MOVIMENTO")).asString(), QStringLiteral("E"));
    EXPECT_EQ(q.field(QStringLiteral("SUBTIPO_MOVIMENTO")).asString(), QStringLiteral("DEVOLUCAO"));
    EXPECT_EQ(q.field(QStringLiteral("CANCELADO")).asString(), QStringLiteral("SIM"));
    EXPECT_EQ(q.field(QStringLiteral("SALDO_ANTERIOR")).asCurrency(), dinheiro("10"));
    EXPECT_EQ(q.field(QStringLiteral("SALDO_ATUAL")).asCurrency(), dinheiro("12"));
    EXPECT_EQ(q.field(QStringLiteral("VALOR_TOTAL")).asCurrency(), dinheiro("9"));
    EXPECT_EQ(q.field(QStringLiteral("USUARIO_ID")).asInteger(), 7);
    EXPECT_EQ(q.field(QStringLiteral("EMPRESA")).asInteger(), 1);
}

// Any origin is accepted, including one outside the listed ones such as "xyz"; it is only put in
// upper case.
INSTANTIATE_TEST_SUITE_P(Tabela, OrigensCancelamento,
                         ::testing::Values(CasoOrigemCancelamento{"PDV", "CANCEL-PDV-%1", "PDV"},
                                           CasoOrigemCancelamento{"nfe", "CANCEL-NFE-%1", "NFE"},
                                           CasoOrigemCancelamento{"NFCE", "CANCEL-NFCE-%1", "NFCE"},
                                           CasoOrigemCancelamento{"CUPOM", "CANCEL-CUPOM-%1", "CUPOM"},
                                           CasoOrigemCancelamento{"MANUAL", "CANCEL-MANUAL-%1", "MANUAL"},
                                           CasoOrigemCancelamento{"DEVOLUCAO", "CANCEL-DEVOLUCAO-%1", "DEVOLUCAO"},
                                           CasoOrigemCancelamento{"xyz", "CANCEL-XYZ-%1", "XYZ"}),
                         [](const auto& caso) { return std::string(caso.param.origem); });

// Items are returned one by one, in item order, to each product. The return of product b is
// written under company 2, its own company.
TEST_F(PostagensVenda, CancelReturnsEveryItemOnEachCallOfTheProductsCompany)
{
    inserirOutraEmpresa(2);
    const int a = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
    const int b = inserirProduto({{"ESTOQUESALDO", moeda("5")}, {"EMPRESA", 2}});
    const int venda = inserirVenda();
    // An item imported from a sales order took its stock out when imported: it comes back too.
    executar(QStringLiteral("UPDATE VENDAS SET ID_PEDIDO = 44 WHERE CODIGO = :V"), {{"V", venda}});
    inserirItem(venda, 1, a, {{"QUANTIDADE", moeda("2")}});
    inserirItem(venda, 2, b, {{"QUANTIDADE", moeda("1.5")}});
    inserirItem(venda, 3, a, {{"QUANTIDADE", moeda("1")}});  // the same product again
    inserirItem(venda, 4, a, {{"QUANTIDADE", moeda("0")}});  // nothing left the stock: skipped
    inserirItem(venda, 5, 999, {{"QUANTIDADE", moeda("1")}});  // no such product: skipped

    // Product a takes 2 + 1 = 3, going from 10 to 13, and b takes 1.5, going from 5 to 6.5. Items
    // with quantity 0 or with no product write nothing, which leaves three movements.
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(venda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada")));
    EXPECT_EQ(saldo(a), dinheiro("13"));
    EXPECT_EQ(saldo(b), dinheiro("6.5"));
    EXPECT_EQ(movimentos(), 3);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT EMPRESA FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :P"), {{"P", b}}), 2);
    // The quantity-1 return of a starts from 12, so item 1's return was already applied when item
    // 3's was written.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO_ANTERIOR FROM MOV_ESTOQUE WHERE PRODUTO_CODIGO = :P AND "
                                           "QUANTIDADE = 1"),
                            {{"P", a}}),
              dinheiro("12"));

    // A second call returns the stock again.
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(venda, QStringLiteral("NFCE"), QStringLiteral("Venda cancelada")));
    EXPECT_EQ(saldo(a), dinheiro("16"));
    EXPECT_EQ(movimentos(), 6);
    EXPECT_TRUE(tela.messages().isEmpty());

    // A sale without items: False, no message, nothing written.
    EXPECT_FALSE(TUtilitarios::CancelarEstoqueVenda(inserirVenda(), QStringLiteral("PDV"), QStringLiteral("x")));
    EXPECT_TRUE(tela.messages().isEmpty());
    EXPECT_EQ(movimentos(), 6);
}

TEST_F(PostagensVenda, CancelWritesAllItemsOrNoneWhenAProductStaysLocked)
{
    const int a = inserirProduto({{"ESTOQUESALDO", moeda("10")}});
    const int b = inserirProduto({{"ESTOQUESALDO", moeda("5")}});
    const int venda = inserirVenda();
    inserirItem(venda, 1, a, {{"QUANTIDADE", moeda("2")}});
    inserirItem(venda, 2, b, {{"QUANTIDADE", moeda("1")}});
    // Concluded at the counter: a sale its cancellation may act on.
    SituacaoDeTeste::Levar(dm.DBConexao, venda,
                           {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});

    // Another attachment holds the second product past the lock timeout.
    Connection outra;
    outra.open(banco.banco().params());
    Transaction segura(outra);
    segura.start();
    // This UPDATE changes nothing, but it locks product b's row inside the other connection's open
    // transaction until the rollback below.
    Query trava(outra, QStringLiteral("UPDATE CAD_PRODUTOS SET DESCRICAO = DESCRICAO WHERE CODIGO = :P"));
    trava.setTransaction(&segura);
    trava.param(QStringLiteral("P")).setInteger(b);
    trava.execute();

    // The cancellation fails on b. Product a's return, written before it, is undone too: no
    // movements, a still at 10, and one message titled "Erro".
    EXPECT_FALSE(TUtilitarios::CancelarEstoqueVenda(venda, QStringLiteral("PDV"), QStringLiteral("Venda cancelada")));
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().first().text.startsWith(QStringLiteral("Erro ao cancelar estoque: ")))
        << tela.messages().first().text.toStdString();
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Erro"));
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(saldo(a), dinheiro("10"));

    // Inside the caller's transaction the caller's own work stays; the partial return does not.
    tela.clear();
    // Inside the caller's transaction the failed cancellation leaves the transaction open and the
    // status change in place. The commit therefore keeps CANCELADO with no movements.
    dm.IniciarTransacao();
    TUtilitarios::SQLUpdateVendaStatus(venda, QStringLiteral("CANCELADO"));
    EXPECT_FALSE(TUtilitarios::CancelarEstoqueVenda(venda, QStringLiteral("PDV"), QStringLiteral("Venda cancelada")));
    EXPECT_TRUE(dm.EmTransacao());
    dm.ConfirmarTransacao();
    EXPECT_EQ(movimentos(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}),
              QStringLiteral("CANCELADO"));

    // With the lock released the same cancellation goes through and writes both returns.
    segura.rollback();
    outra.close();
    ASSERT_TRUE(TUtilitarios::CancelarEstoqueVenda(venda, QStringLiteral("PDV"), QStringLiteral("Venda cancelada")));
    EXPECT_EQ(movimentos(), 2);
}

TEST_F(PostagensVenda, SaleRowsAndStatus)
{
    const int venda = inserirVenda();
    inserirItem(venda, 1, 0, {{"CODIGOBARRA", QStringLiteral("111")}});
    inserirItem(venda, 2, 0, {{"CODIGOBARRA", QVariant()}});
    inserirItem(venda, 3, 0, {{"CODIGOBARRA", QStringLiteral("333")}});
    // A barcode that differs deletes nothing; a NULL barcode is matched by ''.
    TUtilitarios::SQLCancelarItemVenda(venda, 2, QStringLiteral("999"), QStringLiteral("x"));
    EXPECT_EQ(itens(venda), 3);
    TUtilitarios::SQLCancelarItemVenda(venda, 2, QString(), QStringLiteral("x"));
    EXPECT_EQ(itens(venda), 2);
    // Renumbering closes the gap, so items 1 and 3 become 1 and 2 with their barcodes kept. Sale 0
    // is accepted and changes nothing.
    TUtilitarios::SQLUpdateNumItem(venda);
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(ITEM || '=' || CODIGOBARRA, ',') FROM (SELECT ITEM, CODIGOBARRA FROM "
                                   "VENDAS_ITENS WHERE CODIGO = :V ORDER BY ITEM)"),
                    {{"V", venda}}),
              QStringLiteral("1=111,2=333"));
    TUtilitarios::SQLUpdateNumItem(0);

    auto status = [&] {
        return valor(QStringLiteral("SELECT STATUS || '|' || COALESCE(OPERACAO, '-') FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", venda}});
    };
    // A status that names no operation may not move the sale: refused, nothing written; exactly
    // 'CANCELADO' is the cancellation, with OPERACAO in the same write, of a concluded sale.
    SituacaoDeTeste::Levar(dm.DBConexao, venda,
                           {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}});
    // The status match is exact and case-sensitive: lower-case "cancelado" throws and leaves the
    // row as it was. The exact 'CANCELADO' also sets OPERACAO, and sale 0 changes nothing.
    EXPECT_ANY_THROW(TUtilitarios::SQLUpdateVendaStatus(venda, QStringLiteral("cancelado")));
    EXPECT_EQ(status(), QStringLiteral("FATURADO|-"));
    TUtilitarios::SQLUpdateVendaStatus(venda, QStringLiteral("CANCELADO"));
    EXPECT_EQ(status(), QStringLiteral("CANCELADO|CANCELADO"));
    TUtilitarios::SQLUpdateVendaStatus(0, QStringLiteral("ABERTO"));
    EXPECT_EQ(status(), QStringLiteral("CANCELADO|CANCELADO"));

    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA) VALUES (8, 1)"));
    // The status is bound as a parameter, so text containing a quote and SQL words is stored
    // exactly as given.
    TUtilitarios::SQLUpdatePedidoStatus(8, QStringLiteral("FATURADO' WHERE 1=1 --"));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 8")),
              QStringLiteral("FATURADO' WHERE 1=1 --"));
    TUtilitarios::SQLUpdatePedidoStatus(0, QStringLiteral("X"));

    auto cliente = [&] {
        return valor(QStringLiteral("SELECT COALESCE(ID_CLIENTE, -1) || '|' || COALESCE(CLIENTE_CPFCNPJ, 'NULL') FROM "
                                    "VENDAS WHERE CODIGO = :V"),
                     {{"V", venda}});
    };
    // An empty document stores NULL, and a customer ID of 0 or below stores NULL; each column is
    // handled on its own. Sale 0 is ignored.
    TUtilitarios::SQLUpdateVendaIDCliente(venda, 5, QStringLiteral("111.444.777-35"));
    EXPECT_EQ(cliente(), QStringLiteral("5|111.444.777-35"));
    TUtilitarios::SQLUpdateVendaIDCliente(venda, 5, QString());
    EXPECT_EQ(cliente(), QStringLiteral("5|NULL"));
    TUtilitarios::SQLUpdateVendaIDCliente(venda, 0, QStringLiteral("11144477735"));
    EXPECT_EQ(cliente(), QStringLiteral("-1|11144477735"));
    TUtilitarios::SQLUpdateVendaIDCliente(venda, -3, QString());
    EXPECT_EQ(cliente(), QStringLiteral("-1|NULL"));
    TUtilitarios::SQLUpdateVendaIDCliente(0, 5, QStringLiteral("1"));

    TUtilitarios::SQLExcluirVenda(0);
    // Deleting the sale removes its items as well; sale 0 is accepted and deletes nothing.
    TUtilitarios::SQLExcluirVenda(venda);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), 0);
    EXPECT_EQ(itens(venda), 0);
}

// Named for the rule every figure of the sales reads: the last sale is the customer's latest
// sale in force of the session company, whichever path asks.
TEST_F(PostagensVenda, CadaNumeroPelaRegra_LastSaleOfTheCustomer)
{
    inserirOutraEmpresa(2);
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (5, 'Maria')"));
    // Orders of any state are no sale until they became one.
    executar(QStringLiteral("INSERT INTO PEDIDOS (EMPRESA, CLIENTE, DATA) VALUES (1, 5, '2025-07-20')"));
    // Each sale with the columns the program writes for its state.
    struct Venda
    {
        int empresa;
        const char* emissao;
        const char* tipo;
        const char* status;
        const char* operacao;
        const char* transmitido;
    };
    // Only the FATURADO and FECHADO sales of company 1 count, so the latest counted sale is the
    // one from 2025-07-05. The later cancelled, open, draft and denied sales, the other company's
    // sale and the order row are all passed over.
    const Venda vendas[] = {
        {1, "2025-06-10", "PDV", "FATURADO", "SAIDA", "NAO"},            // in force
        {1, "2025-07-05", "NFE", "FECHADO", "SAIDA", "SIM"},             // in force: the latest
        {1, "2025-07-25", "NFCE", "CANCELADO", "CANCELADO", "SIM"},      // cancelled
        {1, "2025-07-28", "NFE", "ABERTO", "SAIDA", "NAO"},              // an NF-e draft
        {1, "2025-07-29", "PDV", "ABERTO", "SAIDA", "NAO"},              // open at the counter
        {1, "2025-07-29", "NFCE", "DENEGADO", "SAIDA", "NAO"},           // denied
        {2, "2025-07-30", "PDV", "FATURADO", "SAIDA", "NAO"},            // another company's
    };
    for (const Venda& v : vendas)
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, ID_CLIENTE, EMISSAO, TIPO_NF, STATUS, OPERACAO, "
                                "NFE_TRANSMITIDO) VALUES (:E, 5, :D, :T, :S, :O, :N)"),
                 {{"E", v.empresa}, {"D", QString::fromLatin1(v.emissao)}, {"T", QString::fromLatin1(v.tipo)},
                  {"S", QString::fromLatin1(v.status)}, {"O", QString::fromLatin1(v.operacao)},
                  {"N", QString::fromLatin1(v.transmitido)}});
    auto ultima = [&] {
        return valor(QStringLiteral("SELECT ULTIMAVENDA_DATA || '|' || ULTIMAVENDA_ORIGEM FROM CAD_CLIENTES WHERE CODIGO = 5"));
    };
    // The origin is stored as passed. A lower-case "pedido" throws a PlatformError prefixed with
    // the procedure's name and leaves the previous date and origin in place.
    TUtilitarios::prcRegistrarUltimaVenda(5, QStringLiteral("PEDIDO"));
    EXPECT_EQ(ultima(), QStringLiteral("2025-07-05|PEDIDO"));
    TUtilitarios::prcRegistrarUltimaVenda(5, QStringLiteral("NFE"));
    EXPECT_EQ(ultima(), QStringLiteral("2025-07-05|NFE"));
    try {
        TUtilitarios::prcRegistrarUltimaVenda(5, QStringLiteral("pedido"));
        ADD_FAILURE() << "'pedido' deveria falhar";
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro em prcRegistrarUltimaVenda: "))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(ultima(), QStringLiteral("2025-07-05|NFE"));
}

TEST_F(PostagensVenda, NfceNumbers)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 41 WHERE EMPRESA = 1"));
    // The counter stored in the company row is the last number used: 41 gives 42, then 43, and 43
    // is written back.
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(1), 42);
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(1), 43);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), 43);

    int pausas = 0;
    TUtilitarios::DefinirPausaNumeroNFCe([&pausas] {
        ++pausas;
        return 0;
    });
    try {
        (void)TUtilitarios::GetNumeroNFCe(99);
        ADD_FAILURE() << "empresa 99 não existe";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao obter número NFCe após 5 tentativas: Empresa ID 99 não "
                                               "encontrada na tabela CONFIG_EMPRESAS"));
    }
    EXPECT_EQ(pausas, 4);  // a pause between attempts, none after the last

    // A negative counter gives an invalid number, named (below).
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = -1 WHERE EMPRESA = 1"));
    try {
        (void)TUtilitarios::GetNumeroNFCe(1);
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Número NFCe inválido gerado"))) << e.mensagem().toStdString();
    }
}

// A counter that cannot give a number: the message names the company, the setting and its
// value, at once (no attempt would succeed), and the counter is left as it was.
class OperadorDeCaixaNumeracao : public PostagensVenda
{};

// A NULL or negative counter fails on the first attempt with no pause, names company 1, the column
// and its value, and leaves the column as it was.
TEST_F(OperadorDeCaixaNumeracao, GetNumeroNFCeSaysWhichValueIsWrong)
{
    int pausas = 0;
    TUtilitarios::DefinirPausaNumeroNFCe([&pausas] {
        ++pausas;
        return 0;
    });
    struct Caso
    {
        const char* valor;
        QString mensagem;
    };
    const QString dica = QStringLiteral(" (CONFIG_EMPRESAS.NFCE_SEQUENCIA).\r\nInforme em Configurações da Empresa o "
                                        "número da última NFC-e emitida (0 se nenhuma foi emitida).");
    const Caso casos[] = {
        {"NULL", QStringLiteral("Erro ao obter número NFCe: o Nº da Ultima NFC-e da empresa 1 está vazio") + dica},
        {"-3", QStringLiteral("Número NFCe inválido gerado: o Nº da Ultima NFC-e da empresa 1 é -3") + dica},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = ") + QLatin1String(c.valor) +
                 QStringLiteral(" WHERE EMPRESA = 1"));
        try {
            (void)TUtilitarios::GetNumeroNFCe(1);
            ADD_FAILURE();
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.mensagem(), c.mensagem);
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CAST(NFCE_SEQUENCIA AS VARCHAR(12)), 'NULL') FROM CONFIG_EMPRESAS "
                                       "WHERE EMPRESA = 1")),
                  QLatin1String(c.valor));
    }
    EXPECT_EQ(pausas, 0);
    // A counter of 0 means no NFC-e has been issued, so the first number is 1.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFCE_SEQUENCIA = 0 WHERE EMPRESA = 1"));
    EXPECT_EQ(TUtilitarios::GetNumeroNFCe(1), 1);
    // The default pause is restored here as well as in TearDown.
    TUtilitarios::DefinirPausaNumeroNFCe({});
}

TEST_F(PostagensVenda, RaisingPostingsNameThemselvesInTheirFailure)
{
    // With the connection closed, any statement fails, and the database's own error text is
    // captured once for the comparisons below.
    dm.DBConexao.close();
    QString textoDoBanco;
    try {
        Query q(dm.DBConexao, QStringLiteral("DELETE FROM VENDAS WHERE CODIGO = 1"));
        q.execute();
    } catch (const DbError& e) {
        textoDoBanco = e.mensagem();
    }
    ASSERT_FALSE(textoDoBanco.isEmpty());
    struct Caso
    {
        const char* nome;
        std::function<void()> chamada;
    };
    const Caso casos[] = {
        {"SQLExcluirVenda", [] { TUtilitarios::SQLExcluirVenda(1); }},
        {"SQLCancelarItemVenda", [] { TUtilitarios::SQLCancelarItemVenda(1, 1, QString(), QString()); }},
        {"SQLUpdateNumItem", [] { TUtilitarios::SQLUpdateNumItem(1); }},
        {"SQLUpdateVendaIDCliente", [] { TUtilitarios::SQLUpdateVendaIDCliente(1, 1, QString()); }},
        {"SQLUpdateVendaStatus", [] { TUtilitarios::SQLUpdateVendaStatus(1, QStringLiteral("X")); }},
        {"SQLUpdatePedidoStatus", [] { TUtilitarios::SQLUpdatePedidoStatus(1, QStringLiteral("X")); }},
        {"prcRegistrarUltimaVenda", [] { TUtilitarios::prcRegistrarUltimaVenda(1, QStringLiteral("NFE")); }},
    };
    // Each raising posting wraps the database error as "Erro em <its name>: <database text>", so
    // the failure names which posting failed.
    for (const Caso& c : casos) {
        try {
            c.chamada();
            ADD_FAILURE() << c.nome;
        } catch (const DbError& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Erro em %1: %2").arg(QString::fromLatin1(c.nome), textoDoBanco));
        }
    }
    // The Boolean postings report and give False.
    EXPECT_FALSE(TUtilitarios::MovimentarEstoqueVenda(1, dinheiro("1"), Currency(), QStringLiteral("1"), 7,
                                                      QStringLiteral("PDV")));
    EXPECT_FALSE(TUtilitarios::CancelarEstoqueVenda(1, QStringLiteral("PDV"), QStringLiteral("x")));
    EXPECT_EQ(tela.messages().size(), 2);
}

} // namespace
