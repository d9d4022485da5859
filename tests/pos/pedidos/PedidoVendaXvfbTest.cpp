// A sales order entered on an X server (xvfb-run, the xcb platform), keyboard only: a customer,
// a payment method, a price table, three products from the search, a quantity typed in the grid,
// F3. The picture is kept as build/test-output/pdv/pedido.png.

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "pos/pedidos/TFrmCadPedidoVenda.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/pdv");

class PedidoVendaXvfb : public PedidoVendaTeste
{
};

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
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    inserirProduto({{"REFERENCIA", QStringLiteral("C3")}, {"DESCRICAO", QStringLiteral("CAFE TORRADO 500G")},
                    {"PRC_VENDA", moeda("17.9")}, {"ESTOQUESALDO", moeda("8")}, {"ATIVO", QStringLiteral("SIM")},
                    {"UNIDADE", QStringLiteral("UN")}});
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmCadPedidoVenda"), [this](QWidget* janela) {
        auto* j = static_cast<TFrmCadPedidoVenda*>(janela);
        EXPECT_TRUE(j->EditCliente->isAncestorOf(QApplication::focusWidget())) << foco().toStdString();
        Digitar(QStringLiteral("5"));
        Pressionar(Qt::Key_Tab);
        EXPECT_TRUE(j->EditVendedor->isAncestorOf(QApplication::focusWidget())) << foco().toStdString();
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("3"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("9"));
        Pressionar(Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), j->EdtProduto) << foco().toStdString();
        EXPECT_EQ(j->EditCliente->CaixaNome()->text(), QStringLiteral("CLIENTE SP"));
        for (const char* busca : {"arroz", "bat", "caf"}) {
            Digitar(QString::fromLatin1(busca));
            QCoreApplication::processEvents();
            Pressionar(Qt::Key_Return);
        }
        // Into the grid: the first row's quantity, Down saves it.
        Pressionar(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), j->JvDBGrid1) << foco().toStdString();
        Digitar(QStringLiteral("4"));
        Pressionar(Qt::Key_Down);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        FotografarJanela(janela, kPasta, QStringLiteral("pedido.png"));
        Pressionar(Qt::Key_F3);
    });
    ASSERT_TRUE(TFrmCadPedidoVenda::Executar(TFrmCadPedidoVendaLogica::TModo::Novo)) << ultimaMensagem().toStdString();
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido gravado com sucesso!"));
    const int c = valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM PEDIDOS"));
    EXPECT_EQ(itens(c).join(u';'), QStringLiteral("1|A1|4|8,5|0|0|34|5102;2|B2|1|3,3333|0|0|3,33|0;"
                                                  "3|C3|1|17,9|0|0|17,9|0"));
    EXPECT_EQ(totais(c), QStringLiteral("6|55,23|0|55,23"));
}

} // namespace
