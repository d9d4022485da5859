// The point of sale's data module on a real database: the item taxes stored through its item
// query (on CalcularImpostoItem, on every post, on a re-discount), inside and outside a caller's
// transaction; its read-only queries; the engine's NFC-e set-up and the mail settings.

#include <memory>
#include <optional>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include "core/TConfiguracaoFiscal.h"

#include "core/TUtilitarios.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/crypto/TSegredos.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/net/TFisMail.h"
#include "pos/TModuloPDV.h"
#include "tests/support/RecordingMail.h"
#include "tests/support/TestCatalogo.h"
#include "tests/support/TestPki.h"

namespace {

// Fixture over TestCatalogo, which supplies the connection module dm, the session objects, the
// message screen tela, the data root raiz and the SQL helpers. Each test gets company 1 with
// REGIME_TRIB 3 and a new TModuloPDV on dm.
class ModuloPDVTeste : public TestCatalogo
{
protected:
    void SetUp() override
    {
        // The company row is written before the module is built, so everything the module reads
        // from it already exists.
        prepararEmpresa(1, {{"REGIME_TRIB", 3}});
        estado.ConfigMensagem.ExibirNomeUsuario = false;
        modulo = std::make_unique<TModuloPDV>(dm);
    }
    // Drops the module in TearDown, while the connection and the fixture's state are still intact,
    // rather than leaving it to member destruction.
    void TearDown() override { modulo.reset(); }

