// The test register and both search dialogs on an X server (xvfb-run, the xcb platform), driven by
// keyboard as a clerk would: pictures of the search page with its rows, of the edit page, of the
// code edit's "Pesquisa" and of "Pesquisa de Produtos" are kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisaProduto.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

void fotografar(QWidget* janela, const QString& nome)
{
    FotografarJanela(janela, kPasta, nome);
}

class CadastroXvfb : public CadastroTesteBase
{
};

TEST_F(CadastroXvfb, PicturesOfTheRegisterAndTheSearchDialogs)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    entrarComoAdministrador();
    for (const char* nome : {"ANA PAULA SOUZA", "BRUNO COSTA", "CARLA DIAS", "DANIEL ALVES", "EDUARDO LIMA"})
        inserirPai(QString::fromLatin1(nome), QString::number(qHash(QString::fromLatin1(nome)) % 100000));
    executar(QStringLiteral("UPDATE TESTE_PAI SET CIDADE = 3550308, LIMITE = 1500, TIPO = 'FISICA'"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (REFERENCIA, DESCRICAO, CODIGO_BARRA, PRC_VENDA) "
                            "VALUES ('CAF500', 'CAFE TORRADO 500G', '7891000100103', 18.9)"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (REFERENCIA, DESCRICAO, CODIGO_BARRA, PRC_VENDA) "
                            "VALUES ('ARZ5', 'ARROZ AGULHINHA 5KG', '7896006711117', 27.5)"));

    auto* janela = CriarFormulario<TFrmCadTeste>();
    janela->resize(900, 600);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    janela->activateWindow();
    QApplication::setActiveWindow(janela);

    // The search page: the clerk types a letter and the active rows show.
    QTest::keyClicks(janela->EditPesq, QStringLiteral("a"));
    EXPECT_EQ(janela->QryCadastro->rowCount(), 5);
    fotografar(janela, QStringLiteral("cadastro-pesquisa.png"));

    // F3: the edit page of the current row, its city looked up.
    QTest::keyClick(janela->EditPesq, Qt::Key_F3);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    QTest::qWait(50);
    EXPECT_EQ(janela->edtCidade->Nome(), QStringLiteral("São Paulo"));
    fotografar(janela, QStringLiteral("cadastro-edicao.png"));

    // F8 in the city code: "Pesquisa" by "Municipio" (the names keep their accents).
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* dialogo) {
        auto* pesquisa = static_cast<TFrmPesquisa*>(dialogo);
        pesquisa->cbCampo->setCurrentIndex(1);
        pesquisa->edtCriterio->setFocus();
        // QTest types ASCII only; "ã" is put in as a keyboard layout would.
        QTest::keyClicks(pesquisa->edtCriterio, QStringLiteral("s"));
        pesquisa->edtCriterio->insert(QStringLiteral("ão p"));
        EXPECT_GT(pesquisa->Logica().QryPesquisa().rowCount(), 5);
        fotografar(dialogo, QStringLiteral("pesquisa.png"));
        QTest::keyClick(pesquisa->edtCriterio, Qt::Key_Return);
        if (dialogo->isVisible())
            pesquisa->reject();
    });
    janela->edtCidade->CaixaCodigo()->setFocus();
    QTest::keyClick(janela->edtCidade->CaixaCodigo(), Qt::Key_F8);
    EXPECT_TRUE(janela->edtCidade->Encontrado());
    EXPECT_TRUE(janela->edtCidade->Nome().startsWith(QStringLiteral("São")));

    // The product search of the purchase entry, searched by description.
    roteiro.esperar(QStringLiteral("FrmPesquisaProduto"), [](QWidget* dialogo) {
        auto* produto = static_cast<TFrmPesquisaProduto*>(dialogo);
        QTest::keyClicks(produto->edtLoc, QStringLiteral("cafe"));
        EXPECT_EQ(produto->QryProduto->rowCount(), 1);
        fotografar(dialogo, QStringLiteral("pesquisa-produto.png"));
        QTest::keyClick(produto->edtLoc, Qt::Key_F2);
        if (dialogo->isVisible())
            produto->reject();
    });
    TFrmPesquisaProduto produto(dm.DBConexao);
    produto.idx = 2;
    EXPECT_EQ(produto.exec(), QDialog::Accepted);
    EXPECT_EQ(produto.QryProduto->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("CAF500"));
    EXPECT_TRUE(roteiro.concluido());

    delete janela;
}

} // namespace
