// A shop of two companies buying the same supplier's coffee: each purchase is matched, searched,
// linked and posted against its own company's products only, so company 2's purchase can never
// raise company 1's stock. Companies, purchases and products are made by the program's own paths:
// "Cadastro Empresa Nova", the XML import, the entry's "Cadastrar" (the product register opened
// pre-filled from the item), "Gravar" and "Confirmar Comprar".

#include <memory>
#include <optional>

#include <QPushButton>

#include <gtest/gtest.h>

#include "catalogue/FormulariosCatalogo.h"
#include "catalogue/TFrmCadEmpresa.h"
#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "catalogue/pesquisa/TFrmPesquisaProdutoLogica.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "catalogue/registros/TProduto.h"
#include "core/TdmConexao.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "fiscal/entrada/TItensEntradaNFe.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Errors.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

constexpr const char* CNPJ_FILIAL = "11222333000181";

class TodaVendaContadaEmpresas : public TLojaFiscalTeste
{
public:
    // Both invoices of the supplier: the same coffee (code "FOR-001", barcode 7891234567895),
    // one to each company. Signed before any test sets its clock.
    static void SetUpTestSuite()
    {
        TCompraNFeTeste matriz;
        matriz.nNF = 501;
        FXmlMatriz = new QByteArray(CompraNFeTeste(matriz));
        TCompraNFeTeste filial;
        filial.nNF = 502;
        filial.CNPJDestinatario = QString::fromLatin1(CNPJ_FILIAL);
        filial.IEDestinatario.clear();
        FXmlFilial = new QByteArray(CompraNFeTeste(filial));
    }
    static void TearDownTestSuite()
    {
        delete FXmlMatriz;
        delete FXmlFilial;
    }

protected:
    void SetUp() override
    {
        montarLoja();
        // The products are registered by an administrator, whom the register lets include them.
        inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
        usuario.EncerrarSessao();
        usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
        // Company 1 was written with its number by the shop's fixture; the numbering goes on
        // after it, as after the first company's dialog.
        executar(QStringLiteral("ALTER TABLE CONFIG_EMPRESAS ALTER COLUMN EMPRESA RESTART WITH 1"));
        TFrmCadEmpresa dialogo(ConexaoDoPrograma());
        dialogo.QryCadEmpresa().setValue(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("FILIAL CENTRO"));
        dialogo.QryCadEmpresa().setValue(QStringLiteral("CNPJ"), QString::fromLatin1(CNPJ_FILIAL));
        dialogo.btnGravarClick();
        filial = dialogo.EmpresaGravada();
        ASSERT_GT(filial, 1);
        // The coffee's NCM, by the NCM register (the product register refuses an unknown one).
        std::unique_ptr<TfrmUniversal> janela(CriarFrmCadTabelaNCM(nullptr));
        auto* ncm = qobject_cast<TfrmBaseCadastro*>(janela.get());
        ASSERT_NE(ncm, nullptr);
        ncm->ExecutarNovo();
        ncm->QryCadastro->setValue(QStringLiteral("CODIGO"), QStringLiteral("09012100"));
        ncm->QryCadastro->setValue(QStringLiteral("DESCRICAO"), QStringLiteral("CAFE TORRADO"));
        ncm->ExecutarSalvar();
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM WHERE CODIGO = '09012100'")), QStringLiteral("1"));
        tela.clear();
    }

    // The purchase imported by company AEmpresa (the session's) and its one item.
    std::pair<int, int> importar(int AEmpresa, const QByteArray& AXml)
    {
        empresa.DefinirEmpresaAtiva(AEmpresa);
        TImportacaoNFeEntrada importacao(dm.DBConexao);
        const TResultadoImportacao r = importacao.ImportarXml(AXml);
        EXPECT_TRUE(r.Importou) << r.Mensagem.toStdString();
        const int item = valor(QStringLiteral("SELECT MIN(ID) FROM COMPRAS_ITENS WHERE CODIGO = :C"), {{"C", r.CODIGO}}).toInt();
        return {r.CODIGO, item};
    }
    // "Cadastrar" of the entry: the product register pre-filled from the item, confirmed, under
    // the reference given when the item's code is taken (a reference, like a barcode, is the
    // register's across companies: the register clears a barcode taken and the clerk confirms
    // again).
    int cadastrar(TItensEntradaNFe& AItens, int AItem, int AEmpresa, const QString& AReferencia = QString())
    {
        const auto campos = AItens.CamposNovoProduto(AItem, AEmpresa);
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmCadProdutos"), [](QWidget* janela) {
            auto* produtos = static_cast<TFrmCadProdutos*>(janela);
            for (int vez = 0; vez < 2 && produtos->isVisible(); ++vez)
                produtos->btnConfirmar->click();
            // Refused: the register stays with its message, and the test goes on without it.
            if (produtos->isVisible())
                produtos->reject();
        });
        const auto novo = TFrmCadProdutos::Importar([&campos, &AReferencia](EditBuffer& b) {
            for (const auto& [coluna, valorCampo] : campos)
                b.setValue(coluna, valorCampo);
            if (!AReferencia.isEmpty())
                b.setValue(QStringLiteral("REFERENCIA"), AReferencia);
            // The PIS and COFINS situations the product form requires.
            b.setValue(QStringLiteral("ID_CST_PIS"), 49);
            b.setValue(QStringLiteral("ID_CST_COFINS"), 49);
            b.setValue(QStringLiteral("MG_LUCRO"), QStringLiteral("30"));
        });
        EXPECT_TRUE(roteiro.concluido());
        EXPECT_TRUE(novo.has_value()) << mensagens().join(u'|').toStdString();
        if (!novo)
            return 0;
        AItens.Vincular(AItem, {novo->CODIGO, novo->REFERENCIA, novo->MG_LUCRO, novo->PRC_VENDA, Currency()});
        return novo->CODIGO;
    }
    QString estoque(int AProduto)
    {
        return valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", AProduto}});
    }
    QString vinculo(int AItem)
    {
        return valor(QStringLiteral("SELECT ASSOCIAR_AUTO || '|' || COALESCE(IDPRODUTO, 0) FROM COMPRAS_ITENS WHERE ID = :I"),
                     {{"I", AItem}});
    }
    QStringList mensagens() const
    {
        QStringList r;
        for (const auto& m : tela.messages())
            r.append(m.text);
        return r;
    }
    static QList<int> produtosPesquisados(int AEmpresa, const QString& ABarras)
    {
        TFrmPesquisaProdutoLogica pesquisa(ConexaoDoPrograma(), AEmpresa);
        pesquisa.idx = 1;
        pesquisa.Localizar(ABarras);
        QList<int> r;
        for (int i = 0; i < pesquisa.QryProduto().rowCount(); ++i)
            r.append(pesquisa.QryProduto().model().field(i, QStringLiteral("CODIGO")).asInteger());
        return r;
    }

    int filial = 0;
    static inline QByteArray* FXmlMatriz = nullptr;
    static inline QByteArray* FXmlFilial = nullptr;
};

