// Every NFC-e of the counter adds up and declares each item's own product. Sales are rung up
// through the sale screen's logic as the cashier drives it (a quantity typed before the product,
// a weight asked of the scale, Shift+D by percentage or by amount, an order imported with its
// discounts), paid in cash through the payment screen's logic and issued by the real NFC-e
// service to the strict simulated authority, which checks vProd against qCom × vUnCom, each
// total against its items and vNF against its parts. The products are found by what the cashier
// typed and, once on the sale, by their code within the company: a reference equal to another
// product's code, here or in another company, never lends its taxes.

#include <optional>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/LeitorXmlAutoridade.h"

namespace {

using C = VendasFiscaisTeste::Colunas;

class DocumentoSomaBalcao : public BalcaoNFCe
{
protected:
    // The counter as the cashier finds it, with the shop's regime (1 Simples Nacional, 3 normal).
    void prepararRegime(int regime)
    {
        prepararBalcao();
        if (regime != 1)
            empresaColunas({{QStringLiteral("REGIME_TRIB"), regime}});
        terminalDanfe("PDV");
    }
    // An active product of the company with stock, priced and typed by its reference.
    int produtoBalcao(const QString& referencia, const char* preco, const C& colunas = {})
    {
        C todas = {{QStringLiteral("REFERENCIA"), referencia},
                   {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO ") + referencia},
                   {QStringLiteral("PRC_VENDA"), moeda(preco)},
                   {QStringLiteral("ESTOQUESALDO"), moeda("1000")},
                   {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                   {QStringLiteral("ID_CSOSN_ICMS"), 102},
                   {QStringLiteral("ID_CST_ICMS"), 0},
                   {QStringLiteral("ID_CST_PIS"), 49},
                   {QStringLiteral("ID_CST_COFINS"), 49}};
        // produto() lets a later column override an earlier one.
        return produto(todas << colunas);
    }
    // The cashier pays the total in cash at the payment screen, the next ten reais above it.
    static void pagarEmDinheiro(Tela& caixa, TdmConexao& conexao)
    {
        caixa.logica.Dialogos.Pagamento = [&conexao](int venda) -> std::optional<TFrmPDVLogica::TPagamento> {
            TFrmPgtoPDVLogica pg(conexao);
            pg.Carregar(venda);
            const Currency entregue(static_cast<int>((pg.FValorVenda.inteiro() / 10 + 1) * 10));
            pg.Dialogos.Recebimento = [entregue](const QString&, bool, const QString&, Currency) {
                return std::optional<Currency>(entregue);
            };
            pg.ReceberDinheiro();
            pg.ConcluirPagamento();
            EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida);
            return TFrmPDVLogica::PagamentoDe(pg);
        };
    }
    // The document the authority holds for the sale (its key), cStat 0 when none.
    TAutoridadeSimulada::TDocumento documento(int venda)
    {
        const QString chave = coluna(venda, "NFE_CHAVEACESSO");
        for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
            if (d.modelo == 65 && !chave.isEmpty() && d.chave == chave)
                return d;
        return {};
    }
    // A field of the document as the authority received it ("det[2]/n:prod/n:vProd" below infNFe).
    static QString campo(const TAutoridadeSimulada::TDocumento& d, const QString& caminho)
    {
        const LeitorXmlAutoridade xml(d.xml.toUtf8());
        return xml.texto((QStringLiteral("/n:NFe/n:infNFe/n:") + caminho).toUtf8().constData());
    }
    static Currency dinheiroXml(const TAutoridadeSimulada::TDocumento& d, const QString& caminho)
    {
        return Currency::fromXml(campo(d, caminho)).value_or(Currency());
    }
};

// --- One price, one rounding, at the counter ---------------------------------------------------

struct ItemBalcao
{
    const char* preco;      // the product's price (four decimals)
    const char* quantidade; // typed before the product, or weighed by the scale
    bool pesado = false;
    const char* desconto = nullptr; // Shift+D: a percentage or, with emValor, an amount
    bool emValor = false;
};

struct CasoBalcao
{
    const char* nome;
    QList<ItemBalcao> itens;
    bool pedido = false; // the items come from an order (F12) with their percentages
};

class DocumentoSomaBalcaoPreco : public DocumentoSomaBalcao, public ::testing::WithParamInterface<CasoBalcao>
{
};

// Each sale authorised; vNF is the sale's TOTAL_NF and the cash the register took; each item's
// vProd is its quantity × the stored price rounded once and its vDesc the discount the sale
// stored.
TEST_P(DocumentoSomaBalcaoPreco, AutorizadaComOTotalDaVenda)
{
    prepararRegime(1);
    RecordingPresenter apresentador;
    const CasoBalcao& caso = GetParam();
    QStringList referencias;
    for (int i = 0; i < caso.itens.size(); ++i) {
        const ItemBalcao& item = caso.itens[i];
        referencias << QStringLiteral("SOMA%1").arg(i + 1);
        produtoBalcao(referencias.last(), item.preco,
                      {{QStringLiteral("BALANCA"), item.pesado ? QStringLiteral("S") : QStringLiteral("N")},
                       {QStringLiteral("UNIDADE"), item.pesado ? QStringLiteral("KG") : QStringLiteral("UN")}});
    }

    Tela caixa(dm);
    pagarEmDinheiro(caixa, dm);
    TFrmPDVLogica& l = caixa.logica;
    std::optional<Currency> peso;
    l.Dialogos.PesoManual = [&peso] { return peso; };
    const ItemBalcao* atual = nullptr;
    l.Dialogos.Desconto = [&atual](Currency pct, Currency total) -> std::optional<TDescontoItem> {
        TFrmDescontoVendaLogica d;
        d.Abrir(pct, total);
        if (atual->emValor) {
            d.TeclaValor();
            d.EditDescontoValor = QString::fromLatin1(atual->desconto);
            EXPECT_TRUE(d.SairValor());
        } else {
            d.TeclaPercentual();
            d.EditDesconto = QString::fromLatin1(atual->desconto);
            EXPECT_TRUE(d.SairPercentual());
        }
        return d.Resultado();
    };

    if (caso.pedido) {
        // An order of those items, each with its percentage, as the order editor stores them.
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) "
                                "VALUES (801, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'ABERTO', 0)"));
        Currency totalPedido;
        for (int i = 0; i < caso.itens.size(); ++i) {
            const ItemBalcao& item = caso.itens[i];
            const Currency bruto = TUtilitarios::ValorBrutoItem(dinheiro(item.quantidade), dinheiro(item.preco));
            const Currency desconto = item.desconto ? Currency::multiplicarDividirABNT(bruto, dinheiro(item.desconto), Currency(100), 2)
                                                    : Currency();
            totalPedido += bruto - desconto;
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                                    "VLR_DESCONTO, VLR_TOTAL) VALUES (801, :I, 1, :R, :Q, :U, :D, :VD, :T)"),
                     {{"I", i + 1}, {"R", referencias[i]}, {"Q", moeda(item.quantidade)}, {"U", moeda(item.preco)},
                      {"D", moeda(item.desconto ? item.desconto : "0")}, {"VD", QVariant::fromValue(desconto)},
                      {"T", QVariant::fromValue(bruto - desconto)}});
        }
        executar(QStringLiteral("UPDATE PEDIDOS SET VLR_TOTAL = :T WHERE CODIGO = 801"), {{"T", QVariant::fromValue(totalPedido)}});
        l.Dialogos.PedidoProcurar = [] { return 801; };
        apresentador.answer(true); // the order's summary: import it
        ASSERT_TRUE(l.ImportarPedido()) << mensagens(apresentador).toStdString();
    } else {
        l.NovaVenda();
        for (int i = 0; i < caso.itens.size(); ++i) {
            const ItemBalcao& item = caso.itens[i];
            if (item.pesado) {
                peso = dinheiro(item.quantidade);
            } else {
                l.AlterarTexto(QString::fromLatin1(item.quantidade).replace(u'.', u','));
                ASSERT_TRUE(l.InformarQuantidade()) << item.quantidade;
            }
            l.AlterarTexto(referencias[i]);
            ASSERT_TRUE(l.AdicionarItem()) << mensagens(apresentador).toStdString();
            if (item.desconto) {
                atual = &item;
                ASSERT_TRUE(l.DescontoItem()) << mensagens(apresentador).toStdString();
            }
        }
    }
    const int venda = l.VendaID();
    ASSERT_TRUE(l.ConcluirVenda()) << mensagens(apresentador).toStdString();
    ASSERT_EQ(coluna(venda, "STATUS"), QStringLiteral("TRANSMITIDO")) << mensagens(apresentador).toStdString();
    const TAutoridadeSimulada::TDocumento doc = documento(venda);
    ASSERT_EQ(doc.cStat, 100) << mensagens(apresentador).toStdString();

    const Currency total = valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}});
    EXPECT_EQ(dinheiroXml(doc, QStringLiteral("total/n:ICMSTot/n:vNF")), total);
    // What the register took for the sale, less the change, is the document's total.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO), 0) - COALESCE(SUM(VLR_DEBITO), 0) "
                                           "FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"),
                            {{"V", venda}}),
              total);
    // Each item as the cashier rang it: the quantity, the register's price, the discount asked.
    Currency soma;
    Query q(dm.DBConexao, QStringLiteral("SELECT QUANTIDADE, VLR_UNIT, VLR_DESCONTO FROM VENDAS_ITENS WHERE CODIGO = :V "
                                         "AND STATUS IS DISTINCT FROM 'C' ORDER BY ITEM"));
    q.param(QStringLiteral("V")).setInteger(venda);
    int i = 0;
    for (q.open(); !q.eof(); q.next(), ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_LT(i, caso.itens.size());
        const ItemBalcao& item = caso.itens[i];
        const QString det = QStringLiteral("det[%1]/n:prod/n:").arg(i + 1);
        EXPECT_EQ(q.field(0).asCurrency(), dinheiro(item.quantidade));
        EXPECT_EQ(q.field(1).asCurrency(), dinheiro(item.preco));
        const Currency bruto = TUtilitarios::ValorBrutoItem(dinheiro(item.quantidade), dinheiro(item.preco));
        const Currency vProd = dinheiroXml(doc, det + QStringLiteral("vProd"));
        const Currency vDesc = dinheiroXml(doc, det + QStringLiteral("vDesc"));
        EXPECT_EQ(vProd, bruto);
        EXPECT_EQ(vDesc, q.field(2).asCurrency());
        if (!item.desconto)
            EXPECT_EQ(vDesc, Currency());
        else if (item.emValor)
            EXPECT_EQ(vDesc, dinheiro(item.desconto));
        else
            EXPECT_GT(vDesc, Currency());
        soma += vProd - vDesc;
    }
    EXPECT_EQ(i, caso.itens.size());
    EXPECT_EQ(soma, total);
    conferirLedger();
}

