// The test register and both search dialogs on an X server (xvfb-run, the xcb platform), driven by
// keyboard as a clerk would: pictures of the search page with its rows, of the edit page, of the
// code edit's "Pesquisa" and of "Pesquisa de Produtos" are kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/TFrmCadEmpresa.h"
#include "catalogue/ncm/TFrmAtualizarIBPT.h"
#include "catalogue/partes/TFrmCadClientes.h"
#include "catalogue/partes/TFrmCadParte.h"
#include "catalogue/ncm/TFrmCadTabelaNCM.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "catalogue/produtos/TFrmCadGrupos.h"
#include "catalogue/produtos/TFrmCadProdutos.h"
#include "catalogue/reforma/TFrmReformaTributariaNCM.h"
#include "catalogue/reforma/TFrmcClassTrib.h"
#include "catalogue/pesquisa/TFrmPesquisaProduto.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Runs three keyboard-driven tests against a real X display and saves a picture of each window at
// the chosen moments. Each test logs in as administrator and seeds rows through SQL. It then opens
// forms with CriarFormulario, sends keys to whichever widget holds focus and checks the database
// or the form's labels after each step. Dialogs opened modally are driven by callbacks queued on a
// RoteiroModal before the key or exec that opens them. Later steps depend on rows created by
// earlier ones, so the order of steps inside a test matters.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

// Saves the window's picture under the given file name in the build tree's test-output folder.
void fotografar(QWidget* janela, const QString& nome)
{
    FotografarJanela(janela, kPasta, nome);
}

class CadastroXvfb : public CadastroTesteBase
{
};

TEST_F(CadastroXvfb, PicturesOfTheRegisterAndTheSearchDialogs)
{
    // Stops the test unless it runs on the xcb platform, so pictures are only taken from a real X
    // server.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    entrarComoAdministrador();
    // Each name gets a second value from its hash, kept in the range 0 to 99999 by the modulo.
    for (const char* nome : {"ANA PAULA SOUZA", "BRUNO COSTA", "CARLA DIAS", "DANIEL ALVES", "EDUARDO LIMA"})
        inserirPai(QString::fromLatin1(nome), QString::number(qHash(QString::fromLatin1(nome)) % 100000));
    // Gives every seeded row the same city, limit and type; the city code set here is the one the
    // edit page later shows by name.
    executar(QStringLiteral("UPDATE TESTE_PAI SET CIDADE = 3550308, LIMITE = 1500, TIPO = 'FISICA'"));
    // Only this product is given company 1, and it is the one the product search later finds with
    // "cafe".
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, CODIGO_BARRA, PRC_VENDA) "
                            "VALUES (1, 'CAF500', 'CAFE TORRADO 500G', '7891000100103', 18.9)"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (REFERENCIA, DESCRICAO, CODIGO_BARRA, PRC_VENDA) "
                            "VALUES ('ARZ5', 'ARROZ AGULHINHA 5KG', '7896006711117', 27.5)"));

    // The form comes back as a raw pointer owned by the test and deleted at the end.
    auto* janela = CriarFormulario<TFrmCadTeste>();
    janela->resize(900, 600);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    janela->activateWindow();
    // Makes the form the active window so the key clicks below reach its widgets.
    QApplication::setActiveWindow(janela);

    // The search page: the clerk types a letter and the active rows show.
    QTest::keyClicks(janela->EditPesq, QStringLiteral("a"));
    // All five seeded rows are expected after typing "a".
    EXPECT_EQ(janela->QryCadastro->rowCount(), 5);
    fotografar(janela, QStringLiteral("cadastro-pesquisa.png"));

    // F3: the edit page of the current row, its city looked up.
    QTest::keyClick(janela->EditPesq, Qt::Key_F3);
    // F3 must switch the form from search to edit state before the city edit is read.
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    // Gives the city lookup a short pause to fill in the name before it is checked.
    QTest::qWait(50);
    EXPECT_EQ(janela->edtCidade->Nome(), QStringLiteral("São Paulo"));
    fotografar(janela, QStringLiteral("cadastro-edicao.png"));

    // F8 in the city code: "Pesquisa" by "Municipio" (the names keep their accents).
    RoteiroModal roteiro;
    // The callback runs once a dialog with this object name appears, which happens when F8 is
    // pressed below.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* dialogo) {
        auto* pesquisa = static_cast<TFrmPesquisa*>(dialogo);
        // Index 1 is the second entry of the field combo.
        pesquisa->cbCampo->setCurrentIndex(1);
        pesquisa->edtCriterio->setFocus();
        // QTest types ASCII only; "ã" is put in as a keyboard layout would.
        QTest::keyClicks(pesquisa->edtCriterio, QStringLiteral("s"));
        pesquisa->edtCriterio->insert(QStringLiteral("ão p"));
        // More than five cities must match the partial name before the picture is taken.
        EXPECT_GT(pesquisa->Logica().QryPesquisa().rowCount(), 5);
        fotografar(dialogo, QStringLiteral("pesquisa.png"));
        QTest::keyClick(pesquisa->edtCriterio, Qt::Key_Return);
        // If Return did not close the dialog, rejecting it ends the modal call so the test can go
        // on.
        if (dialogo->isVisible())
            pesquisa->reject();
    });
    // F8 is sent to the code box, so the box must hold focus first.
    janela->edtCidade->CaixaCodigo()->setFocus();
    QTest::keyClick(janela->edtCidade->CaixaCodigo(), Qt::Key_F8);
    // The edit must report a found city and a name that starts with the typed text after the
    // dialog returns.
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
    // Built on the stack with the test connection and 1; exec below opens it modally and the
    // queued callback drives it.
    TFrmPesquisaProduto produto(dm.DBConexao, 1);
    produto.idx = 2;
    // F2 in the callback must accept the dialog, and the query must still sit on the chosen row so
    // its reference reads CAF500.
    EXPECT_EQ(produto.exec(), QDialog::Accepted);
    EXPECT_EQ(produto.QryProduto->field(QStringLiteral("REFERENCIA")).asString(), QStringLiteral("CAF500"));
    // True only if both queued callbacks have run.
    EXPECT_TRUE(roteiro.concluido());

    delete janela;
}