    // Product "P1" at 100,00: CST "0" with ICMS 18 %, PIS 1,65 % and COFINS 7,6 % (situation 1,
    // basic rate), IPI 5 %; the columns given replace these.
    int produto(Valores colunas = {})
    {
        // A reference given is written with the row: two products of one company never share one.
        QString referencia = QStringLiteral("P1");
        // The reference is picked out first because it has to go into the INSERT itself; every
        // other column is applied afterwards.
        for (const auto& [coluna, valor] : colunas)
            if (qstrcmp(coluna, "REFERENCIA") == 0)
                referencia = valor.toString();
        // The defaults give the figures traced in CalcularImpostoItemStoresTheColumns: price 100,
        // CST id 0, ICMS 18, PIS 1.65, COFINS 7.6, IPI 5, and PIS and COFINS situations 1.
        const int p = inserirProduto({{"REFERENCIA", referencia}, {"PRC_VENDA", moeda("100")},
                                      {"ID_CST_ICMS", 0}, {"ALIQ_ICMS", moeda("18")}, {"ALIQ_PIS", moeda("1.65")},
                                      {"ALIQ_COFINS", moeda("7.6")}, {"ALIQ_IPI", moeda("5")}, {"ID_CST_PIS", 1},
                                      {"ID_CST_COFINS", 1}});
        // Each remaining column becomes its own UPDATE. The column name is spliced into the SQL
        // text, since an identifier cannot be bound, while the value is bound as :V. For example,
        // {"ID_CST_ICMS", 20} becomes SET ID_CST_ICMS = :V with V = 20.
        for (const auto& [coluna, valor] : colunas)
            if (qstrcmp(coluna, "REFERENCIA") != 0)
                executar(QStringLiteral("UPDATE CAD_PRODUTOS SET %1 = :V WHERE CODIGO = :P").arg(QString::fromLatin1(coluna)),
                         {{"V", valor}, {"P", p}});
        return p;
    }
    // An item of the product inserted as the counter inserts it.
    void inserir(int venda, int item, int p, const char* qtde = "1")
    {
        // The whole product row is read because SQLInserirItemVenda takes the open query as the
        // source of the item's columns.
        Query q(dm.DBConexao, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :C"));
        q.param(QStringLiteral("C")).setInteger(p);
        q.open();
        // The quantity is parsed from text, so "0" can produce the zero-quantity item that
        // AQuantityOfZeroFailsAndCancelsTheEdit needs.
        ASSERT_TRUE(TUtilitarios::SQLInserirItemVenda(1, venda, item, dinheiro(qtde), q, false, Currency(), Currency()));
    }
    // "BASE_ICMS|VLR_ICMS|VPIS|VCOFINS|VLR_IPI" of the stored item.
    QString impostos(int venda, int item)
    {
        // The column order here fixes the order of the joined text that the expectations compare.
        Query q(dm.DBConexao, QStringLiteral("SELECT BASE_ICMS, VLR_ICMS, VPIS, VCOFINS, VLR_IPI FROM VENDAS_ITENS "
                                             "WHERE CODIGO = :V AND ITEM = :I"));
        q.param(QStringLiteral("V")).setInteger(venda);
        q.param(QStringLiteral("I")).setInteger(item);
        q.open();
        QStringList v;
        // Each value is rendered with two decimals; an item whose taxes were never computed reads
        // "0.00|0.00|0.00|0.00|0.00".
        for (int i = 0; i < q.fieldCount(); ++i)
            v.append(q.field(i).asCurrency().toXml(2));
        return v.join(u'|');
    }
    // Texts of the messages shown on tela since it was last cleared, in the order shown.
    QStringList mensagens()
    {
        QStringList textos;
        for (const auto& m : tela.messages())
            textos.append(m.text);
        return textos;
    }

    // Rebuilt for each test in SetUp, so no query state carries over between tests.
    std::unique_ptr<TModuloPDV> modulo;
};

TEST_F(ModuloPDVTeste, CalcularImpostoItemStoresTheColumns)
{
    // Item 2 differs only in having CST id 20 with a 33.3333 % base reduction. It needs its own
    // reference, P2, because references are unique per company.
    const int venda = inserirVenda();
    inserir(venda, 1, produto());
    inserir(venda, 2, produto({{"ID_CST_ICMS", 20}, {"REDBC_ICMS", moeda("33.3333")}, {"REFERENCIA", QStringLiteral("P2")}}));
    // Inserting an item stores no taxes; only the computation writes them.
    EXPECT_EQ(impostos(venda, 1), "0.00|0.00|0.00|0.00|0.00");
    modulo->CalcularImpostoItem(venda, 1);
    modulo->CalcularImpostoItem(venda, 2);
    // Item 1 traced: ICMS base 100,00, ICMS 18 % gives 18,00. The PIS/COFINS base is 100 - 18 =
    // 82, so PIS is 1,65 % of 82 = 1,353, giving 1,35, and COFINS is 7,6 % of 82 = 6,232, giving
    // 6,23. IPI is 5 % of 100 = 5,00.
    EXPECT_EQ(impostos(venda, 1), "100.00|18.00|1.35|6.23|5.00");
    // Item 2 traced: base 100 × (1 - 0,333333) = 66,67 and ICMS 18 % = 12,00. The PIS/COFINS base
    // is 66,67 - 12 = 54,67, so PIS is 0,902, giving 0,90, and COFINS is 4,155, giving 4,15. IPI
    // is 5 % of the reduced base, 3,33.
    EXPECT_EQ(impostos(venda, 2), "66.67|12.00|0.90|4.15|3.33");
    // Read at four decimals in the database's own concatenation. The PIS and COFINS bases both
    // hold the 82 from the trace above, and CST id 0 leaves the ST columns at zero.
    EXPECT_EQ(valor(QStringLiteral("SELECT BASE_PIS_ICMS || '|' || BASE_COFINS_ICMS || '|' || BASE_IPI || '|' || ICMS "
                                   "|| '|' || BICMS_ST || '|' || VLR_ICMS_ST FROM VENDAS_ITENS WHERE CODIGO = :V AND "
                                   "ITEM = 1"),
                    {{"V", venda}}),
              "82.0000|82.0000|100.0000|18.0000|0.0000|0.0000");
    // A successful computation puts nothing on the screen.
    EXPECT_TRUE(mensagens().isEmpty());

    // An item that is not in the sale raises PlatformError naming both the item and the sale.
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        modulo->CalcularImpostoItem(venda, 9);
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Item 9 não encontrado na venda %1").arg(venda));
    }
}

TEST_F(ModuloPDVTeste, EveryPostOfAnItemRecomputes)
{
    // Drives the module's item buffer directly, so the computation is reached only through post.
    const int venda = inserirVenda();
    const int p = produto();
    // The buffer is opened on one sale through its ID parameter and writes its rows into
    // VENDAS_ITENS.
    EditBuffer& itens = *modulo->QryVendaItem;
    itens.param(QStringLiteral("ID")).setInteger(venda);
    itens.open();
    itens.insert();
    itens.setValue(QStringLiteral("CODIGO"), venda);
    itens.setValue(QStringLiteral("ITEM"), 1);
    itens.setValue(QStringLiteral("ID_PRODUTO"), p);
    itens.setValue(QStringLiteral("REFERENCIA_PRODUTO"), QStringLiteral("P1"));
    itens.setValue(QStringLiteral("QUANTIDADE"), QVariant::fromValue(dinheiro("2")));
    itens.setValue(QStringLiteral("VLR_UNIT"), QVariant::fromValue(dinheiro("50")));
    // Only an ICMS rate is put on the row, so PIS, COFINS and IPI stay at zero. The first post
    // gives 2 × 50,00 = 100,00 as the base and 18,00 as the ICMS.
    itens.setValue(QStringLiteral("ICMS"), QVariant::fromValue(dinheiro("18")));
    itens.setValue(QStringLiteral("IDCSTPIS"), 1);
    itens.setValue(QStringLiteral("IDCSTCOFINS"), 1);
    itens.post();
    EXPECT_EQ(impostos(venda, 1), "100.00|18.00|0.00|0.00|0.00");

    // After the edit to quantity 3 the base is 150,00 and the ICMS is 27,00, which shows the taxes
    // are recomputed on every post, not only on insert.
    itens.edit();
    itens.setValue(QStringLiteral("QUANTIDADE"), QVariant::fromValue(dinheiro("3")));
    itens.post();
    EXPECT_EQ(impostos(venda, 1), "150.00|27.00|0.00|0.00|0.00");
    // The buffer shows what was written.
    EXPECT_EQ(itens.field(QStringLiteral("VLR_ICMS")).asCurrency().toXml(2), "27.00");

    // A re-discount of 10 % goes through the same post.
    ASSERT_TRUE(TUtilitarios::SQLUpdateDescontoItem(venda, 1, QStringLiteral("P1"), dinheiro("10")));
    // The 10 % discount is 3 × 50,00 × 0,10 = 15,00; the column prints without decimals.
    EXPECT_EQ(valor(QStringLiteral("SELECT VLR_DESCONTO FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", venda}}), "15");
    EXPECT_EQ(impostos(venda, 1), "135.00|24.30|0.00|0.00|0.00");  // 3 x 50,00 less 10 %, the item's own price
}