TEST_F(TodaVendaContadaEmpresas, PurchaseOfCompanyTwoNeverTakesCompanyOnesProduct)
{
    TItensEntradaNFe itens(dm.DBConexao);
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));

    // Company 1 buys the coffee, registers it from the item (for the supplier, under its code)
    // and posts the purchase: its stock is 10.
    const auto [compraMatriz, itemMatriz] = importar(1, *FXmlMatriz);
    const int cafeMatriz = cadastrar(itens, itemMatriz, 1);
    ASSERT_GT(cafeMatriz, 0);
    ASSERT_TRUE(baixa.Gravar(compraMatriz).Ok);
    ASSERT_TRUE(baixa.Confirmar(compraMatriz).Ok);
    ASSERT_EQ(estoque(cafeMatriz), QStringLiteral("10"));

    // Company 2 buys the same coffee: the automatic match, the offer of the supplier's product
    // and the product search all leave company 1's coffee out.
    const auto [compraFilial, itemFilial] = importar(filial, *FXmlFilial);
    EXPECT_EQ(vinculo(itemFilial), QStringLiteral("NAO|0"));
    EXPECT_FALSE(itens.ProdutoDoFornecedor(itemFilial).has_value());
    EXPECT_EQ(produtosPesquisados(filial, QStringLiteral("7891234567895")), QList<int>());
    EXPECT_EQ(produtosPesquisados(1, QStringLiteral("7891234567895")), QList<int>{cafeMatriz});
    // A link to it, however it is asked for, is refused and leaves the item as it was.
    try {
        itens.Vincular(itemFilial, {cafeMatriz, QStringLiteral("X"), std::nullopt, std::nullopt, Currency()});
        ADD_FAILURE() << "linked to another company's product";
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.mensagem(), QString::fromUtf8(TItensEntradaNFe::MsgOutraEmpresa));
    }
    EXPECT_EQ(vinculo(itemFilial), QStringLiteral("NAO|0"));
    // Unlinked, it cannot be written nor posted.
    EXPECT_FALSE(baixa.Gravar(compraFilial).Ok);

    // Company 2 registers its own coffee and posts: its stock rises, company 1's does not.
    const int cafeFilial = cadastrar(itens, itemFilial, filial, QStringLiteral("CAFE-FILIAL"));
    ASSERT_GT(cafeFilial, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT EMPRESA FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", cafeFilial}}).toInt(), filial);
    ASSERT_TRUE(baixa.Gravar(compraFilial).Ok);
    ASSERT_TRUE(baixa.Confirmar(compraFilial).Ok);
    EXPECT_EQ(estoque(cafeFilial), QStringLiteral("10"));
    EXPECT_EQ(estoque(cafeMatriz), QStringLiteral("10"));

    // The next invoice of each company is matched to its own coffee: the supplier's code leads
    // each company to its product.
    const int fornecedor = valor(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", compraFilial}}).toInt();
    for (const auto& [empresaCompra, cafe] : {std::pair{1, cafeMatriz}, std::pair{filial, cafeFilial}}) {
        Registros::TProduto produto;
        ASSERT_TRUE(produto.GetByCodFornecedor(empresaCompra, fornecedor, QStringLiteral("FOR-001"))) << empresaCompra;
        EXPECT_EQ(produto.IDProduto, cafe) << empresaCompra;
    }
}

// A link left from before links were kept to the company (company 2's item pointing at company
// 1's product) is no match: "Gravar" refuses the purchase and no stock moves.
TEST_F(TodaVendaContadaEmpresas, OldLinkToAnotherCompanysProductIsNoMatch)
{
    TItensEntradaNFe itens(dm.DBConexao);
    const auto [compraFilial, itemFilial] = importar(filial, *FXmlFilial);
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE ID = :I"),
             {{"P", produtos().at(0)}, {"I", itemFilial}});
    const QString antes = estoque(produtos().at(0));
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    const TResultadoBaixa r = baixa.Gravar(compraFilial);
    EXPECT_FALSE(r.Ok);
    ASSERT_FALSE(r.Avisos.isEmpty());
    EXPECT_TRUE(r.Avisos.first().Texto.startsWith(QStringLiteral("Este Produto não esta Vinculado ao seu cadastro!")))
        << r.Avisos.first().Texto.toStdString();
    EXPECT_FALSE(baixa.Confirmar(compraFilial).Ok);
    EXPECT_EQ(estoque(produtos().at(0)), antes);
}

} // namespace
