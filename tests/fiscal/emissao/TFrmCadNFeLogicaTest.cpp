// The NF-e wizard's logic on the fiscal test shop: a new NF-e's defaults, the header's checks,
// products searched and added, items computed, deleted and refused, saving, the import of a
// sales order and the payment tab's arrangement.

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/TDateTime.h"
#include "pos/pedidos/PedidosDaEmpresa.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/ProgramaDriver.h"

namespace {

// Wizard tests on the assistant fixture, with four products of company 1 set up before each test;
// their codes are kept in the fields below.
class CadNFeLogica : public VendasFiscaisTeste
{
protected:
    void SetUp() override
    {
        montarAssistente();
        // Unit LT and stock 10; its PIS and COFINS situations are both 49.
        cerveja = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("7891")},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("CERVEJA")},
                           {QStringLiteral("UNIDADE"), QStringLiteral("LT")},
                           {QStringLiteral("PRC_VENDA"), moeda("5")},
                           {QStringLiteral("ESTOQUESALDO"), moeda("10")},
                           {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                           {QStringLiteral("ID_CST_PIS"), 49},
                           {QStringLiteral("ID_CST_COFINS"), 49}});
        // Stock 0, so the search lists it only when the company allows negative stock; its
        // description has an apostrophe for the search's quoting case.
        agua = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("7892")},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("AGUA D'OURO")},
                        {QStringLiteral("PRC_VENDA"), moeda("2")},
                        {QStringLiteral("ESTOQUESALDO"), moeda("0")},
                        {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
        // An empty unit, which the item gets as PC when added.
        suco = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("SUCO1")},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("SUCO")},
                        {QStringLiteral("UNIDADE"), QString()},
                        {QStringLiteral("PRC_VENDA"), moeda("3")},
                        {QStringLiteral("ESTOQUESALDO"), moeda("4")},
                        {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
        // Its NCM code is one the wizard refuses when the product is added, with the invalid-NCM
        // message.
        semNcm = produto({{QStringLiteral("REFERENCIA"), QStringLiteral("X9")},
                          {QStringLiteral("DESCRICAO"), QStringLiteral("SEM NCM")},
                          {QStringLiteral("ID_NCM"), QStringLiteral("99999999")}});
    }

    // A new NF-e with the header filled and posted, in edit mode.
    void cabecalho(TFrmCadNFeLogica& l)
    {
        // Customer, then ClienteAlterado so the customer's data and CFOP are filled, then cash as
        // payment; ProximoCabecalho must pass or the test stops here.
        l.NovaNFe();
        l.QryVenda().setValue(QStringLiteral("ID_CLIENTE"), cliente());
        l.ClienteAlterado();
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formaDinheiro());
        ASSERT_TRUE(l.ProximoCabecalho()) << ultimaMensagem().toStdString();
    }
    // The last message without the user's name the message service puts before it.
    QString ultimaMensagem() const
    {
        if (tela.messages().isEmpty())
            return {};
        QString t = tela.messages().last().text;
        // When the text has no line break, indexOf gives -1 and mid(0) returns the whole text.
        return t.startsWith(QStringLiteral("ANA,")) ? t.mid(t.indexOf(u'\n') + 1) : t;
    }
    // One string per sale: rows in item order joined by spaces, columns joined by '|', such as
    // "1|7891|1|5|5|LT 2|SUCO1|3|3|9|PC".
    QString itens(int venda)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT ITEM, REFERENCIA_PRODUTO, QUANTIDADE, VLR_UNIT, VLR_TOTAL, UND "
                                             "FROM VENDAS_ITENS WHERE CODIGO = :V ORDER BY ITEM"));
        q.param(QStringLiteral("V")).setInteger(venda);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << q.field(i).asString();
            r << c.join(u'|');
        }
        return r.join(u' ');
    }

    int cerveja = 0;
    int agua = 0;
    int suco = 0;
    int semNcm = 0;
};

