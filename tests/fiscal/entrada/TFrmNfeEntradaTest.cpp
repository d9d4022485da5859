// The purchase-entry window offscreen on the fiscal test shop, driven by objectName: an import
// from a picked file, the item actions and their messages, a price typed in the grid, the list
// by period and a posted purchase only looked at; without the rights nothing can be changed.

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"
#include "fiscal/entrada/TFrmNfeEntrada.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

class TelaEntrada : public TLojaFiscalTeste
{
public:
    // Signed before any test sets its clock.
    static void SetUpTestSuite() { (void)CompraCompletaAssinadaTeste(); }
    static const QByteArray& xml() { return CompraCompletaAssinadaTeste(); }

protected:
    void SetUp() override
    {
        montarLoja();
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        arquivo = raiz.file(QStringLiteral("compra.xml"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml());
        f.close();
        TFrmNfeEntrada::EscolherArquivoXml = [this](QWidget*) { return arquivo; };
    }
    void TearDown() override
    {
        TFrmNfeEntrada::EscolherArquivoXml = [](QWidget*) { return QString(); };
    }
    QString celula(QTableView* g, int linha, int coluna) { return g->model()->index(linha, coluna).data().toString(); }

    QString arquivo;
};

TEST_F(TelaEntrada, ImportMatchPriceAndBrowse)
{
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Compra - Nota de Entrada [XML]"));
    EXPECT_EQ(j->PaginaPrincipal->currentWidget(), j->TabCadastro);

    j->BtnNovo->click();
    ASSERT_GT(j->Compra(), 0) << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
    ASSERT_EQ(j->GridProduto->model()->rowCount(), 5);
    EXPECT_EQ(celula(j->GridProduto, 0, 0), QStringLiteral("NAO"));

    // The same file again is a duplicate.
    j->BtnNovo->click();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Nota Fiscal ja foi importada. Clique no botão \"Procurar\""));

    // "Pesquisar": the search gets the barcode, the choice links the item and moves on, taking the
    // chosen product's own reference and fraction.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = 'REF-A', QTD_FRACAO = 5 WHERE CODIGO = :P"),
             {{"P", produtos().at(0)}});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET REFERENCIA = 'REFRI2L' WHERE CODIGO = :P"), {{"P", produtos().at(1)}});
    QString procurado = QStringLiteral("?");
    TFrmNfeEntrada::PesquisarProduto = [&](QWidget*, const QString& t) -> std::optional<TProdutoVinculo> {
        procurado = t;
        return TProdutoVinculo{produtos().at(0), QStringLiteral("REF-A"), TestCatalogo::dinheiro("30"),
                               TestCatalogo::dinheiro("13"), TestCatalogo::dinheiro("5")};
    };
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    j->btnLoc->click();
    EXPECT_EQ(procurado, QStringLiteral("7891234567895"));
    EXPECT_EQ(celula(j->GridProduto, 0, 0), QStringLiteral("SIM"));
    EXPECT_EQ(celula(j->GridProduto, 0, 1), QStringLiteral("REF-A"));
    EXPECT_EQ(j->GridProduto->currentIndex().row(), 1);
    // On a matched item it only informs.
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    j->btnLoc->click();
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Produto já vinculado!"));
    // "SEM GTIN" searches with an empty text.
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(2, 0));
    TFrmNfeEntrada::PesquisarProduto = [&](QWidget*, const QString& t) -> std::optional<TProdutoVinculo> {
        procurado = t;
        return std::nullopt;
    };
    j->btnLoc->click();
    EXPECT_EQ(procurado, QString());

    // "Cadastrar": no product of the supplier under that code, so a new one pre-filled.
    QString fora;
    TFrmNfeEntrada::CadastrarProduto = [&](const QList<QPair<QString, QVariant>>& campos) -> std::optional<TProdutoVinculo> {
        for (const auto& [c, v] : campos)
            if (c == u"CFOP_FORA_ESTADO")
                fora = v.toString();
        return TProdutoVinculo{produtos().at(1), QStringLiteral("REFRI2L"), std::nullopt, std::nullopt, Currency()};
    };
    j->btnCadastrar->click();
    EXPECT_EQ(fora, QStringLiteral("6403"));
    EXPECT_EQ(celula(j->GridProduto, 2, 1), QStringLiteral("REFRI2L"));
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(2, 0));
    j->btnCadastrar->click();
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Este produto já está cadastrado e vinculado."));

    // A margin typed on the first item (unit 10, fraction 5) gives the fraction value and the price.
    j->GridProduto->model()->setData(j->GridProduto->model()->index(0, 16), QStringLiteral("30"));
    EXPECT_EQ(celula(j->GridProduto, 0, 6), QStringLiteral("2,0000"));
    EXPECT_EQ(celula(j->GridProduto, 0, 17), QStringLiteral("2,6000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT PRC_VENDA FROM COMPRAS_ITENS WHERE CODIGO = :C AND PRODUTO = 'REF-A'"),
                    {{"C", j->Compra()}}),
              QStringLiteral("2,6"));

    // "Desvincular" after a yes, "Desv.Todos" after a yes.
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 0));
    tela.answer(true);
    j->btnDesvincular->click();
    EXPECT_EQ(celula(j->GridProduto, 0, 0), QStringLiteral("NAO"));
    tela.answer(true);
    j->btnDesvincularTodos->click();
    EXPECT_EQ(celula(j->GridProduto, 2, 0), QStringLiteral("NAO"));

    // The list of the period; a posted purchase is only looked at.
    const int compra = j->Compra();
    j->BtnConsultarCompra->click();
    EXPECT_EQ(j->PaginaPrincipal->currentWidget(), j->TabConsulta);
    ASSERT_EQ(j->JvDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(celula(j->JvDBGrid1, 0, 1), QString::number(compra));
    // Posted as the program posts: every item linked.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtos().at(0)}, {"C", compra}});
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :C"), {{"C", compra}});
    j->JvDBGrid1->setCurrentIndex(j->JvDBGrid1->model()->index(0, 0));
    j->SpeedButton6->click();
    EXPECT_EQ(j->PaginaPrincipal->currentWidget(), j->TabCadastro);
    EXPECT_EQ(j->GridProduto->editTriggers(), QAbstractItemView::NoEditTriggers);
    j->edDataInicio->setDate(QDate(2025, 8, 1));
    j->edDataFim->setDate(QDate(2025, 8, 31));
    j->btnFiltrar->click();
    EXPECT_EQ(j->JvDBGrid1->model()->rowCount(), 0);
    delete j;
}

