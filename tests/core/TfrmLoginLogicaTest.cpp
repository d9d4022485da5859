/*
 * Tests the login logic against a test database: the order of the field checks, the user lookups,
 * attempt counting and blocking, the upgrade of old-form passwords, the company list, cancelling,
 * and a config file that cannot be written. The fixture makes two companies and user 5 "caixa"
 * whose password is "Senha 1". Each test calls Entrar or another method of `logica` and then reads
 * the results back. It reads the messages through the recording presenter `tela`, the columns of
 * the user row through `coluna`, the `usuario` and `empresa` sessions, and the ini file.
 * `mensagens` empties the recorder, so each check sees only what the last call showed.
 */
#include "core/TfrmLoginLogica.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/TInfFile.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

// The refusal shown when a user already marked as blocked tries to log in, whatever the password.
const QString kBloqueado = QStringLiteral("Usuário bloqueado por excesso de tentativas.\r\nContate o administrador");

class LoginLogicaTest : public TestSessoes
{
protected:
    void SetUp() override
    {
        // Sets the hash iterations to 1 before any hash below is made, so that both the stored
        // hashes and the verifications use it. TearDown sets the value back so the next test does
        // not inherit it.
        TSenhaUsuario::DefinirIteracoes(1);
        inserirEmpresa(1, QStringLiteral("MATRIZ"));
        inserirEmpresa(2, QStringLiteral("FILIAL"));
        // The main user of every test; `coluna` reads this row, code 5, unless told otherwise.
        criarUsuario(5, QStringLiteral("caixa"), TSenhaUsuario::GerarHashSenha(QStringLiteral("Senha 1")));
    }
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }

    // The NOME column gets the login upper-cased and USERNAME gets it as given. Every user is an
    // OPERADOR of company 1, active and not blocked unless the last two arguments say otherwise.
    void criarUsuario(int codigo, const QString& login, const QString& senha, const QString& ativo = QStringLiteral("SIM"),
                      const QString& bloqueado = QStringLiteral("NAO"))
    {
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA, NIVEL, FK_EMPRESA, ATIVO, "
                                "BLOQUEADO) VALUES (:C, :N, :U, :S, 'OPERADOR', 1, :A, :B)"),
                 {{"C", codigo}, {"N", login.toUpper()}, {"U", login}, {"S", senha}, {"A", ativo}, {"B", bloqueado}});
    }

    // The texts of the messages shown since the last call.
    QStringList mensagens()
    {
        QStringList textos;
        for (const RecordingPresenter::Call& c : tela.messages())
            textos.append(c.text);
        // Clearing here is what limits the next call to the messages that come after this one.
        tela.clear();
        return textos;
    }

    // Returns the column of the user row as text. The column name is joined into the SQL, so only
    // fixed column names from the tests belong here.
    QString coluna(const QString& nome, int codigo = 5)
    {
        return valor(QStringLiteral("SELECT ") + nome + QStringLiteral(" FROM CAD_USUARIO WHERE CODIGO = :C"),
                     {{"C", codigo}});
    }

    // Declared before `logica` because members are built in declaration order, and `logica` keeps
    // a reference to this object.
    TInfFile ini{DataRoot::path(QStringLiteral("config.ini"))};
    TfrmLoginLogica logica{dm.DBConexao, ini};
};

// Each row fails one check, and that check is the first one to fail in order: user, then password,
// then company, then user length. For example, "ab" with an empty password reports the password
// and not the short name. " ab " trims to two characters, which is fewer than 3, so the user field
// is reported.
TEST_F(LoginLogicaTest, FieldChecksInOrder)
{
    struct Caso
    {
        const char* usuario;
        const char* senha;
        int empresa;
        TCampoLogin campo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", "x", 1, TCampoLogin::clUsuario, "Por favor, informe seu usuário"},
        {"   ", "", 0, TCampoLogin::clUsuario, "Por favor, informe seu usuário"},
        {"caixa", " ", 1, TCampoLogin::clSenha, "Por favor, informe sua senha"},
        {"ab", "", 1, TCampoLogin::clSenha, "Por favor, informe sua senha"},
        {"caixa", "x", 0, TCampoLogin::clEmpresa, "Por favor, selecione uma empresa"},
        {"ab", "x", -1, TCampoLogin::clEmpresa, "Por favor, selecione uma empresa"},
        {" ab ", "x", 1, TCampoLogin::clUsuario, "O usuário deve ter pelo menos 3 caracteres"},
    };
    // Every failed field check returns the field to focus and shows exactly one message.
    for (const Caso& c : casos) {
        EXPECT_EQ(logica.Entrar(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha), c.empresa), c.campo)
            << c.mensagem;
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    // Field failures neither count an attempt nor create the ini file.
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("0"));
    EXPECT_FALSE(ini.ArquivoINIExiste());
}