TEST_F(ModuloPDVTeste, AComputationInsideARolledBackTransactionLeavesTheRow)
{
    // The computation takes part in the caller's open transaction instead of committing on its
    // own.
    const int venda = inserirVenda();
    inserir(venda, 1, produto());
    // Cancelling the transaction undoes the written taxes; confirming it keeps the same figures as
    // a computation made outside any transaction.
    dm.IniciarTransacao();
    modulo->CalcularImpostoItem(venda, 1);
    dm.CancelarTransacao();
    EXPECT_EQ(impostos(venda, 1), "0.00|0.00|0.00|0.00|0.00");

    dm.IniciarTransacao();
    modulo->CalcularImpostoItem(venda, 1);
    dm.ConfirmarTransacao();
    EXPECT_EQ(impostos(venda, 1), "100.00|18.00|1.35|6.23|5.00");
}

TEST_F(ModuloPDVTeste, PisCofinsFailuresAreShownAndTheItemIsKept)
{
    // Each case gives a product an unusable PIS situation id. The computation shows one message
    // and still stores the item with ICMS and IPI, but with PIS and COFINS both left at zero.
    const int venda = inserirVenda();
    struct Caso
    {
        int cstPis;
        const char* texto;
    };
    // Four ways to fail: id 3 names a per-unit rate the code does not handle, ids 0 and 100 are
    // rejected as invalid, and id 10 is not present in CAD_CST_PIS.
    const Caso casos[] = {
        {3, "Erro ao calcular PIS/COFINS: CST com alíquota por UNIDADE requer implementação específica. Entre em "
            "contato com o suporte técnico."},
        {0, "Erro ao calcular PIS/COFINS: ID de CST inválido: 0"},
        {100, "Erro ao calcular PIS/COFINS: ID de CST inválido: 100"},
        {10, "Erro ao calcular PIS/COFINS: CST 10 não encontrado na tabela CAD_CST_PIS"},
    };
    int item = 0;
    for (const Caso& c : casos) {
        ++item;
        // Each case gets its own product, U1 to U4, so the references never clash.
        inserir(venda, item, produto({{"ID_CST_PIS", c.cstPis}, {"REFERENCIA", QStringLiteral("U%1").arg(item)}}));
        // Cleared so that the expected message list holds only this case's text.
        tela.clear();
        modulo->CalcularImpostoItem(venda, item);
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(c.texto)});
        EXPECT_EQ(impostos(venda, item), "100.00|18.00|0.00|0.00|5.00") << c.cstPis;
    }
}

TEST_F(ModuloPDVTeste, AQuantityOfZeroFailsAndCancelsTheEdit)
{
    // An item with quantity zero: the computation throws instead of writing.
    const int venda = inserirVenda();
    inserir(venda, 1, produto(), "0");
    try {
        modulo->CalcularImpostoItem(venda, 1);
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), "Erro ao calcular impostos do item: Quantidade do item deve ser maior que zero.");
    }
    // After the failure the item buffer is left out of edit mode and the stored row is unchanged,
    // so the module can go on to the next item.
    EXPECT_FALSE(modulo->QryVendaItem->isEditing());
    EXPECT_EQ(impostos(venda, 1), "0.00|0.00|0.00|0.00|0.00");
}