TEST_F(CadNFeLogica, NewNFeTakesTheDefaults)
{
    // These three values must come back as ID_VENDEDOR 4, FRETE 9 and ID_PLANO_CONTAS 12 in the
    // new NF-e.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET FK_VENDPADRAO = 4, NFE_FRETEPADRAO = 9, "
                            "PLA_CONTAS_VENDASPADRAO = 12 WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    TFrmCadNFeLogica l(dm.DBConexao);
    l.NovaNFe();
    // A new NF-e is still being inserted, so it can be saved or filled from an order but not
    // transmitted.
    EXPECT_EQ(l.QryVenda().state(), EditBuffer::State::Insert);
    EXPECT_FALSE(l.PodeTransmitir());
    EXPECT_TRUE(l.PodeGravar());
    EXPECT_TRUE(l.PodeImportar());
    const struct
    {
        const char* coluna;
        QString esperado;
    } casos[] = {{"EMPRESA", QStringLiteral("1")},           {"NUMERO_NOTAFISCAL", QStringLiteral("0")},
                 {"ID_VENDEDOR", QStringLiteral("4")},        {"FRETE", QStringLiteral("9")},
                 {"FRETE_ESPECIE", QStringLiteral("CAIXA")},  {"EMISSAO", QStringLiteral("31/07/2025")},
                 {"DATA_ENTRADASAIDA", QStringLiteral("31/07/2025")}, {"HORA", QStringLiteral("10:20:30")},
                 {"OPERACAO", QStringLiteral("SAIDA")},       {"MODELO", QStringLiteral("55")},
                 {"SERIE", QStringLiteral("1")},              {"TIPO_NF", QStringLiteral("NFE")},
                 {"CUPOM", QStringLiteral("NAO")},            {"STATUS", QStringLiteral("ABERTO")},
                 {"NFE_SITUACAOCODIGO", QStringLiteral("1")}, {"ID_USUARIO", QStringLiteral("7")},
                 {"NFE_ASSINADO", QStringLiteral("NAO")},     {"NFE_VALIDADO", QStringLiteral("NAO")},
                 {"NFE_TRANSMITIDO", QStringLiteral("NAO")},  {"QUITADO", QStringLiteral("NAO")},
                 {"NOME_TERMINAL", QStringLiteral("CAIXA-01")}, {"FINALIDADE", QStringLiteral("0")},
                 {"HDDSERIE", TUtilitarios::HDDSerie(QStringLiteral("C"))},
                 {"ID_CAIXA", QString::number(caixa())},      {"ID_PLANO_CONTAS", QStringLiteral("12")},
                 {"DATA_CRIACAO", QStringLiteral("31/07/2025")}};
    for (const auto& c : casos)
        EXPECT_EQ(l.QryVenda().field(QString::fromLatin1(c.coluna)).asString(), c.esperado) << c.coluna;
    // Among the values tried here, only FINALIDADE 3 shows the referenced-note fields.
    EXPECT_FALSE(l.MostrarNotaReferencia());
    l.QryVenda().setValue(QStringLiteral("FINALIDADE"), QStringLiteral("3"));
    EXPECT_TRUE(l.MostrarNotaReferencia());
}

TEST_F(CadNFeLogica, HeaderChecksInTheirOrder)
{
    TFrmCadNFeLogica l(dm.DBConexao);
    l.NovaNFe();
    // An unknown CFOP, so the third check below still fails after the first two are mended.
    l.QryVenda().setValue(QStringLiteral("CFOP"), 9999);
    // Each case mends the previous one's field; the typed values stay after a refusal.
    const struct
    {
        const char* campo;
        QVariant valor;
        const char* mensagem;
        const char* foco;
    } casos[] = {{"ID_CLIENTE", 9999, "Cliente não localizado!", "ID_CLIENTE"},
                 {"ID_CLIENTE", cliente(), "Forma de Pagamento não localizado!", "ID_FORMAPAGTO"},
                 {"ID_FORMAPAGTO", formaDinheiro(), "CFOP não localizado!", "CFOP"}};
    // Customer first, then payment, then CFOP: each refusal names the first field still wrong and
    // puts the focus there, while the buffer stays in Insert and no VENDAS row is written.
    for (const auto& c : casos) {
        l.QryVenda().setValue(QString::fromLatin1(c.campo), c.valor);
        EXPECT_FALSE(l.ProximoCabecalho()) << c.mensagem;
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(l.CampoFoco(), QLatin1String(c.foco));
        EXPECT_EQ(l.QryVenda().state(), EditBuffer::State::Insert);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));
    }
    // Leaving the customer gives its CPF and CFOP; then the header passes and the sale is posted.
    l.ClienteAlterado();
    EXPECT_EQ(l.QryVenda().field(QStringLiteral("CLIENTE_CPFCNPJ")).asString(), QStringLiteral("12345678909"));
    EXPECT_EQ(l.QryVenda().field(QStringLiteral("CFOP")).asInteger(), 5102);
    ASSERT_TRUE(l.ProximoCabecalho());
    // Passing the header posts the sale: it gets a code, the buffer moves to Edit, and the stored
    // row has situation 1, type NFE and the fixture's cash register.
    EXPECT_GT(l.Venda(), 0);
    EXPECT_EQ(l.QryVenda().state(), EditBuffer::State::Edit);
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO || '|' || TIPO_NF || '|' || ID_CAIXA FROM VENDAS")),
              QStringLiteral("1|NFE|%1").arg(caixa()));
}

