// An imported purchase matched and priced on the fiscal test shop: the search text, links to a
// chosen or a supplier's product, the new product's pre-filled columns, unlinking one and all,
// the three prices kept in step and written (a failed write reported), and the purchase list.

#include <QDate>

#include <gtest/gtest.h>

#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "fiscal/entrada/TItensEntradaNFe.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

class ItensEntrada : public TLojaFiscalTeste
{
public:
    // Signed before any test sets its clock.
    static void SetUpTestSuite() { (void)CompraCompletaAssinadaTeste(); }
    static const QByteArray& xml() { return CompraCompletaAssinadaTeste(); }

protected:
    void SetUp() override
    {
        montarLoja();
        fornecedor = valorInteiro(QStringLiteral("INSERT INTO CAD_FORNECEDOR (NOME, TIPO, CPF_CNPJ) VALUES "
                                                 "('DISTRIBUIDORA', 'J', '12.345.678/0001-95') RETURNING CODIGO"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET FORNECEDOR = :F, CODIGO_FABRICANTE = 'FOR-001', REFERENCIA = "
                                "'CAFE500', MG_LUCRO = 30, PRC_VENDA = 13, QTD_FRACAO = 5 WHERE CODIGO = :P"),
                 {{"F", fornecedor}, {"P", produtos().at(0)}});
        TImportacaoNFeEntrada importacao(dm.DBConexao);
        const TResultadoImportacao r = importacao.ImportarXml(xml());
        ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
        compra = r.CODIGO;
        Query q(dm.DBConexao, QStringLiteral("SELECT ID FROM COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID"));
        q.param(QStringLiteral("C")).setInteger(compra);
        q.open();
        for (; !q.eof(); q.next())
            itens.append(q.field(0).asInteger());
        ASSERT_EQ(itens.size(), 5);
    }
    QString item(int id, const QString& colunas)
    {
        return valor(QStringLiteral("SELECT %1 FROM COMPRAS_ITENS WHERE ID = :ID").arg(colunas), {{"ID", id}});
    }

    int fornecedor = 0;
    int compra = 0;
    QList<int> itens;
};

std::optional<Currency> v(const char* texto)
{
    return TestCatalogo::dinheiro(texto);
}

