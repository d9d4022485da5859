// The stock count window and the price-table register on an X server (xvfb-run, the xcb
// platform), typed by keyboard: pictures of an open count with its search list and items, and
// of a generated price table, kept in the build tree.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/balanco/TFrmBalancoEstoque.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/tabelapreco/TFrmCadTabelaPreco.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

// ZAVO_BINARY_DIR must be defined by the build; the pictures are written under it.
const QString kPastaFotos = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class BalancoTabelaXvfb : public CadastroTesteBase
{
};

TEST_F(BalancoTabelaXvfb, PicturesOfTheStockCountAndThePriceTable)
{
    // The test fails, rather than skips, on any platform other than xcb.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    entrarComoAdministrador();
    empresa.DefinirEmpresaAtiva(1);
    const struct
    {
        const char* referencia;
        const char* descricao;
        int saldo;
    } produtos[] = {{"7891000100103", "CAFE TORRADO 500G", 12},
                    {"7891000200200", "CAFE SOLUVEL 100G", 4},
                    {"7894900011517", "REFRIGERANTE COLA 2L", 30}};
    for (const auto& p : produtos)
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO, UNIDADE)"
                                " VALUES (1, :R, :D, 9.9, :S, 'UN')"),
                 {{"R", QString::fromLatin1(p.referencia)}, {"D", QString::fromLatin1(p.descricao)}, {"S", p.saldo}});
    // The open complete count exists before the window is created.
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_USUARIO, FK_EMPRESA, STATUS, TIPO) VALUES (1, 1, 'ABERTO', 'COMPLETO')"));

    auto* balanco = CriarFormulario<TFrmBalancoEstoque>();
    balanco->resize(1000, 620);
    balanco->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(balanco));
    QApplication::setActiveWindow(balanco);
    balanco->edtPesquisa->setFocus();
    {
        // The script is armed before the keys that open the quantity dialog. In the dialog it
        // types 11 and presses Enter, then the block ends.
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmQtdBalancoEstoque"), [](QWidget*) {
            Digitar(QStringLiteral("11"));
            Pressionar(Qt::Key_Return);
        });
        // This reference prefix matches only 7891000100103, so a single product is found and Enter
        // opens the quantity dialog for it.
        QTest::keyClicks(balanco->edtPesquisa, QStringLiteral("7891000100"));
        QTest::keyClick(balanco->edtPesquisa, Qt::Key_Return);
    }
    // The window is made active again after the modal dialog, so the typed keys reach the search
    // edit.
    QApplication::setActiveWindow(balanco);
    balanco->edtPesquisa->setFocus();
    // "CAFE" matches two descriptions, so the search list appears in the picture. grdItens still
    // holds only the one item entered with 11.
    QTest::keyClicks(balanco->edtPesquisa, QStringLiteral("CAFE"));
    EXPECT_EQ(balanco->grdItens->model()->rowCount(), 1);
    FotografarJanela(balanco, kPastaFotos, QStringLiteral("balanco-estoque.png"));
    delete balanco;

    auto* tabela = CriarFormulario<TFrmCadTabelaPreco>();
    tabela->resize(900, 760);
    tabela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tabela));
    QApplication::setActiveWindow(tabela);
    // F2 goes to the focused widget, or to the window if nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tabela, Qt::Key_F2);
    QTest::keyClicks(tabela->edtNome, QStringLiteral("atacado"));
    tabela->grdItens->setFocus();
    tabela->btnGerarTabela->click();
    // One generated item is expected for each of the three products inserted above.
    EXPECT_EQ(tabela->QryItens->rowCount(), 3);
    FotografarJanela(tabela, kPastaFotos, QStringLiteral("tabela-precos.png"));
    delete tabela;
}

} // namespace
