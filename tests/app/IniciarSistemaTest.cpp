#include "app/IniciarSistema.h"

#include <atomic>
#include <csignal>
#include <stdexcept>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/TPageControl.h"
#include "app/TRegistroFormularios.h"
#include "app/TfrmPrincipal.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/administracao/TfrmBackup.h"
#include "core/usuarios/TGuardaAdministradores.h"
#include "platform/money/Checkpoint.h"
#include "core/IVisualizadorRecibo.h"
#include "core/TArquivoMensagens.h"
#include "core/TGerenciadorLog.h"
#include "core/TInfFile.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TfrmLoginLogica.h"
#include "core/TdmConexao.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/DataRoot.h"
#include "pos/recibos/TVisualizadorReciboPDV.h"
#include "pos/venda/IServicoNFCe.h"
#include "pos/venda/TFrmPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

const QString kSenha = QStringLiteral("Cafe com pao 1");

// The real start-up with the recording presenter and no pauses; the modal windows it opens
// are driven by the script.
class InicioTest : public ::testing::Test
{
protected:
    void SetUp() override { TSenhaUsuario::DefinirIteracoes(1000); }
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }

    int iniciar(std::function<void(TfrmPrincipal&)> AAoExibir = {})
    {
        TOpcoesInicio opcoes;
        opcoes.PausaEtapaMs = 0;
        opcoes.InstalarApresentadorQt = false;
        opcoes.AoExibir = std::move(AAoExibir);
        int argc = 1;
        char nome[] = "zavo";
        char* argv[] = {nome, nullptr};
        return IniciarSistema(argc, argv, opcoes);
    }

    // config.ini naming the test database, with the embedded engine.
    void usarBanco()
    {
        TDadosBancoDados dados;
        dados.BancoDados = banco().path();
        TInfFile(DataRoot::path(QStringLiteral("config.ini"))).GravarConfigBancoDados(dados);
    }
    TestDatabase& banco()
    {
        if (!FBanco)
            FBanco = std::make_unique<TestDatabase>();
        return *FBanco;
    }
    void executar(const QString& sql, const QString& texto = QString())
    {
        Query q(banco().connection(), sql);
        if (q.paramNames().contains(QStringLiteral("T")))
            q.param(QStringLiteral("T")).setString(texto);
        q.execute();
    }
    QString valor(const QString& sql)
    {
        Query q(banco().connection(), sql);
        q.open();
        return q.field(0).asString();
    }
    void empresaEUsuario()
    {
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL, END_CIDADE) VALUES ('MERCADO DA PRACA', 'CURITIBA')"));
        executar(QStringLiteral("INSERT INTO CAD_USUARIO (NOME, USERNAME, SENHA, NIVEL) VALUES ('ANA', 'ANA', :T, 'ADMIN')"),
                 TSenhaUsuario::GerarHashSenha(kSenha));
    }
    QStringList textos() const
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : tela.messages())
            t.append(c.text);
        return t;
    }
    // The login typed by keyboard: user, Enter, password, Enter.
    static void digitarLogin(const QString& usuario, const QString& senha)
    {
        Digitar(usuario);
        Pressionar(Qt::Key_Return);
        Digitar(senha);
        Pressionar(Qt::Key_Return);
    }
    // Leaves the running program as a person does: close, "Sim".
    void sairConfirmando(TfrmPrincipal& principal)
    {
        tela.answer(true);
        QTimer::singleShot(0, &principal, &QWidget::close);
    }

    TempDataRoot raiz;
    RecordingPresenter tela;
    std::unique_ptr<TestDatabase> FBanco;
};

TEST_F(InicioTest, FirstStartWritesTheDefaultsBeforeConnecting)
{
    // Something in the way of the default database: the connection fails.
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("DB/Zavo.FDB"))));
    EXPECT_EQ(iniciar(), 1);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("[Fechando sistema]\r\nErro ao conectar ao Firebird.\r\nDetalhes: ")));
    EXPECT_TRUE(textos().first().endsWith(QStringLiteral("\r\nSugestão: Verifique a instalação do Firebird")));
    IniFile ini(raiz.file(QStringLiteral("config.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("PARAMETROS"), QStringLiteral("Server"), QStringLiteral("?")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("PARAMETROS"), QStringLiteral("Database"), QString()),
              raiz.file(QStringLiteral("DB/Zavo.FDB")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("PARAMETROS"), QStringLiteral("Porta"), 0), 3050);
    EXPECT_EQ(ini.readString(QStringLiteral("PARAMETROS"), QStringLiteral("TipoConexao"), QString()), QStringLiteral("LOCAL"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("EMPRESA"), QStringLiteral("CodigoEmpresa"), 0), 1);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("EMPRESA"), QStringLiteral("NomeEmpresa")));
}