// Adds user 6, which is inactive, and user 7, which is blocked. The lookup ignores case, because
// "INATIVO" finds "inativo", but it does not trim, so "caixa " is not found. The password is
// compared exactly, so "senha 1" is wrong.
TEST_F(LoginLogicaTest, UserChecksInOrder)
{
    criarUsuario(6, QStringLiteral("inativo"), TSenhaUsuario::GerarHashSenha(QStringLiteral("x")), QStringLiteral("NAO"));
    criarUsuario(7, QStringLiteral("travado"), TSenhaUsuario::GerarHashSenha(QStringLiteral("x")), QStringLiteral("SIM"),
                 QStringLiteral("SIM"));
    struct Caso
    {
        const char* usuario;
        const char* senha;
        QString mensagem;
    };
    const Caso casos[] = {
        {"fulano", "x", QStringLiteral("Usuário não encontrado")},
        // The field checks trim, the queries do not.
        {"caixa ", "Senha 1", QStringLiteral("Usuário não encontrado")},
        {"INATIVO", "x", QStringLiteral("Usuário inativo. Contate o administrador")},
        {"travado", "x", kBloqueado},
        {"caixa", "senha 1", QStringLiteral("Senha incorreta")},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(logica.Entrar(QString::fromUtf8(c.usuario), QString::fromUtf8(c.senha), 1), TCampoLogin::clSenha)
            << c.usuario;
        EXPECT_EQ(mensagens(), QStringList{c.mensagem}) << c.usuario;
        // No failed lookup starts a user or company session.
        EXPECT_FALSE(usuario.EstaLogado());
        EXPECT_FALSE(empresa.EmpresaSelecionada());
    }
    // Only the wrong password on the existing active user counts. The unknown, inactive and
    // blocked users leave the counter of row 5 at 1.
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("1"));

    // The user name in any case, the password exactly as typed: both sessions active, the
    // attempts back to 0, the access on the row and the company remembered.
    EXPECT_EQ(logica.Entrar(QStringLiteral("CaIxA"), QStringLiteral("Senha 1"), 2), TCampoLogin::clNenhum);
    // A successful login shows no message at all.
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_TRUE(usuario.EstaLogado());
    EXPECT_EQ(usuario.UsuarioID(), 5);
    // The session keeps the login exactly as typed, not as it is stored.
    EXPECT_EQ(usuario.LoginUsuario(), QStringLiteral("CaIxA"));
    EXPECT_EQ(logica.UsuarioID(), 5);
    EXPECT_EQ(empresa.DadosEmpresa().EMPRESA, 2);
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("0"));
    EXPECT_EQ(coluna(QStringLiteral("ONLINE")), QStringLiteral("SIM"));
    // The last access date is compared with the server's CURRENT_DATE, not with the test machine's
    // clock.
    EXPECT_EQ(coluna(QStringLiteral("DATA_ULTIMO_ACESSO")), valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")));
    // The chosen company is written to the ini file and is also returned by UltimaEmpresa.
    EXPECT_EQ(ini.CarregarUltimaEmpresa().CodigoEmpresa, 2);
    EXPECT_EQ(logica.UltimaEmpresa(), 2);
}

