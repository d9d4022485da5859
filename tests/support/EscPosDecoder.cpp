/*
 * Turns an ESC/POS byte stream into a trace of command strings, and into lists of QR codes,
 * barcodes and raster images. The constructor runs decodificar over the whole stream and then
 * flushes any pending text. Printable bytes collect in FTexto until an LF or a control byte
 * arrives. fecharTexto then decodes them with the code table in force at that moment, so an ESC t
 * affects only the text after it. Leitor shares decodificar's position by reference, so short data
 * and unknown sequences throw std::runtime_error naming an offset.
 */
#include "tests/support/EscPosDecoder.h"

#include <stdexcept>

#include <QDir>

#include <iconv.h>

namespace {

// Windows-1252 between 0x80 and 0x9F; the rest of the table is Latin-1. 0 marks an unused code.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Uppercase hex with spaces between bytes, e.g. bytes 1B 40 give "1B 40".
QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

// Reads the stream with bounds checks.
class Leitor
{
public:
    // Holds references to both the stream and the caller's position, so every read advances
    // decodificar's pos; the stream must outlive the reader.
    Leitor(const QByteArray& f, qsizetype& pos) : FFluxo(f), FPos(pos) {}

    int byte()
    {
        // Running past the end throws instead of returning a sentinel, so a command whose argument
        // bytes are missing at the end of the stream is reported with its offset.
        if (FPos >= FFluxo.size())
            throw std::runtime_error("EscPosDecoder: command cut short at offset " + std::to_string(FPos));
        return static_cast<unsigned char>(FFluxo[FPos++]);
    }
    QByteArray bytes(qsizetype n)
    {
        // The check covers the end of the stream, e.g. size 10, FPos 8, n 3 gives 11 > 10 and
        // throws.
        if (n < 0 || FPos + n > FFluxo.size())
            throw std::runtime_error("EscPosDecoder: data cut short at offset " + std::to_string(FPos));
        QByteArray b = FFluxo.mid(FPos, n);
        FPos += n;
        return b;
    }

private:
    const QByteArray& FFluxo;
    qsizetype& FPos;
};

// Shows the bytes from the command's start up to what has been read so far, and at least one byte,
// so the message carries the command and the arguments already consumed.
[[noreturn]] void desconhecido(const QByteArray& f, qsizetype inicio, qsizetype fim)
{
    throw std::runtime_error("EscPosDecoder: unknown command at offset " + std::to_string(inicio) + ": " +
                             hex(f.mid(inicio, std::max<qsizetype>(fim - inicio, 1))).toStdString());
}

// Only the low bit counts, so 1 and 49 ('1') give "on", and 0 and 48 ('0') give "off".
QString ligado(int n)
{
    return (n & 1) ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

// FTabelaInicial is kept so that ESC @ can restore the starting table.
EscPosDecoder::EscPosDecoder(const QByteArray& fluxo, int tabelaInicial)
    : FTabela(tabelaInicial), FTabelaInicial(tabelaInicial)
{
    decodificar(fluxo);
    // Text left without a final LF is recorded as a "text:" entry.
    fecharTexto(false);
}

QStringList EscPosDecoder::lines() const
{
    QStringList linhas;
    // Both prefixes are six characters long. Text cut by a command becomes its own entry: "AB",
    // ESC E 1, "CD", LF gives "AB" and "CD".
    for (const QString& t : FTraco)
        if (t.startsWith(QLatin1StringView("line: ")))
            linhas.append(t.mid(6));
        else if (t.startsWith(QLatin1StringView("text: ")))
            linhas.append(t.mid(6));
    return linhas;
}

QString EscPosDecoder::decodificarTexto(const QByteArray& bytes) const
{
    // In table 16, bytes below 0x80 and from 0xA0 up keep their own code point; 0x80 gives U+20AC;
    // an unassigned code such as 0x81 gives U+FFFD.
    if (FTabela == 16) {
        QString s;
        for (char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x80 && u < 0xA0)
                s.append(kWindows1252[u - 0x80] ? QChar(kWindows1252[u - 0x80]) : QChar(0xFFFD));
            else
                s.append(QChar(u));
        }
        return s;
    }
    // Only these table numbers map to an iconv name; any other table throws once text has to be
    // decoded in it.
    const char* nome = FTabela == 0 ? "CP437" : FTabela == 2 ? "CP850" : FTabela == 3 ? "CP860" : FTabela == 18 ? "CP852" : nullptr;
    if (!nome)
        throw std::runtime_error("EscPosDecoder: text in code table " + std::to_string(FTabela) + " not known");
    iconv_t cd = iconv_open("UTF-8", nome);
    // Each byte of a single-byte code page yields one character, which takes at most four UTF-8
    // bytes, so this buffer fits any input.
    QByteArray saida(bytes.size() * 4 + 4, '\0');
    char* entrada = const_cast<char*>(bytes.constData());
    size_t restaEntrada = static_cast<size_t>(bytes.size());
    char* destino = saida.data();
    size_t restaSaida = static_cast<size_t>(saida.size());
    // The whole conversion is a single call; a byte with no mapping in the table makes it return
    // -1.
    const size_t r = iconv(cd, &entrada, &restaEntrada, &destino, &restaSaida);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw std::runtime_error("EscPosDecoder: text not in code table " + std::to_string(FTabela));
    // Cuts the buffer down to the bytes iconv actually wrote.
    saida.resize(destino - saida.data());
    return QString::fromUtf8(saida);
}

void EscPosDecoder::fecharTexto(bool comLf)
{
    // An LF with no pending text still records an empty "line: " entry, while a command with no
    // pending text records nothing.
    if (!comLf && FTexto.isEmpty())
        return;
    FTraco.append((comLf ? QStringLiteral("line: ") : QStringLiteral("text: ")) + decodificarTexto(FTexto));
    FTexto.clear();
}

void EscPosDecoder::decodificar(const QByteArray& f)
{
    qsizetype pos = 0;
    Leitor l(f, pos);
    // Each pass consumes either one text byte or one whole command; inicio marks where the command
    // began, for error messages.
    while (pos < f.size()) {
        const qsizetype inicio = pos;
        const int c = l.byte();
        if (c == 0x0A) {
            fecharTexto(true);
            continue;
        }
        // Every byte from 0x20 up, high bytes included, is kept as raw text; decoding waits for
        // fecharTexto.
        if (c >= 0x20) {
            FTexto.append(static_cast<char>(c));
            continue;
        }
        // Pending text is closed before the command is read, so the trace keeps the stream's
        // order.
        fecharTexto(false);
        if (c == 0x1B) {  // ESC
            const int cmd = l.byte();
            switch (cmd) {
            case '@':
                FTraco.append(QStringLiteral("reset"));
                // A reset restores the starting code table and the HRI setting only.
                FTabela = FTabelaInicial;
                FHri = 0;
                break;
            case 't':
                FTabela = l.byte();
                FTraco.append(QStringLiteral("codepage %1").arg(FTabela));
                break;
            case 'M': {
                const int n = l.byte();
                if (n != 0 && n != 1 && n != 48 && n != 49)
                    desconhecido(f, inicio, pos);
                FTraco.append(QStringLiteral("condensed ") + ligado(n));
                break;
            }
            case 'E':
                FTraco.append(QStringLiteral("bold ") + ligado(l.byte()));
                break;
            case 'G':
                FTraco.append(QStringLiteral("doublestrike ") + ligado(l.byte()));
                break;
            case '-':
                // Taking the value modulo 48 maps the ASCII forms onto numbers, e.g. 49 ('1')
                // gives 1.
                FTraco.append(QStringLiteral("underline %1").arg(l.byte() % 48));
                break;
            case '!':
                FTraco.append(QStringLiteral("printmode %1").arg(l.byte()));
                break;
            case 'a': {
                // 48 to 50 and 0 to 2 name the three alignments, e.g. 49 gives "center"; 3, or 51,
                // throws.
                const int n = l.byte() % 48;
                const char* nomes[] = {"left", "center", "right"};
                if (n > 2)
                    desconhecido(f, inicio, pos);
                FTraco.append(QStringLiteral("align ") + QString::fromLatin1(nomes[n]));
                break;
            }
            case 'd':
                FTraco.append(QStringLiteral("feed %1").arg(l.byte()));
                break;
            case 'J':
                FTraco.append(QStringLiteral("feeddots %1").arg(l.byte()));
                break;
            case '2':
                FTraco.append(QStringLiteral("linespacing default"));
                break;
            case '3':
                FTraco.append(QStringLiteral("linespacing %1").arg(l.byte()));
                break;
            case 'p': {
                const int m = l.byte();
                const int t1 = l.byte();
                const int t2 = l.byte();
                if (m != 0 && m != 1 && m != 48 && m != 49)
                    desconhecido(f, inicio, pos);
                // m of 0 or 48 selects pin 2 and any other accepted value pin 5; times are in 2 ms
                // units, so t1 = 25 gives 50ms.
                FTraco.append(QStringLiteral("drawer pin%1 %2ms %3ms").arg(m % 48 == 0 ? 2 : 5).arg(t1 * 2).arg(t2 * 2));
                break;
            }
            default:
                desconhecido(f, inicio, pos);
            }
            continue;
        }
        if (c == 0x1D) {  // GS
            const int cmd = l.byte();
            switch (cmd) {
            case '!': {
                const int n = l.byte();
                // The high nibble is the width and the low nibble the height, each plus one: n =
                // 0x11 gives "size w2 h2".
                FTraco.append(QStringLiteral("size w%1 h%2").arg((n >> 4) + 1).arg((n & 0x0F) + 1));
                break;
            }
            case 'V': {
                const int m = l.byte();
                // 0 and 48 mean a full cut and 1 and 49 a partial one; 65 and 66 carry one more
                // byte, the feed before the cut.
                if (m == 0 || m == 48)
                    FTraco.append(QStringLiteral("cut full"));
                else if (m == 1 || m == 49)
                    FTraco.append(QStringLiteral("cut partial"));
                else if (m == 65 || m == 66)
                    FTraco.append(QStringLiteral("feed-cut %1 %2").arg(m == 65 ? QStringLiteral("full") : QStringLiteral("partial")).arg(l.byte()));
                else
                    desconhecido(f, inicio, pos);
                break;
            }
            case 'H':
                // The HRI setting stays in force for later barcodes until it is set again or
                // reset.
                FHri = l.byte() % 48;
                FTraco.append(QStringLiteral("barcode hri %1").arg(FHri));
                break;
            case 'h':
                FTraco.append(QStringLiteral("barcode height %1").arg(l.byte()));
                break;
            case 'w':
                FTraco.append(QStringLiteral("barcode width %1").arg(l.byte()));
                break;
            case 'k': {
                const int m = l.byte();
                static const char* formatoA[] = {"UPC-A", "UPC-E", "EAN13", "EAN8", "CODE39", "ITF", "CODABAR"};
                static const char* formatoB[] = {"UPC-A", "UPC-E", "EAN13", "EAN8", "CODE39", "ITF", "CODABAR", "CODE93", "CODE128"};
                Barcode b;
                b.hri = FHri;
                // Types 0 to 6 end their data with a NUL byte; types 65 to 73 give a length byte
                // first, e.g. m = 73 gives CODE128.
                if (m <= 6) {
                    b.type = QString::fromLatin1(formatoA[m]);
                    for (int d = l.byte(); d != 0; d = l.byte())
                        b.data.append(static_cast<char>(d));
                } else if (m >= 65 && m <= 73) {
                    b.type = QString::fromLatin1(formatoB[m - 65]);
                    b.data = l.bytes(l.byte());
                } else {
                    desconhecido(f, inicio, pos);
                }
                // "{BAB{{1" becomes "AB{1".
                if (b.type == QLatin1StringView("CODE128")) {
                    // "{B" selects code set B; "{{" is a brace.
                    if (!b.data.startsWith("{B"))
                        throw std::runtime_error("EscPosDecoder: CODE128 without a code set at offset " + std::to_string(inicio));
                    b.data = b.data.mid(2).replace("{{", "{");
                }
                FBarras.append(b);
                FTraco.append(QStringLiteral("barcode %1 %2").arg(b.type, QString::fromLatin1(b.data)));
                break;
            }
            case '(': {
                const int funcao = l.byte();
                if (funcao != 'k')
                    desconhecido(f, inicio, pos);
                const int pl = l.byte();
                const int ph = l.byte();
                // The body length is little-endian, pl + ph * 256; the body must begin with 49
                // before the function byte.
                const QByteArray corpo = l.bytes(pl + ph * 256);
                if (corpo.size() < 2 || corpo[0] != 49)
                    desconhecido(f, inicio, pos);
                const int fn = static_cast<unsigned char>(corpo[1]);
                const QByteArray p = corpo.mid(2);
                // QR settings belong to the last code until it is printed; anything after the
                // print starts a new QrCode.
                if (FQr.isEmpty() || FQr.back().printed)
                    FQr.append(QrCode{});
                QrCode& qr = FQr.back();
                if (fn == 65 && p.size() == 2) {
                    // The model is sent as ASCII, so '2' gives 2; the second parameter byte is not
                    // read.
                    qr.model = p[0] - 48;
                    FTraco.append(QStringLiteral("qr model %1").arg(qr.model));
                } else if (fn == 67 && p.size() == 1) {
                    qr.size = p[0];
                    FTraco.append(QStringLiteral("qr size %1").arg(qr.size));
                } else if (fn == 69 && p.size() == 1 && p[0] >= 48 && p[0] <= 51) {
                    // 48 to 51 map to L, M, Q and H.
                    qr.level = "LMQH"[p[0] - 48];
                    FTraco.append(QStringLiteral("qr level %1").arg(QChar::fromLatin1(qr.level)));
                } else if (fn == 80 && p.size() >= 1 && p[0] == 48) {
                    qr.data = p.mid(1);
                    FTraco.append(QStringLiteral("qr store %1").arg(QString::fromUtf8(qr.data)));
                } else if (fn == 81 && p.size() == 1 && p[0] == 48) {
                    qr.printed = true;
                    FTraco.append(QStringLiteral("qr print"));
                } else {
                    desconhecido(f, inicio, pos);
                }
                break;
            }
            case 'v': {
                // Only GS v 0 is accepted. Width x counts bytes per row and y counts rows, both
                // little-endian. x = 2, y = 3 reads 6 bytes and makes a 16x3 image.
                if (l.byte() != '0')
                    desconhecido(f, inicio, pos);
                const int modo = l.byte();
                const int x = l.byte() + l.byte() * 256;
                const int y = l.byte() + l.byte() * 256;
                if (modo > 3 && (modo < 48 || modo > 51))
                    desconhecido(f, inicio, pos);
                const QByteArray dados = l.bytes(static_cast<qsizetype>(x) * y);
                QImage figura(x * 8, y, QImage::Format_Mono);
                figura.setColor(0, qRgb(255, 255, 255));
                figura.setColor(1, qRgb(0, 0, 0));
                for (int linha = 0; linha < y; ++linha)
                    for (int coluna = 0; coluna < x * 8; ++coluna) {
                        const auto b = static_cast<unsigned char>(dados[linha * x + coluna / 8]);
                        // The most significant bit is the leftmost dot; index 1 is black, so a set
                        // bit prints black.
                        figura.setPixel(coluna, linha, (b >> (7 - coluna % 8)) & 1);
                    }
                FFiguras.append(figura);
                FTraco.append(QStringLiteral("raster %1x%2").arg(x * 8).arg(y));
                break;
            }
            default:
                desconhecido(f, inicio, pos);
            }
            continue;
        }
        if (c == 0x10) {  // DLE
            // Only DLE EOT is known; its argument byte is recorded as the status number.
            if (l.byte() != 0x04)
                desconhecido(f, inicio, pos);
            FTraco.append(QStringLiteral("status %1").arg(l.byte()));
            continue;
        }
        // Any other control byte, CR for instance, counts as an unknown command.
        desconhecido(f, inicio, pos);
    }
}

QStringList EscPosDecoder::savePictures(const QString& pasta, const QString& prefixo) const
{
    // Creates the folder and any missing parents first; files are numbered from 1, so prefixo
    // "recibo" gives recibo-1.png, recibo-2.png and so on.
    QDir().mkpath(pasta);
    QStringList caminhos;
    for (qsizetype i = 0; i < FFiguras.size(); ++i) {
        const QString caminho = QDir(pasta).filePath(QStringLiteral("%1-%2.png").arg(prefixo).arg(i + 1));
        FFiguras[i].save(caminho, "PNG");
        caminhos.append(caminho);
    }
    return caminhos;
}