TEST_F(ModuloPDVTeste, ReformTaxesOnTheActiveSituationsReduction)
{
    // With the reform flag set, the company is activated again so that the session reads the new
    // setting.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET GERA_REFORMA_TRIBUTARIA = 'SIM' WHERE EMPRESA = 1"));
    empresa.DefinirEmpresaAtiva(1);
    // Two reform situations with the same 60 % IBS and 40 % CBS reductions. Only 500 is active.
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, PRED_IBS, PRED_CBS, ATIVO) "
                            "VALUES (500, '900', 'Reduzida', 60, 40, 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, PRED_IBS, PRED_CBS, ATIVO) "
                            "VALUES (501, '901', 'Inativa', 60, 40, 'NAO')"));
    const int venda = inserirVenda();
    // inserirItem writes the row as given, which lets the item carry reform columns that the
    // counter's insertion does not set.
    inserirItem(venda, 1, produto(),
                {{"REFERENCIA_PRODUTO", QStringLiteral("P1")}, {"VLR_UNIT", moeda("100")}, {"ID_CST_IBS_CBS", 500},
                 {"ALIQ_CBS", moeda("0.9")}, {"ALIQ_IS", moeda("1")}});
    inserirItem(venda, 2, produto({{"REFERENCIA", QStringLiteral("P2")}}),
                {{"REFERENCIA_PRODUTO", QStringLiteral("P2")}, {"VLR_UNIT", moeda("100")}, {"ID_CST_IBS_CBS", 501},
                 {"ALIQ_CBS", moeda("0.9")}});
    // Item 1: CBS 0,9 % × (1 - 0,40) = 0,54 % of 100 gives 0,54, and IS 1 % of 100 gives 1,00 on a
    // base of 100. Item 2 has no IS rate, so its IS base and value stay at zero.
    modulo->CalcularImpostoItem(venda, 1);
    modulo->CalcularImpostoItem(venda, 2);
    const QString sql = QStringLiteral("SELECT VLR_BASE_IBS_CBS || '|' || VLR_CBS || '|' || VLR_BASE_IS || '|' || VLR_IS "
                                       "FROM VENDAS_ITENS WHERE CODIGO = :V AND ITEM = :I");
    // The base stays whole; the CBS rate is reduced by the CBS's own 40 %.
    EXPECT_EQ(valor(sql, {{"V", venda}, {"I", 1}}), "100.0000|0.5400|100.0000|1.0000");
    EXPECT_EQ(valor(sql, {{"V", venda}, {"I", 2}}), "100.0000|0.9000|0.0000|0.0000");  // inactive: no reduction
}

// --- Queries -------------------------------------------------------------------------------------

