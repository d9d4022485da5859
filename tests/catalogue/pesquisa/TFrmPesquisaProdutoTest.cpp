/*
 * Tests the product search dialog and its logic over four products of two companies, having zero,
 * one or two barcodes each. TFrmPesquisaProdutoLogica is driven by setting idx, the column
 * searched (0 reference, 1 barcode, 2 description, as the cases show), then calling Localizar with
 * the text. codigos reads CODIGO from each result row in order. The dialog tests drive keys and
 * clicks offscreen, either from a zero-delay timer inside exec() or through RoteiroModal, and read
 * the chosen row from QryProduto after exec returns.
 */
#include "catalogue/pesquisa/TFrmPesquisaProduto.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestSessoes.h"

namespace {

// Company 1's products with no barcode, one and two, and company 2's coffee; the purchase entry
// links invoice lines to them.
class PesquisaProduto : public TestSessoes
{
protected:
    void SetUp() override
    {
        // Product 3 has two barcodes, so it is listed twice. Company 2's product 4 has the same
        // reference C3 as product 3, which the company filter must keep apart.
        produto(1, 1, QStringLiteral("A1"), QStringLiteral("ARROZ"), {});
        produto(2, 1, QStringLiteral("B'2"), QStringLiteral("BISCOITO"), {QStringLiteral("7891000")});
        produto(3, 1, QStringLiteral("C3"), QStringLiteral("CAFE"), {QStringLiteral("7892000"), QStringLiteral("1230000")});
        produto(4, 2, QStringLiteral("C3"), QStringLiteral("CAFE DA FILIAL"), {QStringLiteral("7893000")});
    }

    void produto(int codigo, int empresa, const QString& referencia, const QString& descricao, const QStringList& barras)
    {
        // PRC_VENDA is ten times the code, so product 2 sells at 20, as checked later. MG_LUCRO 30
        // and QTD_FRACAO 6 are the same for every product.
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, MG_LUCRO, PRC_VENDA, "
                                "QTD_FRACAO) VALUES (:C, :E, :R, :D, 30, :P, 6)"),
                 {{"C", codigo}, {"E", empresa}, {"R", referencia}, {"D", descricao}, {"P", codigo * 10}});
        for (const QString& b : barras)
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"),
                     {{"P", codigo}, {"B", b}});
    }

    static QList<int> codigos(EditBuffer& b)
    {
        QList<int> r;
        for (int i = 0; i < b.rowCount(); ++i)
            r.append(b.model().field(i, QStringLiteral("CODIGO")).asInteger());
        return r;
    }
};

TEST_F(PesquisaProduto, RowsAndOrderByColumnAndText)
{
    struct Caso
    {
        int empresa;
        int idx;
        const char* texto;
        QList<int> esperados;
    };
    // The expected codes are in result order. References must be equal, barcodes must start with
    // the text, and descriptions must contain it. With blanks on the barcode column, product 1 (no
    // barcode) comes first, then the barcodes 1230000, 7891000 and 7892000, giving 3, 2, 3.
    const Caso casos[] = {
        {1, 0, "", {1, 2, 3, 3}},  // the company's products, one row per barcode
        {1, 2, "", {1, 2, 3, 3}},
        {1, 1, "  ", {1, 3, 2, 3}},  // by barcode, none first
        {1, 1, "789", {2, 3}},
        {1, 1, "123", {3}},
        {1, 2, "IS", {2}},
        {1, 0, "B'2", {2}},  // a quote is found
        {1, 0, "b'2", {}},   // the reference is compared as typed
        {1, 0, "C", {}},     // equal, not begins with
        {1, 2, "CAFE", {3, 3}},  // never another company's product
        {2, 1, "789", {4}},
        {2, 0, "C3", {4}},
    };
    for (const Caso& c : casos) {
        TFrmPesquisaProdutoLogica logica(dm.DBConexao, c.empresa);
        // idx is set directly before Localizar, which reads it to choose the column and how the
        // text is matched.
        logica.idx = c.idx;
        logica.Localizar(QString::fromUtf8(c.texto));
        EXPECT_EQ(codigos(logica.QryProduto()), c.esperados) << c.empresa << " " << c.idx << " '" << c.texto << "'";
    }
    TFrmPesquisaProdutoLogica logica(dm.DBConexao, 1);
    logica.idx = 1;
    logica.Localizar(QStringLiteral("789"));
    // After Localizar the current row is the first one, product 2 (barcode 7891000), priced at 2 ×
    // 10.
    EXPECT_EQ(logica.QryProduto().field(QStringLiteral("PRC_VENDA")).asCurrency(), Currency(20));
}