// Another program holds the embedded file (here isql-fb): the message names the file and says
// what to do, instead of Firebird's text and the advice to check the installation.
TEST_F(InicioTest, SecondProgramOnTheFileSaysToCloseIt)
{
    usarBanco();
    const QString arquivo = banco().path();
    banco().connection().close();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), arquivo});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("SELECT 'ANEXADO' FROM RDB$DATABASE;\n");
    QByteArray saida;
    while (!saida.contains("ANEXADO") && isql.waitForReadyRead(60000))
        saida += isql.readAllStandardOutput();
    ASSERT_TRUE(saida.contains("ANEXADO")) << isql.readAllStandardError().constData();

    EXPECT_EQ(iniciar(), 1);
    isql.closeWriteChannel();
    isql.waitForFinished();

    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(textos().first(), QStringLiteral("[Fechando sistema]\r\nO banco de dados %1 já está aberto por outro programa "
                                               "(outro Zavo, ou o isql-fb).\r\nFeche o outro programa e abra o Zavo de novo.")
                                    .arg(arquivo));
}

TEST_F(InicioTest, UnreachableServerShowsOneMessageAndEnds)
{
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const int porta = livre.serverPort();
    livre.close();  // nobody listens there any more
    TDadosBancoDados dados;
    dados.Endereco = QStringLiteral("127.0.0.1");
    dados.Porta = porta;
    dados.BancoDados = QStringLiteral("/zavo/Zavo.FDB");
    TInfFile(DataRoot::path(QStringLiteral("config.ini"))).GravarConfigBancoDados(dados);
    RoteiroModal roteiro;  // no window may open
    EXPECT_EQ(iniciar(), 1);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("[Fechando sistema]\r\n"))) << textos().first().toStdString();
    EXPECT_FALSE(textos().first().contains(QStringLiteral("Tquvx")));
}

TEST_F(InicioTest, NoCompanyDeclinedEndsSilently)
{
    usarBanco();
    RoteiroModal roteiro;
    tela.answer(false);
    EXPECT_EQ(iniciar(), 0);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Nenhuma empresa cadastrada.\r\nDeseja cadastrar agora?")});
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Confirmação"));
}

