/*
 * Starts socat to join two pseudo-terminals exposed as symlinks in a temporary folder, and reads a
 * terminal's output speed back. ScaleSimulator answers ENQ bytes on one end from a worker thread.
 * The PtyPair constructor blocks until both links exist, or raises. Its destructor sends SIGTERM,
 * then SIGKILL. The worker runs until ScaleSimulator's destructor writes a byte into a pipe that
 * poll watches beside the terminal.
 */
#include "tests/support/PtyPair.h"

#include <chrono>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair() : FPasta(QDir::tempPath() + QStringLiteral("/zavo-pty-XXXXXX"))
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty())
        throw std::runtime_error("PtyPair: socat missing (scripts/install-deps.sh installs it)");
    FSocat.setProcessChannelMode(QProcess::MergedChannels);
    // PR_SET_PDEATHSIG has the kernel send socat SIGTERM if this process dies without running the
    // destructor, so socat does not outlive the test run.
    FSocat.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FSocat.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + nearEnd(),
                         QStringLiteral("pty,raw,echo=0,link=") + farEnd()});
    if (!FSocat.waitForStarted(10000))
        throw std::runtime_error("PtyPair: socat did not start");
    // socat makes the links only once both terminals exist, so this polls for them for up to 20
    // seconds. waitForFinished(20) acts as a 20 ms sleep that also notices socat exiting.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!QFileInfo::exists(nearEnd()) || !QFileInfo::exists(farEnd())) {
        if (FSocat.state() == QProcess::NotRunning || std::chrono::steady_clock::now() > limite)
            throw std::runtime_error("PtyPair: socat made no terminals: " + FSocat.readAll().toStdString());
        FSocat.waitForFinished(20);
    }
}

PtyPair::~PtyPair()
{
    if (FSocat.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(FSocat.processId()), SIGTERM);
        // socat gets ten seconds to exit on SIGTERM before SIGKILL.
        if (!FSocat.waitForFinished(10000)) {
            ::kill(static_cast<pid_t>(FSocat.processId()), SIGKILL);
            FSocat.waitForFinished();
        }
    }
}

QString PtyPair::nearEnd() const
{
    return FPasta.filePath(QStringLiteral("perto"));
}

QString PtyPair::farEnd() const
{
    return FPasta.filePath(QStringLiteral("longe"));
}

int PtyPair::lineSpeed(const QString& caminho)
{
    // O_NONBLOCK keeps open from waiting on the device. O_NOCTTY keeps the terminal from becoming
    // this process's controlling terminal.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    const int r = ::tcgetattr(fd, &t);
    ::close(fd);
    if (r != 0)
        return -1;
    // Maps the termios speed constant to bits per second. Any speed not listed, B0 included, gives
    // 0 rather than -1.
    switch (cfgetospeed(&t)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

ScaleSimulator::ScaleSimulator(const QString& caminho, QList<Step> roteiro) : FRoteiro(std::move(roteiro))
{
    FDescritor = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // pipe2 makes the stop pipe. The destructor writes to FParar[1], and its read end FParar[0]
    // wakes the worker's poll.
    if (FDescritor < 0 || ::pipe2(FParar, O_CLOEXEC) != 0)
        throw std::runtime_error("ScaleSimulator: cannot open " + caminho.toStdString());
    FThread = std::thread([this] { atender(); });
}

ScaleSimulator::~ScaleSimulator()
{
    // One byte on the stop pipe ends the worker. join comes before the closes because the thread
    // still uses these descriptors until it returns.
    const char um = 1;
    (void)::write(FParar[1], &um, 1);
    FThread.join();
    for (int fd : {FDescritor, FParar[0], FParar[1]})
        if (fd >= 0)
            ::close(fd);
}

int ScaleSimulator::requests() const
{
    return FPedidos.load();
}

void ScaleSimulator::atender()
{
    for (;;) {
        pollfd espera[2] = {{FDescritor, POLLIN, 0}, {FParar[0], POLLIN, 0}};
        // Waits on the terminal and the stop pipe with no timeout. A stop byte or a poll error
        // ends the thread even when terminal data is also pending.
        if (::poll(espera, 2, -1) < 0 || espera[1].revents)
            return;
        char bloco[64];
        const ssize_t lidos = ::read(FDescritor, bloco, sizeof bloco);
        if (lidos <= 0)
            return;
        for (ssize_t i = 0; i < lidos; ++i) {
            // Only ENQ (0x05) is a request; every other byte read is ignored.
            if (bloco[i] != 0x05)
                continue;
            const int n = FPedidos++;
            // Request n takes script step n, clamped to the last step: with three steps, the
            // fourth and every later request get step three. An empty script answers with a
            // default Step, an empty frame of just STX and ETX.
            const Step& passo = FRoteiro.isEmpty() ? Step{} : FRoteiro[std::min<qsizetype>(n, FRoteiro.size() - 1)];
            // A silent step still counts the request in FPedidos but writes nothing back.
            if (passo.kind == Step::Kind::Silence)
                continue;
            const QByteArray quadro = QByteArray(1, 0x02) + passo.content + QByteArray(1, 0x03);
            (void)::write(FDescritor, quadro.constData(), static_cast<size_t>(quadro.size()));
        }
    }
}