// The first two wrong passwords leave the user unblocked. The third sets BLOQUEADO to SIM, the
// counter to 3 and DATA_BLOQUEIO to today.
TEST_F(LoginLogicaTest, ThirdWrongPasswordBlocks)
{
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(logica.Entrar(QStringLiteral("caixa"), QStringLiteral("errada"), 1), TCampoLogin::clSenha);
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Senha incorreta")});
        EXPECT_EQ(coluna(QStringLiteral("BLOQUEADO")), QStringLiteral("NAO"));
    }
    EXPECT_EQ(logica.Entrar(QStringLiteral("caixa"), QStringLiteral("errada"), 1), TCampoLogin::clSenha);
    // On the third attempt the blocking notice comes before "Senha incorreta", and both are shown
    // in that order.
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Usuário bloqueado após 3 tentativas.\r\nContate o administrador."),
                                        QStringLiteral("Senha incorreta")}));
    EXPECT_EQ(coluna(QStringLiteral("BLOQUEADO")), QStringLiteral("SIM"));
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("3"));
    EXPECT_EQ(coluna(QStringLiteral("DATA_BLOQUEIO")), valor(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")));
    // Blocked: even the right password is refused before it is checked, and not counted.
    EXPECT_EQ(logica.Entrar(QStringLiteral("caixa"), QStringLiteral("Senha 1"), 1), TCampoLogin::clSenha);
    EXPECT_EQ(mensagens(), QStringList{kBloqueado});
    // The refused attempt on a blocked user leaves the counter at 3.
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("3"));
    EXPECT_FALSE(usuario.EstaLogado());
}

// The counter cannot be reset (another attachment holds the user's row): the login goes on,
// and the log says why the counter stayed.
TEST_F(LoginLogicaTest, CounterThatCannotBeResetIsLogged)
{
    // The counter starts at 2, so finding 2 afterwards shows that no reset happened.
    executar(QStringLiteral("UPDATE CAD_USUARIO SET TENTATIVAS_LOGIN = 2 WHERE CODIGO = 5"));
    // A second attachment updates the row inside a transaction that is not committed, so the row
    // stays locked while ValidarUsuario runs.
    Connection outra;
    outra.open(banco.banco().params());
    Transaction trava(outra);
    trava.start();
    Query q(outra, QStringLiteral("UPDATE CAD_USUARIO SET NOME = NOME WHERE CODIGO = 5"));
    q.setTransaction(&trava);
    q.execute();

    // Validation still succeeds although the counter could not be reset.
    EXPECT_TRUE(logica.ValidarUsuario(QStringLiteral("caixa"), QStringLiteral("Senha 1")));
    // The lock is released only after the call, so the reset fails during the whole login.
    trava.rollback();
    outra.close();

    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("2"));
    // Exactly one log line must name the reset failure. If the count is wrong, the whole log is
    // printed to help diagnose it.
    const QStringList linhas = linhasLogSistema().filter(QStringLiteral("ERRO_ZERAR_TENTATIVAS"));
    ASSERT_EQ(linhas.size(), 1) << linhasLogSistema().join(u'\n').toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("SEGURANCA|LOGIN|ERRO_ZERAR_TENTATIVAS|caixa: "))) << linhas[0].toStdString();
}

// A NULL counter is taken as 0, so one wrong password stores 1.
TEST_F(LoginLogicaTest, NullCounterCountsOne)
{
    executar(QStringLiteral("UPDATE CAD_USUARIO SET TENTATIVAS_LOGIN = NULL WHERE CODIGO = 5"));
    EXPECT_EQ(logica.Entrar(QStringLiteral("caixa"), QStringLiteral("errada"), 1), TCampoLogin::clSenha);
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("1"));
}