TEST_F(ModuloPDVTeste, SaleTotalsCountCancelledAndScaleItems)
{
    // The sale totals query is read with every field as NAME=value, so a change in the column list
    // also shows up in the expectation.
    const int venda = inserirVenda();
    Query& q = *modulo->QryCalcularVenda;
    // Closes and rebinds before each open so that the query reads the rows as they are now.
    auto ler = [&] {
        q.close();
        q.param(QStringLiteral("ID")).setInteger(venda);
        q.open();
        QStringList v;
        for (int i = 0; i < q.fieldCount(); ++i)
            v.append(q.fieldName(i) + u'=' + q.field(i).asString());
        return v.join(u' ');
    };
    // An empty sale gives a row of zeros rather than an empty result.
    EXPECT_EQ(ler(), "QTDITENS=0 QTDITENSCANCELADOS=0 QTDITENSBALANCA=0 VLRDESCONTO=0 VALORPRODUTOS=0 VALORPIS=0 "
                     "VALORCOFINS=0 VALORICMS=0 VLR_CUSTO=0");
    const int p = produto();
    // Each row with the gross the item insertion writes.
    inserirItem(venda, 1, p, {{"QUANTIDADE", moeda("2")}, {"VLR_UNIT", moeda("10")}, {"VLR_BRUTO", moeda("20")},
                              {"VLR_DESCONTO", moeda("1")}, {"VPIS", moeda("0.3")}, {"VCOFINS", moeda("1.4")},
                              {"VLR_ICMS", moeda("3.6")}, {"VLR_CUSTO_PRODUTO", moeda("4")}});
    inserirItem(venda, 2, p, {{"QUANTIDADE", moeda("0.5")}, {"VLR_UNIT", moeda("20")}, {"VLR_BRUTO", moeda("10")},
                              {"BALANCA", QStringLiteral("S")}});
    inserirItem(venda, 3, p, {{"STATUS", QStringLiteral("C")}, {"BALANCA", QStringLiteral("S")}, {"VLR_BRUTO", moeda("10")},
                              {"VLR_DESCONTO", moeda("2")}, {"VLR_ICMS", moeda("1.8")}});
    // Items 1 and 2 count as items. Item 3 is cancelled and counts only among the cancelled, even
    // though it is a scale item, so the scale count is 1 (item 2).
    const QString texto = ler();
    EXPECT_TRUE(texto.startsWith("QTDITENS=2 QTDITENSCANCELADOS=1 QTDITENSBALANCA=1 ")) << texto.toStdString();
    // Reopened so that the fields below are read from a fresh result.
    q.close();
    q.open();
    // 20 + 10: a cancelled item is no part of the sale's money (nor of its NFC-e).
    EXPECT_EQ(q.field(QStringLiteral("VALORPRODUTOS")).asCurrency().toXml(2), "30.00");
    // Only item 1's discount (1) and ICMS (3,60) count; the cancelled item 3's 2 and 1,80 are left
    // out.
    EXPECT_EQ(q.field(QStringLiteral("VLRDESCONTO")).asCurrency().toXml(2), "1.00");
    EXPECT_EQ(q.field(QStringLiteral("VALORICMS")).asCurrency().toXml(2), "3.60");
    // The cost is multiplied by the quantity: item 1 costs 4 × 2 = 8,00, and item 2 has no cost.
    EXPECT_EQ(q.field(QStringLiteral("VLR_CUSTO")).asCurrency().toXml(2), "8.00");
}

TEST_F(ModuloPDVTeste, CardGroupsLeaveSettledRowsOut)
{
    const int venda = inserirVenda();
    // Inserts one FIN_CARTAO row for the sale in company 1, with the given species, NSU, value and
    // settled flag.
    auto cartao = [&](const char* especie, const char* nsu, const char* valorCartao, const char* quitado) {
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, ESPECIE, CARTAO_NSU, CARTAO_CNPJ, "
                                "CARTAO_BANDEIRA, FORMA_PAGTO, VALOR, QUITADO) VALUES (1, :V, :E, :N, '1', 1, 2, :VAL, :Q)"),
                 {{"V", venda}, {"E", QString::fromLatin1(especie)}, {"N", QString::fromLatin1(nsu)},
                  {"VAL", moeda(valorCartao)}, {"Q", QString::fromLatin1(quitado)}});
    };
    cartao("CARTAO CREDITO", "111", "30", "NAO");
    cartao("CARTAO CREDITO", "111", "20", "NAO");
    cartao("CARTAO DEBITO", "222", "15", "NAO");
    // The settled debit row (99) and the cash row are the ones the result must leave out.
    cartao("CARTAO DEBITO", "333", "99", "SIM");
    cartao("DINHEIRO", "444", "5", "NAO");
    Query& q = *modulo->QryGetCartao;
    q.param(QStringLiteral("EMPRESA")).setInteger(1);
    q.param(QStringLiteral("IDVENDA")).setInteger(venda);
    q.open();
    QStringList grupos;
    for (; !q.eof(); q.next())
        grupos.append(q.field(QStringLiteral("ESPECIE")).asString() + u' ' + q.field(QStringLiteral("CARTAO_NSU")).asString() +
                      u' ' + q.field(QStringLiteral("TOTAL")).asCurrency().toXml(2));
    // Sorted because the query gives no fixed group order.
    grupos.sort();
    // The two credit rows with NSU 111 add up to 30 + 20 = 50,00 in one group.
    EXPECT_EQ(grupos, (QStringList{"CARTAO CREDITO 111 50.00", "CARTAO DEBITO 222 15.00"}));
}

