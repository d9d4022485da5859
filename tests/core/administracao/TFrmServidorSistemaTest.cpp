/*
 * Tests the window that edits the database server settings in config.ini. SetUp writes a network
 * server, database, port and user to that file before creating the window, so the window loads
 * them when it opens. The tests then drive the window's edits, buttons and keys, and read the file
 * back key by key or byte by byte. The program's forced shut-down is swapped for a counter, so a
 * test can check whether saving ended the program. Connection tests need a real server and skip
 * when none is configured.
 */
#include "core/administracao/TFrmServidorSistema.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/TInfFile.h"
#include "core/TdmConexao.h"
#include "core/administracao/EncerramentoPrograma.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Checkpoint.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/LocalListener.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"
#include "tests/support/TestSessoes.h"
#include "tests/support/TestServer.h"

namespace {

// The window on a data root whose config.ini names a server, an administrator logged in (shown
// by no name, so the messages read as the window gives them); the forced shut-down is counted.
class ServidorSistema : public TestSessoes
{
protected:
    // The session, the config file and the shut-down hook all exist before the window is created,
    // because the window reads the file and the session when it is built.
    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("MERCADO"));
        inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(1, QString(), QStringLiteral("dono"));
        TDadosBancoDados dados;
        dados.Endereco = QStringLiteral("servidor-da-loja");
        dados.BancoDados = QStringLiteral("/dados/Zavo.FDB");
        dados.Porta = 3051;
        dados.TipoConexao = QStringLiteral("REDE");
        // This overload is given no password, so the file starts with no stored password. GERENTE
        // is then written on its own as the previous user.
        config().GravarConfigBancoDados(dados);
        config().GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Usuario"), QStringLiteral("GERENTE"));
        // The lambda captures this, so TearDown clears the hook before the fixture is destroyed.
        DefinirForcarFechamento([this] { ++FFechamentos; });
        janela.reset(CriarFormulario<TFrmServidorSistema>(nullptr));
        // The unique_ptr owns the window. Without this, closing it would let Qt delete it under
        // the pointer, and the tests could not show it again after Cancel or Esc.
        janela->setAttribute(Qt::WA_DeleteOnClose, false);
        janela->show();
    }
    void TearDown() override { DefinirForcarFechamento({}); }

    // A new object on each call, so every read sees what is on disk now.
    static TInfFile config() { return TInfFile(DataRoot::path(QStringLiteral("config.ini"))); }
    // Raw bytes, so a test can compare the whole file before and after, or search it for a typed
    // password. Returns an empty array when the file cannot be opened.
    static QByteArray arquivo()
    {
        QFile f(DataRoot::path(QStringLiteral("config.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The "<ausente>" default tells a missing key apart from a key saved as empty.
    static QString chave(const char* nome)
    {
        return IniFile(DataRoot::path(QStringLiteral("config.ini")))
            .readString(QStringLiteral("PARAMETROS"), QString::fromLatin1(nome), QStringLiteral("<ausente>"));
    }

    int FFechamentos = 0;
    std::unique_ptr<TFrmServidorSistema> janela;
};

TEST_F(ServidorSistema, MostraOArquivoSemSenha)
{
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Conectar Firebird"));
    EXPECT_EQ(janela->EditServidor->text(), QStringLiteral("servidor-da-loja"));
    EXPECT_EQ(janela->EditLocalDB->text(), QStringLiteral("/dados/Zavo.FDB"));
    EXPECT_EQ(janela->EditPorta->text(), QStringLiteral("3051"));
    EXPECT_EQ(janela->editUsurario->text(), QStringLiteral("GERENTE"));
    EXPECT_TRUE(janela->EditSenha->text().isEmpty());
    EXPECT_EQ(janela->EditSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(janela->CodigoFuncionalidade(), QStringLiteral("FrmServidorSistema"));
}

TEST_F(ServidorSistema, TipoDeConexaoPeloServidor)
{
    const std::pair<const char*, const char*> casos[] = {
        {"LocalHost", "LOCAL"}, {"localhost", "LOCAL"}, {"127.0.0.1", "LOCAL"}, {"", "LOCAL"}, {"   ", "LOCAL"},
        {"servidor-da-loja", "REDE"}, {"192.168.0.10", "REDE"}, {"127.0.0.2", "REDE"}, {"localhost.local", "REDE"}};
    for (const auto& [servidor, tipo] : casos) {
        janela->EditServidor->setText(QString::fromLatin1(servidor));
        janela->GravarConfiguracao();
        EXPECT_EQ(chave("TipoConexao"), QString::fromLatin1(tipo)) << servidor;
        // The server is stored trimmed, so "   " is saved as "" and is also LOCAL.
        EXPECT_EQ(chave("Server"), QString::fromLatin1(servidor).trimmed()) << servidor;
    }
}

TEST_F(ServidorSistema, PortaInvalidaUsuarioVazioEOkQueEncerra)
{
    janela->EditServidor->setText(QStringLiteral("127.0.0.1"));
    janela->EditLocalDB->setText(QStringLiteral("/var/lib/firebird/3.0/data/Zavo.FDB"));
    janela->EditPorta->setText(QStringLiteral("abc"));
    janela->editUsurario->setText(QStringLiteral("  "));
    janela->EditSenha->setText(QStringLiteral("Segredo#Digitado"));
    QTest::mouseClick(janela->BtnOk, Qt::LeftButton);

    // A port that is not a number, here "abc", is saved as 3050.
    EXPECT_EQ(chave("Porta"), QStringLiteral("3050"));
    EXPECT_EQ(chave("Server"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(chave("Database"), QStringLiteral("/var/lib/firebird/3.0/data/Zavo.FDB"));
    EXPECT_EQ(chave("TipoConexao"), QStringLiteral("LOCAL"));
    // A blank user keeps the user already in the file.
    EXPECT_EQ(chave("Usuario"), QStringLiteral("GERENTE"));
    // The typed password must not appear in plain text anywhere in the file.
    EXPECT_FALSE(arquivo().contains("Segredo#Digitado"));
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().text, QStringLiteral("Execute-o novamente, para carregar as configurações adequadas."));
    EXPECT_EQ(tela.messages().constFirst().messageTitle, QStringLiteral("O Sistema será fechado."));
    EXPECT_EQ(FFechamentos, 1);
    EXPECT_FALSE(janela->isVisible());
}

// Saved by F5, the settings reach the disk in one write: a program killed at any instant leaves
// the old settings or the new ones whole, never the new server with the old database path. At
// the one write every key is already the new one.
TEST_F(ServidorSistema, NucleoSemPontaSolta_ConfiguracoesGravadasNumaSoVez)
{
    janela->EditServidor->setText(QStringLiteral("servidor-novo"));
    janela->EditLocalDB->setText(QStringLiteral("/novo/Zavo.FDB"));
    janela->EditPorta->setText(QStringLiteral("3060"));
    janela->editUsurario->setText(QStringLiteral("CAIXA"));
    QStringList vistos;
    // Runs at every named checkpoint and acts only on "ini.gravado". At that instant it reads all
    // five keys from disk and joins them with '|'. One entry proves one write, and its values
    // prove every key was already new at that write.
    Checkpoint::setHandler([&vistos](const QString& ponto) {
        if (ponto != QLatin1String("ini.gravado"))
            return;
        QStringList valores;
        for (const char* nome : {"Server", "Database", "Porta", "TipoConexao", "Usuario"})
            valores << chave(nome);
        vistos << valores.join(u'|');
    });
    // F5 pressed in an edit saves as OK does, and ends the program.
    QTest::keyClick(janela->EditPorta, Qt::Key_F5);
    Checkpoint::setHandler({});

    // Port 3060 on server "servidor-novo" gives REDE.
    EXPECT_EQ(vistos, QStringList{QStringLiteral("servidor-novo|/novo/Zavo.FDB|3060|REDE|CAIXA")});
    EXPECT_EQ(FFechamentos, 1);
}

TEST_F(ServidorSistema, OkSemMudarNadaTambemEncerraEComF5)
{
    QTest::keyClick(janela->EditPorta, Qt::Key_F5);
    EXPECT_EQ(FFechamentos, 1);
    // Saving unchanged values still ends the program, and keeps the user as it was.
    EXPECT_EQ(chave("Usuario"), QStringLiteral("GERENTE"));
}

TEST_F(ServidorSistema, CancelarEEscNaoTocamNoArquivo)
{
    const QByteArray antes = arquivo();
    janela->EditServidor->setText(QStringLiteral("outro"));
    janela->EditPorta->setText(QStringLiteral("9999"));
    QTest::mouseClick(janela->BtnCancelar, Qt::LeftButton);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(arquivo(), antes);

    janela->show();
    janela->EditServidor->setText(QStringLiteral("outro"));
    QTest::keyClick(janela->EditServidor, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(arquivo(), antes);
    EXPECT_EQ(FFechamentos, 0);

    janela->show();
    // "Fechar" ends the program but, like Cancel and Esc, writes nothing.
    QTest::mouseClick(janela->btnfechar, Qt::LeftButton);
    EXPECT_EQ(FFechamentos, 1);
    EXPECT_EQ(arquivo(), antes);
}

TEST_F(ServidorSistema, TesteNoServidorDoFixture)
{
    const auto servidor = TestServer::params(QStringLiteral("ServidorSistema.fdb"));
    // Without a configured test server the test is skipped, with the reason given.
    if (!servidor)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    {
        // The Connection in this inner block is destroyed before the window connects.
        Connection criar;
        criar.createDatabase(*servidor);
    }
    janela->EditServidor->setText(servidor->server);
    janela->EditLocalDB->setText(servidor->database);
    janela->EditPorta->setText(QString::number(servidor->port));
    janela->editUsurario->setText(QStringLiteral("SYSDBA"));
    janela->EditSenha->setText(servidor->password);
    QTest::mouseClick(janela->BtnTestar, Qt::LeftButton);
    // The database file is removed right after the click, since only the message matters from here
    // on.
    QFile::remove(servidor->database);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().text, QStringLiteral("Sucesso na conexão com servidor"));
    EXPECT_EQ(tela.messages().constFirst().iconKind, QStringLiteral("AVISO"));
    // On success the result shows only in the message box, and the panel stays empty.
    EXPECT_TRUE(janela->PainelMsg->text().isEmpty());
}

TEST_F(ServidorSistema, PortaFechadaMostraOQueVerificarSemTocarNaConexaoDoPrograma)
{
    // The program's own connection: the test checks it stays open on the same database, so
    // "Testar" must use a connection of its own.
    TestDmConexao programa;
    const ConnectionParams antes = programa.dm().DBConexao.params();
    janela->EditServidor->setText(QStringLiteral("127.0.0.1"));
    janela->EditLocalDB->setText(QStringLiteral("/tmp/nenhum.fdb"));
    janela->EditPorta->setText(QString::number(LocalListener::closedPort()));
    janela->EditSenha->setText(QStringLiteral("Segredo#Digitado"));
    QTest::mouseClick(janela->BtnTestar, Qt::LeftButton);

    ASSERT_EQ(tela.messages().size(), 1);
    const RecordingPresenter::Call& m = tela.messages().constFirst();
    EXPECT_EQ(m.messageTitle, QStringLiteral("Falha na conexão com o servidor"));
    // The failure text is a fixed checklist followed by "Erro: " and the error the connection
    // returned.
    EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Verificar: \r\n - nome ou IP do servidor\r\n - firewall do "
                                                 "Windows/Linux (liberar a porta 3050)\r\n - nome do banco de "
                                                 "dados\r\n - Usuário e Senha do banco de dados\r\n\r\n Erro: ")))
        << m.text.toStdString();
    EXPECT_GT(m.text.size(), 160);
    // The typed password must not be echoed in the error text.
    EXPECT_FALSE(m.text.contains(QStringLiteral("Segredo#Digitado")));
    EXPECT_TRUE(programa.dm().EstaConectado());
    EXPECT_EQ(programa.dm().DBConexao.params().database, antes.database);
    EXPECT_TRUE(janela->PainelMsg->text().isEmpty());
}

// Saving the server settings changes where every start finds the database: the right to edit on
// this window, as it stands when "OK" is pressed; without it nothing is written and the program
// goes on.
TEST_F(ServidorSistema, MesmaVersao_GravarPedeODireitoDeEditarNaHora)
{
    // An operator allowed to view and edit this window.
    inserirUsuario(5, QStringLiteral("CAIXA"), QStringLiteral("OPERADOR"), 1);
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR,"
                            " PERMISSAO_EDITAR) SELECT 5, IDFORMULARIO, 1, 'SIM', 'SIM' FROM FORMULARIO"
                            " WHERE NOME_FORMULARIO = 'FrmServidorSistema'"));
    usuario.IniciarSessao(5, QString(), QStringLiteral("caixa"));
    const QByteArray antes = arquivo();
    janela->EditServidor->setText(QStringLiteral("outro-servidor"));
    // The right taken away at another terminal while the window was open.
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'NAO' WHERE IDUSUARIO = 5"));
    // The right is read when saving, so the update just made refuses the save. The file stays
    // unchanged, the program is not ended and the window stays open.
    QTest::keyClick(janela->EditPorta, Qt::Key_F5);
    EXPECT_EQ(arquivo(), antes);
    EXPECT_EQ(FFechamentos, 0);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().text, QStringLiteral("Você não tem permissão para alterar registros."));
    EXPECT_TRUE(janela->isVisible());

    // Granted again: saved, and the program ends as before.
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EDITAR = 'SIM' WHERE IDUSUARIO = 5"));
    // Clears the earlier refusal, so the checks below only see messages from the second save.
    tela.clear();
    QTest::keyClick(janela->EditPorta, Qt::Key_F5);
    EXPECT_EQ(chave("Server"), QStringLiteral("outro-servidor"));
    EXPECT_EQ(FFechamentos, 1);
}