TEST_F(CadNFeLogica, ProductsAreAddedOnceAndFilledFromTheRegister)
{
    TFrmCadNFeLogica l(dm.DBConexao);
    cabecalho(l);
    const int venda = l.Venda();
    // The item takes quantity 1, the register's price 5,00 and unit LT, so its total is 5.
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("7891"), cerveja, QStringLiteral("CERVEJA")));
    EXPECT_EQ(itens(venda), QStringLiteral("1|7891|1|5|5|LT"));
    // A product already on the NF-e is refused with this message, typed as the wizard shows it.
    EXPECT_FALSE(l.AdicionarProduto(QStringLiteral("7891"), cerveja, QStringLiteral("CERVEJA")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("protudo ja lancado"));
    EXPECT_FALSE(l.AdicionarProduto(QStringLiteral("X9"), semNcm, QStringLiteral("SEM NCM")));
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produto: \"SEM NCM\"\rCorrija no cadastro do produto."));
    EXPECT_TRUE(tela.messages().last().messageTitle == QStringLiteral("Código NCM do produto Inválido!") ||
                tela.messages().last().windowTitle == QStringLiteral("Código NCM do produto Inválido!"));
    // No unit in the register: "PC". A quantity of 0 becomes 1 and the item is computed again.
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("SUCO1"), suco, QStringLiteral("SUCO")));
    // AlterarItem counts rows from 0: row 1 is item 2, the juice, and 3 × 3,00 gives 9.
    ASSERT_TRUE(l.AlterarItem(1, QStringLiteral("QUANTIDADE"), 3));
    EXPECT_EQ(itens(venda), QStringLiteral("1|7891|1|5|5|LT 2|SUCO1|3|3|9|PC"));
    // Quantity 0 is turned into 1, so the juice's total falls back to 3.
    ASSERT_TRUE(l.AlterarItem(1, QStringLiteral("QUANTIDADE"), 0));
    EXPECT_EQ(itens(venda), QStringLiteral("1|7891|1|5|5|LT 2|SUCO1|1|3|3|PC"));
    EXPECT_FALSE(l.AlterarItem(1, QStringLiteral("VLR_UNIT"), 1)) << "only CFOP, QUANTIDADE and DESCONTO";
    // The sale's totals follow every posted item.
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}),
              QStringLiteral("8"));
    EXPECT_EQ(l.QryVenda().state(), EditBuffer::State::Edit);
    EXPECT_FALSE(l.CalculandoImpostos());
}

TEST_F(CadNFeLogica, SearchIsBoundAndFollowsTheStockPolicy)
{
    TFrmCadNFeLogica l(dm.DBConexao);
    // The text is trimmed and the part up to the '*' dropped, leaving 789 as the term; the SQL
    // holds a :TERMO parameter and never the typed text.
    const TFrmCadNFeLogica::TPesquisaProdutos p = TFrmCadNFeLogica::MontarPesquisa(QStringLiteral(" 3*789 "), true);
    EXPECT_EQ(p.Termo, QStringLiteral("789"));
    EXPECT_TRUE(p.Sql.contains(QStringLiteral("CB.COD_BARRAS LIKE :TERMO")));
    EXPECT_FALSE(p.Sql.contains(QStringLiteral("789")));
    // A 2000-character text is cut to a term of 1000 characters.
    EXPECT_EQ(TFrmCadNFeLogica::MontarPesquisa(QString(2000, u'A'), true).Termo.size(), 1000);

    const auto achados = [&l](const QString& texto) {
        l.Pesquisar(texto);
        QStringList r;
        QueryModel& m = l.QryPesqProdutos();
        for (int i = 0; i < m.rowCount(); ++i)
            r << m.data(m.index(i, m.columnIndex(QStringLiteral("REFERENCIA"))), Qt::EditRole).toString();
        return r.join(u',');
    };
    // With SIM the water (stock 0) is listed, with NAO only products with stock are; the
    // apostrophe finds its product, and the quoted OR text matches nothing because it is only a
    // parameter value.
    const struct
    {
        const char* politica;
        const char* texto;
        const char* esperado;
    } casos[] = {{"SIM", "3*789", "7892,7891"},          {"NAO", "3*789", "7891"},
                 {"SIM", "AGUA D'", "7892"},              {"SIM", "' OR '1'='1", ""},
                 {"SIM", "SU", "SUCO1"},                  {"NAO", "AGUA", ""}};
    for (const auto& c : casos) {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = :P WHERE EMPRESA = 1"),
                 {{"P", QString::fromLatin1(c.politica)}});
        // Called again after each update so the wizard reads the new stock policy.
        empresa.DefinirEmpresaAtiva(1);
        EXPECT_EQ(achados(QString::fromUtf8(c.texto)), QString::fromLatin1(c.esperado)) << c.politica << " " << c.texto;
    }
    // A text of blanks gives no search and returns false.
    EXPECT_FALSE(l.Pesquisar(QStringLiteral("   ")));
}