TEST_F(InicioTest, NewDatabaseCompanyAdministratorLoginAndExit)
{
    usarBanco();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmCadEmpresa"), [](QWidget*) {
        Digitar(QStringLiteral("Mercado Bela Vista"));
        Pressionar(Qt::Key_Return);
        Digitar(QStringLiteral("bela vista"));
        Pressionar(Qt::Key_Return);
        Digitar(QStringLiteral("12345678000195"));
        Pressionar(Qt::Key_G, Qt::AltModifier);
    });
    roteiro.esperar(QStringLiteral("FrmCadAdministrador"), [](QWidget*) {
        Digitar(QStringLiteral("Ana Souza"));
        Pressionar(Qt::Key_Tab);
        Digitar(QStringLiteral("ana"));
        Pressionar(Qt::Key_Tab);
        Digitar(kSenha);
        Pressionar(Qt::Key_Tab);
        Digitar(kSenha);
        Pressionar(Qt::Key_Return);
    });
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    tela.answer(true);  // "Deseja cadastrar agora?"

    QString titulo, usuarioMostrado;
    int abas = 0;
    const int codigo = iniciar([&](TfrmPrincipal& principal) {
        titulo = principal.windowTitle();
        abas = principal.PageControl()->count();
        usuarioMostrado = principal.LblUsuario->text();
        EXPECT_TRUE(principal.Timer2()->isActive());
        EXPECT_TRUE(SessaoEmpresa->TerminalSelecionado());
        // The shared helpers' receipt preview is the point of sale's window.
        EXPECT_NE(dynamic_cast<TVisualizadorReciboPDV*>(VisualizadorRecibo()), nullptr);
        // "Não" keeps it running; then "Sim".
        QTimer::singleShot(0, &principal, [this, &principal] {
            tela.answer(false);
            principal.close();
            EXPECT_TRUE(principal.isVisible());
            EXPECT_TRUE(SessaoUsuario->EstaLogado());
            sairConfirmando(principal);
        });
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(VisualizadorRecibo(), nullptr);
    EXPECT_EQ(titulo, QStringLiteral("Zavo 6.0 - Sistema ERP - Dashboard"));
    EXPECT_EQ(abas, 1);
    EXPECT_EQ(usuarioMostrado, QStringLiteral("Usuário: ANA SOUZA"));
    ASSERT_EQ(tela.messages().size(), 3);
    // The company with the seed values of a new company; the CNPJ typed bare is stored formatted.
    EXPECT_EQ(valor(QStringLiteral("SELECT EMPRESA || '|' || RAZAO_SOCIAL || '|' || NOME_FANTASIA || '|' || CNPJ || '|' || TIPO "
                                   "|| '|' || REGIME_TRIB || '|' || CONF_ESTOQUENEGATIVO || '|' || END_IDPAIS || '|' || "
                                   "END_NOMEPAIS || '|' || NFCE_QRCODE || '|' || PLA_CONTAS_COMISSAO || '|' || "
                                   "PLA_CONTAS_DESC_CONCEDIDO FROM CONFIG_EMPRESAS")),
              QStringLiteral("1|MERCADO BELA VISTA|BELA VISTA|12.345.678/0001-95|JURIDICA|1|SIM|1058|BRASIL|2|283|331"));
    // The administrator: user 1, level ADMIN, a hash of the password as typed.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO || '|' || NOME || '|' || USERNAME || '|' || NIVEL || '|' || FK_EMPRESA || "
                                   "'|' || ONLINE FROM CAD_USUARIO")),
              QStringLiteral("1|ANA SOUZA|ANA|ADMIN|1|SIM"));
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(kSenha, valor(QStringLiteral("SELECT SENHA FROM CAD_USUARIO"))).Confere);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS WHERE EMPRESA = 1")), QStringLiteral("1"));
    EXPECT_EQ(TInfFile(DataRoot::path(QStringLiteral("config.ini"))).CarregarUltimaEmpresa().CodigoEmpresa, 1);
    // The log buffer was written out at the end.
    EXPECT_TRUE(QFile::exists(raiz.file(QStringLiteral("Logs"))));
    // The NFC-e folders were made at start-up.
    EXPECT_TRUE(QFileInfo(raiz.file(QStringLiteral("NFCe/GERADAS"))).isDir());
    EXPECT_TRUE(QFileInfo(raiz.file(QStringLiteral("Log/NFCe"))).isDir());
}

TEST_F(InicioTest, EmptyUsersAsksForTheAdministratorAndEscapeEnds)
{
    usarBanco();
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL) VALUES ('MERCADO')"));
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmCadAdministrador"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Cadastro do Administrador"));
        Digitar(QStringLiteral("dono"));
        Pressionar(Qt::Key_F5);
        Pressionar(Qt::Key_Escape);
    });
    EXPECT_EQ(iniciar(), 0);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Digite o usuário!")});
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO")), QStringLiteral("0"));
}

TEST_F(InicioTest, LoginCancelledAndConfirmedEndsWithoutError)
{
    usarBanco();
    empresaEUsuario();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [this](QWidget*) {
        tela.answer(true);
        Pressionar(Qt::Key_Escape);
    });
    EXPECT_EQ(iniciar(), 0);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Deseja realmente sair do sistema?")});
}

// SIGTERM (the computer shuts down) while the main window runs: the program ends as after
// "Sair", without the question, with exit code 0 and the database released.
TEST_F(InicioTest, SigtermEndsTheRunningProgramWithoutTheQuestion)
{
    usarBanco();
    empresaEUsuario();
    RoteiroModal roteiro;  // no window may open but the login: the exit question would fail here
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    bool conectadoNoFim = true;
    const int codigo = iniciar([&](TfrmPrincipal& principal) {
        principal.Executar(QStringLiteral("AcCliente"));
        QObject::connect(&principal, &TfrmPrincipal::Fechado, [&] { conectadoNoFim = dmConexao && dmConexao->EstaConectado(); });
        ::raise(SIGTERM);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(conectadoNoFim);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
}

TEST_F(InicioTest, CompanyThatCannotBeLoadedEndsTheStart)
{
    usarBanco();
    empresaEUsuario();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [this](QWidget*) {
        executar(QStringLiteral("DELETE FROM CONFIG_EMPRESAS"));
        digitarLogin(QStringLiteral("ana"), kSenha);
    });
    EXPECT_EQ(iniciar(), 1);
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_EQ(textos().at(0), QStringLiteral("Erro: Empresa não encontrada!"));
    EXPECT_TRUE(textos().at(1).endsWith(QStringLiteral("Nenhuma empresa foi selecionada!")));
}

TEST_F(InicioTest, FailingTerminalRegistrationEndsTheStart)
{
    usarBanco();
    empresaEUsuario();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) {
        dmConexao->DefinirProvedorEnderecoIP([]() -> QString { throw std::runtime_error("rede fora"); });
        digitarLogin(QStringLiteral("ana"), kSenha);
    });
    EXPECT_EQ(iniciar(), 1);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().first().messageTitle, QStringLiteral("Erro na Operação"));
    QFile log(TArquivoMensagens::Caminho());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Erro na inicialização")));
}