// The catalogue's classification windows typed by keyboard: a new group, the NCM register after
// the creation from the IBPT table, the IBPT window after an import, the classification browser
// searched by description and the rates per NCM inserting a link.
TEST_F(CadastroXvfb, PicturesOfThePartyRegistersAndTheFirstCompany)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    entrarComoAdministrador();
    empresa.DefinirEmpresaAtiva(1);

    auto* clientes = CriarFormulario<TFrmCadClientes>();
    clientes->resize(900, 700);
    clientes->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clientes));
    QApplication::setActiveWindow(clientes);
    // One client row is expected before anything is typed.
    EXPECT_EQ(clientes->QryCadastro->rowCount(), 1);
    fotografar(clientes, QStringLiteral("clientes-lista.png"));
    // F2 goes to the focused widget, or to the form itself when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : clientes, Qt::Key_F2);
    // The name goes into whatever widget F2 left focused.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ana souza"));
    clientes->EditCPF->setFocus();
    QTest::keyClicks(clientes->EditCPF, QStringLiteral("52998224725"));
    // Leaving the CPF edit with Tab formats it: the 11 typed digits become 529.982.247-25, grouped
    // 3, 3, 3 and 2.
    QTest::keyClick(clientes->EditCPF, Qt::Key_Tab);
    QTest::qWait(50);
    EXPECT_EQ(clientes->EditCPF->text(), QStringLiteral("529.982.247-25"));
    fotografar(clientes, QStringLiteral("clientes-pessoa.png"));
    // F5 saves the record; the query below finds it under the upper-case name ANA SOUZA although
    // lower case was typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT CPF_CNPJ FROM CAD_CLIENTES WHERE NOME = 'ANA SOUZA'")),
              QStringLiteral("529.982.247-25"));
    delete clientes;

    auto* fornecedores = CriarFormulario<TFrmCadFornecedor>();
    fornecedores->resize(900, 700);
    fornecedores->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fornecedores));
    QApplication::setActiveWindow(fornecedores);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fornecedores, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("distribuidora central"));
    fotografar(fornecedores, QStringLiteral("fornecedor-novo.png"));
    delete fornecedores;

    // Lives on the stack, so it is destroyed when the test ends.
    TFrmCadEmpresa dialogo(ConexaoDoPrograma());
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
    QApplication::setActiveWindow(&dialogo);
    dialogo.edtRazaoSocial->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mercearia sao jorge"));
    // Return moves focus to the next field, which then gets the second text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sao jorge"));
    fotografar(&dialogo, QStringLiteral("empresa-nova.png"));
}

