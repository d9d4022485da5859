#pragma once

// The built `zavo` program driven from outside, as a person at the keyboard drives it: started
// on a data root under the test's X server (xvfb-run), its keys and text sent with xdotool to the
// window that holds the keyboard (X's input focus), the window awaited by its title, and the
// screen photographed into the build tree for a person to look at. Nothing of the program is
// linked into the test.
//
//     TZavoXvfb zavo(raiz.path(), pasta);
//     zavo.iniciar();
//     ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Login")));
//     zavo.digitar(QStringLiteral("jorge"));
//     zavo.teclas({QStringLiteral("Return")});

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

class TZavoXvfb
{
public:
    TZavoXvfb(QString raiz, QString pasta) : FRaiz(std::move(raiz)), FPasta(std::move(pasta)) { QDir().mkpath(FPasta); }
    ~TZavoXvfb()
    {
        if (FProcesso.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(FProcesso.processId()), SIGKILL);
            FProcesso.waitForFinished(-1);
        }
    }
    TZavoXvfb(const TZavoXvfb&) = delete;
    TZavoXvfb& operator=(const TZavoXvfb&) = delete;

    void iniciar()
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ZAVO_HOME"), FRaiz);
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        FProcesso.setProcessEnvironment(ambiente);
        FProcesso.setProcessChannelMode(QProcess::SeparateChannels);
        FProcesso.start(QStringLiteral(ZAVO_PROGRAMA), {});
        ASSERT_TRUE(FProcesso.waitForStarted()) << FProcesso.errorString().toStdString();
    }

    // The title of the window that holds the keyboard; empty for none.
    [[nodiscard]] QString janelaAtual() const
    {
        QProcess x;
        x.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")});
        if (!x.waitForFinished(10000) || x.exitCode() != 0)
            return {};
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    }

    // Waits until the window holding the keyboard has a title containing `titulo` (a guard
    // against a hang, never a time the test relies on); false when the program ended first or
    // the window never came (a picture of the screen is kept then).
    bool esperarJanela(const QString& titulo, int limiteMs = 120000)
    {
        QElapsedTimer relogio;
        relogio.start();
        QString atual;
        while (relogio.elapsed() < limiteMs) {
            if (FProcesso.state() == QProcess::NotRunning) {
                ADD_FAILURE() << "zavo ended waiting for \"" << titulo.toStdString() << "\": "
                              << FProcesso.readAllStandardError().toStdString();
                return false;
            }
            atual = janelaAtual();
            if (atual.contains(titulo, Qt::CaseInsensitive)) {
                // Let it paint before the keys arrive.
                QTest::qWait(300);
                return true;
            }
            QTest::qWait(100);
        }
        fotografar(QStringLiteral("falha-esperando-") + QString(titulo).replace(u' ', u'-') + QStringLiteral(".png"));
        ADD_FAILURE() << "no window \"" << titulo.toStdString() << "\"; the keyboard is on \"" << atual.toStdString()
                      << "\"";
        return false;
    }

    // Keys in xdotool's names ("Return", "Tab", "F5", "shift+a", "alt+s"), one after the other.
    void teclas(const QStringList& teclas)
    {
        QStringList argumentos{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
        xdotool(argumentos + teclas);
    }
    // Plain ASCII text typed key by key.
    void digitar(const QString& texto)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), texto});
    }

    // The whole X screen as <pasta>/<nome>.
    void fotografar(const QString& nome)
    {
        QTest::qWait(200);
        const QPixmap tela = QGuiApplication::primaryScreen()->grabWindow(0);
        const QString caminho = FPasta + QLatin1Char('/') + nome;
        QFile::remove(caminho);
        EXPECT_TRUE(tela.save(caminho, "PNG")) << caminho.toStdString();
    }

    // Waits for the program to end by itself (a guard against a hang).
    bool terminar(int limiteMs = 120000)
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return true;
        return FProcesso.waitForFinished(limiteMs);
    }
    [[nodiscard]] bool rodando() const { return FProcesso.state() != QProcess::NotRunning; }
    [[nodiscard]] int codigoSaida() const { return FProcesso.exitCode(); }
    QString erros() { return QString::fromUtf8(FProcesso.readAllStandardError()); }

private:
    static void xdotool(const QStringList& argumentos)
    {
        QProcess x;
        x.start(QStringLiteral("xdotool"), argumentos);
        ASSERT_TRUE(x.waitForFinished(30000));
        EXPECT_EQ(x.exitCode(), 0) << argumentos.join(u' ').toStdString() << ": "
                                   << x.readAllStandardError().toStdString();
    }

    QString FRaiz;
    QString FPasta;
    QProcess FProcesso;
};
