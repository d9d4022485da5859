/*
 * Turns a stored port text into a DevicePortAddress, decides whether a file port points somewhere
 * it may write, and finds USB printers through the usbmisc entries under sysfs. parseDevicePort
 * looks only at the text, and at symbolic links when telling whether a path is a terminal.
 * devicePortRefusal builds on its result and resolves links, keeping file ports inside the device
 * folder, the printer-files folder or two sample files. listUsbPrinters reads each printer's IEEE
 * 1284 id, and resolveUsbPrinter matches a "USB:" name against that list.
 */
#include "platform/devices/DevicePortAddress.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/devices/DeviceError.h"
#include "platform/paths/DataRoot.h"

namespace {

bool comecaCom(const QString& texto, QLatin1StringView prefixo)
{
    // Prefixes match in any case, so "raw:cozinha" and "RAW:cozinha" are read the same way.
    return texto.startsWith(prefixo, Qt::CaseInsensitive);
}

// Terminal devices by name: the serial drivers' nodes and pseudo-terminals.
bool nomeDeTerminal(const QString& caminho)
{
    // This is a pure text test, and nothing is looked up on disk.
    return caminho.startsWith(QLatin1StringView("/dev/tty")) || caminho.startsWith(QLatin1StringView("/dev/pts/")) ||
           caminho.startsWith(QLatin1StringView("/dev/rfcomm"));
}

// A path that leads to a terminal device, directly or through symbolic links
// (/dev/serial/by-id/..., a link a test made to a pseudo-terminal).
bool ehTerminal(const QString& caminho)
{
    if (nomeDeTerminal(caminho))
        return true;
    const QFileInfo info(caminho);
    // The name test has already failed by this point, so a path that neither exists nor is a link
    // cannot lead to a terminal.
    if (!info.isSymLink() && !info.exists())
        return false;
    // The canonical path is empty for a broken link, which then does not count as a terminal.
    const QString destino = info.canonicalFilePath();
    return !destino.isEmpty() && nomeDeTerminal(destino);
}

int numeroDoNome(const QString& texto, const QString& resto)
{
    bool ok = false;
    const int n = resto.toInt(&ok);
    // Zero, negative and non-numeric values are refused, so "COM0" can never become ttyS-1.
    if (!ok || n < 1)
        throw DeviceError(QStringLiteral("Porta inválida: %1").arg(texto));
    return n;
}

// IEEE 1284 device id: "MFG:EPSON;CMD:ESC/POS;MDL:TM-T20;..." (long or short key names).
QString campo1284(const QString& id, QLatin1StringView longo, QLatin1StringView curto)
{
    // The first part whose key matches either name wins. For example, "MFG:EPSON;MDL:TM-T20" asked
    // for MODEL or MDL gives "TM-T20". Parts without a colon are skipped.
    for (const QString& parte : id.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype doisPontos = parte.indexOf(u':');
        if (doisPontos < 0)
            continue;
        const QString chave = parte.left(doisPontos).trimmed();
        if (chave.compare(longo, Qt::CaseInsensitive) == 0 || chave.compare(curto, Qt::CaseInsensitive) == 0)
            return parte.mid(doisPontos + 1).trimmed();
    }
    return {};
}

} // namespace