// The prices by the column left, on the first item (unit value 10), each written to the row.
TEST_F(ItensEntrada, PricesFollowTheColumnLeftAndAreWritten)
{
    TItensEntradaNFe logica(dm.DBConexao);
    struct Caso
    {
        const char* nome;
        std::optional<Currency> fracao, margem, preco;
        const char* campo;
        const char* gravado; // QTDE_FRACIONADO, VLR_FRACIONADO, MG_LUCRO, PRC_VENDA
    };
    const QList<Caso> casos = {
        {"MarginOnAFraction", v("5"), v("30"), v("13"), "MG_LUCRO", "5,0000|2,0000|30,0000|2,6000"},
        {"PriceGivesTheMargin", v("5"), v("30"), v("3"), "PRC_VENDA", "5,0000|2,0000|50,0000|3,0000"},
        {"NoFractionBasesOnTheUnit", v("0"), v("30"), v("3"), "MG_LUCRO", "0,0000|null|30,0000|13,0000"},
        {"FractionKeepsTheMargin", v("4"), v("20"), v("13"), "QTDE_FRACIONADO", "4,0000|2,5000|20,0000|3,0000"},
        {"ZeroMarginClearsThePrice", v("5"), v("0"), v("13"), "MG_LUCRO", "5,0000|2,0000|0,0000|null"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RegrasEntradaNFe::TPrecoItem p = logica.LerPrecos(itens.at(0));
        EXPECT_EQ(p.VL_UNITARIO, Currency(10));
        p.QTDE_FRACIONADO = c.fracao;
        p.MG_LUCRO = c.margem;
        p.PRC_VENDA = c.preco;
        EXPECT_EQ(logica.GravarPrecos(itens.at(0), p, QString::fromLatin1(c.campo)), QString());
        const RegrasEntradaNFe::TPrecoItem lido = logica.LerPrecos(itens.at(0));
        auto t = [](const std::optional<Currency>& x) { return x ? x->toText(4, false) : QStringLiteral("null"); };
        EXPECT_EQ(QStringList({t(lido.QTDE_FRACIONADO), t(lido.VLR_FRACIONADO), t(lido.MG_LUCRO), t(lido.PRC_VENDA)}).join(u'|'),
                  QString::fromLatin1(c.gravado));
    }

    // A write that fails (here a rule of the database) is reported, and the values computed stay
    // for the user to see.
    executar(QStringLiteral("ALTER TABLE COMPRAS_ITENS ADD CONSTRAINT CK_PRECO_TESTE CHECK (PRC_VENDA < 1000)"));
    RegrasEntradaNFe::TPrecoItem p = logica.LerPrecos(itens.at(0));
    p.PRC_VENDA = v("2000");
    const QString erro = logica.GravarPrecos(itens.at(0), p, QStringLiteral("PRC_VENDA"));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao gravar o item: "))) << erro.toStdString();
    EXPECT_EQ(p.MG_LUCRO, v("99900"));
    EXPECT_EQ(item(itens.at(0), QStringLiteral("COALESCE(PRC_VENDA, -1)")), QStringLiteral("-1")); // as the last case left it
}

// Searching, linking and unlinking the items.
TEST_F(ItensEntrada, ItemsAreSearchedLinkedAndUnlinked)
{
    TItensEntradaNFe logica(dm.DBConexao);
    // The matched item only informs; "SEM GTIN" searches with an empty text.
    EXPECT_FALSE(logica.TextoPesquisa(itens.at(0)).has_value());
    EXPECT_EQ(logica.TextoPesquisa(itens.at(1)), std::optional<QString>(QStringLiteral("7891234567895")));
    EXPECT_EQ(logica.TextoPesquisa(itens.at(2)), std::optional<QString>(QString()));

    // A product chosen without a fraction quantity enters unit by unit: the fraction the item
    // had before is not kept.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET QTDE_FRACIONADO = 6 WHERE ID = :ID"), {{"ID", itens.at(1)}});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = 'ACUCAR1', QTD_FRACAO = NULL WHERE CODIGO = :P"), {{"P", produtos().at(1)}});
    logica.Vincular(itens.at(1), {produtos().at(1), QStringLiteral("ACUCAR1"), v("25"), v("6.5"), Currency()});
    EXPECT_EQ(item(itens.at(1), QStringLiteral("IDPRODUTO || '|' || ASSOCIAR_AUTO || '|' || PRODUTO || '|' || MG_LUCRO "
                                               "|| '|' || PRC_VENDA || '|' || COALESCE(QTDE_FRACIONADO, 'null')")),
              QStringLiteral("%1|SIM|ACUCAR1|25.0000|6.5000|null").arg(produtos().at(1)));

    // The supplier's product under the item's code is offered; without one, a new product is
    // pre-filled from the item.
    EXPECT_FALSE(logica.ProdutoDoFornecedor(itens.at(2)).has_value());
    const int refri = inserirProduto({{"FORNECEDOR", fornecedor}, {"CODIGO_FABRICANTE", QStringLiteral("FOR-003")},
                                      {"REFERENCIA", QStringLiteral("REFRI2L")}});
    const auto oferta = logica.ProdutoDoFornecedor(itens.at(2));
    ASSERT_TRUE(oferta.has_value());
    EXPECT_EQ(oferta->CODIGO, refri);
    EXPECT_EQ(oferta->REFERENCIA, QStringLiteral("REFRI2L"));

    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET QTDE_FRACIONADO = 6, VLR_FRACIONADO = '1.0833' WHERE ID = :ID"),
             {{"ID", itens.at(2)}});
    QStringList campos;
    for (const auto& [nome, valor] : logica.CamposNovoProduto(itens.at(2), 1))
        campos.append(nome + u'=' + (valor.isNull() ? QStringLiteral("null")
                                     : valor.canConvert<Currency>() && valor.userType() == qMetaTypeId<Currency>()
                                         ? valor.value<Currency>().toText(4, false)
                                         : valor.toString()));
    EXPECT_EQ(campos.join(u' '),
              QStringLiteral("EMPRESA=1 REFERENCIA=FOR-003 CODIGO_FABRICANTE=FOR-003 DESCRICAO=REFRIGERANTE 2L UNIDADE=UN "
                             "BALANCA=NAO ATIVO=SIM ID_NCM=22021000 ID_CEST=0300700 ID_CST_ORIGEM=0 ID_CST_ICMS=0 "
                             "ID_CSOSN_ICMS=500 ID_CST_IPI=53 ID_CST_PIS=7 ID_CST_COFINS=7 FORNECEDOR=%1 "
                             "PRC_COMPRAS=1,0833 PRC_CUSTO=1,0833 CFOP_DENTRO_ESTADO=5405 CFOP_FORA_ESTADO=6403 "
                             "MG_CUSTO=0,0000 MG_LUCRO=null PRC_VENDA=null QTD_FRACAO=6,0000 CODIGO_BARRA=")
                  .arg(fornecedor));

    logica.Desvincular(itens.at(0));
    EXPECT_EQ(item(itens.at(0), QStringLiteral("COALESCE(IDPRODUTO, 0) || ASSOCIAR_AUTO")), QStringLiteral("0NAO"));
    logica.DesvincularTodos(compra);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS_ITENS WHERE CODIGO = :C AND (IDPRODUTO IS NOT NULL OR "
                                   "ASSOCIAR_AUTO <> 'NAO')"),
                    {{"C", compra}}),
              QStringLiteral("0"));
}

// The list by period and company, and the posted test.
TEST_F(ItensEntrada, PurchasesAreListedByPeriodAndCompany)
{
    TItensEntradaNFe logica(dm.DBConexao);
    executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE, DATAENTRADA) VALUES "
                            "(2, :F, '9', '1', '2025-07-31')"),
             {{"F", fornecedor}});
    EXPECT_EQ(logica.ConsultarEntradas(1, QDate(2025, 7, 1), QDate(2025, 7, 31)), QList<int>{compra});
    EXPECT_TRUE(logica.ConsultarEntradas(1, QDate(2025, 8, 1), QDate(2025, 8, 31)).isEmpty());
    EXPECT_FALSE(logica.NotaJaBaixada(fornecedor, 1234, 1));
    // Posted as the program posts: every item linked.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtos().at(0)}, {"C", compra}});
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :C"), {{"C", compra}});
    EXPECT_TRUE(logica.NotaJaBaixada(fornecedor, 1234, 1));
}

} // namespace