// "Testar conexão" connects with exactly what OK saves and the next start uses: the user typed
// (a user of the server other than SYSDBA), and the password typed or, with the edit left empty,
// the one stored. Saved by F5, the password is kept enciphered, read back whole, and the program's
// connection opens as that user.
struct CasoTesteConexao
{
    // Also names the database file and the test instance.
    const char* nome;
    // Which password goes in the edit: the right one, a wrong one, or none.
    const char* digitada;  // "certa", "errada", "" (left empty)
    const char* gravada;   // "certa", "errada"
    // Whether "Testar", and then the program's own start, should connect.
    bool conecta;
};

class ServidorSistemaUsuario : public ServidorSistema, public ::testing::WithParamInterface<CasoTesteConexao>
{};

TEST_P(ServidorSistemaUsuario, NucleoSemPontaSolta_TestarUsaOQueSeraGravado)
{
    const CasoTesteConexao& c = GetParam();
    // Each case gets its own database file, so the cases never share one.
    const auto servidor = TestServer::params(QStringLiteral("ServidorSistemaUsuario-%1.fdb").arg(QLatin1String(c.nome)));
    if (!servidor)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    // The user name is built from "ZT", the process id and the case name, then cut to 31
    // characters and upper-cased. For example, pid 4242 and "DigitadaCerta" give
    // ZT4242DIGITADACERTA. Upper case matches the CURRENT_USER the server returns for an unquoted
    // name.
    const QString nome = QStringLiteral("ZT%1%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(c.nome)).left(31).toUpper();
    const QString certa = QStringLiteral("Loja#%1").arg(QCoreApplication::applicationPid());
    Connection administrador;
    administrador.createDatabase(*servidor);
    {
        Query q(administrador, QStringLiteral("CREATE USER %1 PASSWORD '%2'").arg(nome, certa));
        q.execute();
    }
    // "certa" maps to the user's real password, and any other value to the fixed wrong one.
    const auto senha = [&certa](const char* qual) {
        return QLatin1String(qual) == QLatin1String("certa") ? certa : QStringLiteral("Errada#1");
    };
    // What an earlier save left: this server and user, and the stored password.
    TDadosBancoDados dados;
    dados.Endereco = servidor->server;
    dados.BancoDados = servidor->database;
    dados.Porta = servidor->port;
    dados.TipoConexao = QStringLiteral("LOCAL");
    dados.Usuario = nome;
    // This overload also stores the password. The next line checks it is not kept as plain text.
    config().GravarConfigBancoDados(dados, senha(c.gravada));
    EXPECT_FALSE(arquivo().contains(senha(c.gravada).toUtf8()));
    // Reloading shows the user that was just written.
    janela->CarregarConfiguracao();
    EXPECT_EQ(janela->editUsurario->text(), nome);
    // An empty digitada leaves the edit empty, so the stored password is used.
    janela->EditSenha->setText(*c.digitada == '\0' ? QString() : senha(c.digitada));

    QTest::mouseClick(janela->BtnTestar, Qt::LeftButton);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().text == QStringLiteral("Sucesso na conexão com servidor"), c.conecta)
        << tela.messages().constFirst().text.toStdString();

    // OK saves what was tested; the next start's connection is what the test found.
    janela->BtnOkClick();
    const QString usada = config().LerSenhaBancoDados();
    // The typed password wins when one was given; otherwise the stored one is kept. In
    // VaziaComGravadaErrada the stored wrong password stays, so nothing connects.
    EXPECT_EQ(usada, senha(*c.digitada == '\0' ? c.gravada : c.digitada));
    EXPECT_FALSE(arquivo().contains(usada.toUtf8()));
    EXPECT_EQ(chave("Usuario"), nome);
    bool abriu = false;
    QString quem;
    try {
        Connection programa;
        // Opens the connection the way the program builds it from the saved settings at start-up.
        programa.open(TdmConexao::ParametrosConexao(config().CarregarConfigBancoDados(), usada));
        Query q(programa, QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        q.open();
        quem = q.field(0).asString().trimmed();
        q.close();
        programa.close();
        abriu = true;
    } catch (const std::exception&) {
        abriu = false;
    }
    EXPECT_EQ(abriu, c.conecta);
    if (abriu) {
        EXPECT_EQ(quem, nome);
    }
    {
        // Drops the server user made for this case, so repeated runs do not pile up users.
        Query q(administrador, QStringLiteral("DROP USER %1").arg(nome));
        q.execute();
    }
    administrador.close();
    QFile::remove(servidor->database);
}

// The four cases cover typed-right, typed-wrong, empty edit with a right stored password, and
// empty edit with a wrong one. The generator names each instance by its nome.
INSTANTIATE_TEST_SUITE_P(Casos, ServidorSistemaUsuario,
                         ::testing::Values(CasoTesteConexao{"DigitadaCerta", "certa", "errada", true},
                                           CasoTesteConexao{"DigitadaErrada", "errada", "certa", false},
                                           CasoTesteConexao{"VaziaUsaAGravada", "", "certa", true},
                                           CasoTesteConexao{"VaziaComGravadaErrada", "", "errada", false}),
                         [](const testing::TestParamInfo<CasoTesteConexao>& p) { return std::string(p.param.nome); });

} // namespace