TEST_F(PesquisaProduto, KeysTitlesAndTheChosenProduct)
{
    // The timer's lambda runs once exec() has started the modal loop, so the dialog is showing
    // while the keys are sent.
    TFrmPesquisaProduto dialogo(dm.DBConexao, 1);
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Pesquisa de Produtos"));
    EXPECT_EQ(dialogo.GroupBox1->title(), QStringLiteral("Descrição"));
    EXPECT_EQ(dialogo.edtLoc->maxLength(), 35);
    dialogo.idx = 1;
    dialogo.edtLoc->setText(QStringLiteral("0000"));  // as the purchase entry sets it
    int resultado = -1;
    QTimer::singleShot(0, &dialogo, [&] {
        QApplication::setActiveWindow(&dialogo);
        // Nothing found: F2 asks for a product and the dialog stays.
        tela.clear();
        // "0000" matches no barcode, so F2 finds nothing to return: it shows an info message
        // ending in the prompt, and the dialog stays open.
        QTest::keyClick(dialogo.edtLoc, Qt::Key_F2);
        EXPECT_EQ(tela.messages().size(), 1);
        if (!tela.messages().isEmpty()) {
            EXPECT_TRUE(tela.messages().first().text.endsWith(QStringLiteral("Selecione um produto!")));
            EXPECT_EQ(tela.messages().first().iconKind, TSistemaMensagens::NomeIcone(TTipoMensagem::tmInfo));
        }
        EXPECT_TRUE(dialogo.isVisible());

        // The titles at creation, then a click on the barcode title.
        const QueryModel& modelo = dialogo.QryProduto->model();
        auto titulo = [&](const char* coluna) {
            return modelo.headerData(modelo.columnIndex(QString::fromLatin1(coluna)), Qt::Horizontal).toString();
        };
        EXPECT_EQ(titulo("REFERENCIA"), QStringLiteral("Cód. Referencia"));
        EXPECT_EQ(titulo("CODIGO_BARRA"), QStringLiteral("Cód. Barra"));
        EXPECT_EQ(titulo("DESCRICAO"), QStringLiteral(">>Descrição"));
        EXPECT_TRUE(dialogo.DBGrid1->isColumnHidden(modelo.columnIndex(QStringLiteral("MG_LUCRO"))));
        dialogo.edtLoc->setText(QStringLiteral("IS"));
        dialogo.idx = 2;
        dialogo.Localizar();
        const int barras = modelo.columnIndex(QStringLiteral("CODIGO_BARRA"));
        QHeaderView* cabecalho = dialogo.DBGrid1->horizontalHeader();
        // A click on the barcode header does several things. It sets idx to 1, retitles the
        // columns and the group box, and makes the search box the column's width plus 50. It puts
        // the focus back in the search box and searches "IS" again, which no barcode starts with.
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
                          QPoint(cabecalho->sectionViewportPosition(barras) + 5, cabecalho->height() / 2));
        EXPECT_EQ(dialogo.idx, 1);
        EXPECT_EQ(titulo("REFERENCIA"), QStringLiteral("Código"));
        EXPECT_EQ(titulo("CODIGO_BARRA"), QStringLiteral(">>Código Barras"));
        EXPECT_EQ(titulo("DESCRICAO"), QStringLiteral("Descrição"));
        EXPECT_EQ(dialogo.GroupBox1->title(), QStringLiteral("F5 | Localizar <<Código Barras>>"));
        EXPECT_EQ(dialogo.edtLoc->maximumWidth(), dialogo.DBGrid1->columnWidth(barras) + 50);
        EXPECT_EQ(QApplication::focusWidget(), dialogo.edtLoc);
        EXPECT_EQ(dialogo.QryProduto->rowCount(), 0);  // "IS" is no barcode

        // Typed in upper case; Down and Up move in the list; Enter links.
        dialogo.edtLoc->clear();
        // Each key searches: "7" lists company 1's two barcodes that start with 7 and makes the
        // first row current.
        QTest::keyClicks(dialogo.edtLoc, QStringLiteral("7"));
        EXPECT_EQ(dialogo.QryProduto->rowCount(), 2);
        EXPECT_EQ(dialogo.QryProduto->currentRow(), 0);
        QTest::keyClick(dialogo.edtLoc, Qt::Key_Down);
        EXPECT_EQ(dialogo.QryProduto->currentRow(), 1);
        QTest::keyClick(dialogo.edtLoc, Qt::Key_Up);
        // Up returns to row 0, product 2 with barcode 7891000, and Enter accepts it; the checks
        // after exec read that row.
        QTest::keyClick(dialogo.edtLoc, Qt::Key_Return);
        // Rejects only if Enter left the dialog open, so exec always returns.
        if (dialogo.isVisible())
            dialogo.reject();
    });
    resultado = dialogo.exec();
    EXPECT_EQ(resultado, QDialog::Accepted);
    EXPECT_EQ(dialogo.QryProduto->field(QStringLiteral("CODIGO")).asInteger(), 2);
    EXPECT_EQ(dialogo.QryProduto->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("B'2"));
    EXPECT_EQ(dialogo.QryProduto->field(QStringLiteral("MG_LUCRO")).asCurrency(), Currency(30));
    EXPECT_EQ(dialogo.QryProduto->field(QStringLiteral("PRC_VENDA")).asCurrency(), Currency(20));
    EXPECT_EQ(dialogo.QryProduto->field(QStringLiteral("QTD_FRACAO")).asCurrency(), Currency(6));
}

