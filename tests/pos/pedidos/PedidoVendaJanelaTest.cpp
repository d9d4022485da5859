// The sales order editor offscreen, driven by its keys and found by objectName: entering the
// items without a customer, F8 in each code edit, Enter in the search box and in the results, a
// double click, the grid's arrows saving the row (and a refused row kept), Ctrl+Delete, F3, Esc
// with its question, and the view mode.

#include <memory>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "pos/pedidos/TFrmCadPedidoVenda.h"
#include "tests/pos/pedidos/PedidoVendaTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

class PedidoVendaJanela : public PedidoVendaTeste
{
protected:
    void abrir()
    {
        j = std::make_unique<TFrmCadPedidoVenda>(dm);
        // Kept after closing, to be looked at.
        j->setAttribute(Qt::WA_DeleteOnClose, false);
        j->FormCreate();
    }
    void mostrar()
    {
        j->show();
        QApplication::setActiveWindow(j.get());
        QCoreApplication::processEvents();
    }
    static void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : QApplication::activeWindow(), k, m);
        // Editors commit and the entering of the items is checked through the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static void digitar(QWidget* w, const QString& texto)
    {
        w->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(w, texto);
    }
    // A typed code, then Tab (the look-up runs on leaving the box).
    void codigo(TEditCodigoPesquisa* e, const QString& texto)
    {
        digitar(e->CaixaCodigo(), texto);
        tecla(Qt::Key_Tab);
    }
    void celula(int linha, int coluna, const QString& texto)
    {
        j->JvDBGrid1->setFocus();
        j->JvDBGrid1->setCurrentCell(linha, coluna);
        QCoreApplication::processEvents();
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClicks(j->JvDBGrid1, texto.left(1));
        QTest::keyClicks(QApplication::focusWidget(), texto.mid(1));
    }

    std::unique_ptr<TFrmCadPedidoVenda> j;
};