// The header's CFOP, plan of accounts and carrier written as they are chosen, "Procurar", and the
// prices recomputed when a typed cell is left by Enter, by an arrow key or by moving to another
// item.
TEST_F(TelaEntrada, HeaderEditsProcurarAndPricingKeys)
{
    for (const char* cfop : {"(1102, 'COMPRA PARA COMERCIALIZACAO', 'E')", "(1403, 'COMPRA COM ST', 'E')", "(5102, 'VENDA', 'S')"})
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES %1 MATCHING (CODIGO)")
                     .arg(QLatin1String(cfop)));
    executar(QStringLiteral("INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME) VALUES (900, '2.1.01', "
                            "'COMPRA DE MERCADORIAS')"));
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (77, 'RAPIDO SUL', 'J', "
                            "'11.444.777/0001-61')"));
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    QApplication::setActiveWindow(j);
    j->BtnNovo->click();
    const int compra = j->Compra();
    ASSERT_GT(compra, 0);
    auto coluna = [&](const char* c) {
        return valor(QStringLiteral("SELECT %1 FROM COMPRAS WHERE CODIGO = :C").arg(QString::fromLatin1(c)), {{"C", compra}});
    };
    EXPECT_EQ(j->edNotaFiscal->text(), coluna("NOTAFISCAL"));
    EXPECT_EQ(j->edFornecedor->Nome(), valor(QStringLiteral("SELECT NOME FROM CAD_FORNECEDOR")));
    EXPECT_TRUE(j->edFornecedor->CaixaCodigo()->isReadOnly());
    EXPECT_EQ(j->edCFOP->Codigo() + u'|' + j->edCFOP->Nome(), QStringLiteral("1102|COMPRA PARA COMERCIALIZACAO"));
    // The import found the carrier by the invoice's CNPJ.
    EXPECT_EQ(j->edTransportadora->Codigo(), QStringLiteral("77"));

    // A code that names a row is written at once; one that names nothing (an outgoing CFOP, a
    // missing carrier) is put back; an emptied box clears the column.
    const struct
    {
        TEditCodigoPesquisa* edit;
        const char* codigo;
        const char* coluna;
        const char* gravado;
    } casos[] = {
        {j->edCFOP, "1403", "CFOP", "1403"},
        {j->edCFOP, "5102", "CFOP", "1403"},
        {j->edPlanoContas, "900", "ID_PLANO_CONTAS", "900"},
        {j->edTransportadora, "78", "TRANSPORTADORA", "77"},
        {j->edTransportadora, "", "TRANSPORTADORA", ""},
        {j->edTransportadora, "77", "TRANSPORTADORA", "77"},
    };
    for (const auto& c : casos) {
        c.edit->DefinirCodigo(QString::fromLatin1(c.codigo));
        EXPECT_EQ(coluna(c.coluna), QString::fromLatin1(c.gravado)) << c.coluna << " " << c.codigo;
        EXPECT_EQ(c.edit->Codigo(), QString::fromLatin1(c.gravado)) << c.coluna << " " << c.codigo;
    }
    EXPECT_EQ(j->edTransportadora->Nome(), QStringLiteral("RAPIDO SUL"));

    // Keyboard pricing on the first item (unit value 10): a fraction of 5 and Enter, a margin of
    // 30 and Down, a price of 3 and another item chosen.
    QTableView* g = j->GridProduto;
    g->setFocus();
    auto digitar = [&](int coluna, const char* texto) {
        g->setCurrentIndex(g->model()->index(0, coluna));
        QTest::keyClick(g, texto[0]);
        for (const char* t = texto + 1; *t; ++t)
            QTest::keyClick(QApplication::focusWidget(), *t);
    };
    // The editor closes once the key's work is done (a queued step of the view).
    auto tecla = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    };
    digitar(5, "5");
    tecla(Qt::Key_Return);
    EXPECT_EQ(celula(g, 0, 6), QStringLiteral("2,0000"));
    digitar(16, "30");
    tecla(Qt::Key_Down);
    EXPECT_EQ(celula(g, 0, 17), QStringLiteral("2,6000"));
    EXPECT_EQ(g->currentIndex().row(), 1);
    digitar(17, "3");
    g->setCurrentIndex(g->model()->index(2, 17));
    EXPECT_EQ(celula(g, 0, 16), QStringLiteral("50,0000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT QTDE_FRACIONADO || '|' || VLR_FRACIONADO || '|' || MG_LUCRO || '|' || PRC_VENDA "
                                   "FROM COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID ROWS 1"),
                    {{"C", compra}}),
              QStringLiteral("5.0000|2.0000|50.0000|3.0000"));

    // "Procurar" loads the chosen purchase of the company; a posted one is only looked at.
    // Posted as the program posts: every item linked.
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtos().at(0)}, {"C", compra}});
    executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = 'SIM' WHERE CODIGO = :C"), {{"C", compra}});
    int empresa = -1;
    TFrmNfeEntrada::ProcurarCompra = [&](QWidget*, int e) -> std::optional<int> {
        empresa = e;
        return compra;
    };
    j->BtnConsultarCompra->click();
    j->SpeedButton2->click();
    EXPECT_EQ(empresa, 1);
    EXPECT_EQ(j->Compra(), compra);
    EXPECT_EQ(j->PaginaPrincipal->currentWidget(), j->TabCadastro);
    EXPECT_TRUE(j->edCFOP->CaixaCodigo()->isReadOnly());
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    TFrmNfeEntrada::ProcurarCompra = [](QWidget*, int) -> std::optional<int> { return std::nullopt; };
    delete j;
}

