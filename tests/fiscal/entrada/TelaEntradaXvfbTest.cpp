// The purchase-entry window on an X server (xvfb-run, the xcb platform, no window manager),
// keyboard only: "Importa XML" pressed with Space, the CFOP chosen with F8 in the search dialog,
// a margin typed in the item grid and left with Down, the list of the period, and "Procurar"
// choosing the purchase with Enter. Pictures of each step are kept under build/test-output/entrada
// for a person to look at.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "fiscal/entrada/TFrmNfeEntrada.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TLojaFiscalTeste.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/entrada");

class EntradaXvfb : public TLojaFiscalTeste
{
};

// Without a window manager nobody gives the window the keyboard back when a dialog over it
// closes: the test does, as the window manager of a desktop would.
void Reativar(QWidget* janela)
{
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    EXPECT_TRUE(QTest::qWaitFor([janela] { return QApplication::activeWindow() == janela; }, 20000));
}

} // namespace

TEST_F(EntradaXvfb, ImportChooseCfopPriceAndFindByKeyboard)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QDir().mkpath(kPasta);
    montarLoja();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    for (const char* cfop : {"(1102, 'COMPRA PARA COMERCIALIZACAO', 'E')", "(1403, 'COMPRA COM ST', 'E')"})
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, OPERACAO) VALUES %1 MATCHING (CODIGO)")
                     .arg(QLatin1String(cfop)));
    const QString arquivo = raiz.file(QStringLiteral("compra.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CompraCompletaAssinadaTeste());
    f.close();
    TFrmNfeEntrada::EscolherArquivoXml = [&](QWidget*) { return arquivo; };

    QPointer<TFrmNfeEntrada> j = CriarFormulario<TFrmNfeEntrada>();
    ASSERT_TRUE(j);
    j->resize(1280, 720);
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == j; }, 20000));

    // "Importa XML" with Space.
    j->BtnNovo->setFocus();
    Pressionar(Qt::Key_Space);
    const int compra = j->Compra();
    ASSERT_GT(compra, 0);
    FotografarJanela(j, kPasta, QStringLiteral("entrada-1-importada.png"));

    // F8 on the CFOP: the incoming CFOPs, a code typed, Enter chooses.
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* d) {
        Digitar(QStringLiteral("1403"));
        FotografarJanela(d, kPasta, QStringLiteral("entrada-2-pesquisa-cfop.png"));
        Pressionar(Qt::Key_Return);
    });
    j->edCFOP->CaixaCodigo()->setFocus();
    Pressionar(Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return roteiro.concluido(); }, 20000));
    EXPECT_EQ(valor(QStringLiteral("SELECT CFOP FROM COMPRAS WHERE CODIGO = :C"), {{"C", compra}}),
              QStringLiteral("1403"));
    EXPECT_EQ(j->edCFOP->Nome(), QStringLiteral("COMPRA COM ST"));
    Reativar(j);

    // The grid: the fraction of the first item (unit value 10), then its margin left with Down.
    j->GridProduto->setFocus();
    j->GridProduto->setCurrentIndex(j->GridProduto->model()->index(0, 5));
    Digitar(QStringLiteral("5"));
    Pressionar(Qt::Key_Return);
    // The editor closes once the key's work is done (a queued step of the view).
    QCoreApplication::processEvents();
    for (int i = 5; i < 16; ++i)
        Pressionar(Qt::Key_Right);
    // The first key opens the cell's editor, the next go into it.
    Digitar(QStringLiteral("3"));
    Digitar(QStringLiteral("0"));
    FotografarJanela(j, kPasta, QStringLiteral("entrada-3-margem.png"));
    Pressionar(Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(j->GridProduto->model()->index(0, 17).data().toString(), QStringLiteral("2,6000"));
    EXPECT_EQ(j->GridProduto->currentIndex().row(), 1);
    FotografarJanela(j, kPasta, QStringLiteral("entrada-4-preco.png"));

    // "Procurar": the company's purchases; Enter opens the one listed.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* d) {
        FotografarJanela(d, kPasta, QStringLiteral("entrada-5-procurar.png"));
        Pressionar(Qt::Key_Return);
    });
    // The list of the period, the purchase marked as the supplier's cancellation would mark it:
    // its "Vl. Compra" is the invoice's value, "Cancelada pelo Fornecedor" says SIM.
    executar(QStringLiteral("UPDATE COMPRAS SET CANCELADA_FORNECEDOR = 'SIM' WHERE CODIGO = :C"), {{"C", compra}});
    j->BtnConsultarCompra->setFocus();
    Pressionar(Qt::Key_Space);
    ASSERT_GE(j->JvDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(j->JvDBGrid1->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Cancelada pelo Fornecedor"));
    EXPECT_EQ(j->JvDBGrid1->model()->index(0, 8).data().toString(), QStringLiteral("SIM"));
    FotografarJanela(j, kPasta, QStringLiteral("entrada-5-lista.png"));
    j->SpeedButton2->setFocus();
    Pressionar(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return roteiro.concluido(); }, 20000));
    EXPECT_EQ(j->Compra(), compra);
    EXPECT_EQ(j->PaginaPrincipal->currentWidget(), j->TabCadastro);
    FotografarJanela(j, kPasta, QStringLiteral("entrada-6-procurada.png"));
    TFrmNfeEntrada::EscolherArquivoXml = [](QWidget*) { return QString(); };
    delete j;
}
