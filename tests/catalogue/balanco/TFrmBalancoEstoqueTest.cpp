// The stock count window and its dialogs driven by keys offscreen: F2 with the new-count dialog
// (F4 and F5), entries through the search edit and the quantity dialog (Enter, Esc, unreadable
// text), Delete editing the search text, F5, F6, F8 and Esc.

#include "catalogue/balanco/TFrmBalancoEstoque.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/EditBuffer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestCatalogo.h"

namespace {

class JanelaBalanco : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa(1);
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        cafe = inserirProduto({{"REFERENCIA", QStringLiteral("111")}, {"DESCRICAO", QStringLiteral("CAFE")},
                               {"ESTOQUESALDO", moeda("10")}});
        j = CriarFormulario<TFrmBalancoEstoque>();
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
    }
    void TearDown() override
    {
        delete j.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A key where the focus is, the window active again after a dialog.
    void tecla(Qt::Key k)
    {
        ativar();
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : j.data(), k);
    }
    void ativar()
    {
        if (QApplication::activeWindow() != j.data()) {
            QApplication::setActiveWindow(j);
            j->activateWindow();
        }
    }
    Currency contado()
    {
        return valorDinheiro(QStringLiteral("SELECT SUM(QTD_NOVO) FROM BALANCO_ESTOQUE_ITENS WHERE FK_PRODUTO = :P"),
                             {{"P", cafe}});
    }
    QString ultimaMensagem()
    {
        const auto m = tela.messages();
        return m.isEmpty() ? QString() : m.last().text.section(u'\n', -1).trimmed();
    }

    int cafe = 0;
    QPointer<TFrmBalancoEstoque> j;
};

TEST_F(JanelaBalanco, CountByKeysFromNewToReversal)
{
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Balanço de Estoque"));
    EXPECT_EQ(j->pgcBalanco->currentWidget(), j->tsConsulta);
    EXPECT_EQ(j->btnExcluir->text(), QStringLiteral("Del | Excluir"));

    {
        // F2, confirmed, the dialog cancelled with F4: nothing opened.
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNovoBalanco"), [](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Novo Balanço"));
            Pressionar(Qt::Key_F4);
        });
        tela.answer(true);
        tecla(Qt::Key_F2);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_FALSE(j->Logica().BalancoAberto());
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNovoBalanco"), [](QWidget*) { Pressionar(Qt::Key_F5); });
        tela.answer(true);
        tecla(Qt::Key_F2);
        EXPECT_TRUE(roteiro.concluido());
    }
    ASSERT_TRUE(j->Logica().BalancoAberto());
    EXPECT_EQ(j->pgcBalanco->currentWidget(), j->tsLancamento);
    ativar();
    EXPECT_EQ(QApplication::focusWidget(), j->edtPesquisa);
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO FROM BALANCO_ESTOQUE")), QStringLiteral("COMPLETO"));

    // An entry: unreadable text refused with "Erro: ", then 3 accepted.
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("CAF"));
    EXPECT_TRUE(j->grdProdutos->isVisible());
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmQtdBalancoEstoque"), [this](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Quantidade"));
            Digitar(QStringLiteral("abc"));
            Pressionar(Qt::Key_Return);
            EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro: "))) << ultimaMensagem().toStdString();
            EXPECT_TRUE(d->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            Digitar(QStringLiteral("3"));
            Pressionar(Qt::Key_Return);
        });
        tecla(Qt::Key_Return);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(contado(), dinheiro("3"));
    EXPECT_TRUE(j->edtPesquisa->text().isEmpty());
    EXPECT_FALSE(j->grdProdutos->isVisible());

    // Esc in the quantity dialog cancels; Delete in the search edit edits the text.
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("111"));
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmQtdBalancoEstoque"), [](QWidget*) { Pressionar(Qt::Key_Escape); });
        tecla(Qt::Key_Return);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(contado(), dinheiro("3"));
    tecla(Qt::Key_Home);
    tecla(Qt::Key_Delete);
    EXPECT_EQ(j->edtPesquisa->text(), QStringLiteral("11"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM BALANCO_ESTOQUE")), 1);
    // Esc with the list shown hides it and clears the text.
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(j->edtPesquisa->text().isEmpty());
    EXPECT_TRUE(j->isVisible());

    // F8 refused while open; F5 finalises; F6 reverses.
    tecla(Qt::Key_F8);
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Já tem um balanço em andamento")));
    tela.answer(true);
    tecla(Qt::Key_F5);
    EXPECT_FALSE(j->Logica().BalancoAberto());
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", cafe}}),
              dinheiro("3"));
    EXPECT_EQ(j->pgcBalanco->currentWidget(), j->tsConsulta);
    EXPECT_EQ(j->grdConsulta->model()->rowCount(), 1);
    EXPECT_TRUE(j->btnNovo->isEnabled());
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) { Pressionar(Qt::Key_Return); });
        tecla(Qt::Key_F8);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(j->Logica().IDBalanco(), valorInteiro(QStringLiteral("SELECT CODIGO FROM BALANCO_ESTOQUE")));
    tela.answer(true);
    tecla(Qt::Key_F6);
    EXPECT_TRUE(j->Logica().BalancoAberto());
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", cafe}}),
              dinheiro("10"));

    // Esc leaves (no tab: the window closes).
    j->grdItens->setFocus();
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(j && j->isVisible());
}