TEST_F(PesquisaProduto, DoubleClickLinksAndEscapeLeaves)
{
    RoteiroModal roteiro;
    // With no text there are four rows in the order 1, 2, 3, 3; row 2 is product 3, which the
    // double click accepts.
    roteiro.esperar(QStringLiteral("FrmPesquisaProduto"), [](QWidget* janela) {
        auto* dialogo = static_cast<TFrmPesquisaProduto*>(janela);
        EXPECT_EQ(dialogo->QryProduto->rowCount(), 4);
        QTableView* grade = dialogo->DBGrid1;
        const QModelIndex celula = grade->model()->index(2, grade->horizontalHeader()->logicalIndex(0));
        const QPoint ponto = grade->visualRect(celula).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        if (dialogo->isVisible())
            dialogo->reject();
    });
    roteiro.esperar(QStringLiteral("FrmPesquisaProduto"), [](QWidget*) { Pressionar(Qt::Key_Escape); });
    // The first dialog takes the double-click script and the second takes the Escape script.
    TFrmPesquisaProduto escolha(dm.DBConexao, 1);
    EXPECT_EQ(escolha.exec(), QDialog::Accepted);
    EXPECT_EQ(escolha.QryProduto->field(QStringLiteral("CODIGO")).asInteger(), 3);
    TFrmPesquisaProduto saida(dm.DBConexao, 1);
    EXPECT_EQ(saida.exec(), QDialog::Rejected);
    EXPECT_TRUE(roteiro.concluido());
}

} // namespace