INSTANTIATE_TEST_SUITE_P(
    DocumentoSoma, DocumentoSomaBalcaoPreco,
    ::testing::Values(
        CasoBalcao{"TresPorUmTerco", {{"13.3330", "3"}}},
        CasoBalcao{"PesadoQuatroCasas", {{"12.9990", "0.345", true}, {"7.1234", "2"}}},
        CasoBalcao{"DescontoPercentual", {{"3.3333", "7.125", false, "12.5"}, {"13.3330", "3"}}},
        CasoBalcao{"DescontoEmValor", {{"19.9999", "2.5", false, "1.37", true}, {"12.9990", "0.345", true, "3"}}},
        CasoBalcao{"PedidoComDescontos", {{"50", "10", false, "10"}, {"13.3330", "3", false, "7.5"}, {"0.0125", "1"}}, true}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// --- The item's own product, at the counter ----------------------------------------------------

class DocumentoSomaBalcaoProduto : public DocumentoSomaBalcao, public ::testing::WithParamInterface<int>
{
};

// Rice, then a soft drink whose reference is rice's code, and in company 2 a product whose
// reference is the soft drink's code: the cashier types rice's reference and the soft drink's;
// each item of the authorised NFC-e carries its own product's code (cProd), situation (CSOSN in
// Simples Nacional, CST in the normal regime), origin and GTIN, and rice's ICMS in the normal
// regime.
TEST_P(DocumentoSomaBalcaoProduto, CadaItemDeclaraOProprioProduto)
{
    const int regime = GetParam();
    prepararRegime(regime);
    RecordingPresenter apresentador;
    const int arroz = produtoBalcao(QStringLiteral("ARROZ5"), "10",
                                    {{QStringLiteral("DESCRICAO"), QStringLiteral("ARROZ")},
                                     {QStringLiteral("ALIQ_ICMS"), moeda("18")},
                                     {QStringLiteral("ID_CST_PIS"), regime == 1 ? 49 : 1},
                                     {QStringLiteral("ID_CST_COFINS"), regime == 1 ? 49 : 1},
                                     {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")}});
    const int refrigerante = produtoBalcao(QString::number(arroz), "5",
                                           {{QStringLiteral("DESCRICAO"), QStringLiteral("REFRIGERANTE")},
                                            {QStringLiteral("ID_CSOSN_ICMS"), 500},
                                            {QStringLiteral("ID_CST_ICMS"), 60},
                                            {QStringLiteral("ID_CEST"), QStringLiteral("0300700")},
                                            {QStringLiteral("ID_CST_ORIGEM"), 2},
                                            {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7894900011517")}});
    (void)produtoBalcao(QString::number(refrigerante), "7",
                        {{QStringLiteral("EMPRESA"), 2},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("OUTRA EMPRESA")},
                         {QStringLiteral("ID_CSOSN_ICMS"), 300},
                         {QStringLiteral("ID_CST_ICMS"), 41},
                         {QStringLiteral("ID_CST_ORIGEM"), 1},
                         {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7896004000015")}});

    Tela caixa(dm);
    pagarEmDinheiro(caixa, dm);
    TFrmPDVLogica& l = caixa.logica;
    l.NovaVenda();
    for (const QString& digitado : {QStringLiteral("ARROZ5"), QString::number(arroz)}) {
        l.AlterarTexto(QStringLiteral("2"));
        ASSERT_TRUE(l.InformarQuantidade());
        l.AlterarTexto(digitado);
        ASSERT_TRUE(l.AdicionarItem()) << mensagens(apresentador).toStdString();
    }
    const int venda = l.VendaID();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT ID_PRODUTO FROM VENDAS_ITENS WHERE CODIGO = :V AND ITEM = 2"), {{"V", venda}}),
              refrigerante);
    ASSERT_TRUE(l.ConcluirVenda()) << mensagens(apresentador).toStdString();
    const TAutoridadeSimulada::TDocumento doc = documento(venda);
    ASSERT_EQ(doc.cStat, 100) << mensagens(apresentador).toStdString();

    const QString icms1 = regime == 1 ? QStringLiteral("det[1]/n:imposto/n:ICMS/n:ICMSSN102/n:")
                                      : QStringLiteral("det[1]/n:imposto/n:ICMS/n:ICMS00/n:");
    const QString icms2 = regime == 1 ? QStringLiteral("det[2]/n:imposto/n:ICMS/n:ICMSSN500/n:")
                                      : QStringLiteral("det[2]/n:imposto/n:ICMS/n:ICMS60/n:");
    EXPECT_EQ(campo(doc, QStringLiteral("det[1]/n:prod/n:cProd")), QString::number(arroz));
    EXPECT_EQ(campo(doc, QStringLiteral("det[1]/n:prod/n:cEAN")), QStringLiteral("7891000315507"));
    EXPECT_EQ(campo(doc, icms1 + QStringLiteral("orig")), QStringLiteral("0"));
    EXPECT_EQ(campo(doc, icms1 + (regime == 1 ? QStringLiteral("CSOSN") : QStringLiteral("CST"))),
              regime == 1 ? QStringLiteral("102") : QStringLiteral("00"));
    EXPECT_EQ(campo(doc, QStringLiteral("det[2]/n:prod/n:cProd")), QString::number(refrigerante));
    EXPECT_EQ(campo(doc, QStringLiteral("det[2]/n:prod/n:cEAN")), QStringLiteral("7894900011517"));
    EXPECT_EQ(campo(doc, icms2 + QStringLiteral("orig")), QStringLiteral("2"));
    EXPECT_EQ(campo(doc, icms2 + (regime == 1 ? QStringLiteral("CSOSN") : QStringLiteral("CST"))),
              regime == 1 ? QStringLiteral("500") : QStringLiteral("60"));
    // Rice's own ICMS (18 % of 20,00) in the normal regime, and nothing else.
    const QString vICMS = regime == 1 ? QStringLiteral("0.00") : QStringLiteral("3.60");
    if (regime != 1)
        EXPECT_EQ(campo(doc, icms1 + QStringLiteral("vICMS")), vICMS);
    EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vICMS")), vICMS);
    EXPECT_EQ(campo(doc, QStringLiteral("total/n:ICMSTot/n:vNF")), QStringLiteral("30.00"));
}

INSTANTIATE_TEST_SUITE_P(DocumentoSoma, DocumentoSomaBalcaoProduto, ::testing::Values(1, 3),
                         [](const auto& regime) {
                             return regime.param == 1 ? std::string("SimplesNacional") : std::string("RegimeNormal");
                         });

} // namespace