TEST_F(ModuloPDVTeste, CashRegisterTotalsBySpecies)
{
    // Inserts one movement of cash register 5 in company 1 with a credit and a debit value.
    auto movimento = [&](const char* especie, const char* credito, const char* debito) {
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ESPECIE, VLR_CREDITO, VLR_DEBITO) "
                                "VALUES (5, 1, :E, :C, :D)"),
                 {{"E", QString::fromLatin1(especie)}, {"C", moeda(credito)}, {"D", moeda(debito)}});
    };
    movimento("DINHEIRO", "100", "0");
    movimento("DINHEIRO", "0", "30");
    movimento("CHEQUE", "50", "0");
    movimento("C-DEBITO", "20", "0");
    movimento("C-CREDITO", "25", "0");
    movimento("PRAZO", "40", "0");
    Query& q = *modulo->QryTotaisValoresCaixa;
    q.param(QStringLiteral("ID_CAIXA")).setInteger(5);
    q.open();
    QStringList v;
    for (int i = 0; i < q.fieldCount(); ++i)
        v.append(q.fieldName(i) + u'=' + q.field(i).asCurrency().toXml(2));
    // Credits 100 + 50 + 20 + 25 + 40 = 235, debits 30. Cash is the net 100 - 30 = 70, and card is
    // the debit-card plus credit-card credits, 20 + 25 = 45.
    EXPECT_EQ(v.join(u' '), "VLR_DEBITO=30.00 VLR_CREDITO=235.00 VLR_DINHEIRO=70.00 VLR_CHEQUE=50.00 VLR_CARTAO=45.00 "
                            "VLR_PRAZO=40.00");
}

TEST_F(ModuloPDVTeste, CashRegisterCaptionKeepsTheWholeNumber)
{
    // The caption query takes the company, an ID and the terminal name, and returns the register's
    // ID and a DADOS text.
    Query& q = *modulo->QryMovimento;
    auto legenda = [&] {
        q.close();
        q.param(QStringLiteral("EMPRESA")).setInteger(1);
        q.param(QStringLiteral("ID")).setInteger(7);
        q.param(QStringLiteral("NOME_TERMINAL")).setString(QStringLiteral("CAIXA-01"));
        q.open();
        return q.field(QStringLiteral("ID")).asString() + u' ' + q.field(QStringLiteral("DADOS")).asString();
    };
    // With no register open, the caption still comes back, as ID 1 with an empty status.
    EXPECT_EQ(legenda(), "1 CAIXA Nº 1 | Status: ");  // none open
    for (int id : {7, 1000, 12345}) {
        // CAIXA is emptied before each insert so that only one register can match.
        executar(QStringLiteral("DELETE FROM CAIXA"));
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) "
                                "VALUES (:I, 1, 7, 'CAIXA-01', 'ABERTO')"),
                 {{"I", id}});
        // The ID comes back in full both as the field and inside the text, up to 12345.
        EXPECT_EQ(legenda(), QStringLiteral("%1 CAIXA Nº %1 | Status: ABERTO").arg(id));
    }
}

TEST_F(ModuloPDVTeste, OnlyOpenOrdersAreOffered)
{
    // Only order 40 is both open and in company 1; it is the only one the query returns.
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (40, 1, 'ABERTO')"));
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (41, 1, 'FATURADO')"));
    // Another company's open order is never company 1's.
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS) VALUES (42, 2, 'ABERTO')"));
    Query& q = *modulo->QryPedidoVenda;
    for (int pedido : {40, 41, 42}) {
        q.close();
        q.param(QStringLiteral("CODIGO")).setInteger(pedido);
        q.param(QStringLiteral("EMPRESA")).setInteger(1);
        q.open();
        EXPECT_EQ(q.isEmpty(), pedido != 40) << pedido;
    }
}

TEST_F(ModuloPDVTeste, ProductSearchBindsTheTypedText)
{
    // The description contains a quote, so the search text has to be bound as a value for "O'HARA"
    // to find it.
    produto({{"DESCRICAO", QStringLiteral("CERVEJA O'HARA")}, {"ESTOQUESALDO", moeda("5")}});
    inserirProduto({{"REFERENCIA", QStringLiteral("AGUA")}, {"DESCRICAO", QStringLiteral("AGUA")}});
    modulo->FiltrarProdutos(QStringLiteral("O'HARA"), false);
    ASSERT_EQ(modulo->QryPesqProd->rowCount(), 1);
    EXPECT_EQ(modulo->QryPesqProd->field(QStringLiteral("REFERENCIA")).asString(), "P1");
    // "AG" matches only the AGUA product; "CERVEJA O'HARA" does not contain it.
    modulo->FiltrarProdutos(QStringLiteral("AG"), false);
    EXPECT_EQ(modulo->QryPesqProd->rowCount(), 1);
    // With the flag set, AGUA, which was inserted with no ESTOQUESALDO, drops out of the result.
    modulo->FiltrarProdutos(QStringLiteral("AG"), true);  // no stock
    EXPECT_EQ(modulo->QryPesqProd->rowCount(), 0);
}

// --- Engine and mail set-up ---------------------------------------------------------------------