TEST_F(CadNFeLogica, DeletingRenumbersAndAGoneReferenceIsRefused)
{
    TFrmCadNFeLogica l(dm.DBConexao);
    cabecalho(l);
    const int venda = l.Venda();
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("7891"), cerveja, QStringLiteral("CERVEJA")));
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("7892"), agua, QStringLiteral("AGUA")));
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("SUCO1"), suco, QStringLiteral("SUCO")));
    // Row 1 is the water; after its removal the juice becomes item 2 and the total drops from 10
    // to 8.
    l.ExcluirItem(1);
    EXPECT_EQ(itens(venda), QStringLiteral("1|7891|1|5|5|LT 2|SUCO1|1|3|3|PC"));
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}), QStringLiteral("8"));

    // The product of item 2 is no longer found by the item's reference (a product on a sale
    // stays in the register, under another reference): a change to the item is refused and
    // cancelled.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = 'SUCO2', CODIGO_BARRA = NULL WHERE CODIGO = :P"),
             {{"P", suco}});
    // The item's reference SUCO1 no longer finds a product, so the change is refused, the item's
    // edit is cancelled and the stored rows stay as they were.
    EXPECT_FALSE(l.AlterarItem(1, QStringLiteral("QUANTIDADE"), 5));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produto informado \"SUCO1\" não existe"));
    EXPECT_FALSE(l.QryVendaItem().isEditing());
    EXPECT_EQ(itens(venda), QStringLiteral("1|7891|1|5|5|LT 2|SUCO1|1|3|3|PC"));
}

TEST_F(CadNFeLogica, SavingNeedsItemsAndCancelsOnADatabaseError)
{
    TFrmCadNFeLogica l(dm.DBConexao);
    cabecalho(l);
    // A saved NF-e needs at least one item; the first save is refused with this message.
    EXPECT_FALSE(l.Salvar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe os itens da NF-e"));
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("7891"), cerveja, QStringLiteral("CERVEJA")));
    l.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("ENTREGAR PELA MANHA"));
    ASSERT_TRUE(l.Salvar());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Nota fiscal salva com sucesso!"));
    // After a save the NF-e can be transmitted and no longer saved until edited again.
    EXPECT_TRUE(l.PodeTransmitir());
    EXPECT_FALSE(l.PodeGravar());
    EXPECT_EQ(valor(QStringLiteral("SELECT OBS1 FROM VENDAS")), QStringLiteral("ENTREGAR PELA MANHA"));

    // A value the column cannot hold: the database's refusal is shown, the changes dropped.
    l.QryVenda().edit();
    // 400 digits do not fit the column: the save fails with the database's message, the edit is
    // cancelled and the stored CPF stays.
    l.QryVenda().setValue(QStringLiteral("CLIENTE_CPFCNPJ"), QString(400, u'9'));
    EXPECT_FALSE(l.Salvar());
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro ao salvar nota fiscal no banco de dados:\r\n")))
        << ultimaMensagem().toStdString();
    EXPECT_FALSE(l.QryVenda().isEditing());
    EXPECT_EQ(valor(QStringLiteral("SELECT CLIENTE_CPFCNPJ FROM VENDAS")), QStringLiteral("12345678909"));
}