// A basic count ("Balanço por Contagem") in which the shelf of a product is found empty: 0 typed
// in the quantity dialog is counted as 0, finalising brings that product's stock to 0 and leaves
// the product not counted as it was, and reversing gives the stock back.
class EstoqueComoALojaBalanco : public JanelaBalanco
{
};

TEST_F(EstoqueComoALojaBalanco, ABasicCountRecordsZeroAndTheStockBecomesZero)
{
    const int arroz = inserirProduto({{"REFERENCIA", QStringLiteral("222")}, {"DESCRICAO", QStringLiteral("ARROZ")},
                                      {"ESTOQUESALDO", moeda("5")}});
    const auto saldo = [this](int p) {
        return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}});
    };
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNovoBalanco"), [](QWidget*) {
            Pressionar(Qt::Key_Up); // from "Balanço Completo" to "Balanço por Contagem"
            Pressionar(Qt::Key_F5);
        });
        tela.answer(true);
        tecla(Qt::Key_F2);
        EXPECT_TRUE(roteiro.concluido());
    }
    ASSERT_TRUE(j->Logica().BalancoAberto());
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPO FROM BALANCO_ESTOQUE")), QStringLiteral("BASICO"));

    // A negative count is refused and the dialog stays; 0 is taken as 0.
    ativar();
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("CAFE"));
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmQtdBalancoEstoque"), [this](QWidget* d) {
            Digitar(QStringLiteral("-1"));
            Pressionar(Qt::Key_Return);
            EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro: "))) << ultimaMensagem().toStdString();
            EXPECT_TRUE(d->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            Digitar(QStringLiteral("0"));
            Pressionar(Qt::Key_Return);
        });
        tecla(Qt::Key_Return);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(FK_PRODUTO || ':' || CAST(QTD_ATUAL AS INTEGER) || ':' || "
                                   "CAST(QTD_NOVO AS INTEGER)) FROM BALANCO_ESTOQUE_ITENS")),
              QStringLiteral("%1:10:0").arg(cafe));

    tela.answer(true);
    tecla(Qt::Key_F5);
    EXPECT_FALSE(j->Logica().BalancoAberto()) << ultimaMensagem().toStdString();
    EXPECT_EQ(saldo(cafe), dinheiro("0"));
    EXPECT_EQ(saldo(arroz), dinheiro("5"));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(PRODUTO_CODIGO || ':' || TIPO_MOVIMENTO || ':' || SUBTIPO_MOVIMENTO || ':' || "
                                   "CAST(QUANTIDADE AS INTEGER) || ':' || CAST(SALDO_ANTERIOR AS INTEGER) || ':' || "
                                   "CAST(SALDO_ATUAL AS INTEGER)) FROM MOV_ESTOQUE")),
              QStringLiteral("%1:S:INVENTARIO:10:10:0").arg(cafe));

    // Reversed: the 10 taken away come back.
    tela.answer(true);
    tecla(Qt::Key_F6);
    EXPECT_TRUE(j->Logica().BalancoAberto());
    EXPECT_EQ(saldo(cafe), dinheiro("10"));
    EXPECT_EQ(saldo(arroz), dinheiro("5"));
}

} // namespace