struct CasoCertificado
{
    // The NFE_AMBIENTE text written to the company.
    const char* ambiente;
    std::optional<TFisTipoAmbiente> esperado;  // none: the engine refuses every request
};

TEST_F(ModuloPDVTeste, SetCertificadoConfiguresTheEngineForNFCe)
{
    // A PFX from the test PKI with the holder's CNPJ. Its password is TestPki::SENHA.
    const QString pfx = TestPki::instance().pfx(TestPki::Titular::ECnpj);
    // "0" production, "1" homologation; empty and any other value are no environment: the engine
    // is set up all the same but refuses every request with the message SetCertificado raises,
    // never a default environment.
    const CasoCertificado casos[] = {{"0", TFisTipoAmbiente::taProducao},
                                     {"", std::nullopt},
                                     {"1", TFisTipoAmbiente::taHomologacao},
                                     {"X", std::nullopt}};
    // Case counter that decides how the secrets are stored for each case.
    int n = 0;
    for (const CasoCertificado& c : casos) {
        // The secrets marked as enciphered on even cases; on odd ones as older settings hold them:
        // the certificate's password enciphered without the mark, the CSC in clear.
        const bool marcado = n++ % 2 == 0;
        // Both storage forms must read back to the same password and CSC, as the CSC expectation
        // below checks.
        const QString senha = marcado ? TSegredos::GravarSegredo(QString::fromLatin1(TestPki::SENHA))
                                      : TCriptografia::Criptografar(QString::fromLatin1(TestPki::SENHA), QString());
        const QString csc = marcado ? TSegredos::GravarSegredo(QStringLiteral("CSC-SECRETO")) : QStringLiteral("CSC-SECRETO");
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_AMBIENTE = :A, END_UF = 'PR', NFE_CERTIFICADO_LOCAL = :L, "
                                "NFE_CERTIFICADO_SENHA = :S, NFCE_IDCSC = '2', NFCE_CSC = :C WHERE EMPRESA = 1"),
                 {{"A", QString::fromLatin1(c.ambiente)}, {"L", pfx}, {"S", senha},
                  {"C", csc}});
        // Sets the terminals' QR code setting to 2, read back below as QR code version 2.00.
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET NFCE_QRCODE = 2"));
        // Activated again so that the session reads the updated company and terminal rows.
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        // Only "0" and "1" name an environment; the other cases expect InvalidOperationError.
        const bool configurado = QString::fromLatin1(c.ambiente) == u"0" || QString::fromLatin1(c.ambiente) == u"1";
        if (configurado)
            EXPECT_NO_THROW(modulo->SetCertificado()) << c.ambiente;
        else
            EXPECT_THROW(modulo->SetCertificado(), InvalidOperationError) << c.ambiente;
        // The engine is checked after every case, including the failing ones, because its set-up
        // is completed either way.
        TFisNFe& nfe = modulo->FisNFe1();
        const TConfiguracoesNFe& conf = nfe.Configuracoes();
        EXPECT_EQ(conf.WebServices().AmbienteDefinido(), c.esperado.has_value()) << c.ambiente;
        if (c.esperado)
            EXPECT_EQ(conf.WebServices().Ambiente(), *c.esperado) << c.ambiente;
        else
            EXPECT_EQ(conf.WebServices().MotivoSemAmbiente(), TConfiguracaoFiscal::MensagemSemAmbiente()) << c.ambiente;
        EXPECT_EQ(conf.WebServices().UF(), "PR");
        EXPECT_EQ(conf.WebServices().AguardarConsultaRet(), 5000);
        EXPECT_EQ(conf.WebServices().TimeOut(), 18000);
        EXPECT_EQ(conf.WebServices().IntervaloTentativas(), 3000);
        EXPECT_EQ(conf.WebServices().Tentativas(), 10);
        EXPECT_TRUE(conf.WebServices().AjustaAguardaConsultaRet());
        EXPECT_EQ(conf.Geral().FormatoAlerta(), "[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG%");
        EXPECT_EQ(conf.Geral().FormaEmissao(), TFisTipoEmissao::teNormal);
        EXPECT_EQ(conf.Geral().ModeloDF(), TnfModeloDF::moNFCe);
        EXPECT_EQ(conf.Geral().VersaoQRCode(), TnfVersaoQrCode::veqr200);
        // The CSC id '2' comes back padded to six digits.
        EXPECT_EQ(conf.Geral().IdCSC(), "000002");
        EXPECT_EQ(conf.Geral().CSC(), "CSC-SECRETO");
        EXPECT_FALSE(conf.Geral().ExibirErroSchema());
        EXPECT_FALSE(conf.Geral().RetirarAcentos());
        EXPECT_TRUE(nfe.SSL().CertificadoCarregado());
        EXPECT_EQ(nfe.SSL().CertCNPJ(), TestPki::CNPJ);
        // The PDF folder lies under the data root as NFCe/PDF.
        EXPECT_EQ(modulo->PastaPDF(), QDir(raiz.path()).filePath(QStringLiteral("NFCe/PDF")));
    }
    // None of the four cases, not even those that throw, puts a message on the screen.
    EXPECT_TRUE(mensagens().isEmpty());

    // No secret reaches the messages or the files of the data root.
    QStringList arquivos;
    for (const QString& texto : mensagens())
        arquivos.append(texto);
    QDirIterator it(raiz.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            arquivos.append(QString::fromUtf8(f.readAll()));
    }
    for (const QString& texto : arquivos) {
        EXPECT_FALSE(texto.contains(QString::fromLatin1(TestPki::SENHA)));
        EXPECT_FALSE(texto.contains(QStringLiteral("CSC-SECRETO")));
    }
}

