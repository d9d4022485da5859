// The ports a shop uses, each against a real counterpart: a TCP listener, linked
// pseudo-terminals, files and FIFOs, a USB tree made in a temporary folder and a private CUPS
// server.

#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/devices/DeviceConnection.h"
#include "platform/devices/DeviceError.h"
#include "platform/devices/DevicePortAddress.h"
#include "tests/support/LocalListener.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/PtyPair.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedPrinter.h"

namespace {

using Kind = DevicePortAddress::Kind;

// Each case is one port text and the fields parsing must give. port and baud are 0 when the text
// sets neither.
struct CasoPorta
{
    const char* texto;
    Kind kind;
    const char* target;
    int port;
    int baud;
};

// gtest prints the port text when a case fails, instead of the struct's raw bytes.
void PrintTo(const CasoPorta& c, std::ostream* os)
{
    *os << c.texto;
}

class LeituraPorta : public testing::TestWithParam<CasoPorta>
{
};

TEST_P(LeituraPorta, TextGivesKindAndTarget)
{
    const CasoPorta& c = GetParam();
    const DevicePortAddress a = parseDevicePort(QString::fromUtf8(c.texto));
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.target, QString::fromUtf8(c.target));
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.baudRate, c.baud);
    // The address keeps the original text verbatim, whatever case or spacing it had.
    EXPECT_EQ(a.text, QString::fromUtf8(c.texto));
}

// These cases trace the parsing rules. TCP without a port gets 9100, and brackets around an IPv6
// host are dropped. Prefixes ignore case ("raw:"). COMn maps to /dev/ttyS(n-1), so COM1 gives
// ttyS0 and com3 gives ttyS2. LPT2 gives /dev/lp1. A ":digits" suffix on a serial path is a baud
// rate. Any other path, Windows-style ones included, is a file.
INSTANTIATE_TEST_SUITE_P(
    Textos, LeituraPorta,
    testing::Values(CasoPorta{"RAW:EPSON TM-T20 Receipt", Kind::CupsQueue, "EPSON TM-T20 Receipt", 0, 0},
                    CasoPorta{"raw:balcao", Kind::CupsQueue, "balcao", 0, 0},
                    CasoPorta{"TCP:192.168.0.50", Kind::Tcp, "192.168.0.50", 9100, 0},
                    CasoPorta{"TCP:impressora.loja:9101", Kind::Tcp, "impressora.loja", 9101, 0},
                    CasoPorta{"TCP:[::1]:9102", Kind::Tcp, "::1", 9102, 0},
                    CasoPorta{"USB:EPSON TM-T20", Kind::Usb, "EPSON TM-T20", 0, 0},
                    CasoPorta{"COM1", Kind::Serial, "/dev/ttyS0", 0, 0},
                    CasoPorta{"com3:19200", Kind::Serial, "/dev/ttyS2", 0, 19200},
                    CasoPorta{"LPT2", Kind::File, "/dev/lp1", 0, 0},
                    CasoPorta{"/dev/ttyUSB0", Kind::Serial, "/dev/ttyUSB0", 0, 0},
                    CasoPorta{"/dev/ttyUSB0:115200", Kind::Serial, "/dev/ttyUSB0", 0, 115200},
                    CasoPorta{"/dev/ttyACM1", Kind::Serial, "/dev/ttyACM1", 0, 0},
                    CasoPorta{"/dev/usb/lp0", Kind::File, "/dev/usb/lp0", 0, 0},
                    CasoPorta{"/tmp/ecf.txt", Kind::File, "/tmp/ecf.txt", 0, 0},
                    CasoPorta{"c:\\temp\\ecf.txt", Kind::File, "c:\\temp\\ecf.txt", 0, 0}));

TEST(LeituraPortaInvalida, EmptyAndOutOfRangeTextsAreRefused)
{
    // The refused texts are blank texts, a prefix with an empty target, TCP ports 0 and 70000
    // (outside 1 to 65535), and COM0, which has no device.
    for (const char* texto : {"", "   ", "TCP:", "TCP:host:0", "TCP:host:70000", "COM0", "RAW:"})
        EXPECT_THROW((void)parseDevicePort(QString::fromUtf8(texto)), DeviceError) << texto;
}

TEST(LeituraPorta, LinkToAPseudoTerminalIsSerial)
{
    PtyPair par;
    // The pseudo-terminal's near end is not named /dev/tty*, yet it parses as serial, and a speed
    // suffix still splits off from its path.
    EXPECT_EQ(parseDevicePort(par.nearEnd()).kind, Kind::Serial);
    const DevicePortAddress comVelocidade = parseDevicePort(par.nearEnd() + QStringLiteral(":115200"));
    EXPECT_EQ(comVelocidade.kind, Kind::Serial);
    EXPECT_EQ(comVelocidade.target, par.nearEnd());
}

// This gives 3000 bytes cycling through every byte value from 0 to 255, so any dropped or
// translated byte shows in the comparison.
QByteArray amostra()
{
    QByteArray b;
    for (int i = 0; i < 3000; ++i)
        b.append(static_cast<char>(i % 256));
    return b;
}

