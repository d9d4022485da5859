// The label printing and the volume label windows driven by keys offscreen: the digit filter and
// Up/Down in the product and quantity boxes, F2, F6 and the choice panel, "Configurações" opening
// the designer modally, "Sair" posting the close-tab event; F8 (the invoice search, run and chosen by keys) and Esc on the volume window.

#include "catalogue/etiquetas/TFrmEtiquetaCaixa.h"
#include "catalogue/etiquetas/TFrmEtiquetas.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/EditBuffer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReceptorAbaTeste.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestCatalogo.h"

namespace {

// Fixture shared by the four tests: company 1, user 7 and three products are written before each
// test, so every window starts from the same data.
class JanelasEtiquetas : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa(1);
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        // These three products are why the product list counts 3 after F2, and 4 once LEITE is
        // added in the designer test.
        for (const char* d : {"ARROZ", "FEIJÃO", "CAFÉ"})
            inserirProduto({{"DESCRICAO", QString::fromUtf8(d)}});
    }

    // Builds the form, shows it and makes it the active window, so that focus checks such as the
    // one after the designer closes refer to a window that really has focus.
    template <class T> QPointer<T> abrir()
    {
        QPointer<T> j = CriarFormulario<T>();
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        return j;
    }

    // Deletes the window, then flushes pending DeferredDelete events so anything the window queued
    // with deleteLater is destroyed before the next test starts.
    static void fechar(QWidget* j)
    {
        delete j;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(JanelasEtiquetas, BoxesTakeDigitsAndMoveTheProductListAndF6AddsTheSelection)
{
    QPointer<TFrmEtiquetas> j = abrir<TFrmEtiquetas>();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Impressão de Etiquetas"));
    EXPECT_EQ(j->PageControl1->currentWidget(), j->tsImpressao);
    QTest::keyClick(j->edtLoc, Qt::Key_F2);
    ASSERT_EQ(j->PageControl1->currentWidget(), j->tsProdutos);
    EXPECT_EQ(j->Logica().QryProdutos->rowCount(), 3);

    // Quantity: letters and signs are refused, four digits at most.
    j->edtQuantidade->clear();
    // Traced: 2 is kept, a, - and b are refused, 1, 2 and 3 make 2123, and 4, 5 and 6 are dropped
    // because the box already holds four digits.
    QTest::keyClicks(j->edtQuantidade, QStringLiteral("2a-b123456"));
    EXPECT_EQ(j->edtQuantidade->text(), QStringLiteral("2123"));
    // Backspace still edits normally: two presses leave 21, one more leaves 2, and that 2 is the
    // quantity F6 uses below.
    QTest::keyClick(j->edtQuantidade, Qt::Key_Backspace);
    QTest::keyClick(j->edtQuantidade, Qt::Key_Backspace);
    EXPECT_EQ(j->edtQuantidade->text(), QStringLiteral("21"));
    QTest::keyClick(j->edtQuantidade, Qt::Key_Backspace);
    EXPECT_EQ(j->edtQuantidade->text(), QStringLiteral("2"));

    // Up and Down in either box move the product list.
    EXPECT_EQ(j->Logica().QryProdutos->currentRow(), 0);
    // Starting at row 0, Down in the quantity box gives row 1 and Down in the product search gives
    // row 2, so both boxes drive the same list.
    QTest::keyClick(j->edtQuantidade, Qt::Key_Down);
    QTest::keyClick(j->edtLocProduto, Qt::Key_Down);
    EXPECT_EQ(j->Logica().QryProdutos->currentRow(), 2);
    QTest::keyClick(j->edtLocProduto, Qt::Key_Up);
    EXPECT_EQ(j->Logica().QryProdutos->currentRow(), 1);
    // The arrow keys put no text into the search box, and the letter typed next is refused as
    // well.
    EXPECT_EQ(j->edtLocProduto->text(), QString());
    QTest::keyClicks(j->edtLocProduto, QStringLiteral("x"));
    EXPECT_EQ(j->edtLocProduto->text(), QString());

    // Two products selected; F6 adds them twice each.
    j->JvDBGrid1->selectionModel()->clearSelection();
    // Rows 0 and 2 are selected; with quantity 2, F6 queues 2 × 2 = 4 rows and then clears the
    // grid selection.
    j->JvDBGrid1->selectRow(0);
    j->JvDBGrid1->selectionModel()->select(j->JvDBGrid1->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(j->edtQuantidade, Qt::Key_F6);
    EXPECT_EQ(j->PageControl1->currentWidget(), j->tsImpressao);
    EXPECT_EQ(j->Logica().QryImpressao->rowCount(), 4);
    EXPECT_TRUE(j->JvDBGrid1->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(tela.messages().isEmpty());

    // F4 without a layout; then a layout: the panel shows it, "Sair" hides it.
    QTest::keyClick(j->edtLoc, Qt::Key_F4);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages()[0].text, QStringLiteral("Configure etiqueta!"));
    // The layout is inserted straight into the table, so the second F4 must reread the layouts to
    // find it.
    executar(QStringLiteral("INSERT INTO ETIQUETAS (DESCRICAO, COLUNAS, PORTA) VALUES ('Gôndola', 2, '/dev/null')"));
    QTest::keyClick(j->edtLoc, Qt::Key_F4);
    EXPECT_TRUE(j->pnImpressao->isVisible());
    EXPECT_EQ(j->cbEtiqueta->currentText(), QStringLiteral("Gôndola"));
    QTest::mouseClick(j->btnSairImp, Qt::LeftButton);
    EXPECT_FALSE(j->pnImpressao->isVisible());

    // The queue search takes upper case.
    QTest::keyClicks(j->edtLoc, QStringLiteral("abc"));
    EXPECT_EQ(j->edtLoc->text(), QStringLiteral("ABC"));
    EXPECT_EQ(j->Logica().QryImpressao->rowCount(), 0);
    fechar(j);
}

TEST_F(JanelasEtiquetas, SairPostsTheCloseTabEventFromBothPages)
{
    // receptor collects close-tab events, and aba is the tab given to the window, which the event
    // must carry back.
    ReceptorAbaTeste receptor;
    QWidget aba;
    QPointer<TFrmEtiquetas> j = abrir<TFrmEtiquetas>();
    j->DefinirAba(&aba);
    QTest::mouseClick(j->btnSair, Qt::LeftButton);
    // Only events posted to receptor are delivered here, so a count of 1 shows the event was
    // posted and not handled during the click.
    QCoreApplication::sendPostedEvents(&receptor);
    ASSERT_EQ(receptor.abas.size(), 1);
    EXPECT_EQ(receptor.abas[0], &aba);
    // Switches to the other page so its own Sair button is pressed; the events add up to two.
    j->btnPesquisarClick();
    QTest::mouseClick(j->SpeedButton2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(&receptor);
    EXPECT_EQ(receptor.abas.size(), 2);
    fechar(j);
}

TEST_F(JanelasEtiquetas, ConfiguracoesOpensTheDesignerModallyThenRereadsBothLists)
{
    QPointer<TFrmEtiquetas> j = abrir<TFrmEtiquetas>();
    // The queue starts empty and the window has not reread since it opened, so the counts of 1 and
    // 4 after the designer closes show that both lists were reloaded.
    EXPECT_EQ(j->Logica().QryImpressao->rowCount(), 0);
    // Written behind the window's back while the designer is open.
    const int p = inserirProduto({{"DESCRICAO", QStringLiteral("LEITE")}});
    executar(QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (FK_PRODUTO, FK_EMPRESA, QTD) VALUES (:P, 1, 1)"), {{"P", p}});
    {
        // The script lives inside this block so it is still alive while the click below runs the
        // modal designer.
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmConfigEtiqueta"), [](QWidget* janela) {
            EXPECT_TRUE(janela->isModal());
            Pressionar(Qt::Key_Escape);
        });
        QTest::mouseClick(j->SpeedButton3, Qt::LeftButton);
    }
    // When the designer closes, focus goes back to the queue search box.
    EXPECT_EQ(j->focusWidget(), j->edtLoc);
    EXPECT_EQ(j->Logica().QryImpressao->rowCount(), 1);
    EXPECT_EQ(j->Logica().QryProdutos->rowCount(), 4);
    EXPECT_TRUE(tela.messages().isEmpty());
    fechar(j);
}

TEST_F(JanelasEtiquetas, VolumeWindowSearchesWithF8AndLeavesWithEsc)
{
    // One client and two sales share invoice number 77 with freight quantities 2 and 6, so
    // searching 77 returns two rows whose volume counts differ.
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, FONE) VALUES (501, 1, 'JOANA', '3333-4444')"));
    for (const char* v : {"2", "6"})
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, OPERACAO, STATUS, TIPO_NF, NUMERO_NOTAFISCAL, ID_CLIENTE,"
                                " FRETE_QUANTIDADE, EMISSAO) VALUES (1, 'SAIDA', 'FECHADO', 'NFE', 77, 501, :V, '2025-07-30')"),
                 {{"V", moeda(v)}});
    ReceptorAbaTeste receptor;
    QWidget aba;
    QPointer<TFrmEtiquetaCaixa> j = abrir<TFrmEtiquetaCaixa>();
    j->DefinirAba(&aba);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Etiqueta de Volumes"));
    // Before any search the quantity defaults to 1.
    EXPECT_EQ(j->EditQtde->text(), QStringLiteral("1"));
    EXPECT_EQ(j->BtnProcurar->text(), QStringLiteral("&Procurar - F8"));
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) {
            // The field "NOTA FISCAL:", then the number.
            Pressionar(Qt::Key_Tab, Qt::ShiftModifier);
            Pressionar(Qt::Key_Down);
            Pressionar(Qt::Key_Tab);
            Digitar(QStringLiteral("77"));
            Pressionar(Qt::Key_Return);
        });
        QTest::keyClick(j->DBGrid1, Qt::Key_F8);
    }
    ASSERT_EQ(j->Logica().QryNotasFiscais->rowCount(), 2);
    const QString volume = j->Logica().QryNotasFiscais->field(QStringLiteral("TRANSPORTADORA_VOLUME")).asString();
    EXPECT_EQ(j->EditQtde->text(), volume);
    // 1 - currentRow flips between rows 0 and 1; since the volumes 2 and 6 differ, the quantity
    // box must change, which shows it follows the current row.
    j->Logica().QryNotasFiscais->setCurrentRow(1 - j->Logica().QryNotasFiscais->currentRow());
    EXPECT_NE(j->EditQtde->text(), volume);
    const QAbstractItemModel* m = j->DBGrid1->model();
    // When the grid has columns, the header of the CLIENTE_FONE_FORMATADO column must read
    // "Cliente"; otherwise column 0 is checked.
    EXPECT_EQ(m->headerData(m->columnCount() > 0 ? j->Logica().QryNotasFiscais->model().columnIndex(
                                                       QStringLiteral("CLIENTE_FONE_FORMATADO"))
                                                 : 0,
                            Qt::Horizontal)
                  .toString(),
              QStringLiteral("Cliente"));
    // Esc in the grid posts the same close-tab event as Sair, carrying this window's tab.
    QTest::keyClick(j->DBGrid1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&receptor);
    ASSERT_EQ(receptor.abas.size(), 1);
    EXPECT_EQ(receptor.abas[0], &aba);
    fechar(j);
}

} // namespace