// "Gravar" shows the payables, "Confirmar Comprar" posts after a yes and puts the purchase away,
// "Estornar" and "Excluir" after a yes; a no changes nothing.
TEST_F(TelaEntrada, SavePostReverseAndDelete)
{
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->BtnNovo->click();
    const int compra = j->Compra();
    ASSERT_GT(compra, 0);
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtos().at(0)}, {"C", compra}});
    auto estoque = [&] {
        return valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produtos().at(0)}});
    };
    const QString antes = estoque();

    j->SpeedButton5->click();
    EXPECT_EQ(j->PaginaEntrada->currentWidget(), j->TabFaturaEntrada);
    ASSERT_EQ(j->GridFaturas->model()->rowCount(), 3);
    EXPECT_EQ(celula(j->GridFaturas, 0, 0), QStringLiteral("001"));
    // A payable edited in place: written at once; a bad value or a paid payable is put back.
    const struct
    {
        int coluna;
        const char* texto;
        const char* mostrado;
        const char* mensagem;
    } edicoes[] = {{2, "150,25", "150,25", ""},
                   {1, "31/02/2026", nullptr, "Data de vencimento inválida."},
                   {1, "15/04/2026", "15/04/2026", ""},
                   {0, "DUP-1", "DUP-1", ""},
                   {2, "-3", nullptr, "Valor da parcela inválido."}};
    for (const auto& e : edicoes) {
        SCOPED_TRACE(e.texto);
        const QString antes = celula(j->GridFaturas, 0, e.coluna);
        tela.clear();
        j->GridFaturas->model()->setData(j->GridFaturas->model()->index(0, e.coluna), QString::fromUtf8(e.texto));
        EXPECT_EQ(celula(j->GridFaturas, 0, e.coluna), e.mostrado ? QString::fromUtf8(e.mostrado) : antes);
        // The window's messages start with the user's name.
        EXPECT_TRUE(tela.messages().isEmpty() ? !*e.mensagem
                                              : tela.messages().last().text.endsWith(QString::fromUtf8(e.mensagem)));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO || '|' || VALOR || '|' || VALOR_SALDO FROM FIN_CTAPAGAR WHERE "
                                   "IDCOMPRA = :C AND DOCUMENTO = 'DUP-1'"),
                    {{"C", compra}}),
              QStringLiteral("DUP-1|150.2500|150.2500"));
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'SIM' WHERE IDCOMPRA = :C AND DOCUMENTO = 'DUP-1'"),
             {{"C", compra}});
    j->GridFaturas->model()->setData(j->GridFaturas->model()->index(0, 2), QStringLiteral("1"));
    EXPECT_TRUE(tela.messages().last().text.endsWith(QStringLiteral("Parcela paga não pode ser alterada.")));
    EXPECT_EQ(celula(j->GridFaturas, 0, 2), QStringLiteral("150,2500"));
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'NAO' WHERE IDCOMPRA = :C"), {{"C", compra}});

    tela.clear();
    tela.answer(false);
    j->SpeedButton8->click();
    EXPECT_EQ(tela.messages().last().text, QString::fromUtf8(TBaixaEntradaNFe::MsgConfirmarBaixa));
    EXPECT_EQ(estoque(), antes);
    tela.answer(true);
    j->SpeedButton8->click();
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Compra foi baixada."));
    EXPECT_EQ(j->Compra(), 0);
    EXPECT_EQ(j->PaginaEntrada->currentWidget(), j->TabGravarEntrada);
    EXPECT_NE(estoque(), antes);

    TFrmNfeEntrada::ProcurarCompra = [&](QWidget*, int) -> std::optional<int> { return compra; };
    j->SpeedButton2->click();
    j->SpeedButton3->click();
    EXPECT_EQ(tela.messages().last().windowTitle, QStringLiteral("Excluir Registro"));
    tela.answer(true);
    j->SpeedButton4->click();
    EXPECT_EQ(tela.messages().last().text, QStringLiteral("Compra foi estornada."));
    EXPECT_EQ(estoque(), antes);
    tela.answer(true);
    j->SpeedButton3->click();
    EXPECT_EQ(j->Compra(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), QStringLiteral("0"));
    TFrmNfeEntrada::ProcurarCompra = [](QWidget*, int) -> std::optional<int> { return std::nullopt; };
    delete j;
}

