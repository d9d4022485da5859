// A sales order entered on an X server (xvfb-run, the xcb platform), keyboard only: a customer,
// a payment method, a price table, three products from the search, a quantity typed in the grid,
// F3. The picture is kept as build/test-output/pdv/pedido.png. Then the order list searched by
// customer, F7 to the printed order's preview, Esc; and F12 on the sale screen importing that
// order (pedidos.png, pedido-relatorio.png, pdv-pedido-importado.png).

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "platform/print/ReportPreview.h"
#include "pos/pedidos/TFrmCadPedidoVenda.h"
#include "pos/pedidos/TFrmPedidoVendas.h"
#include "pos/venda/TFrmPDV.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

// The preprocessor pastes ZAVO_BINARY_DIR in front of the literal, so the pictures land under the
// build directory.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

class PedidoVendaXvfb : public PedidoVendaTeste
{
};

// Names the focused widget for assertion messages. It climbs to the nearest ancestor with an
// objectName, and returns empty when nothing has focus.
QString foco()
{
    QWidget* w = QApplication::focusWidget();
    // The code edits' boxes are named by the edit holding them.
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

TEST_F(PedidoVendaXvfb, ANewOrderByKeyboard)
{
    // The keys are only meaningful on a real X server, so any other platform fails the test at
    // once.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    inserirProduto({{"REFERENCIA", QStringLiteral("C3")}, {"DESCRICAO", QStringLiteral("CAFE TORRADO 500G")},
                    {"PRC_VENDA", moeda("17.9")}, {"ESTOQUESALDO", moeda("8")}, {"ATIVO", QStringLiteral("SIM")},
                    {"UNIDADE", QStringLiteral("UN")}});
    // The script is registered before Executar, which returns only once the window is closed.
    // concluido checks afterwards that the script ran.
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmCadPedidoVenda"), [this](QWidget* janela) {
        auto* j = static_cast<TFrmCadPedidoVenda*>(janela);
        EXPECT_TRUE(j->EditCliente->isAncestorOf(QApplication::focusWidget())) << foco().toStdString();
        // The keys enter customer 5, Tab past the seller (left empty), payment method 3, price
        // table 9, and a final Tab to the product box.
        Digitar(QStringLiteral("5"));
        Pressionar(Qt::Key_Tab);
        EXPECT_TRUE(j->EditVendedor->isAncestorOf(QApplication::focusWidget())) << foco().toStdString();
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("3"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("9"));
        Pressionar(Qt::Key_Tab);
        // Lets the code edits resolve the typed codes before focus and the customer name are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), j->EdtProduto) << foco().toStdString();
        EXPECT_EQ(j->EditCliente->CaixaNome()->text(), QStringLiteral("CLIENTE SP"));
        // Each term plus Return adds the first match. ARROZ comes as A1 at table 9's 8,5; BATATA
        // and the coffee come at their own prices.
        for (const char* busca : {"arroz", "bat", "caf"}) {
            Digitar(QString::fromLatin1(busca));
            QCoreApplication::processEvents();
            Pressionar(Qt::Key_Return);
        }
        // Into the grid: the first row's quantity, Down saves it.
        Pressionar(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), j->JvDBGrid1) << foco().toStdString();
        Digitar(QStringLiteral("4"));
        // Down commits the typed quantity 4 on row 1 before the picture is taken.
        Pressionar(Qt::Key_Down);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        FotografarJanela(janela, kPasta, QStringLiteral("pedido.png"));
        // F3 finalises the order and closes the window, which lets Executar return.
        Pressionar(Qt::Key_F3);
    });
    ASSERT_TRUE(TFrmCadPedidoVenda::Executar(TFrmCadPedidoVendaLogica::TModo::Novo)) << ultimaMensagem().toStdString();
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido gravado com sucesso!"));
    // The new order is the one with the largest code.
    const int c = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM PEDIDOS"));
    // A1 is 4 x 8,5 = 34, B2 is 3,33 and C3 is 17,9. The totals are 4 + 1 + 1 = 6 units and 34 +
    // 3,33 + 17,9 = 55,23, with no discount.
    EXPECT_EQ(itens(c).join(u';'), QStringLiteral("1|A1|4|8,5|0|0|34|5102;2|B2|1|3,3333|0|0|3,33|0;"
                                                  "3|C3|1|17,9|0|0|17,9|0"));
    EXPECT_EQ(totais(c), QStringLiteral("6|55,23|0|55,23"));
}