// One door for every window, on the real start-up: a cashier without the right to see them
// opens none of the windows of the main window's shortcuts nor of the counter's keys (the opener
// the start-up installs for the sale screen); each is refused with one message, and no window
// opens (the script fails any that would).
TEST_F(InicioTest, DireitosDeAgora_NenhumaJanelaSemODireitoDeVer)
{
    usarBanco();
    empresaEUsuario();
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (NOME, USERNAME, SENHA, NIVEL) VALUES ('BIA', 'BIA', :T, 'OPERADOR')"),
             TSenhaUsuario::GerarHashSenha(kSenha));
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("BIA"), kSenha); });
    struct Caso
    {
        QString nome;
        std::function<void(TfrmPrincipal&)> pedir;
    };
    std::vector<Caso> casos;
    for (const TFormularioRegistrado& f : FormulariosRegistrados())
        if (!f.Atalho.isEmpty())
            casos.push_back({f.NomeComponente + QStringLiteral(" por ") + f.Atalho.toString(),
                             [tecla = f.Atalho[0]](TfrmPrincipal& p) {
                                 QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &p;
                                 QTest::keyClick(alvo, tecla.key(), tecla.keyboardModifiers());
                             }});
    // Shift+C, Shift+R and Shift+I at the counter.
    for (const char* nome : {"FrmCadClientes", "FrmContaReceber", "FrmManutencaoNFCePDV"})
        casos.push_back({QStringLiteral("balcão: ") + QLatin1String(nome),
                         [n = QString::fromLatin1(nome)](TfrmPrincipal& p) { ServicosPDV::AbrirJanela(n, &p); }});
    ASSERT_EQ(casos.size(), 13U);
    const int codigo = iniciar([&](TfrmPrincipal& principal) {
        QApplication::setActiveWindow(&principal);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome.toStdString());
            tela.clear();
            c.pedir(principal);
            EXPECT_EQ(textos(), QStringList{QStringLiteral("BIA, \r\nVocê não tem permissão para acessar este formulário.")});
            EXPECT_EQ(principal.PageControl()->count(), 1);
        }
        sairConfirmando(principal);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
}