// The password is stored in the older cipher form. The first login succeeds and rewrites it as a
// "$pbkdf2-sha256$" hash of the same password. A second login leaves that hash as it is, and
// typing the stored hash as the password is refused.
TEST_F(LoginLogicaTest, OldFormPasswordLogsInOnceAndBecomesAHash)
{
    criarUsuario(8, QStringLiteral("antigo"), TCriptografia::Criptografar(QStringLiteral("123456"), QString()));
    EXPECT_EQ(logica.Entrar(QStringLiteral("antigo"), QStringLiteral("123456"), 1), TCampoLogin::clNenhum);
    const QString guardada = coluna(QStringLiteral("SENHA"), 8);
    EXPECT_TRUE(guardada.startsWith(QStringLiteral("$pbkdf2-sha256$"))) << guardada.toStdString();
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("123456"), guardada).Confere);
    // Ends the session so that the next Entrar starts logged out.
    usuario.EncerrarSessao();
    EXPECT_EQ(logica.Entrar(QStringLiteral("antigo"), QStringLiteral("123456"), 1), TCampoLogin::clNenhum);
    // The stored value is unchanged, so the hash is not rewritten on each login.
    EXPECT_EQ(coluna(QStringLiteral("SENHA"), 8), guardada);
    // The cipher text itself is no password.
    usuario.EncerrarSessao();
    EXPECT_EQ(logica.Entrar(QStringLiteral("antigo"), guardada, 1), TCampoLogin::clSenha);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Senha incorreta")});
}

// The companies come in ID order, described as "(code) name (city)", with empty parentheses when
// the city is missing. UltimaEmpresa is 0 while no company has been remembered.
TEST_F(LoginLogicaTest, CompaniesOfferedAndCancel)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_CIDADE = 'LONDRINA' WHERE EMPRESA = 1"));
    const QList<TEmpresaLogin> empresas = logica.CarregarEmpresas();
    ASSERT_EQ(empresas.size(), 2);
    EXPECT_EQ(empresas.at(0).ID, 1);
    EXPECT_EQ(empresas.at(0).DADOS, QStringLiteral("(1) MATRIZ (LONDRINA)"));
    EXPECT_EQ(empresas.at(1).DADOS, QStringLiteral("(2) FILIAL ()"));
    EXPECT_EQ(logica.UltimaEmpresa(), 0);

    ASSERT_EQ(logica.Entrar(QStringLiteral("caixa"), QStringLiteral("Senha 1"), 1), TCampoLogin::clNenhum);
    // Sets the answer to the next confirmation question before Cancelar asks it.
    tela.answer(false);
    // Answering no makes Cancelar return false, yet both sessions are already ended.
    EXPECT_FALSE(logica.Cancelar());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().text, QStringLiteral("Deseja realmente sair do sistema?"));
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Confirmação"));
    EXPECT_FALSE(usuario.EstaLogado());
    EXPECT_FALSE(empresa.EmpresaSelecionada());
    tela.answer(true);
    EXPECT_TRUE(logica.Cancelar());

    // The password starts hidden, and each AlternarSenha flips it and returns the new state.
    EXPECT_FALSE(logica.SenhaVisivel());
    EXPECT_TRUE(logica.AlternarSenha());
    EXPECT_FALSE(logica.AlternarSenha());
}

// The data folder refuses config.ini (a full disk; here config.ini's place is taken by a folder,
// which refuses every write as a full disk does): the login is told the company cannot be
// remembered and succeeds all the same.
TEST_F(LoginLogicaTest, MesmaVersao_DiscoCheioNoLoginAvisaEEntra)
{
    // A folder created at the path of config.ini makes every write of that file fail.
    ASSERT_TRUE(QDir().mkpath(DataRoot::path(QStringLiteral("config.ini"))));
    // The login still succeeds and shows a single notice.
    EXPECT_EQ(logica.Entrar(QStringLiteral("caixa"), QStringLiteral("Senha 1"), 2), TCampoLogin::clNenhum);
    const QStringList textos = mensagens();
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos.first().contains(QStringLiteral("A empresa escolhida não pôde ser lembrada para o próximo "
                                                         "login (o disco está cheio ou não aceita gravação):\r\n")))
        << textos.first().toStdString();
    EXPECT_TRUE(textos.first().endsWith(QStringLiteral("\r\nO login continua normalmente.")));
    EXPECT_TRUE(usuario.EstaLogado());
    EXPECT_EQ(usuario.UsuarioID(), 5);
    // The reset of the attempts counter still takes place.
    EXPECT_EQ(coluna(QStringLiteral("TENTATIVAS_LOGIN")), QStringLiteral("0"));
}

} // namespace