TEST_F(PedidoVendaXvfb, TheListItsPrintAndTheImportAtTheCounter)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The terminal is made non-fiscal, then reloaded and activated again so the sale screen uses
    // it.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
    empresa.RecarregarTerminais();
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    turno("100");
    // Orders 801 (customer 5, total 40) and 802 (customer 6, total 17). Each has A1 at 3 x 10 = 30
    // and B2 at 3 x 3,3333, stored as 10.
    for (const auto& [codigo, cliente, total] : {std::tuple{801, 5, "40"}, std::tuple{802, 6, "17"}}) {
        executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, TIPO, CLIENTE, FORMAPAGTO, STATUS, VLR_TOTAL) "
                                "VALUES (:C, 1, '2025-07-30', 'VENDA', :CLI, 3, 'ABERTO', :T)"),
                 {{"C", codigo}, {"CLI", cliente}, {"T", moeda(total)}});
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                                "VLR_TOTAL) VALUES (:C, 1, 1, 'A1', 'ARROZ', 3, 10, 30)"),
                 {{"C", codigo}});
        executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
                                "VLR_TOTAL) VALUES (:C, 2, 1, 'B2', 'BATATA', 3, 3.3333, 10)"),
                 {{"C", codigo}});
    }

    // The list: the customer column chosen by its title, "CLIENTE S" typed, F7, Esc.
    WindowReportPreviewer previa;
    // The window previewer shows the F7 report; the previewer it replaces is put back afterwards.
    ReportPreviewer* anterior = ReportPreviewer::install(&previa);
    QPointer<TFrmPedidoVendas> lista = new TFrmPedidoVendas(dm);
    lista->FormCreate();
    lista->resize(1100, 600);
    lista->show();
    QApplication::setActiveWindow(lista);
    ASSERT_TRUE(QTest::qWaitForWindowActive(lista));
    EXPECT_EQ(QApplication::focusWidget(), lista->edtLoc);
    QHeaderView* titulos = lista->JvDBGrid1->horizontalHeader();
    // The click lands 10 pixels inside the left edge of section 2's header, choosing the customer
    // column for the search.
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(2) + 10, titulos->height() / 2));
    Digitar(QStringLiteral("cliente s"));
    QCoreApplication::processEvents();
    // The typed text matches CLIENTE SP, so only 801 is listed; 802 belongs to CLIENTE RJ.
    ASSERT_EQ(lista->JvDBGrid1->rowCount(), 1);
    EXPECT_EQ(lista->JvDBGrid1->item(0, 0)->text(), QStringLiteral("801"));
    // The total line sums only the listed row, 40,00.
    EXPECT_EQ(lista->Label2->text(), QStringLiteral("TOTAL  | 40,00"));
    FotografarJanela(lista, kPasta, QStringLiteral("pedidos.png"));
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("ReportPreview"), [](QWidget* janela) {
            // Gives the preview time to paint before the picture is taken.
            QTest::qWait(200);
            FotografarJanela(janela, kPasta, QStringLiteral("pedido-relatorio.png"));
            Pressionar(Qt::Key_Escape);
        });
        Pressionar(Qt::Key_F7);
        EXPECT_TRUE(roteiro.concluido());
    }
    ReportPreviewer::install(anterior);
    // The list is made active again so that Esc reaches it and not the closed preview.
    QApplication::setActiveWindow(lista);
    QCoreApplication::processEvents();
    Pressionar(Qt::Key_Escape);
    // Flushing the deferred deletes lets the QPointer show that the list freed itself on close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lista.isNull());

    // The sale screen: F12, the order chosen in "Pesquisa", the summary answered Yes.
    TFrmPDV pdv(dm);
    // The sale screen lives on the stack, so it must not delete itself when it closes.
    pdv.setAttribute(Qt::WA_DeleteOnClose, false);
    pdv.FormCreate();
    pdv.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pdv));
    pdv.activateWindow();
    QApplication::setActiveWindow(&pdv);
    QCoreApplication::processEvents();
    RoteiroModal pesquisa;
    // In the search window, 801 and Return pick that order.
    pesquisa.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) {
        Digitar(QStringLiteral("801"));
        QCoreApplication::processEvents();
        Pressionar(Qt::Key_Return);
    });
    tela.answer(true);
    Pressionar(Qt::Key_F12);
    EXPECT_TRUE(pesquisa.concluido());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido importado com sucesso. \r\nConclua o pagamento da venda."));
    QCoreApplication::processEvents();
    // The sale total takes the imported order's 40,00.
    EXPECT_EQ(pdv.findChild<QLabel*>(QStringLiteral("lblTotal"))->text(), QStringLiteral("R$ 40,00"));
    FotografarJanela(&pdv, kPasta, QStringLiteral("pdv-pedido-importado.png"));
}

} // namespace