DevicePortAddress parseDevicePort(const QString& texto, const DeviceRoots& raizes)
{
    DevicePortAddress a;
    // The untrimmed text is kept for messages, while all parsing uses the trimmed copy.
    a.text = texto;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        throw DeviceError(QStringLiteral("Porta do dispositivo não configurada."));

    if (comecaCom(t, QLatin1StringView("RAW:"))) {
        a.kind = DevicePortAddress::Kind::CupsQueue;
        // The queue name is everything after the prefix, with the blanks around it dropped.
        a.target = t.mid(4).trimmed();
        if (a.target.isEmpty())
            throw DeviceError(QStringLiteral("Fila de impressão não informada na porta %1").arg(texto));
        return a;
    }
    if (comecaCom(t, QLatin1StringView("TCP:"))) {
        a.kind = DevicePortAddress::Kind::Tcp;
        QString resto = t.mid(4).trimmed();
        QString porta;
        if (resto.startsWith(u'[')) {  // [IPv6]:port
            const qsizetype fim = resto.indexOf(u']');
            if (fim > 0) {
                // A bracketed IPv6 host followed by ":9101" gives that host and port text "9101".
                // With nothing after ']' the port text stays empty and later becomes 9100. Without
                // any closing ']' the whole text is kept as the host.
                porta = resto.mid(fim + 1).startsWith(u':') ? resto.mid(fim + 2) : QString();
                resto = resto.mid(1, fim - 1);
            }
        } else if (resto.count(u':') == 1) {
            porta = resto.section(u':', 1);
            resto = resto.section(u':', 0, 0);
        }
        a.target = resto.trimmed();
        a.port = 9100;
        // "TCP:impressora:" leaves the port text empty, so port 9100 is kept.
        if (!porta.isEmpty()) {
            bool ok = false;
            const int n = porta.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 65535)
                throw DeviceError(QStringLiteral("Porta TCP inválida em %1").arg(texto));
            a.port = static_cast<quint16>(n);
        }
        if (a.target.isEmpty())
            throw DeviceError(QStringLiteral("Endereço de rede não informado na porta %1").arg(texto));
        return a;
    }
    if (comecaCom(t, QLatin1StringView("USB:"))) {
        a.kind = DevicePortAddress::Kind::Usb;
        // The name is not checked here; it only has to match a printer when the port is opened.
        a.target = t.mid(4).trimmed();
        return a;
    }

    // A serial speed at the end: "COM1:9600", "/dev/ttyUSB0:115200".
    QString caminho = t;
    // This matches three to seven digits after the last colon, because the greedy (.+) pushes the
    // split as far right as it can go.
    static const QRegularExpression comVelocidade(QStringLiteral("^(.+):(\\d{3,7})$"));
    const QRegularExpressionMatch velocidade = comVelocidade.match(t);

    static const QRegularExpression com(QStringLiteral("^COM(\\d+)(?::(\\d+))?$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lpt(QStringLiteral("^LPT(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = com.match(t); m.hasMatch()) {
        a.kind = DevicePortAddress::Kind::Serial;
        // "COM1" gives <dev>/ttyS0. With no speed in the text, captured(2) is empty and toInt
        // yields baudRate 0.
        a.target = QDir(raizes.dev).filePath(QStringLiteral("ttyS%1").arg(numeroDoNome(texto, m.captured(1)) - 1));
        a.baudRate = m.captured(2).toInt();
        return a;
    }
    if (const QRegularExpressionMatch m = lpt.match(t); m.hasMatch()) {
        a.kind = DevicePortAddress::Kind::File;
        // "LPT1" gives <dev>/lp0, which is then written as a file port.
        a.target = QDir(raizes.dev).filePath(QStringLiteral("lp%1").arg(numeroDoNome(texto, m.captured(1)) - 1));
        return a;
    }
    // The suffix counts as a speed only when the part before it leads to a terminal.
    // "/dev/ttyUSB0:115200" is serial at 115200, while "/srv/x:123" stays a file path with the
    // colon in its name.
    if (velocidade.hasMatch() && ehTerminal(velocidade.captured(1))) {
        a.kind = DevicePortAddress::Kind::Serial;
        a.target = velocidade.captured(1);
        a.baudRate = velocidade.captured(2).toInt();
        return a;
    }
    // Whatever is left is a path: serial when it leads to a terminal, otherwise a file.
    a.kind = ehTerminal(caminho) ? DevicePortAddress::Kind::Serial : DevicePortAddress::Kind::File;
    a.target = caminho;
    return a;
}

QString devicePortRefusal(const QString& texto, const DeviceRoots& raizes)
{
    DevicePortAddress a;
    try {
        a = parseDevicePort(texto, raizes);
    } catch (const DeviceError& e) {
        // A text that does not parse is refused with the parse error's own message.
        return e.mensagem();
    }
    if (a.kind != DevicePortAddress::Kind::File)
        return {};
    const QString recusa = QStringLiteral("A porta \"%1\" não é um dispositivo: use uma porta em %2, a pasta %3 ou "
                                          "uma impressora da lista.");
    const QString arquivos =
        QDir::cleanPath(raizes.files.isEmpty() ? DataRoot::path(QStringLiteral("Impressoras")) : raizes.files);
    const QString dev = QDir::cleanPath(raizes.dev);
    const QString caminho = a.target;
    // This check runs before any cleaning, because cleanPath would fold ".." away and hide the
    // climb out of a folder.
    if (QDir::isRelativePath(caminho) || caminho.split(u'/').contains(QStringLiteral("..")))
        return recusa.arg(texto, dev, arquivos);
    const QString limpo = QDir::cleanPath(caminho);
    // With dev set to "/dev", "/dev/usb/lp0" passes while "/device/x" does not, thanks to the
    // trailing '/'. Paths under the device folder pass without their links being followed.
    if (limpo.startsWith(dev + u'/'))
        return {};
    if (limpo == QLatin1StringView("/tmp/etiqueta.txt") || limpo == QLatin1StringView("/tmp/ecf.txt"))
        return {};
    // A link inside the printer-files folder is followed: it must stay there too.
    const QFileInfo info(limpo);
    const QFileInfo pasta(info.absolutePath());
    QString real = limpo;
    if (info.isSymLink()) {
        // A link whose target is missing would be created where it points.
        const QFileInfo alvo(info.symLinkTarget());
        // An existing target is canonicalized. A missing target keeps its cleaned absolute path,
        // which is where writing would create the file.
        real = alvo.exists() ? alvo.canonicalFilePath() : QDir::cleanPath(alvo.absoluteFilePath());
    } else if (info.exists())
        real = info.canonicalFilePath();
    else if (pasta.exists())
        real = pasta.canonicalFilePath() + u'/' + info.fileName();
    // When the printer-files folder is missing, its cleaned path is compared as it is.
    const QString raizReal = QFileInfo(arquivos).exists() ? QFileInfo(arquivos).canonicalFilePath() : arquivos;
    // Both tests must hold: the path as written must lie in the printer-files folder, and so must
    // its resolved location. A link inside the folder that points outside is therefore refused.
    if (limpo.startsWith(arquivos + u'/') && real.startsWith(raizReal + u'/'))
        return {};
    return recusa.arg(texto, dev, arquivos);
}

QString UsbPrinterInfo::portText() const
{
    // This produces the form resolveUsbPrinter compares against, for example "USB:EPSON TM-T20".
    return QStringLiteral("USB:%1 %2").arg(manufacturer, model);
}

QList<UsbPrinterInfo> listUsbPrinters(const DeviceRoots& raizes)
{
    QList<UsbPrinterInfo> lista;
    QDir classe(QDir(raizes.sysfs).filePath(QStringLiteral("class/usbmisc")));
    // Only the lp* entries of the usbmisc class are read.
    QStringList nomes = classe.entryList({QStringLiteral("lp*")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    // lp2 before lp10.
    std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
        // Names are ordered by length first and then by text, so names sharing the "lp" prefix
        // fall into numeric order.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& nome : nomes) {
        QFile arquivo(classe.filePath(nome + QStringLiteral("/device/ieee1284_id")));
        // An entry whose id cannot be read is skipped rather than failing the whole list.
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        const QString id = QString::fromLatin1(arquivo.readAll()).trimmed();
        UsbPrinterInfo info;
        info.manufacturer = campo1284(id, QLatin1StringView("MANUFACTURER"), QLatin1StringView("MFG"));
        info.model = campo1284(id, QLatin1StringView("MODEL"), QLatin1StringView("MDL"));
        info.devicePath = QDir(raizes.dev).filePath(QStringLiteral("usb/") + nome);
        // An id naming neither maker nor model gives nothing to match, so it is left out.
        if (!info.manufacturer.isEmpty() || !info.model.isEmpty())
            lista.append(info);
    }
    return lista;
}

QString resolveUsbPrinter(const QString& nome, const DeviceRoots& raizes)
{
    // simplified() also collapses inner runs of blanks, so "EPSON  TM-T20" with two spaces matches
    // "EPSON TM-T20".
    const QString procurado = nome.simplified();
    for (const UsbPrinterInfo& info : listUsbPrinters(raizes)) {
        const QString dele = QStringLiteral("%1 %2").arg(info.manufacturer, info.model).simplified();
        // When two printers share the same maker and model, the first match in the sorted list
        // wins.
        if (dele.compare(procurado, Qt::CaseInsensitive) == 0)
            return info.devicePath;
    }
    throw DeviceError(QStringLiteral("Impressora USB não encontrada: %1").arg(nome));
}