TEST_F(CadNFeLogica, ImportingAnOrder)
{
    // Each order has two items: 2 juices at 4,50 (9,00) and 2 beers at 6,00 (12,00), 21,00 in all,
    // seller 3.
    const auto pedido = [this](int clienteDoPedido) {
        const int p = inserir(QStringLiteral("PEDIDOS"),
                              {{QStringLiteral("EMPRESA"), 1},
                               {QStringLiteral("CLIENTE"), clienteDoPedido},
                               {QStringLiteral("FORMAPAGTO"), formaDinheiro()},
                               {QStringLiteral("VENDEDOR"), 3},
                               {QStringLiteral("VLR_TOTAL"), moeda("21")},
                               {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(QDate(2025, 7, 31)))}},
                              QStringLiteral("CODIGO"))
                          .toInt();
        int item = 0;
        for (const auto& [ref, preco, qtde] : {std::tuple{"SUCO1", "4.50", "2"}, std::tuple{"7891", "6", "2"}})
            inserir(QStringLiteral("PEDIDOS_ITENS"), {{QStringLiteral("CODIGO"), p},
                                                       {QStringLiteral("ITEM"), ++item},
                                                       {QStringLiteral("EMPRESA"), 1},
                                                       {QStringLiteral("REFERENCIA"), QString::fromLatin1(ref)},
                                                       {QStringLiteral("DESCRICAO"), QString::fromLatin1(ref)},
                                                       {QStringLiteral("QTDE"), moeda(qtde)},
                                                       {QStringLiteral("VLR_UNIT"), moeda(preco)}});
        return p;
    };
    const int bloqueado = inserir(QStringLiteral("CAD_CLIENTES"), {{QStringLiteral("EMPRESA"), 1},
                                                                    {QStringLiteral("NOME"), QStringLiteral("DEVEDOR")},
                                                                    {QStringLiteral("BLOQUEADO"), QStringLiteral("SIM")}},
                                  QStringLiteral("CODIGO"))
                              .toInt();
    TFrmCadNFeLogica l(dm.DBConexao);
    // A customer with BLOQUEADO = SIM stops the import before any sale is written.
    EXPECT_FALSE(l.ImportarPedido(pedido(bloqueado)));
    EXPECT_EQ(ultimaMensagem(),
              QStringLiteral("Venda não autorizada!\r\nO cliente que você selecionou está com crédito bloqueado"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));

    // An NF-e being written is dropped; the order's items come in at its prices.
    l.NovaNFe();
    // This draft is dropped by the import, which is why OBS1 comes out empty below.
    l.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("RASCUNHO"));
    const int p = pedido(cliente());
    EXPECT_TRUE(l.ResumoPedido(p).startsWith(QStringLiteral("PEDIDO......: %1\r\nDATA........: 31/07/2025\r\n"
                                                            "CLIENTE.....: CLIENTE TESTE\r\nVALOR TOTAL.: 21,00")
                                                 .arg(p)))
        << l.ResumoPedido(p).toStdString();
    ASSERT_TRUE(l.ImportarPedido(p));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("1"));
    // The sale keeps the order's code, customer and seller, takes the customer's CFOP 5102 and
    // totals the order's 21,00.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PEDIDO || '|' || ID_CLIENTE || '|' || CFOP || '|' || ID_VENDEDOR || '|' "
                                   "|| COALESCE(OBS1, '') || '|' || TOTAL_NF FROM VENDAS")),
              QStringLiteral("%1|%2|5102|3||21.0000").arg(p).arg(cliente()));
    // Prices come from the order (4,50 and 6,00), units from the register (PC for the juice with
    // none, LT for the beer).
    EXPECT_EQ(itens(l.Venda()), QStringLiteral("1|SUCO1|2|4,5|9|PC 2|7891|2|6|12|LT"));
    EXPECT_EQ(l.CampoFoco(), QStringLiteral("CFOP"));
}