// A user blocked at another terminal (three wrong passwords typed there for his name) is told
// so at his next window and sent back to the login, where another user logs in; nothing of his
// stays open.
TEST_F(InicioTest, DireitosDeAgora_BloqueadoEmOutroTerminalVoltaAoLogin)
{
    usarBanco();
    empresaEUsuario();
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (NOME, USERNAME, SENHA, NIVEL) VALUES ('BIA', 'BIA', :T, 'OPERADOR')"),
             TSenhaUsuario::GerarHashSenha(kSenha));
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR)"
                            " SELECT U.CODIGO, 1, F.IDFORMULARIO, 'SIM' FROM CAD_USUARIO U, FORMULARIO F"
                            " WHERE U.USERNAME = 'BIA' AND F.NOME_FORMULARIO IN ('FrmCadClientes', 'FrmCadFornecedor')"));
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("BIA"), kSenha); });
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    QStringList vistos;
    QTimer fim;
    int voltas = 0;
    const int codigo = iniciar([&](TfrmPrincipal& principal) {
        QApplication::setActiveWindow(&principal);
        principal.Executar(QStringLiteral("AcCliente"));
        EXPECT_EQ(principal.PageControl()->count(), 2);
        // The other terminal.
        {
            TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
            for (int i = 0; i < 3; ++i)
                (void)TfrmLoginLogica(banco().connection(), ini).Entrar(QStringLiteral("BIA"), QStringLiteral("errada"), 1);
        }
        tela.clear();
        principal.Executar(QStringLiteral("AcFornecedor"));
        vistos = textos();
        // Back at the main window once the login let another user in.
        QObject::connect(&fim, &QTimer::timeout, &principal, [&] {
            // The login's window closes before its caller shows the new user: a bounded wait.
            const bool pronto = !QApplication::activeModalWidget() && SessaoUsuario->EstaLogado() &&
                                principal.LblUsuario->text() != QStringLiteral("Usuário: BIA");
            if (!pronto && ++voltas < 500)
                return;
            fim.stop();
            EXPECT_EQ(SessaoUsuario->LoginUsuario(), QStringLiteral("ANA"));
            EXPECT_EQ(principal.LblUsuario->text(), QStringLiteral("Usuário: ANA"));
            EXPECT_EQ(principal.PageControl()->count(), 1);
            sairConfirmando(principal);
        });
        fim.start(20);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Seu usuário foi bloqueado.\r\nEntre novamente ou contate o administrador.")});
    EXPECT_EQ(valor(QStringLiteral("SELECT BLOQUEADO FROM CAD_USUARIO WHERE USERNAME = 'BIA'")), QStringLiteral("SIM"));
}

// A database one version ahead of this program (another computer of the shop was updated): the
// start refuses it before the login, naming both versions, and writes nothing: the user who
// would have logged in keeps his password, his count of wrong tries and his block state, and no
// row, table or step is added.
TEST_F(InicioTest, MesmaVersao_BancoMaisNovoRecusaAntesDoLoginSemGravarNada)
{
    usarBanco();
    empresaEUsuario();
    const int programa = TFrmAtualizaBanco::UltimaVersao();
    executar(QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = :T"),
             QStringLiteral("%1").arg(programa + 1, 3, 10, QLatin1Char('0')));
    executar(QStringLiteral("UPDATE CAD_USUARIO SET TENTATIVAS_LOGIN = 2 WHERE USERNAME = 'ANA'"));
    const auto retrato = [this] {
        QStringList linhas;
        for (const char* sql : {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY 1",
                                "SELECT * FROM CONFIG_VERSAO", "SELECT * FROM CAD_USUARIO ORDER BY CODIGO",
                                "SELECT COUNT(*) FROM LOG_SISTEMA", "SELECT COUNT(*) FROM LOG_ACESSOS",
                                "SELECT COUNT(*) FROM CONFIG_TERMINAIS", "SELECT COUNT(*) FROM FORMULARIO",
                                "SELECT COUNT(*) FROM PERMISSAO_USUARIO"}) {
            Query q(banco().connection(), QString::fromLatin1(sql));
            for (q.open(); !q.eof(); q.next()) {
                QStringList colunas;
                for (int i = 0; i < q.fieldCount(); ++i)
                    colunas << q.field(i).asString();
                linhas << colunas.join(u'|');
            }
        }
        return linhas;
    };
    const QStringList antes = retrato();
    banco().connection().close();
    RoteiroModal roteiro;  // no window may open: not the login, not the company
    EXPECT_EQ(iniciar(), 1);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Este computador tem o Zavo da versão %1; o banco já está na versão %2. "
                                                   "Atualize este computador.")
                                        .arg(programa, 3, 10, QLatin1Char('0'))
                                        .arg(programa + 1, 3, 10, QLatin1Char('0'))});
    banco().connection().open(banco().params());
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(valor(QStringLiteral("SELECT TENTATIVAS_LOGIN || BLOQUEADO FROM CAD_USUARIO WHERE USERNAME = 'ANA'")),
              QStringLiteral("2NAO"));
}

