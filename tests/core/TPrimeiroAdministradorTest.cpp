/*
 * Tests the setup of the first administrator account. Validar reports the first failed check as
 * text and returns an empty string when every check passes. Gravar then stores user code 1 as an
 * administrator of the lowest-coded company, with a password hash that verifies only against the
 * exact password. SemUsuarios reports whether the user table is still empty.
 */
#include "core/TPrimeiroAdministrador.h"

#include <gtest/gtest.h>

#include "platform/crypto/TSenhaUsuario.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

class PrimeiroAdministradorTest : public TestSessoes
{
protected:
    // The iteration count is global state of TSenhaUsuario, so each test sets it here and TearDown
    // puts it back, keeping tests independent.
    void SetUp() override { TSenhaUsuario::DefinirIteracoes(1); }
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }
};

TEST_F(PrimeiroAdministradorTest, ChecksInOrder)
{
    struct Caso
    {
        const char* usuario;
        const char* senha;
        const char* confirma;
        const char* falha;
    };
    // Checks run in this order, and only the first failure is reported. A blank user such as "  "
    // counts as empty, and "ab" has 2 characters, below the minimum of 3. A password of spaces
    // counts as empty, but " segredo" with a leading space is accepted. The comparison is
    // case-sensitive, so "segredo" and "Segredo" differ. The mismatch text holds two lines joined
    // by CRLF.
    const Caso casos[] = {
        {"", "x", "x", "Digite o usuário!"},
        {"  ", "", "", "Digite o usuário!"},
        {"ab", "", "", "O usuário deve ter pelo menos 3 caracteres"},
        {"dono", "", "", "Digite a senha!"},
        {"dono", "   ", "   ", "Digite a senha!"},
        {"dono", "segredo", "", "confirme a senha!"},
        {"dono", "segredo", "Segredo", "Senhas são diferentes!\r\nSenhas devem ser iguais!"},
        {"dono", " segredo", " segredo", ""},
    };
    for (const Caso& c : casos) {
        // A fresh object for each case, so no field set by an earlier case leaks into the next
        // one.
        TPrimeiroAdministrador a;
        a.Usuario = QString::fromUtf8(c.usuario);
        a.Senha = QString::fromUtf8(c.senha);
        a.ConfirmaSenha = QString::fromUtf8(c.confirma);
        EXPECT_EQ(a.Validar(), QString::fromUtf8(c.falha)) << c.usuario << "/" << c.senha;
    }
}

TEST_F(PrimeiroAdministradorTest, InsertsUserOneAsAdministratorOfTheFirstCompany)
{
    inserirEmpresa(3, QStringLiteral("MATRIZ"));
    inserirEmpresa(4, QStringLiteral("FILIAL"));
    EXPECT_TRUE(TPrimeiroAdministrador::SemUsuarios(dm.DBConexao));
    TPrimeiroAdministrador a;
    a.Nome = QStringLiteral("José da Silva");
    a.Usuario = QStringLiteral(" jose ");
    a.Senha = QStringLiteral("Pão de Queijo");
    a.ConfirmaSenha = a.Senha;
    // Gravar returns the new user's code, 1 even though no user existed before.
    EXPECT_EQ(a.Gravar(dm.DBConexao), 1);
    EXPECT_FALSE(TPrimeiroAdministrador::SemUsuarios(dm.DBConexao));
    // The name is upper-cased and the login is trimmed and upper-cased (" jose " becomes "JOSE").
    // FK_EMPRESA is 3, the lower of the two company codes 3 and 4.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME || '|' || USERNAME || '|' || NIVEL || '|' || ATIVO || '|' || BLOQUEADO "
                                   "|| '|' || TENTATIVAS_LOGIN || '|' || FK_EMPRESA FROM CAD_USUARIO WHERE CODIGO = 1")),
              QStringLiteral("JOSÉ DA SILVA|JOSE|ADMIN|SIM|NAO|0|3"));
    const QString senha = valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO WHERE CODIGO = 1"));
    // The hash verifies only with the exact case, and FormaAntiga false shows it was stored in the
    // current format.
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("Pão de Queijo"), senha).Confere);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("pão de queijo"), senha).Confere);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("Pão de Queijo"), senha).FormaAntiga);
}

} // namespace