// A port that names a file writes only into the printer-files folder: the file tests name theirs.
void enviarTudo(const QString& porta, const QByteArray& dados, int ms = 3000, int baud = 9600,
                const QString& arquivos = {})
{
    DevicePortOptions opcoes;
    opcoes.timeoutMs = ms;
    opcoes.serial.baudRate = baud;
    opcoes.roots.files = arquivos;
    // The caller owns the connection. finish follows write before the connection goes out of
    // scope.
    std::unique_ptr<DeviceConnection> c = openDevicePort(porta, opcoes);
    c->write(dados);
    c->finish();
}

TEST(PortaTcp, PrinterGetsTheExactBytes)
{
    SimulatedPrinter impressora;
    enviarTudo(impressora.portText(), amostra());
    EXPECT_EQ(impressora.waitForJob(), amostra());
}

TEST(PortaTcp, RefusedConnectionIsADeviceErrorNamingThePort)
{
    // closedPort gives a port nothing listens on, so the connect is refused.
    const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(LocalListener::closedPort());
    try {
        enviarTudo(porta, "x");
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao conectar na porta %1: conexão recusada").arg(porta));
    }
}

TEST(PortaTcp, ListenerThatStopsReadingFailsWithinTheTimeOut)
{
    SimulatedPrinter impressora;
    impressora.stopReading();
    try {
        // The 8 MiB of data go to a listener that stopped reading, so the send cannot complete.
        // After 1500 ms it must fail with a message naming the port.
        enviarTudo(impressora.portText(), QByteArray(8 * 1024 * 1024, 'x'), 1500);
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tempo limite esgotado ao enviar dados na porta ") + impressora.portText());
    }
}

TEST(PortaTcp, ListenerThatRefusesAfterwards)
{
    SimulatedPrinter impressora;
    impressora.refuse();
    EXPECT_THROW(enviarTudo(impressora.portText(), "x", 1000), DeviceError);
}

// Reads what arrives at the far end of a pseudo-terminal pair until `quantos` bytes came.
QByteArray lerLonge(const QString& caminho, qsizetype quantos)
{
    // O_NOCTTY keeps the pty end from becoming the test's controlling terminal. If the open fails,
    // an empty result comes back. The loop also stops early on EOF or a read error.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    QByteArray dados;
    char bloco[4096];
    while (fd >= 0 && dados.size() < quantos) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n <= 0)
            break;
        dados.append(bloco, n);
    }
    if (fd >= 0)
        ::close(fd);
    return dados;
}

TEST(PortaSerial, BytesCrossAtTheSpeedOfTheSettingsOrOfTheText)
{
    PtyPair par;
    // The first pass has no suffix, so the options' 9600 sets the line speed. In the second pass
    // the text's 115200 overrides the options' 9600.
    for (const auto& [sufixo, velocidade] : {std::pair{QString(), 9600}, std::pair{QStringLiteral(":115200"), 115200}}) {
        QByteArray recebido;
        // The reader starts before the port opens so the far end is drained while writing. It is
        // joined before the comparison.
        std::thread leitor([&] { recebido = lerLonge(par.farEnd(), amostra().size()); });
        DevicePortOptions opcoes;
        opcoes.serial.baudRate = 9600;
        std::unique_ptr<DeviceConnection> c = openDevicePort(par.nearEnd() + sufixo, opcoes);
        EXPECT_EQ(PtyPair::lineSpeed(par.nearEnd()), velocidade) << sufixo.toStdString();
        c->write(amostra());
        c->finish();
        leitor.join();
        EXPECT_EQ(recebido, amostra());
    }
}

TEST(PortaSerial, MissingDeviceNamesThePort)
{
    try {
        enviarTudo(QStringLiteral("/dev/ttyUSB97"), "x");
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao abrir na porta /dev/ttyUSB97: "))) << e.what();
    }
}

TEST(PortaArquivo, RegularFileGetsEveryJobAppended)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("ecf.txt"));
    // Setting roots.files to the temporary folder lets the file port write there. Each job is
    // appended, not overwritten.
    enviarTudo(arquivo, "primeiro\n", 3000, 9600, pasta.path());
    enviarTudo(arquivo, "segundo\n", 3000, 9600, pasta.path());
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("primeiro\nsegundo\n"));
}

TEST(PortaArquivo, FifoNobodyReadsFailsAndAFifoBeingReadReceives)
{
    QTemporaryDir pasta;
    const QString fifo = pasta.filePath(QStringLiteral("impressora"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        // With no reader on the FIFO, the open cannot complete, and after 300 ms it fails as an
        // open timeout rather than a send timeout.
        enviarTudo(fifo, "x", 300, 9600, pasta.path());
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tempo limite esgotado ao abrir na porta ") + fifo);
    }

    QByteArray recebido;
    // Once a reader holds the FIFO open, the same port opens and receives every byte.
    std::thread leitor([&] { recebido = lerLonge(fifo, amostra().size()); });
    enviarTudo(fifo, amostra(), 3000, 9600, pasta.path());
    leitor.join();
    EXPECT_EQ(recebido, amostra());
}

TEST(PortaArquivo, FolderIsNotAPort)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("sub")));
    // A directory inside the allowed folder is still refused as a port.
    EXPECT_THROW(enviarTudo(pasta.filePath(QStringLiteral("sub")), "x", 3000, 9600, pasta.path()), DeviceError);
}

