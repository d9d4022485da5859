#include "tests/support/PrivateCups.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QStandardPaths>

#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/SimulatedPrinter.h"

namespace {

void gravar(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0)
        throw std::runtime_error("PrivateCups: cannot write " + caminho.toStdString());
}

// True once something accepts connections on the Unix socket.
bool atende(const QString& caminho)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    const QByteArray nome = QFile::encodeName(caminho);
    if (static_cast<size_t>(nome.size()) >= sizeof end.sun_path) {
        ::close(s);
        return false;
    }
    std::memcpy(end.sun_path, nome.constData(), static_cast<size_t>(nome.size()));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&end), sizeof end) == 0;
    ::close(s);
    return ok;
}

} // namespace

PrivateCups::PrivateCups(const QString& fila)
    : PrivateCups(fila, 0)
{
}

PrivateCups::PrivateCups(const QString& fila, quint16 portaDispositivo)
    : FPasta(QDir::tempPath() + QStringLiteral("/zavo-cups-XXXXXX")), FFila(fila), FPorta(portaDispositivo)
{
    try {
        iniciar();
    } catch (...) {
        encerrar();
        throw;
    }
}

void PrivateCups::iniciar()
{
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
    if (cupsd.isEmpty() || lpadmin.isEmpty())
        throw std::runtime_error("PrivateCups: cupsd or lpadmin missing (scripts/install-deps.sh installs cups)");
    if (!FPasta.isValid())
        throw std::runtime_error("PrivateCups: no temporary folder");
    // The scheduler runs backends as its unprivileged user, which must reach the spool.
    QFile::setPermissions(FPasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QDir raiz(FPasta.path());
    for (const char* pasta : {"spool", "spool/tmp", "cache", "state", "log", "run"})
        raiz.mkpath(QString::fromLatin1(pasta));

    gravar(raiz.filePath(QStringLiteral("cupsd.conf")),
           QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
               .arg(serverSocket()));
    gravar(raiz.filePath(QStringLiteral("cups-files.conf")),
           QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                          "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                          "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice No\n")
               .arg(FPasta.path()));

    if (FPorta == 0) {
        FDispositivo = std::make_unique<SimulatedPrinter>();
        FPorta = FDispositivo->port();
    }

    FCupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test process die without its destructor, the scheduler goes with it.
    FCupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FCupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), raiz.filePath(QStringLiteral("cupsd.conf")),
                         QStringLiteral("-s"), raiz.filePath(QStringLiteral("cups-files.conf"))});
    if (!FCupsd.waitForStarted(10000))
        throw std::runtime_error("PrivateCups: cupsd did not start");
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!atende(serverSocket())) {
        if (FCupsd.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > limite)
            throw std::runtime_error("PrivateCups: cupsd is not answering: " + log().toStdString() +
                                     FCupsd.readAll().toStdString());
        FCupsd.waitForFinished(100);
    }

    FTinhaServidor = qEnvironmentVariableIsSet("CUPS_SERVER");
    FServidorAnterior = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(serverSocket()));
    // The client library keeps the server it first used; this process may have printed before.
    cupsSetServer(QFile::encodeName(serverSocket()).constData());
    FServidorTrocado = true;
    executar(lpadmin, {QStringLiteral("-p"), FFila, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("socket://127.0.0.1:%1").arg(FPorta)});
}

PrivateCups::~PrivateCups()
{
    encerrar();
}

void PrivateCups::encerrar()
{
    if (FServidorTrocado) {
        if (FTinhaServidor)
            qputenv("CUPS_SERVER", FServidorAnterior);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        FServidorTrocado = false;
    }
    if (FCupsd.state() != QProcess::NotRunning) {
        FCupsd.terminate();
        if (!FCupsd.waitForFinished(10000)) {
            FCupsd.kill();
            FCupsd.waitForFinished();
        }
    }
    FDispositivo.reset();
}

QString PrivateCups::serverSocket() const
{
    return FPasta.filePath(QStringLiteral("run/cups.sock"));
}

QString PrivateCups::log() const
{
    QFile f(FPasta.filePath(QStringLiteral("log/error_log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void PrivateCups::executar(const QString& programa, const QStringList& argumentos) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("PrivateCups: " + programa.toStdString() + " failed: " +
                                 p.readAll().toStdString() + log().toStdString());
}

QByteArray PrivateCups::waitForJob(int ms)
{
    return FDispositivo ? FDispositivo->waitForJob(ms) : QByteArray();
}
