// The NF-e wizard offscreen on the fiscal test shop, driven by the keyboard: the three pages,
// the header's code edits, an item searched and added with Enter, deleted with Delete, F5, the
// referenced key's tab and mask, F3 stopping at a missing referenced key, and what the insert and
// edit states enable.

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "fiscal/emissao/TFrmCadNFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "tests/support/FotografiaTela.h"
#include "platform/db/EditBuffer.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"

namespace {

class TelaCadNFe : public VendasFiscaisTeste
{
protected:
    void SetUp() override
    {
        montar();
        dm.NomeTerminal = QStringLiteral("CAIXA-01");
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJAS')"));
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET CFOP = 5102 WHERE CODIGO = :C"), {{"C", cliente()}});
        for (const char* ref : {"7891", "7892"})
            produto({{QStringLiteral("REFERENCIA"), QString::fromLatin1(ref)},
                     {QStringLiteral("DESCRICAO"), QStringLiteral("CERVEJA %1").arg(QLatin1String(ref))},
                     {QStringLiteral("ESTOQUESALDO"), moeda("10")},
                     {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    }

    // Under an X server (xvfb-run with QT_QPA_PLATFORM=xcb) each page is saved as a picture
    // under build/test-output/cadnfe for a person to look at; offscreen nothing is saved.
    static void foto(QWidget* janela, const char* nome)
    {
        if (QGuiApplication::platformName() != u"xcb")
            return;
        FotografarJanela(janela, QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(
                                     QStringLiteral("../../test-output/cadnfe")),
                         QString::fromLatin1(nome));
    }
    // Types text into a widget and leaves it with Tab.
    static void digitar(QWidget* w, const QString& texto)
    {
        w->setFocus();
        QTest::keyClicks(w, texto);
        QTest::keyClick(w, Qt::Key_Tab);
        // Offscreen the window may not be the active one: the focus leaves the box anyway.
        if (w->hasFocus())
            w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

TEST_F(TelaCadNFe, PagesKeysAndStates)
{
    QPointer<TFrmCadNFe> j = CriarFormulario<TFrmCadNFe>();
    ASSERT_TRUE(j);
    j->NovaNFe();
    j->show();
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j));
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Emissao de NFe"));
    EXPECT_EQ(j->PageControl1->currentWidget(), j->TabCabecalho);
    EXPECT_EQ(j->height(), 410);
    // Insert: save and import on, transmit off.
    EXPECT_TRUE(j->btnGravar->isEnabled());
    EXPECT_TRUE(j->btnImportar->isEnabled());
    EXPECT_FALSE(j->btnTransmitir->isEnabled());
    for (const char* nome : {"btnGravar", "btnTransmitir", "btnSair", "Panel2", "DBEdit1", "PageProdutos"})
        EXPECT_NE(j->findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;

    // The header by keyboard: customer, payment form, a return (FINALIDADE 3), then "Proximo".
    digitar(j->edtCliente->CaixaCodigo(), QString::number(cliente()));
    EXPECT_EQ(j->edtCliente->CaixaNome()->text(), QStringLiteral("CLIENTE TESTE"))
        << j->edtCliente->CaixaCodigo()->text().toStdString() << " focus "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("-"))
        << " active " << (QApplication::activeWindow() == j);
    EXPECT_EQ(j->edtCFOP->Codigo(), QStringLiteral("5102"));
    digitar(j->edtFormaPagto->CaixaCodigo(), QString::number(formaDinheiro()));
    j->cbFinalidade->setFocus();
    QTest::keyClick(j->cbFinalidade, Qt::Key_End);
    foto(j, "1-cabecalho.png");
    EXPECT_EQ(j->Logica().QryVenda().field(QStringLiteral("FINALIDADE")).asString(), QStringLiteral("3"));
    j->btnProximoCabecalho->setFocus();
    QTest::keyClick(j->btnProximoCabecalho, Qt::Key_Space);
    ASSERT_EQ(j->PageControl1->currentWidget(), j->TabItens)
        << (tela.messages().isEmpty() ? std::string() : tela.messages().last().text.toStdString());
    EXPECT_EQ(j->height(), 600);
    EXPECT_FALSE(j->PageProdutos->isTabVisible(j->PageProdutos->indexOf(j->TabPagamento))) << "cash: no payment tab";
    EXPECT_TRUE(j->PageFechamento->isTabVisible(j->PageFechamento->indexOf(j->TabNotaReferencia)));
    EXPECT_EQ(j->edtChaveReferencia->inputMask(),
              QStringLiteral("99-99/99-99.999.999/9999-99-99-999-999.999.999-999.999.999-9;_"));

    // An item from the search with Enter, a second one, then Delete on the first.
    ASSERT_TRUE(j->edtPesquisa->hasFocus() || (j->edtPesquisa->setFocus(), true));
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("789"));
    EXPECT_TRUE(j->GridPesquisa->isVisible());
    EXPECT_EQ(j->GridPesquisa->model()->rowCount(), 2);
    QTest::keyClick(j->edtPesquisa, Qt::Key_Return);
    EXPECT_TRUE(j->edtPesquisa->text().isEmpty());
    EXPECT_FALSE(j->GridPesquisa->isVisible());
    QTest::keyClicks(j->edtPesquisa, QStringLiteral("3*7892"));
    QTest::keyClick(j->edtPesquisa, Qt::Key_Return);
    ASSERT_EQ(j->GridItens->model()->rowCount(), 2);
    EXPECT_EQ(j->lblTotalNota->text(), QStringLiteral("20,00"));
    foto(j, "2-itens.png");
    j->GridItens->setFocus();
    j->GridItens->selectRow(0);
    QTest::keyClick(j->GridItens, Qt::Key_Delete);
    ASSERT_EQ(j->GridItens->model()->rowCount(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT ITEM || '|' || REFERENCIA_PRODUTO FROM VENDAS_ITENS")), QStringLiteral("1|7892"));
    EXPECT_EQ(j->lblTotalNota->text(), QStringLiteral("10,00"));

    // F5 saves: transmit on, save off.
    QTest::keyClick(j, Qt::Key_F5);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.endsWith(QStringLiteral("Nota fiscal salva com sucesso!")));
    EXPECT_TRUE(j->btnTransmitir->isEnabled());
    EXPECT_FALSE(j->btnGravar->isEnabled());

    // F3 on a return without its referenced key: nothing is numbered and the wizard shows the key.
    QTest::keyClick(j, Qt::Key_F3);
    EXPECT_TRUE(tela.messages().last().text.endsWith(QStringLiteral("Informe a chave referenciada")))
        << tela.messages().last().text.toStdString();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->TabFechamento);
    EXPECT_EQ(j->PageFechamento->currentWidget(), j->TabNotaReferencia);
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_NOTAFISCAL || '|' || STATUS FROM VENDAS")), QStringLiteral("0|ABERTO"));

    // "Proximo" to the closing page and back; Esc closes.
    j->btnProximoItens->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->TabFechamento);
    EXPECT_EQ(j->height(), 510);
    j->PageFechamento->setCurrentWidget(j->TabNotaReferencia);
    foto(j, "3-fechamento.png");
    j->btnVoltarFechamento->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->TabItens);
    const int venda = j->Logica().Venda();
    QTest::keyClick(j, Qt::Key_Escape);
    QApplication::processEvents();

    // An existing NF-e opens in edit: save on, import and transmit off; a normal one hides the
    // referenced key's tab.
    executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = '0' WHERE CODIGO = :V"), {{"V", venda}});
    QPointer<TFrmCadNFe> e = CriarFormulario<TFrmCadNFe>();
    e->AbrirNFe(venda);
    e->show();
    EXPECT_EQ(e->Logica().QryVenda().state(), EditBuffer::State::Edit);
    EXPECT_TRUE(e->btnGravar->isEnabled());
    EXPECT_FALSE(e->btnImportar->isEnabled());
    EXPECT_FALSE(e->btnTransmitir->isEnabled());
    EXPECT_FALSE(e->PageFechamento->isTabVisible(e->PageFechamento->indexOf(e->TabNotaReferencia)));
    EXPECT_TRUE(e->edtChaveReferencia->inputMask().isEmpty());
    delete e.data();
    delete j.data();
}

} // namespace