// A user deleted at another terminal while he works here: his rights go with his row, and his
// next window sends him back to the login, told why; another user logs in.
TEST_F(InicioTest, MesmaVersao_ExcluidoEmOutroTerminalVoltaAoLogin)
{
    usarBanco();
    empresaEUsuario();
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (NOME, USERNAME, SENHA, NIVEL) VALUES ('BIA', 'BIA', :T, 'ADMIN')"),
             TSenhaUsuario::GerarHashSenha(kSenha));
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR)"
                            " SELECT U.CODIGO, 1, F.IDFORMULARIO, 'SIM' FROM CAD_USUARIO U, FORMULARIO F"
                            " WHERE U.USERNAME = 'BIA' AND F.NOME_FORMULARIO IN ('FrmCadClientes', 'FrmCadFornecedor')"));
    const int bia = valor(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE USERNAME = 'BIA'")).toInt();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("BIA"), kSenha); });
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    QStringList vistos;
    QTimer fim;
    int voltas = 0;
    const int codigo = iniciar([&](TfrmPrincipal& principal) {
        QApplication::setActiveWindow(&principal);
        principal.Executar(QStringLiteral("AcCliente"));
        EXPECT_EQ(principal.PageControl()->count(), 2);
        // The other terminal deletes BIA as "Usuários" does: under the administrators' guard.
        {
            TGuardaAdministradores guarda(banco().connection());
            EXPECT_EQ(guarda.Excluir(bia, [&] {
                          Query q(banco().connection(), QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = :C"));
                          q.param(QStringLiteral("C")).setInteger(bia);
                          q.execute();
                      }),
                      QString());
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = %1").arg(bia)),
                  QStringLiteral("0"));
        tela.clear();
        principal.Executar(QStringLiteral("AcFornecedor"));
        vistos = textos();
        QObject::connect(&fim, &QTimer::timeout, &principal, [&] {
            const bool pronto = !QApplication::activeModalWidget() && SessaoUsuario->EstaLogado() &&
                                principal.LblUsuario->text() != QStringLiteral("Usuário: BIA");
            if (!pronto && ++voltas < 500)
                return;
            fim.stop();
            EXPECT_EQ(SessaoUsuario->LoginUsuario(), QStringLiteral("ANA"));
            EXPECT_EQ(principal.PageControl()->count(), 1);
            sairConfirmando(principal);
        });
        fim.start(20);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(vistos, QStringList{QStringLiteral("Seu usuário foi excluído.\r\nEntre novamente ou contate o administrador.")});
}

// SIGTERM while a backup runs: the backup window cannot close while its work runs, so the
// program waits for the backup to end (never spinning on the refusal) and then exits with code
// 0, the backup file whole.
TEST_F(InicioTest, MesmaVersao_SigtermDuranteOBackupEsperaOFimEEncerra)
{
    usarBanco();
    empresaEUsuario();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    QSemaphore liberar;
    std::atomic<bool> noTrabalho{false};
    Checkpoint::setHandler([&](const QString& ponto) {
        if (ponto != QLatin1String("servico.inicio"))
            return;
        noTrabalho = true;
        liberar.acquire();
    });
    QString arquivo;
    bool encerrouNaHora = false;
    roteiro.esperar(QStringLiteral("frmBackup"), [&](QWidget* janela) {
        auto* backup = static_cast<TfrmBackup*>(janela);
        arquivo = backup->edtCaminhoBackup->text();
        backup->btnExecutarBackupClick();
        while (!noTrabalho)
            QThread::yieldCurrentThread();
        // The signal's arrival, as the program's notifier delivers it: it returns at once.
        auto* principal = qobject_cast<TfrmPrincipal*>(backup->parentWidget()->window());
        ASSERT_NE(principal, nullptr);
        // Three signals (the system asking again): the wait is told once in the log.
        for (int sinal = 0; sinal < 3; ++sinal)
            principal->EncerrarPorSinal();
        encerrouNaHora = backup->isVisible() && backup->BackupEmAndamento();
        liberar.release();
    });
    const int codigo = iniciar([&](TfrmPrincipal& principal) { principal.Executar(QStringLiteral("AcBackup")); });
    Checkpoint::setHandler({});
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_TRUE(encerrouNaHora);
    ASSERT_FALSE(arquivo.isEmpty());
    EXPECT_TRUE(QFileInfo(arquivo).size() > 0) << arquivo.toStdString();
    EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".parcial")));
    QFile diario(TGerenciadorLog::CaminhoArquivoLog(QStringLiteral("sistema_")));
    ASSERT_TRUE(diario.open(QIODevice::ReadOnly));
    const QString linhas = QString::fromUtf8(diario.readAll());
    EXPECT_EQ(linhas.count(QStringLiteral("Acao:SIGTERM_AGUARDANDO")), 1) << linhas.toStdString();
    EXPECT_EQ(linhas.count(QStringLiteral("Acao:SIGTERM ")), 1) << linhas.toStdString();
}

} // namespace