// The header of an open purchase changes under the purchase's lock: the carrier changed keeps
// the freight payable in view; once another terminal posted the purchase the header is refused
// and shows what is stored. A purchase the supplier cancelled: "Gravar" and "Confirmar Comprar"
// refuse it with the text naming "Excluir", and "Excluir" (the key it names) removes it.
TEST_F(TelaEntrada, CompraComoNotaHeaderUnderTheLockAndACancelledPurchase)
{
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (77, 'RAPIDO SUL', 'J', "
                            "'11.444.777/0001-61')"));
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, TIPO, CPF_CNPJ) VALUES (78, 'LENTO NORTE', 'J', "
                            "'22.333.444/0001-81')"));
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES (1403, 'COMPRA COM ST', "
                            "'E') MATCHING (CODIGO)"));
    // Ten at 10,00 with freight of 30,00 left out of the one instalment of 100,00.
    static const QByteArray freteApartado = [] {
        TCompraNFeTeste c;
        c.nNF = 7001;
        c.vFrete = QStringLiteral("30.00");
        c.CNPJTransportadora = QString::fromLatin1(CNPJTransportadoraTeste);
        c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("100.00")}};
        return CompraNFeTeste(c);
    }();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(freteApartado);
    f.close();
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->show();
    j->BtnNovo->click();
    const int compra = j->Compra();
    ASSERT_GT(compra, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_NF FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}), QStringLiteral("130"));
    j->edTransportadora->DefinirCodigo(QStringLiteral("78"));
    EXPECT_EQ(valor(QStringLiteral("SELECT TRANSPORTADORA FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}),
              QStringLiteral("78"));
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtos().at(0)}, {"C", compra}});
    j->SpeedButton5->click();
    EXPECT_EQ(j->PaginaEntrada->currentWidget(), j->TabFaturaEntrada);
    EXPECT_EQ(j->GridFaturas->model()->rowCount(), 1);
    ASSERT_EQ(j->GridFrete->model()->rowCount(), 1);
    EXPECT_EQ(celula(j->GridFrete, 0, 2), QStringLiteral("30,0000"));

    // Another terminal posts it while this one shows its header.
    TFrmNfeEntrada::ProcurarCompra = [&](QWidget*, int) -> std::optional<int> { return compra; };
    j->SpeedButton2->click();
    TBaixaEntradaNFe outro(dm.DBConexao, 8, QStringLiteral("BIA"));
    ASSERT_TRUE(outro.Confirmar(compra).Ok);
    tela.clear();
    j->edCFOP->DefinirCodigo(QStringLiteral("1403"));
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.endsWith(QString::fromUtf8(TItensEntradaNFe::MsgCompraBaixada)))
        << tela.messages().last().text.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CFOP FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}), QStringLiteral("1102"));
    EXPECT_EQ(j->edCFOP->Codigo(), QStringLiteral("1102"));
    ASSERT_TRUE(outro.Estornar(compra).Ok);

    // The supplier cancels it.
    const QString chave = valor(QStringLiteral("SELECT CHAVE_NFE FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}});
    const QString texto = TDistribuicaoEntradaNFe::MarcarCancelada(dm.DBConexao, 1, chave);
    EXPECT_EQ(texto, TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("7001"), chave, false));
    j->SpeedButton2->click();
    tela.clear();
    j->SpeedButton5->click();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().text, texto);
    EXPECT_EQ(j->PaginaEntrada->currentWidget(), j->TabGravarEntrada);
    tela.clear();
    j->SpeedButton8->click();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().text, texto);
    EXPECT_EQ(valor(QStringLiteral("SELECT ATUALIZADO FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}), QStringLiteral("NAO"));
    // The list shows it cancelled.
    j->BtnConsultarCompra->click();
    ASSERT_GE(j->JvDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(celula(j->JvDBGrid1, 0, 8), QStringLiteral("SIM"));
    j->SpeedButton2->click();
    tela.answer(true);
    j->SpeedButton3->click();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), QStringLiteral("0"));
    TFrmNfeEntrada::ProcurarCompra = [](QWidget*, int) -> std::optional<int> { return std::nullopt; };
    delete j;
}

// The replies, the log and the NSU by hand are an administrator's, whatever the user's name; the
// NSU typed is stored as typed, an empty one included.
TEST_F(TelaEntrada, LastNsuByHandForAdministrators)
{
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    EXPECT_FALSE(j->pgRespostas->isHidden());
    EXPECT_FALSE(j->btnAtlUltNSU->isHidden());
    for (const QString& nsu : {QStringLiteral("000000000000123"), QString()}) {
        TFrmNfeEntrada::PerguntarTexto = [&](QWidget*, const QString& titulo, const QString& pergunta) {
            EXPECT_EQ(titulo + u'|' + pergunta, QStringLiteral("Atualizar último NSU|Último NSU"));
            return std::optional<QString>(nsu);
        };
        j->btnAtlUltNSU->click();
        EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(NFE_ULTNSU, '') FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), nsu);
    }
    TFrmNfeEntrada::PerguntarTexto = [](QWidget*, const QString&, const QString&) { return std::optional<QString>(); };

    // "Consulta último NSU" on the NF-e data module's engine: the log and the reply shown.
    sefaz().enfileirar(QStringLiteral("NFeDistribuicaoDFe"),
                       ScriptedSefaz::Resposta::documento(RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"),
                                                                             QStringLiteral("40"), QStringLiteral("40"))
                                                              .toUtf8(),
                                                          "nfeDistDFeInteresseResult"));
    j->btnDistrDFePorUltNSU->click();
    EXPECT_TRUE(j->memoLog->toPlainText().contains(QStringLiteral("Atenção...: Não existem mais registros disponíveis.")))
        << j->memoLog->toPlainText().toStdString();
    EXPECT_TRUE(j->MemoDados->toPlainText().contains(QStringLiteral("<cStat>137</cStat>")));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_ULTNSU FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), QStringLiteral("40"));
    delete j;
}

TEST_F(TelaEntrada, WithoutRightsNothingChanges)
{
    executar(QStringLiteral("UPDATE CAD_USUARIO SET NIVEL = 'CAIXA' WHERE CODIGO = 7"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    EXPECT_FALSE(j->BtnNovo->isEnabled());
    EXPECT_FALSE(j->btnLoc->isEnabled());
    for (QPushButton* b : {j->SpeedButton3, j->SpeedButton4, j->SpeedButton5, j->SpeedButton8, j->btnDistrDFePorUltNSU,
                           j->btnDistrDFePorChave})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(j->pgRespostas->isHidden());
    EXPECT_EQ(j->GridFaturas->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(j->btnAtlUltNSU->isHidden());
    j->BtnNovoClick();
    EXPECT_EQ(j->Compra(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), QStringLiteral("0"));
    delete j;
}

} // namespace
