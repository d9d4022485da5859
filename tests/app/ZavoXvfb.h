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

    // The X id of the window that holds the keyboard; empty for none.
    [[nodiscard]] QString idJanelaAtual() const
    {
        QProcess x;
        x.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        if (!x.waitForFinished(10000) || x.exitCode() != 0)
            return {};
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    }

    // As esperarJanela, for a window other than the one of X id `anterior` (a second message of
    // the same title after the first was closed).
    bool esperarNovaJanela(const QString& titulo, const QString& anterior, int limiteMs = 120000)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < limiteMs && rodando()) {
            const QString id = idJanelaAtual();
            if (!id.isEmpty() && id != anterior && janelaAtual().contains(titulo, Qt::CaseInsensitive))
                return esperarJanela(titulo, limiteMs);
            QTest::qWait(100);
        }
        return esperarJanela(titulo, 1);
    }

    // The titles of the program's windows on screen, in X's stacking order.
    [[nodiscard]] QStringList janelasVisiveis() const
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return {};
        QProcess x;
        x.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(FProcesso.processId()), QStringLiteral("--name"),
                                            QStringLiteral(".*")});
        if (!x.waitForFinished(10000))
            return {};
        QStringList titulos;
        for (const QByteArray& id : x.readAllStandardOutput().split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            QProcess nome;
            nome.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(id.trimmed())});
            if (nome.waitForFinished(10000) && nome.exitCode() == 0)
                titulos << QString::fromUtf8(nome.readAllStandardOutput()).trimmed();
        }
        return titulos;
    }

    // Waits until the window holding the keyboard has a title containing `titulo` (with `exato`,
    // equal to it): a guard against a hang, never a time the test relies on. False when the
    // program ended first or the window never came; the failure names the windows on screen and
    // a picture of the screen is kept.
    bool esperarJanela(const QString& titulo, int limiteMs = 120000, bool exato = false)
    {
        QElapsedTimer relogio;
        relogio.start();
        QString atual;
        while (relogio.elapsed() < limiteMs) {
            if (FProcesso.state() == QProcess::NotRunning) {
                ADD_FAILURE() << "zavo ended (exit code " << FProcesso.exitCode() << ") waiting for \""
                              << titulo.toStdString() << "\": " << FProcesso.readAllStandardError().toStdString();
                return false;
            }
            atual = janelaAtual();
            if (exato ? atual == titulo : atual.contains(titulo, Qt::CaseInsensitive)) {
                // Let it paint before the keys arrive.
                QTest::qWait(300);
                return true;
            }
            QTest::qWait(100);
        }
        const QString foto = QStringLiteral("falha-esperando-") + QString(titulo).replace(u' ', u'-') + QStringLiteral(".png");
        fotografar(foto);
        ADD_FAILURE() << "no window \"" << titulo.toStdString() << "\" within " << limiteMs / 1000
                      << " s; the keyboard is on \"" << atual.toStdString() << "\"; on screen: \""
                      << janelasVisiveis().join(QStringLiteral("\", \"")).toStdString() << "\" (picture "
                      << foto.toStdString() << ")";
        return false;
    }
    bool esperarJanelaExata(const QString& titulo, int limiteMs = 120000) { return esperarJanela(titulo, limiteMs, true); }

    // The program's windows on screen besides those named (a message box left open, say); a
    // picture is kept when there is any.
    [[nodiscard]] QStringList outrasJanelas(const QStringList& esperadas, const QString& foto)
    {
        QStringList outras = janelasVisiveis();
        for (const QString& t : esperadas)
            outras.removeAll(t);
        if (!outras.isEmpty())
            fotografar(foto);
        return outras;
    }

    // Keys in xdotool's names ("Return", "Tab", "F5", "shift+a", "alt+s"), one after the other.
    void teclas(const QStringList& teclas)
    {
        QStringList argumentos{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
        xdotool(argumentos + teclas);
    }
    // The mouse pointer moved to that point of the screen (no click): the keys must not follow it.
    void mouse(int x, int y) { xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}); }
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