namespace {

// A step of the upgrade that fails on the embedded database: the start shows it once and ends
// before the login (the copy thrown away, the database at the version it had); the next start,
// the cause gone, upgrades and reaches the login.
TEST_F(InicioTest, NucleoSemPontaSolta_AtualizacaoQueFalhaNaoChegaAoLogin)
{
    usarBanco();
    empresaEUsuario();
    const int ultima = TFrmAtualizaBanco::UltimaVersao();
    const QString anterior = QStringLiteral("%1").arg(ultima - 1, 3, 10, QLatin1Char('0'));
    executar(QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = :T"), anterior);
    // A step count no run of the newest script can have: its run fails at its first step.
    executar(QStringLiteral("EXECUTE BLOCK AS BEGIN"
                            " IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO_ETAPA')) THEN"
                            " EXECUTE STATEMENT 'CREATE TABLE CONFIG_VERSAO_ETAPA (VERSAO INTEGER NOT NULL, ETAPAS INTEGER NOT NULL,"
                            " CONSTRAINT PK_CONFIG_VERSAO_ETAPA PRIMARY KEY (VERSAO))';"
                            " END"));
    executar(QStringLiteral("INSERT INTO CONFIG_VERSAO_ETAPA (VERSAO, ETAPAS) VALUES (%1, 99)").arg(ultima));
    banco().connection().close();
    {
        RoteiroModal roteiro;  // no window may open: not the login
        EXPECT_EQ(iniciar(), 1);
    }
    const QStringList vistos = textos();
    ASSERT_EQ(vistos.size(), 1) << vistos.join(u'|').toStdString();
    EXPECT_TRUE(vistos.constFirst().startsWith(
        QStringLiteral("Erro na atualização para versão %1: CONFIG_VERSAO_ETAPA registra 99 etapas").arg(ultima)))
        << vistos.constFirst().toStdString();
    EXPECT_TRUE(vistos.constFirst().endsWith(TFrmAtualizaBanco::MensagemFalha(QString())));
    banco().connection().open(banco().params());
    EXPECT_EQ(valor(QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), anterior);

    executar(QStringLiteral("DELETE FROM CONFIG_VERSAO_ETAPA"));
    banco().connection().close();
    tela.clear();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    const int codigo = iniciar([&](TfrmPrincipal& principal) { sairConfirmando(principal); });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
    banco().connection().open(banco().params());
    EXPECT_EQ(valor(QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")),
              QStringLiteral("%1").arg(ultima, 3, 10, QLatin1Char('0')));
}

// SIGTERM while the counter covers the main window (which steps aside for it), a sale rung up on
// it: the counter is dismissed and the program ends with code 0, the database released, as from
// the main window, without the exit question; the sale stays pending as rung up, and the next
// start's counter offers it back and restores it.
TEST_F(InicioTest, NucleoSemPontaSolta_SigtermComOBalcaoAbertoEncerra)
{
    usarBanco();
    empresaEUsuario();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                            "MATCHING (CODIGO)"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, PRC_VENDA, "
                            "ESTOQUESALDO, ATIVO, ID_NCM) VALUES (1, 1, 'CERV', '7891000100103', 'CERVEJA PILSEN LATA', "
                            "4.99, 50, 'SIM', '22030000')"));
    // What the sale left in the database: its state, items and the product's stock.
    const auto estadoDaVenda = [this](int AVenda) {
        return valor(QStringLiteral("SELECT V.STATUS || '|' || (SELECT COUNT(*) FROM VENDAS_ITENS I WHERE I.CODIGO = "
                                    "V.CODIGO) || '|' || (SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1) "
                                    "FROM VENDAS V WHERE V.CODIGO = %1")
                         .arg(AVenda));
    };
    int venda = 0;
    QString lancada;
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
        roteiro.esperar(QStringLiteral("FrmPDV"), [&](QWidget* janela) {
            auto* pdv = qobject_cast<TFrmPDV*>(janela);
            ASSERT_NE(pdv, nullptr);
            pdv->Logica().NovaVenda();
            pdv->Logica().AlterarTexto(QStringLiteral("CERV"));
            EXPECT_TRUE(pdv->Logica().AdicionarItem()) << textos().join(u'|').toStdString();
            venda = pdv->Logica().VendaID();
            lancada = estadoDaVenda(venda);
            ::raise(SIGTERM);
        });
        bool conectadoNoFim = true;
        bool principalVisivel = true;
        const int codigo = iniciar([&](TfrmPrincipal& principal) {
            QObject::connect(&principal, &TfrmPrincipal::Fechado, [&] {
                conectadoNoFim = dmConexao && dmConexao->EstaConectado();
                principalVisivel = principal.isVisible();
            });
            // This computer's counter: not fiscal, its register open for ANA.
            const QString terminal = SessaoEmpresa->TerminalAtual().NOME;
            executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL' WHERE NOME = :T"), terminal);
            SessaoEmpresa->RecarregarTerminais();
            SessaoEmpresa->DefinirTerminalAtivo(terminal);
            {
                Query caixa(banco().connection(),
                            QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, "
                                           "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, :U, :U, :T, "
                                           "'ABERTO', CURRENT_DATE, CURRENT_TIME, 0)"));
                caixa.param(QStringLiteral("U")).setInteger(SessaoUsuario->UsuarioID());
                caixa.param(QStringLiteral("T")).setString(terminal);
                caixa.execute();
            }
            principal.Executar(QStringLiteral("AcPDV"));
        });
        EXPECT_TRUE(roteiro.concluido());
        EXPECT_EQ(codigo, 0);
        EXPECT_FALSE(conectadoNoFim);
        EXPECT_FALSE(principalVisivel);
        for (const QString& t : textos())
            EXPECT_FALSE(t.contains(QStringLiteral("Deseja sair do sistema?"))) << t.toStdString();
    }
    ASSERT_GT(venda, 0);
    EXPECT_TRUE(lancada.startsWith(QStringLiteral("ABERTO|1|"))) << lancada.toStdString();
    EXPECT_EQ(estadoDaVenda(venda), lancada);

    // The next start: F3 on the counter asks about the pending sale; "Sim" restores it.
    tela.clear();
    tela.answer(true);
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("ANA"), kSenha); });
    int restaurada = 0;
    roteiro.esperar(QStringLiteral("FrmPDV"), [&](QWidget* janela) {
        auto* pdv = qobject_cast<TFrmPDV*>(janela);
        ASSERT_NE(pdv, nullptr);
        pdv->Logica().NovaVenda();
        restaurada = pdv->Logica().VendaID();
        ::raise(SIGTERM);
    });
    EXPECT_EQ(iniciar([](TfrmPrincipal& principal) { principal.Executar(QStringLiteral("AcPDV")); }), 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(restaurada, venda);
    EXPECT_TRUE(textos().join(u'|').contains(QStringLiteral("Há uma venda pendente"))) << textos().join(u'|').toStdString();
    EXPECT_EQ(estadoDaVenda(venda), lancada);
}

