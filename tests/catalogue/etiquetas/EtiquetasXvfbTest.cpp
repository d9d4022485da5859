// The label printing and the volume label windows on an X server (xvfb-run, the xcb platform),
// driven by keyboard: pictures of the products page with a selection, of the queue page with the
// layout choice, and of the volume window with an invoice's shipping rows, kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmEtiquetaCaixa.h"
#include "catalogue/etiquetas/TFrmEtiquetas.h"
#include "platform/db/EditBuffer.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Pictures go to the build tree's test-output folder, whose path is fixed at compile time through
// ZAVO_BINARY_DIR.
const QString kPastaFotos = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class EtiquetasXvfb : public CadastroTesteBase
{
};

TEST_F(EtiquetasXvfb, PicturesOfBothLabelPagesAndTheVolumeWindow)
{
    // The test stops at once unless it runs on a real X server, since the pictures and focus
    // checks need xcb.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    entrarComoAdministrador();
    empresa.DefinirEmpresaAtiva(1);
    executar(QStringLiteral("INSERT INTO CAD_GRUPO (CODIGO, DESCRICAO) VALUES (3, 'MERCEARIA')"));
    const struct
    {
        const char* barra;
        const char* descricao;
    } produtos[] = {{"7891000100103", "CAFE TORRADO 500G"}, {"7891000200200", "CAFE SOLUVEL 100G"},
                    {"SEM GTIN", "PAO FRANCES KG"}, {"7894900011517", "REFRIGERANTE COLA 2L"}};
    // :R is bound to both REFERENCIA and CODIGO_BARRA, so the product "SEM GTIN" has a barcode
    // that is not a number.
    for (const auto& p : produtos)
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, PRC_VENDA, GRUPO,"
                                " UNIDADE) VALUES (1, :R, :R, :D, 9.9, 3, 'UN')"),
                 {{"R", QString::fromLatin1(p.barra)}, {"D", QString::fromLatin1(p.descricao)}});
    executar(QStringLiteral("INSERT INTO ETIQUETAS (DESCRICAO, COLUNAS, PORTA, MODELO) VALUES ('Gôndola 3 colunas', 3,"
                            " 'TCP:127.0.0.1:9', 'etqZPLII')"));

    auto* etiquetas = CriarFormulario<TFrmEtiquetas>();
    etiquetas->resize(1000, 620);
    etiquetas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(etiquetas));
    QApplication::setActiveWindow(etiquetas);
    // F2 in the search box switches to the products page.
    QTest::keyClick(etiquetas->edtLoc, Qt::Key_F2);
    ASSERT_EQ(etiquetas->PageControl1->currentWidget(), etiquetas->tsProdutos);
    // F8 moves the focus to the quantity box; 3 replaces its selected text, and Down leaves it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    ASSERT_EQ(QApplication::focusWidget(), etiquetas->edtQuantidade);
    etiquetas->edtQuantidade->selectAll();
    QTest::keyClicks(etiquetas->edtQuantidade, QStringLiteral("3"));
    QTest::keyClick(etiquetas->edtQuantidade, Qt::Key_Down);
    // Row 3 is added to the grid's selection directly through the selection model.
    etiquetas->JvDBGrid1->selectionModel()->select(etiquetas->JvDBGrid1->model()->index(3, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FotografarJanela(etiquetas, kPastaFotos, QStringLiteral("etiquetas-produtos.png"));
    // F6 turns the selection into queue rows and switches to the print page.
    QTest::keyClick(etiquetas->edtQuantidade, Qt::Key_F6);
    ASSERT_EQ(etiquetas->PageControl1->currentWidget(), etiquetas->tsImpressao);
    EXPECT_EQ(etiquetas->JvDBGrid2->model()->rowCount(), 6);
    // F4 shows the panel where the layout is chosen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    ASSERT_TRUE(etiquetas->pnImpressao->isVisible());
    FotografarJanela(etiquetas, kPastaFotos, QStringLiteral("etiquetas-fila.png"));
    // The label window is deleted before the volume window is created.
    delete etiquetas;

    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, DDD_FONE, FONE) VALUES (501, 1,"
                            " 'JOANA PEREIRA', '15', '3333-4444')"));
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, EMPRESA, NOME) VALUES (7, 1, 'RÁPIDO SUL')"));
    // Two closed invoices share number 4512 and differ only in FRETE_QUANTIDADE, 3 and 5; the grid
    // is expected to list both.
    for (const char* v : {"3", "5"})
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, OPERACAO, STATUS, TIPO_NF, NUMERO_NOTAFISCAL, ID_CLIENTE,"
                                " ID_TRANSPORTADORA, FRETE_QUANTIDADE, TOTAL_NF, EMISSAO) VALUES (1, 'SAIDA', 'FECHADO', 'NFE',"
                                " 4512, 501, 7, :V, 1530.9, '2025-07-30')"),
                 {{"V", QString::fromLatin1(v)}});
    auto* volumes = CriarFormulario<TFrmEtiquetaCaixa>();
    volumes->resize(900, 480);
    volumes->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(volumes));
    QApplication::setActiveWindow(volumes);
    {
        RoteiroModal roteiro;
        // The search dialog is answered with Return, and the block ends roteiro before the test
        // goes on.
        roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) { Pressionar(Qt::Key_Return); });
        QTest::keyClick(volumes->DBGrid1, Qt::Key_F8);
    }
    // The window is activated again because no window manager gives it back its activation after
    // the dialog.
    QApplication::setActiveWindow(volumes);
    EXPECT_EQ(volumes->DBGrid1->model()->rowCount(), 2);
    FotografarJanela(volumes, kPastaFotos, QStringLiteral("etiqueta-volumes.png"));
    delete volumes;
}

} // namespace