// Orders stay in their company: company 1's wizard neither lists, reads nor imports company 2's
// order, and an item whose reference both companies use comes from company 1's product; company
// 2's stock and order stay as they were.
TEST_F(CadNFeLogica, VendaNoEstadoVistoPedidosFicamNaSuaEmpresa)
{
    inserirOutraEmpresa(2);
    // Company 2's product shares the reference SUCO1 but has price 9 and stock 7, so taking it
    // would show in the item or in that stock.
    const int deOutra = produto({{QStringLiteral("EMPRESA"), 2},
                                 {QStringLiteral("REFERENCIA"), QStringLiteral("SUCO1")},
                                 {QStringLiteral("DESCRICAO"), QStringLiteral("SUCO DA EMPRESA 2")},
                                 {QStringLiteral("PRC_VENDA"), moeda("9")},
                                 {QStringLiteral("ESTOQUESALDO"), moeda("7")},
                                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    const auto pedido = [this](int empresa) {
        const int p = inserir(QStringLiteral("PEDIDOS"),
                              {{QStringLiteral("EMPRESA"), empresa},
                               {QStringLiteral("CLIENTE"), cliente()},
                               {QStringLiteral("FORMAPAGTO"), formaDinheiro()},
                               {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                               {QStringLiteral("VLR_TOTAL"), moeda("9")},
                               {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(QDate(2025, 7, 31)))}},
                              QStringLiteral("CODIGO"))
                          .toInt();
        inserir(QStringLiteral("PEDIDOS_ITENS"), {{QStringLiteral("CODIGO"), p},
                                                   {QStringLiteral("ITEM"), 1},
                                                   {QStringLiteral("EMPRESA"), empresa},
                                                   {QStringLiteral("REFERENCIA"), QStringLiteral("SUCO1")},
                                                   {QStringLiteral("DESCRICAO"), QStringLiteral("SUCO1")},
                                                   {QStringLiteral("QTDE"), moeda("2")},
                                                   {QStringLiteral("VLR_UNIT"), moeda("4.50")}});
        return p;
    };
    const int daOutra = pedido(2);
    const int daLoja = pedido(1);
    // The wizard's order search lists company 1's open orders only.
    QList<int> listados;
    // The same filter the wizard's order search uses; only company 1's open order must come back.
    Query busca(dm.DBConexao, QStringLiteral("SELECT CODIGO FROM VIEW_PEDIDOSVENDAS WHERE ") +
                                  PedidosDaEmpresa::FiltroAbertos() + QStringLiteral(" ORDER BY CODIGO"));
    for (busca.open(); !busca.eof(); busca.next())
        listados << busca.field(0).asInteger();
    EXPECT_EQ(listados, QList<int>{daLoja});

    TFrmCadNFeLogica l(dm.DBConexao);
    // Company 2's order gives an empty summary and is refused, with no sale written.
    EXPECT_EQ(l.ResumoPedido(daOutra), QString());
    EXPECT_FALSE(l.ImportarPedido(daOutra));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), QStringLiteral("0"));
    ASSERT_TRUE(l.ImportarPedido(daLoja)) << ultimaMensagem().toStdString();
    // The shared reference SUCO1 resolves to company 1's juice, not to company 2's product.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT ID_PRODUTO FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", l.Venda()}}),
              suco);
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", daOutra}}),
              QStringLiteral("ABERTO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", deOutra}}),
              QStringLiteral("7"));
}

// An order of 10 x 50,00 at 10 % off and 3 x 13,3330 at 5 % off (the discounts the order editor
// stored, computed by the order's procedure): the NF-e imported from it carries the discounts,
// its total is the order's, and the store-credit instalments split that total.
TEST_F(CadNFeLogica, DocumentoSomaPedidoComDescontosNaNFeENasParcelas)
{
    // Store credit with days 0 and 30, so the receivables are split into two instalments.
    const int prazo = formaPagamento(QStringLiteral("FPCREDITOLOJA"));
    for (int dias : {0, 30})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"), {{"F", prazo}, {"D", dias}});
    const int p = inserir(QStringLiteral("PEDIDOS"),
                          {{QStringLiteral("EMPRESA"), 1},
                           {QStringLiteral("CLIENTE"), cliente()},
                           {QStringLiteral("FORMAPAGTO"), prazo},
                           {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                           {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(QDate(2025, 7, 31)))}},
                          QStringLiteral("CODIGO"))
                      .toInt();
    int item = 0;
    for (const auto& [ref, preco, qtde, desconto] :
         {std::tuple{"7891", "50", "10", "10"}, std::tuple{"SUCO1", "13.333", "3", "5"}})
        inserir(QStringLiteral("PEDIDOS_ITENS"), {{QStringLiteral("CODIGO"), p},
                                                   {QStringLiteral("ITEM"), ++item},
                                                   {QStringLiteral("EMPRESA"), 1},
                                                   {QStringLiteral("REFERENCIA"), QString::fromLatin1(ref)},
                                                   {QStringLiteral("DESCRICAO"), QString::fromLatin1(ref)},
                                                   {QStringLiteral("QTDE"), moeda(qtde)},
                                                   {QStringLiteral("VLR_UNIT"), moeda(preco)},
                                                   {QStringLiteral("DESCONTO"), moeda(desconto)}});
    // The order's procedure stores the discounts: 10 × 50,00 = 500,00 less 10 % is 450,00 (50,00
    // off); 3 × 13,333 = 39,999 less 5 % (2,00 off) is 38,00.
    executar(QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, :P)"), {{"P", p}});
    const Currency totalPedido = valorDinheiro(QStringLiteral("SELECT VLR_TOTAL FROM PEDIDOS WHERE CODIGO = :P"), {{"P", p}});
    ASSERT_EQ(totalPedido, dinheiro("488")); // 450,00 + 38,00

    TFrmCadNFeLogica l(dm.DBConexao);
    ASSERT_TRUE(l.ImportarPedido(p)) << ultimaMensagem().toStdString();
    // The NF-e's items carry the order's discounts of 50 and 2 in item order.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(VLR_DESCONTO, ';') FROM (SELECT VLR_DESCONTO FROM VENDAS_ITENS "
                                   "WHERE CODIGO = :V ORDER BY ITEM)"),
                    {{"V", l.Venda()}}),
              QStringLiteral("50.0000;2.0000"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", l.Venda()}}), totalPedido);
    (void)l.ConfigurarAbaPagamento();
    // 488,00 over two instalments gives 244,00 each, matching the sale's total.
    const TResultadoGeracao r = l.Parcelas().GerarContasReceber(l.Venda());
    ASSERT_TRUE(r.Gerou) << r.Mensagem.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(VALOR, ';') FROM (SELECT VALOR FROM FIN_CTARECEBER WHERE NOTAFISCAL = :V "
                                   "ORDER BY PARCELA)"),
                    {{"V", l.Venda()}}),
              QStringLiteral("244.0000;244.0000"));
}

