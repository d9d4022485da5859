// The two administration windows on an X server (xvfb-run, the xcb platform), set up by keyboard
// as the owner would: pictures of the company settings' pages and of a user's rights are kept in
// the build tree (the settings' pages, a user's rights, the users list and a blocked user).

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "admin/FormulariosAdmin.h"
#include "admin/configuracao/TFrmConfigEmpresa.h"
#include "admin/usuarios/TFrmCadUsuario.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/EditBuffer.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/FotografiaTela.h"

namespace {

// The build-directory macro is joined to the literal at compile time, so the pictures go under the
// build tree's test-output folder.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class AdminXvfb : public CadastroTesteBase
{
protected:
    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        // The password iteration count is lowered for the test and set back to 0 in TearDown.
        TSenhaUsuario::DefinirIteracoes(1000);
        // Users created here are numbered from 100.
        executar(QStringLiteral("ALTER TABLE CAD_USUARIO ALTER CODIGO RESTART WITH 100"));
        // Company 1 gets a document, state, city and state registration, so the settings pages
        // open filled.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CNPJ = '11.222.333/0001-81', END_UF = 'SP', "
                                "END_IDCIDADE = 3550308, INSC_ESTADUAL = '110042490114' WHERE EMPRESA = 1"));
        // A terminal named CAIXA01 for company 1 gives the terminal page a row to show.
        executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (NOME, EMPRESA) VALUES ('CAIXA01', 1)"));
        entrarComoAdministrador();
        empresa.DefinirEmpresaAtiva(1);
    }
    void TearDown() override
    {
        // janela is a QPointer: if the window was already deleted it reads null and the delete
        // does nothing.
        delete janela.data();
        TSenhaUsuario::DefinirIteracoes(0);
    }

    // Keeps the window for TearDown, gives every picture the same 960×760 size and waits until the
    // X server has exposed it. The window is then made active so key clicks reach its focus
    // widget.
    void mostrar(TfrmUniversal* AJanela)
    {
        janela = AJanela;
        AJanela->resize(960, 760);
        AJanela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(AJanela));
        AJanela->activateWindow();
        QApplication::setActiveWindow(AJanela);
    }

    QPointer<TfrmUniversal> janela;
};

} // namespace

TEST_F(AdminXvfb, PicturesOfTheSettingsAndOfAUsersRights)
{
    // The pictures need the real X platform; under any other platform the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    {
        auto* j = static_cast<TFrmConfigEmpresa*>(CriarFrmConfigEmpresa(nullptr));
        mostrar(j);
        auto* razao = j->findChild<TCampoTexto*>(QStringLiteral("RAZAO_SOCIAL"));
        razao->setFocus();
        razao->selectAll();
        QTest::keyClicks(razao, QStringLiteral("LOJA MODELO LTDA"));
        FotografarJanela(j, kPasta, QStringLiteral("config-empresa.png"));
        j->PgParametros->setCurrentWidget(j->TabCertificado);
        FotografarJanela(j, kPasta, QStringLiteral("config-certificado.png"));
        // The fourth page of PgParametros is shown before TabSheet3 is chosen inside PgTerminal.
        j->PgParametros->setCurrentIndex(3);
        j->PgTerminal->setCurrentWidget(j->TabSheet3);
        FotografarJanela(j, kPasta, QStringLiteral("config-terminal.png"));
        // Escape plus processEvents lets the window handle its close first; the QPointer makes the
        // following delete a no-op if closing already destroyed it.
        QTest::keyClick(j, Qt::Key_Escape);
        QApplication::processEvents();
        delete janela.data();
    }
    {
        auto* j = static_cast<TFrmCadUsuario*>(CriarFrmCadUsuario(nullptr));
        mostrar(j);
        // F2 on whatever widget has focus starts an insertion, and the assert checks that the form
        // really entered efInclusao.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        ASSERT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
        // Name and login go straight into QryCadastro, while the password is put into both
        // password boxes.
        j->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("ANA CAIXA"));
        j->QryCadastro->setValue(QStringLiteral("USERNAME"), QStringLiteral("ANA"));
        for (QLineEdit* senha : {j->EditSenha, j->EditSenhaConfirma})
            senha->setText(QStringLiteral("ABC123"));
        j->btnSalvarClick();
        ASSERT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
        // DefinirPesquisa with "ANA" and 2, then Localizar, lists the saved user in the grid so F3
        // can open it for editing.
        j->Logica().DefinirPesquisa(QStringLiteral("ANA"), 2);
        j->Logica().Localizar();
        j->JvDBGrid1->setFocus();
        QTest::keyClick(j->JvDBGrid1, Qt::Key_F3);
        j->TreeViewPermissoes->setFocus();
        j->TreeViewPermissoes->setCurrentItem(j->TreeViewPermissoes->topLevelItem(0));
        // The yes is set before Return so that any question Return raises is accepted. The first
        // entry of the tree's second group must then read as checked.
        tela.answer(true);
        QTest::keyClick(j->TreeViewPermissoes, Qt::Key_Return);
        EXPECT_EQ(j->TreeViewPermissoes->topLevelItem(0)->child(1)->child(0)->text(0), QStringLiteral("☑ Visualizar"));
        j->TreeViewPermissoes->topLevelItem(0)->child(1)->setExpanded(true);
        FotografarJanela(j, kPasta, QStringLiteral("usuarios-permissoes.png"));
        // Blocked by the login after three wrong passwords: the edit page says so and offers
        // "Desbloquear".
        tela.answer(true);
        // Cancelling the edit uses the yes set above. The user is then blocked directly in the
        // table, in the state three failed logins leave.
        j->btnCancelarClick();
        executar(QStringLiteral("UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM', DATA_BLOQUEIO = CURRENT_DATE, "
                                "TENTATIVAS_LOGIN = 3 WHERE USERNAME = 'ANA'"));
        // Localizar reloads the grid so it shows the blocked row.
        j->Logica().Localizar();
        j->JvDBGrid1->setFocus();
        FotografarJanela(j, kPasta, QStringLiteral("usuarios-lista.png"));
        QTest::keyClick(j->JvDBGrid1, Qt::Key_F3);
        ASSERT_EQ(j->EstadoAtual(), TEstadoFormulario::efEdicao);
        // btnDesbloquear is expected visible on the edit page of a blocked user.
        EXPECT_TRUE(j->btnDesbloquear->isVisible());
        FotografarJanela(j, kPasta, QStringLiteral("usuarios-bloqueio.png"));
    }
}