TEST_F(PedidoVendaJanela, AnOrderByKeys)
{
    abrir();
    j->NovoPedido();
    mostrar();
    EXPECT_EQ(FrmCadPedidoVenda(), j.get());
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Pedido de Venda"));
    EXPECT_EQ(j->btnFinalizar->text(), QStringLiteral("F3 | Finalizar"));
    EXPECT_EQ(j->btnSair->text(), QStringLiteral("Esc | Sair"));
    EXPECT_EQ(j->lbValorBruto->text(), QStringLiteral("Valor Bruto: R$ 0,00"));

    // Entering the items without a customer: refused, the focus goes to the customer.
    j->EdtProduto->setFocus();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Selecione um cliente antes de adicionar produtos"));
    EXPECT_EQ(QApplication::focusWidget(), j->EditCliente->CaixaCodigo());

    // F8 in each code edit opens "Pesquisa".
    for (TEditCodigoPesquisa* e : {j->EditCliente, j->EditVendedor, j->EditPagamento, j->EditTabela}) {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* dialogo) {
            EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Pesquisa"));
            Pressionar(Qt::Key_Escape);
        });
        e->CaixaCodigo()->setFocus();
        tecla(Qt::Key_F8);
        EXPECT_TRUE(roteiro.concluido()) << e->objectName().toStdString();
        QApplication::setActiveWindow(j.get());
    }
    codigo(j->EditCliente, QStringLiteral("5"));
    EXPECT_EQ(j->EditCliente->CaixaNome()->text(), QStringLiteral("CLIENTE SP"));
    codigo(j->EditVendedor, QStringLiteral("77"));
    EXPECT_EQ(j->EditVendedor->CaixaNome()->text(), QStringLiteral(" *** "));
    codigo(j->EditPagamento, QStringLiteral("3"));
    codigo(j->EditTabela, QStringLiteral("9"));

    // Enter in the search box adds the product found (the header stored on the way, priced by
    // the table); Enter in the results and a double click too.
    digitar(j->EdtProduto, QStringLiteral("arr"));
    EXPECT_EQ(j->EdtProduto->text(), QStringLiteral("ARR"));
    EXPECT_TRUE(j->GridPesqProduto->isVisible());
    ASSERT_EQ(j->GridPesqProduto->rowCount(), 1);
    tecla(Qt::Key_Return);
    const int c = j->Logica().Cabecalho.CODIGO;
    ASSERT_GT(c, 0) << ultimaMensagem().toStdString();
    EXPECT_EQ(j->EditPedido->text(), QString::number(c));
    EXPECT_TRUE(j->EdtProduto->text().isEmpty());
    EXPECT_FALSE(j->GridPesqProduto->isVisible());
    digitar(j->EdtProduto, QStringLiteral("BAT"));
    j->GridPesqProduto->setFocus();
    tecla(Qt::Key_Return);
    digitar(j->EdtProduto, QStringLiteral("ARR"));
    const QRect linha = j->GridPesqProduto->visualRect(j->GridPesqProduto->model()->index(0, 1));
    QTest::mouseClick(j->GridPesqProduto->viewport(), Qt::LeftButton, {}, linha.center());
    QTest::mouseDClick(j->GridPesqProduto->viewport(), Qt::LeftButton, {}, linha.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(itens(c).join(u';'), QStringLiteral("1|A1|2|8,5|0|0|17|5102;2|B2|1|3,3333|0|0|3,33|0"));
    EXPECT_EQ(j->JvDBGrid1->rowCount(), 2);

    // A quantity typed in the grid, Down saves it and moves; a refused row stays for correction.
    celula(0, 2, QStringLiteral("3"));
    tecla(Qt::Key_Down);
    EXPECT_EQ(itens(c).value(0), QStringLiteral("1|A1|3|8,5|0|0|25,5|5102"));
    EXPECT_EQ(j->JvDBGrid1->currentRow(), 1);
    celula(1, 2, QStringLiteral("0"));
    tecla(Qt::Key_Up);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Quantidade deve ser maior que zero."));
    EXPECT_EQ(j->JvDBGrid1->currentRow(), 1);
    EXPECT_EQ(itens(c).value(1), QStringLiteral("2|B2|1|3,3333|0|0|3,33|0"));
    celula(1, 4, QStringLiteral("10"));
    celula(1, 2, QStringLiteral("0,5"));
    tecla(Qt::Key_Up);
    EXPECT_EQ(itens(c).value(1), QStringLiteral("2|B2|0,5|3,3333|10|0,17|1,5|0"));
    EXPECT_EQ(j->JvDBGrid1->currentRow(), 0);
    EXPECT_EQ(j->JvDBGrid1->item(1, 2)->text(), QStringLiteral("0,5"));
    EXPECT_EQ(j->lbTotalLiquido->text(), QStringLiteral("Valor Líquido: R$ 27,00"));

    // Ctrl+Delete after the question.
    tela.answer(true);
    j->JvDBGrid1->setCurrentCell(1, 0);
    tecla(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Excluir registro?"));
    EXPECT_EQ(itens(c).join(u';'), QStringLiteral("1|A1|3|8,5|0|0|25,5|5102"));
    EXPECT_EQ(j->JvDBGrid1->rowCount(), 1);

    // F3 finalises and closes.
    tecla(Qt::Key_F3);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido gravado com sucesso!"));
    EXPECT_EQ(j->result(), QDialog::Accepted);
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(totais(c), QStringLiteral("3|25,5|0|25,5"));
    j.reset();
    EXPECT_EQ(FrmCadPedidoVenda(), nullptr);
}

TEST_F(PedidoVendaJanela, EscAsksForANewOrderAndViewModeOnlyLeaves)
{
    abrir();
    j->NovoPedido();
    mostrar();
    codigo(j->EditCliente, QStringLiteral("5"));
    tela.answer(false);
    tecla(Qt::Key_Escape);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Deseja salvar o pedido antes de sair?"));
    EXPECT_FALSE(j->isVisible());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 0);

    TFrmCadPedidoVendaLogica l(dm);
    novo(l);
    ASSERT_TRUE(l.AdicionarItem(produto(QStringLiteral("A1"))));
    abrir();
    ASSERT_TRUE(j->VisualizarPedido(l.Cabecalho.CODIGO));
    mostrar();
    EXPECT_FALSE(j->PnlFinalizar->isEnabled());
    EXPECT_FALSE(j->PnlFinalizar->isVisible());
    EXPECT_FALSE(j->GrupCliente->isEnabled());
    EXPECT_FALSE(j->GropItens->isEnabled());
    EXPECT_EQ(j->JvDBGrid1->rowCount(), 1);
    EXPECT_EQ(j->lbValorBruto->text(), QStringLiteral("Valor Bruto: R$ 10,00"));
    const auto mensagens = tela.messages().size();
    tecla(Qt::Key_F3);
    tecla(Qt::Key_Escape);
    EXPECT_EQ(tela.messages().size(), mensagens);
    EXPECT_FALSE(j->isVisible());
}

} // namespace