// A product typed by its reference (as the wizard's item entry and the order import name it)
// is company 1's own: a reference, or a code, that only company 2's product has is not found and
// nothing is added; a reference both companies use (company 2's registered first) gives company
// 1's product, its description, price and origin.
struct CasoReferenciaDigitada
{
    const char* nome;
    bool naLoja;        // company 1 has a product with that reference too
    bool codigoDaOutra; // the text typed is company 2's product's code
};

class DocumentoSomaReferenciaDigitada : public CadNFeLogica,
                                        public ::testing::WithParamInterface<CasoReferenciaDigitada>
{
};

// Company 2's DUPLA has price 9 and origin 2; company 1's DUPLA, made only when naLoja is set, has
// price 4 and origin 1, so the stored item shows which one was taken.
TEST_P(DocumentoSomaReferenciaDigitada, SoOProdutoDaPropriaEmpresa)
{
    const CasoReferenciaDigitada& c = GetParam();
    inserirOutraEmpresa(2);
    const int daOutra = produto({{QStringLiteral("EMPRESA"), 2},
                                 {QStringLiteral("REFERENCIA"), QStringLiteral("DUPLA")},
                                 {QStringLiteral("DESCRICAO"), QStringLiteral("DA EMPRESA 2")},
                                 {QStringLiteral("PRC_VENDA"), moeda("9")},
                                 {QStringLiteral("ID_CST_ORIGEM"), 2},
                                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    const int daLoja = c.naLoja ? produto({{QStringLiteral("REFERENCIA"), QStringLiteral("DUPLA")},
                                           {QStringLiteral("DESCRICAO"), QStringLiteral("DA LOJA")},
                                           {QStringLiteral("PRC_VENDA"), moeda("4")},
                                           {QStringLiteral("ID_CST_ORIGEM"), 1},
                                           {QStringLiteral("ATIVO"), QStringLiteral("SIM")}})
                                : 0;
    // Either company 2's product code as text, or the shared reference.
    const QString digitado = c.codigoDaOutra ? QString::number(daOutra) : QStringLiteral("DUPLA");
    TFrmCadNFeLogica l(dm.DBConexao);
    cabecalho(l);
    const int venda = l.Venda();
    // Product code 0 is passed, so only the typed text picks the product.
    const bool adicionado = l.AdicionarProduto(digitado, 0, digitado);
    // With no company 1 product, both the reference and company 2's code are refused and the sale
    // has no items.
    if (!c.naLoja) {
        EXPECT_FALSE(adicionado);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Produto informado \"%1\" não existe").arg(digitado));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", venda}}),
                  QStringLiteral("0"));
        return;
    }
    ASSERT_TRUE(adicionado) << ultimaMensagem().toStdString();
    // Code, description, price and origin must all be company 1's product's, and the total its
    // price 4,00.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_PRODUTO || '|' || DESCRICAO || '|' || VLR_UNIT || '|' || IDCSTORIGEM "
                                   "FROM VENDAS_ITENS WHERE CODIGO = :V"),
                    {{"V", venda}}),
              QStringLiteral("%1|DA LOJA|4.0000|1").arg(daLoja));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}), dinheiro("4"));
}