// A sysfs and /dev tree with two USB printers as the usblp driver shows them; lp1's node is a
// FIFO the test can read.
class PortaUsb : public testing::Test
{
protected:
    void SetUp() override
    {
        FRaizes.sysfs = FPasta.filePath(QStringLiteral("sys"));
        FRaizes.dev = FPasta.filePath(QStringLiteral("dev"));
        // The two ID strings use different key spellings (MFG/MDL versus MANUFACTURER/MODEL). The
        // listing below shows both become "maker model".
        criar(QStringLiteral("lp0"), "MFG:Bematech;CMD:ESC/POS;MDL:MP-4200 TH;CLS:PRINTER;");
        criar(QStringLiteral("lp1"), "MANUFACTURER:EPSON;COMMAND SET:ESC/POS;MODEL:TM-T20;");
    }
    void criar(const QString& lp, const QByteArray& id)
    {
        const QString pasta = FRaizes.sysfs + QStringLiteral("/class/usbmisc/") + lp + QStringLiteral("/device");
        QDir().mkpath(pasta);
        QFile f(pasta + QStringLiteral("/ieee1284_id"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(id + "\n");
        QDir().mkpath(FRaizes.dev + QStringLiteral("/usb"));
        // The device node is a FIFO so lerLonge can read what the connection writes to the
        // printer.
        ASSERT_EQ(::mkfifo(QFile::encodeName(FRaizes.dev + QStringLiteral("/usb/") + lp).constData(), 0600), 0);
    }

    QTemporaryDir FPasta;
    DeviceRoots FRaizes;
};

TEST_F(PortaUsb, DiscoveryListsAndResolvesByMakerAndModel)
{
    const QList<UsbPrinterInfo> lista = listUsbPrinters(FRaizes);
    // The listing follows lp0 then lp1.
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].portText(), QStringLiteral("USB:Bematech MP-4200 TH"));
    EXPECT_EQ(lista[1].portText(), QStringLiteral("USB:EPSON TM-T20"));

    QByteArray recebido;
    std::thread leitor([&] { recebido = lerLonge(FRaizes.dev + QStringLiteral("/usb/lp1"), amostra().size()); });
    DevicePortOptions opcoes;
    opcoes.roots = FRaizes;
    // Lower case and a doubled space still resolve to EPSON TM-T20, so the bytes reach
    // /dev/usb/lp1.
    std::unique_ptr<DeviceConnection> c = openDevicePort(QStringLiteral("USB:epson  tm-t20"), opcoes);
    c->write(amostra());
    c->finish();
    leitor.join();
    EXPECT_EQ(recebido, amostra());
}

TEST_F(PortaUsb, UnknownNameFails)
{
    DevicePortOptions opcoes;
    opcoes.roots = FRaizes;
    try {
        (void)openDevicePort(QStringLiteral("USB:Daruma DR800"), opcoes);
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Impressora USB não encontrada: Daruma DR800"));
    }
}

// The private CUPS server's queue forwards to a SimulatedPrinter; cupsd may be unable to start
// where the machine forbids it, and then these report skipped with the reason.
class PortaCups : public testing::Test
{
protected:
    void SetUp() override
    {
        try {
            // The private queue forwards to FImpressora's port. Any failure to bring up cupsd
            // skips the test instead of failing it.
            FCups = std::make_unique<PrivateCups>(QStringLiteral("balcao-zavo"), FImpressora.port());
        } catch (const std::exception& e) {
            GTEST_SKIP() << "cupsd could not start: " << e.what();
        }
    }

    SimulatedPrinter FImpressora;
    std::unique_ptr<PrivateCups> FCups;
};

TEST_F(PortaCups, RawJobReachesThePrinterByteForByte)
{
    // The timeouts are long because the job passes through cupsd before reaching the printer. On
    // failure the CUPS log is printed.
    enviarTudo(QStringLiteral("RAW:balcao-zavo"), amostra(), 20000);
    EXPECT_EQ(FImpressora.waitForJob(60000), amostra()) << FCups->log().toStdString();
}

TEST_F(PortaCups, UnknownQueueFails)
{
    try {
        // No queue of this name exists on the private server, so the failure message names the
        // queue.
        enviarTudo(QStringLiteral("RAW:EPSON TM-T20 Receipt"), "x", 20000);
        FAIL() << "no error";
    } catch (const DeviceError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Fila de impressão não encontrada: EPSON TM-T20 Receipt"));
    }
}

} // namespace