TEST_F(ModuloPDVTeste, AMissingCertificateIsAnnouncedOnlyOnAFiscalTerminal)
{
    // Points the company at a certificate file that does not exist, with environment 1.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_CERTIFICADO_LOCAL = '/nao/existe.pfx', NFE_AMBIENTE = '1' WHERE EMPRESA = 1"));
    // The same missing certificate is tried on a fiscal terminal and on a non-fiscal one.
    for (const char* tipo : {"FISCAL", "NAO FISCAL"}) {
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = :T"), {{"T", QString::fromLatin1(tipo)}});
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        tela.clear();
        // SetCertificado does not throw for a missing file; on the fiscal terminal it shows a
        // warning instead.
        modulo->SetCertificado();
        const QStringList esperado =
            QString::fromLatin1(tipo) == u"FISCAL"
                ? QStringList{QStringLiteral("Atenção: Certificado digital não encontrado. \r\nInforme Certificado e senha "
                                             "no sistema Zavo\r\n1. Menu Configurações.\r\n2. Certificado e Email.\r\n"
                                             "--Certificado Digital--")}
                : QStringList{};
        EXPECT_EQ(mensagens(), esperado) << tipo;
        // The set-up went on.
        EXPECT_EQ(modulo->FisNFe1().Configuracoes().Geral().ModeloDF(), TnfModeloDF::moNFCe);
        EXPECT_FALSE(modulo->FisNFe1().SSL().CertificadoCarregado());
    }
}

TEST_F(ModuloPDVTeste, ConfigurarEmailCopiesTheCompanysSettings)
{
    // The mail password is stored enciphered with TSegredos and must come back in clear.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET EMAIL_SMTPHOST = 'smtp.loja.com.br', EMAIL_SMTPPORTA = 587, "
                            "EMAIL_USUARIO = 'nfce@loja.com.br', EMAIL_SENHA = :S, EMAIL_SSLTSL = 'SIM', "
                            "EMAIL_NOME = 'Loja Modelo' WHERE EMPRESA = 1"),
             {{"S", TSegredos::GravarSegredo(QStringLiteral("segredo-mail"))}});
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    RecordingMail gravado;
    // The static ConfigurarEmail fills any TFisMail it is given; a module built after the settings
    // change carries the same values in its own FisMail1.
    TModuloPDV::ConfigurarEmail(gravado);
    TModuloPDV outro(dm);
    for (const TFisMail* mail : {static_cast<const TFisMail*>(&gravado), static_cast<const TFisMail*>(&outro.FisMail1())}) {
        EXPECT_EQ(mail->Host(), "smtp.loja.com.br");
        // The port comes back as text.
        EXPECT_EQ(mail->Port(), "587");
        EXPECT_EQ(mail->Username(), "nfce@loja.com.br");
        // The sender address is the user name.
        EXPECT_EQ(mail->From(), "nfce@loja.com.br");
        EXPECT_EQ(mail->Password(), "segredo-mail");
        // One 'SIM' in EMAIL_SSLTSL turns on both SSL and TLS.
        EXPECT_TRUE(mail->SSL());
        EXPECT_TRUE(mail->TLS());
        EXPECT_EQ(mail->FromName(), "Loja Modelo");
        EXPECT_EQ(mail->attempts(), 3);
    }
    // The module's NFC-e engine sends through the module's own mail object.
    EXPECT_EQ(outro.FisNFe1().MAIL(), &outro.FisMail1());
}

} // namespace