// Back to the login after the user was deleted at another terminal, into another company: the
// counter reads that company's terminal row (made as the first start makes it), never the first
// company's.
TEST_F(InicioTest, NucleoSemPontaSolta_VoltaAoLoginEmOutraEmpresaUsaOTerminalDela)
{
    usarBanco();
    empresaEUsuario();
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (RAZAO_SOCIAL, END_CIDADE) VALUES ('MERCADO DO PORTO', 'SANTOS')"));
    const int segunda = valor(QStringLiteral("SELECT MAX(EMPRESA) FROM CONFIG_EMPRESAS")).toInt();
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (NOME, USERNAME, SENHA, NIVEL) VALUES ('BIA', 'BIA', :T, 'ADMIN')"),
             TSenhaUsuario::GerarHashSenha(kSenha));
    const int bia = valor(QStringLiteral("SELECT CODIGO FROM CAD_USUARIO WHERE USERNAME = 'BIA'")).toInt();
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmLogin"), [](QWidget*) { digitarLogin(QStringLiteral("BIA"), kSenha); });
    roteiro.esperar(QStringLiteral("frmLogin"), [segunda](QWidget* janela) {
        auto* empresas = janela->findChild<QComboBox*>(QStringLiteral("cbxEmpresa"));
        ASSERT_NE(empresas, nullptr);
        empresas->setCurrentIndex(empresas->findData(segunda));
        digitarLogin(QStringLiteral("ANA"), kSenha);
    });
    int empresaDoTerminal = 0;
    int empresaAtiva = 0;
    QTimer fim;
    int voltas = 0;
    const int codigo = iniciar([&](TfrmPrincipal& principal) {
        QApplication::setActiveWindow(&principal);
        EXPECT_EQ(SessaoEmpresa->TerminalAtual().EMPRESA, 1);
        {
            TGuardaAdministradores guarda(banco().connection());
            EXPECT_EQ(guarda.Excluir(bia, [&] {
                          Query q(banco().connection(), QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = :C"));
                          q.param(QStringLiteral("C")).setInteger(bia);
                          q.execute();
                      }),
                      QString());
        }
        principal.Executar(QStringLiteral("AcCliente"));
        QObject::connect(&fim, &QTimer::timeout, &principal, [&] {
            // The terminal is set up after the login returns (it may show a wait box): ready once
            // it names a company.
            const bool pronto = !QApplication::activeModalWidget() && SessaoUsuario->EstaLogado() &&
                                SessaoUsuario->LoginUsuario() == QStringLiteral("ANA") &&
                                SessaoEmpresa->TerminalAtual().EMPRESA != 0;
            if (!pronto && ++voltas < 500)
                return;
            fim.stop();
            empresaAtiva = SessaoEmpresa->DadosEmpresa().EMPRESA;
            empresaDoTerminal = SessaoEmpresa->TerminalAtual().EMPRESA;
            sairConfirmando(principal);
        });
        fim.start(20);
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(empresaAtiva, segunda);
    EXPECT_EQ(empresaDoTerminal, segunda);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CONFIG_TERMINAIS WHERE EMPRESA = %1").arg(segunda)),
              QStringLiteral("1"));
}

} // namespace
