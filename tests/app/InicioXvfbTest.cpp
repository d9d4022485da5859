// The real start-up on a fresh data root under an X server (xvfb-run, the xcb platform): the
// embedded database created, the company question answered, the first company and the
// administrator entered and the login typed, all by keyboard; then a picture of the main window
// taken from the X screen is kept in the build tree.

#include <csignal>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/IniciarSistema.h"
#include "app/TPageControl.h"
#include "app/TRegistroFormularios.h"
#include "app/TfrmPrincipal.h"
#include "core/TInfFile.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/paths/DataRoot.h"
#include "tests/app/PrimeiroInicioXvfb.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TempDataRoot.h"

namespace {

const QString kCaminhoImagem = QStringLiteral(ZAVO_BINARY_DIR "/test-output/zavo-principal.png");
const QString kCaminhoAbas = QStringLiteral(ZAVO_BINARY_DIR "/test-output/zavo-principal-20-abas.png");

// Waits (a guard, never a time the test relies on) until the main window holds the keyboard.
bool TemOTeclado(TfrmPrincipal& principal)
{
    return QTest::qWaitFor(
        [&] {
            QWidget* foco = QApplication::focusWidget();
            return QApplication::activeWindow() == &principal && foco
                   && (foco == &principal || principal.isAncestorOf(foco));
        },
        20000);
}

// Without a window manager: after the login and after a modal window the main window has the
// keyboard; a key (F6, "Emissão de NF-e") opens a tab whose window takes it, Esc leaves that window;
// with 20 tabs open the window still fits the screen.
void VerificarTeclado(TfrmPrincipal& principal)
{
    ASSERT_TRUE(TemOTeclado(principal)) << "no keyboard after the login";
    TPageControl& abas = *principal.PageControl();
    const int antes = abas.count();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    ASSERT_EQ(abas.count(), antes + 1);
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    EXPECT_TRUE(abas.currentWidget()->isAncestorOf(foco)) << foco->objectName().toStdString();
    QTest::keyClick(foco, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return abas.count() == antes; }, 20000));

    principal.Executar(QStringLiteral("AcSobre"));
    EXPECT_TRUE(TemOTeclado(principal)) << "no keyboard after the About box";

    int abertas = 0;
    for (const TFormularioRegistrado& f : FormulariosRegistrados()) {
        if (f.Modo == TModoAbertura::maAba && abertas < 20) {
            principal.Executar(f.Acao);
            ++abertas;
        }
    }
    QTest::qWait(200);
    EXPECT_EQ(abas.count(), antes + 20);
    const QRect tela = principal.screen()->geometry();
    EXPECT_LE(principal.frameGeometry().width(), tela.width());
    EXPECT_TRUE(tela.contains(principal.frameGeometry())) << principal.frameGeometry().width();
    const QPixmap imagem = principal.screen()->grabWindow(0, principal.x(), principal.y(), principal.width(),
                                                           principal.height());
    EXPECT_TRUE(imagem.save(kCaminhoAbas, "PNG"));
    abas.FecharTodas();
}

TEST(InicioXvfb, FreshDataRootToTheMainWindowOnScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TempDataRoot raiz;
    QFile::remove(kCaminhoImagem);

    const QString senha = QStringLiteral("Balcao 2026");
    RoteiroModal roteiro;
    RoteirizarPrimeiroInicio(roteiro, senha);
    // The About box, opened from the main window and left with Esc.
    roteiro.esperar(QStringLiteral("FrmAboutBox"), [](QWidget*) { Pressionar(Qt::Key_Escape); });
    // The exit question, answered "Sim".
    roteiro.esperar(QStringLiteral("FrmAvisoSistema"), [](QWidget*) { Pressionar(Qt::Key_Return); });

    QString titulo;
    QSize tamanho, tamanhoImagem;
    TOpcoesInicio opcoes;
    opcoes.AoExibir = [&](TfrmPrincipal& principal) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
        QTest::qWait(200);  // let the window manager-less server paint it
        titulo = principal.windowTitle();
        tamanho = principal.size();
        const QRect area(principal.mapToGlobal(QPoint(0, 0)), principal.size());
        const QPixmap imagem = principal.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        tamanhoImagem = imagem.size();
        QDir().mkpath(QFileInfo(kCaminhoImagem).path());
        EXPECT_TRUE(imagem.save(kCaminhoImagem, "PNG"));
        VerificarTeclado(principal);
        QTimer::singleShot(0, &principal, &QWidget::close);
    };
    int argc = 1;
    char nome[] = "zavo";
    char* argv[] = {nome, nullptr};
    EXPECT_EQ(IniciarSistema(argc, argv, opcoes), 0);
    EXPECT_TRUE(roteiro.concluido());

    // The defaults and the database the first start created.
    const TDadosBancoDados dados = TInfFile(DataRoot::path(QStringLiteral("config.ini"))).CarregarConfigBancoDados();
    EXPECT_TRUE(dados.Endereco.isEmpty());
    EXPECT_EQ(dados.BancoDados, raiz.file(QStringLiteral("DB/Zavo.FDB")));
    EXPECT_TRUE(QFile::exists(dados.BancoDados));

    EXPECT_EQ(titulo, QStringLiteral("Zavo 6.0 - Sistema ERP - Dashboard"));
    EXPECT_EQ(tamanhoImagem, tamanho);
    const QImage salva(kCaminhoImagem);
    EXPECT_EQ(salva.size(), tamanho);
    std::cout << "Main window picture: " << kCaminhoImagem.toStdString() << std::endl;
}

// The real program on a fresh data root gets SIGTERM, as from a computer shutting down, while
// it starts (here once its database exists): it ends with exit code 0, and the database file
// opens with isql-fb at once.
TEST(InicioXvfb, SigtermEndsTheProgramAndReleasesTheDatabase)
{
    QTemporaryDir raiz;
    const QString banco = raiz.filePath(QStringLiteral("DB/Zavo.FDB"));
    QProcess zavo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ZAVO_HOME"), raiz.path());
    zavo.setProcessEnvironment(ambiente);
    zavo.start(QStringLiteral(ZAVO_PROGRAMA), {});
    ASSERT_TRUE(zavo.waitForStarted());
    // A guard for a slow machine, not a time the test relies on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(banco) || zavo.state() == QProcess::NotRunning; },
                                120000));
    ASSERT_EQ(zavo.state(), QProcess::Running) << zavo.readAllStandardError().constData();

    ::kill(static_cast<pid_t>(zavo.processId()), SIGTERM);
    // A guard against a hang, not a time the test relies on: on a loaded machine the schema
    // being created when the signal comes may take a while to finish.
    ASSERT_TRUE(zavo.waitForFinished(120000)) << "still running 120 s after SIGTERM";
    EXPECT_EQ(zavo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zavo.exitCode(), 0) << zavo.readAllStandardError().constData();

    // isql-fb with the lock folder the program uses, as the README tells.
    QProcess isql;
    QProcessEnvironment ambienteIsql = QProcessEnvironment::systemEnvironment();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ambienteIsql.insert(QStringLiteral("FIREBIRD_LOCK"),
                        runtime.isEmpty() ? QStringLiteral("/tmp/zavo-firebird-%1").arg(::getuid())
                                          : runtime + QStringLiteral("/zavo-firebird"));
    isql.setProcessEnvironment(ambienteIsql);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), banco});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO';\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(120000));
    const QByteArray saida = isql.readAllStandardOutput();
    EXPECT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().constData();
    EXPECT_TRUE(saida.contains("1")) << saida.constData() << isql.readAllStandardError().constData();
}

} // namespace