// Three cases: reference only in company 2, company 2's code typed, and a reference both companies
// share.
INSTANTIATE_TEST_SUITE_P(DocumentoSoma, DocumentoSomaReferenciaDigitada,
                         ::testing::Values(CasoReferenciaDigitada{"SoNaOutraEmpresa", false, false},
                                           CasoReferenciaDigitada{"CodigoDaOutraEmpresa", false, true},
                                           CasoReferenciaDigitada{"NasDuasEmpresas", true, false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// For each payment kind the tab's arrangement is checked: store credit shows the receivables
// panel, debit and credit cards the card box, cash hides the tab.
TEST_F(CadNFeLogica, PaymentTabFollowsTheKind)
{
    TFrmCadNFeLogica l(dm.DBConexao);
    cabecalho(l);
    ASSERT_TRUE(l.AdicionarProduto(QStringLiteral("7891"), cerveja, QStringLiteral("CERVEJA")));
    const int prazo = formaPagamento(QStringLiteral("FPCREDITOLOJA"));
    for (int dias : {0, 30})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"), {{"F", prazo}, {"D", dias}});
    const struct
    {
        int forma;
        bool painel, cartao, aba;
    } casos[] = {{prazo, true, false, true},
                 {formaPagamento(QStringLiteral("FPCARTAODEBITO")), false, true, true},
                 {formaPagamento(QStringLiteral("FPCARTAOCREDITO")), false, true, true},
                 {formaDinheiro(), false, false, false}};
    for (const auto& c : casos) {
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), c.forma);
        const ParcelasNFe::TAbaPagamento aba = l.ConfigurarAbaPagamento();
        EXPECT_EQ(aba.PainelContasReceber, c.painel) << c.forma;
        EXPECT_EQ(aba.CaixaCartao, c.cartao) << c.forma;
        EXPECT_EQ(aba.AbaVisivel, c.aba) << c.forma;
        // Arranging the tab leaves the NF-e in edit mode.
        EXPECT_TRUE(l.QryVenda().isEditing());
    }
    // Store credit's rows through the arithmetic of the tab; a change to cash removes them.
    l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), prazo);
    (void)l.ConfigurarAbaPagamento();
    // The one beer item totals 5,00, split by the days 0 and 30 into two instalments of 2,50.
    const TResultadoGeracao r = l.Parcelas().GerarContasReceber(l.Venda());
    ASSERT_TRUE(r.Gerou) << r.Mensagem.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(VALOR, ';') FROM (SELECT VALOR FROM FIN_CTARECEBER ORDER BY PARCELA)")),
              QStringLiteral("2.5000;2.5000"));
    // Going back to cash and arranging the tab again deletes the instalments just generated.
    l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formaDinheiro());
    (void)l.ConfigurarAbaPagamento();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")), QStringLiteral("0"));
}

} // namespace

namespace {

// The driver adds a product to a saved NF-e and is killed with the item written and its totals
// not, then with both written and not committed: neither leaves the item or a changed total.
// Run again, it adds the one item with its total.
class CadNFeInterrompida : public CadNFeLogica, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(CadNFeInterrompida, KilledItemLeavesNothing)
{
    int venda = 0;
    {
        // The wizard is destroyed when this block ends, before the driver runs.
        TFrmCadNFeLogica l(dm.DBConexao);
        cabecalho(l);
        venda = l.Venda();
    }
    const ConnectionParams params = banco.banco().params();
    const auto lerVenda = [&params, venda] {
        Connection conexao;
        conexao.open(params);
        Query q(conexao, QStringLiteral("SELECT (SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V) || ' ' || "
                                        "TOTAL_NF FROM VENDAS WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(venda);
        q.open();
        const QString r = q.field(0).asString();
        q.close();
        conexao.close();
        return r;
    };
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    // The driver adds product 7891 to the saved sale and is stopped at the step given by the
    // parameter; after it is killed the sale must still have no items and total 0.0000, and the
    // repeated run must print ITENS 1 5.00.
    InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                        {QStringLiteral("item"), QStringLiteral("7"), QString::number(venda), QStringLiteral("7891")},
                        QString::fromLatin1(GetParam()), [&] { EXPECT_EQ(lerVenda(), QStringLiteral("0 0.0000")); },
                        QStringLiteral("ITENS 1 5.00"));
    // After the repeated run there is one item and the total is 5,00.
    EXPECT_EQ(lerVenda(), QStringLiteral("1 5.0000"));
    // Reopened so the fixture's connection is open again for the rest of the test.
    dm.DBConexao.open(params);
}

// Two stop points: with the item written and its totals not, then with both written and not
// committed.
INSTANTIATE_TEST_SUITE_P(Passos, CadNFeInterrompida,
                         ::testing::Values("cadnfe.item.gravado", "cadnfe.totais.gravados"),
                         [](const auto& caso) {
                             return std::string(caso.param) == "cadnfe.item.gravado" ? "ItemWritten" : "TotalsWritten";
                         });

} // namespace