TEST_F(CadastroXvfb, PicturesOfGroupsNcmIbptAndReformWindows)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    entrarComoAdministrador();

    auto* grupos = CriarFormulario<TFrmCadGrupos>();
    grupos->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grupos));
    QApplication::setActiveWindow(grupos);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grupos, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bebidas"));
    fotografar(grupos, QStringLiteral("grupos-novo.png"));
    delete grupos;

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("ibpt.csv"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
                "vigenciafim;chave;versao;fonte\n");
        // Five lines are written; the last has too few columns. Each line gets the same tail of
        // validity, key, version and source.
        for (const char* linha : {"22021000;;0;Águas minerais e gaseificadas;13.45;21.45;18.00;0.00",
                                  "22030000;;0;Cervejas de malte;13.45;21.45;25.00;0.00",
                                  "09012100;;0;Café torrado, não descafeinado;7.45;12.45;12.00;0.00",
                                  "1.0101;;1;Serviço NBS;13.45;15.45;0;2.00", "linha quebrada"})
            f.write(QByteArray(linha) + ";01/07/2025;31/12/2025;A1B2C3;25.2.B;IBPT\n");
    }
    auto* ibpt = CriarFormulario<TFrmAtualizarIBPT>();
    ibpt->resize(900, 520);
    ibpt->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ibpt));
    ibpt->edtArquivo->setFocus();
    QTest::keyClicks(ibpt->edtArquivo, arquivo);
    ibpt->btnAtualizar->setFocus();
    QTest::keyClick(ibpt->btnAtualizar, Qt::Key_Space);
    // Four items are counted, so the malformed line is not imported.
    EXPECT_EQ(ibpt->lblQuantidade->text(), QStringLiteral("Quantidade de itens: 4"));
    fotografar(ibpt, QStringLiteral("ibpt-importado.png"));
    delete ibpt;

    auto* ncm = CriarFormulario<TFrmCadTabelaNCM>();
    ncm->resize(900, 560);
    ncm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ncm));
    ncm->btnHistorico->setFocus();
    QTest::keyClick(ncm->btnHistorico, Qt::Key_Space);
    // After the four imported items the NCM table holds three rows, so not every imported item
    // becomes an NCM.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_NCM")), QStringLiteral("3"));
    fotografar(ncm, QStringLiteral("ncm-lista.png"));
    delete ncm;

    auto* classes = CriarFormulario<TFrmcClassTrib>();
    classes->resize(1000, 520);
    classes->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(classes));
    // Shift+Tab moves focus back from the search edit before the search mode is set.
    QTest::keyClick(classes->edtPesquisa, Qt::Key_Tab, Qt::ShiftModifier);
    classes->rbDescricao->setChecked(true);
    QTest::keyClicks(classes->edtPesquisa, QStringLiteral("fornecimento"));
    fotografar(classes, QStringLiteral("cclasstrib.png"));
    delete classes;

    auto* reforma = CriarFormulario<TFrmReformaTributariaNCM>();
    reforma->resize(1000, 640);
    reforma->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reforma));
    QApplication::setActiveWindow(reforma);
    QTest::keyClick(reforma, Qt::Key_F2);
    // Relies on the NCM step above having created this code; the test fails if that step is moved
    // after this one.
    const QString id = valor(QStringLiteral("SELECT ID FROM CAD_NCM WHERE CODIGO = '22030000'"));
    QTest::keyClicks(reforma->edtNCM->CaixaCodigo(), id);
    QTest::keyClick(reforma->edtNCM->CaixaCodigo(), Qt::Key_Tab);
    // No link exists yet for this NCM, so the form opens in inclusion mode.
    EXPECT_EQ(reforma->lblModo->text(), QStringLiteral("Modo: INCLUSÃO"));
    fotografar(reforma, QStringLiteral("reforma-ncm.png"));
    // Escape cancels the inclusion, which is why the link table stays empty.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : reforma, Qt::Key_Escape);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM REFORMA_TRIBUTARIA_NCM")), QStringLiteral("0"));
    delete reforma;

    empresa.DefinirEmpresaAtiva(1);
    auto* produtos = CriarFormulario<TFrmCadProdutos>();
    produtos->resize(900, 760);
    produtos->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(produtos));
    QApplication::setActiveWindow(produtos);
    produtos->btnNovo->click();
    // The new button must have put the query in editing before the fields are typed.
    ASSERT_TRUE(produtos->QryCadastro->isEditing());
    QTest::keyClicks(produtos->edtDescricao, QStringLiteral("cafe torrado 500g"));
    produtos->edtPrcCompras->setFocus();
    // Selecting all first makes the typed 10 replace the current value instead of being appended
    // to it.
    produtos->edtPrcCompras->selectAll();
    QTest::keyClicks(produtos->edtPrcCompras, QStringLiteral("10"));
    QTest::keyClick(produtos->edtPrcCompras, Qt::Key_Tab);
    fotografar(produtos, QStringLiteral("produtos-novo.png"));
    produtos->pgDetalhes->setCurrentWidget(produtos->TabReforma);
    produtos->chkReformaPersonalizada->setFocus();
    // Space toggles the custom reform checkbox on the reform tab before that tab is pictured.
    QTest::keyClick(produtos->chkReformaPersonalizada, Qt::Key_Space);
    fotografar(produtos, QStringLiteral("produtos-reforma.png"));
    delete produtos;
}

} // namespace
