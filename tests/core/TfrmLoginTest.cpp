/*
 * Drives the real login dialog with QTest keys and clicks, and checks it against the same sessions
 * and ini file as the logic. The first test logs in by keyboard alone. It picks a company, moves
 * focus with Enter, survives a wrong password and is accepted. A new dialog then offers the
 * remembered company first. The second test shows that Escape asks before leaving: answering no
 * keeps the window but ends the sessions, and answering yes rejects the dialog. It also shows that
 * the eye label toggles whether the password is visible. The fixture holds companies 1 and 2 and
 * user 5 "maria" with the password "Abc 123".
 */
#include "core/TfrmLogin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

class LoginTest : public TestSessoes
{
protected:
    void SetUp() override
    {
        // Hashes made here and verified by the dialog both use 1 iteration; TearDown sets the
        // value back.
        TSenhaUsuario::DefinirIteracoes(1);
        inserirEmpresa(1, QStringLiteral("MATRIZ"));
        inserirEmpresa(2, QStringLiteral("FILIAL"));
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA) "
                                "VALUES (5, 'MARIA', 'maria', :S, 'OPERADOR', 1)"),
                 {{"S", TSenhaUsuario::GerarHashSenha(QStringLiteral("Abc 123"))}});
    }
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }

    TInfFile ini{DataRoot::path(QStringLiteral("config.ini"))};
};

TEST_F(LoginTest, KeyboardAloneLogsInAndRemembersTheCompany)
{
    {
        TfrmLogin login(dm.DBConexao, ini);
        login.show();
        // Makes the dialog the active window so that key events reach it and focusWidget reports
        // the right widget.
        QApplication::setActiveWindow(&login);
        EXPECT_EQ(login.windowTitle(), QStringLiteral("Login - Zavo ERP Fiscal"));
        EXPECT_EQ(login.edtSenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(login.lblMostrarSenha->text(), QStringLiteral("👁"));
        ASSERT_EQ(login.cbxEmpresa->count(), 2);
        EXPECT_EQ(QApplication::focusWidget(), login.edtUsuario);
        // Choose the second company by keyboard, then back to the user name.
        QTest::keyClick(login.cbxEmpresa, Qt::Key_Down);
        EXPECT_EQ(login.cbxEmpresa->currentData().toInt(), 2);
        login.edtUsuario->setFocus();

        // Enter on an empty user name stays there.
        QTest::keyClick(login.edtUsuario, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), login.edtUsuario);
        // Typed in upper case while the row holds "maria"; the lookup ignores case.
        QTest::keyClicks(login.edtUsuario, QStringLiteral("MARIA"));
        QTest::keyClick(login.edtUsuario, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), login.edtSenha);
        // "Abc 12" is one character short. The wrong password is cleared and keeps the focus, and
        // the button comes back enabled with its normal text.
        QTest::keyClicks(login.edtSenha, QStringLiteral("Abc 12"));
        QTest::keyClick(login.edtSenha, Qt::Key_Return);
        EXPECT_EQ(tela.messages().size(), 1);
        EXPECT_EQ(tela.messages().first().text, QStringLiteral("Senha incorreta"));
        EXPECT_TRUE(login.edtSenha->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), login.edtSenha);
        EXPECT_EQ(login.btnEntrar->text(), QStringLiteral("ENTRAR"));
        EXPECT_TRUE(login.btnEntrar->isEnabled());

        QTest::keyClicks(login.edtSenha, QStringLiteral("Abc 123"));
        QTest::keyClick(login.edtSenha, Qt::Key_Return);
        // The right password accepts the dialog and hides it.
        EXPECT_EQ(login.result(), QDialog::Accepted);
        EXPECT_FALSE(login.isVisible());
    }
    EXPECT_TRUE(usuario.EstaLogado());
    EXPECT_EQ(usuario.UsuarioID(), 5);
    EXPECT_TRUE(empresa.EmpresaSelecionada());
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 2);
    EXPECT_EQ(ini.CarregarUltimaEmpresa().CodigoEmpresa, 2);

    // The next login offers that company first, with empty credentials.
    usuario.EncerrarSessao();
    // A new dialog preselects the company stored in the ini file, with the user name empty.
    TfrmLogin outra(dm.DBConexao, ini);
    outra.show();
    EXPECT_EQ(outra.cbxEmpresa->currentData().toInt(), 2);
    EXPECT_TRUE(outra.edtUsuario->text().isEmpty());
}

TEST_F(LoginTest, EscapeAsksAndNoKeepsTheWindowWithEmptySessions)
{
    // Logs in through the logic first, so the test can see Escape end both sessions even when the
    // answer is no.
    ASSERT_TRUE(TfrmLoginLogica(dm.DBConexao, ini).Entrar(QStringLiteral("maria"), QStringLiteral("Abc 123"), 1) ==
                TCampoLogin::clNenhum);
    ASSERT_TRUE(usuario.EstaLogado());

    TfrmLogin login(dm.DBConexao, ini);
    login.show();
    QApplication::setActiveWindow(&login);
    QTest::keyClicks(login.edtUsuario, QStringLiteral("mar"));
    // Sets the answer to the exit question that Escape asks.
    tela.answer(false);
    QTest::keyClick(login.edtUsuario, Qt::Key_Escape);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().text, QStringLiteral("Deseja realmente sair do sistema?"));
    // Answering no keeps the window open, but the sessions are already ended.
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(usuario.EstaLogado());
    EXPECT_FALSE(empresa.EmpresaSelecionada());

    // The eye shows and hides the password.
    QTest::mouseClick(login.lblMostrarSenha, Qt::LeftButton);
    EXPECT_EQ(login.edtSenha->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(login.lblMostrarSenha->text(), QStringLiteral("👁🗨"));
    QTest::mouseClick(login.lblMostrarSenha, Qt::LeftButton);
    EXPECT_EQ(login.edtSenha->echoMode(), QLineEdit::Password);

    // Answering yes rejects and hides the dialog.
    tela.answer(true);
    QTest::keyClick(login.edtSenha, Qt::Key_Escape);
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.isVisible());
}

} // namespace
