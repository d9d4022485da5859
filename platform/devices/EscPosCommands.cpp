/*
 * Builds the byte sequence of a single ESC/POS command, and callers concatenate these sequences
 * into a print stream. Numeric arguments are clamped to the range each command accepts instead of
 * being refused. QR, barcode and image data that a command cannot carry raise
 * InvalidArgumentError.
 */
#include "platform/devices/EscPosCommands.h"

#include <algorithm>

#include "platform/money/Errors.h"

namespace EscPos {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;

QByteArray bytes(std::initializer_list<int> valores)
{
    QByteArray b;
    b.reserve(static_cast<qsizetype>(valores.size()));
    // Each value becomes one byte through the cast. Every caller in this file passes values from 0
    // to 255, either clamped or masked.
    for (int v : valores)
        b.append(static_cast<char>(v));
    return b;
}

int limitar(int v, int minimo, int maximo)
{
    return std::clamp(v, minimo, maximo);
}

// GS ( k with cn = 49 (QR code): pL pH cn fn parameters.
QByteArray funcaoQr(int fn, const QByteArray& parametros)
{
    // pL and pH count the bytes that follow them: cn, fn and the parameters. Storing 7089 bytes
    // gives 7089 + 1 + 2 = 7092, which is pL 0xB4 and pH 0x1B.
    const int tamanho = static_cast<int>(parametros.size()) + 2;
    QByteArray b = bytes({GS, '(', 'k', tamanho & 0xFF, (tamanho >> 8) & 0xFF, 49, fn});
    b.append(parametros);
    return b;
}

} // namespace

QByteArray initialize()
{
    return bytes({ESC, '@'});
}

QByteArray selectCodeTable(int n)
{
    return bytes({ESC, 't', limitar(n, 0, 255)});
}

QByteArray condensed(bool ligado)
{
    return bytes({ESC, 'M', ligado ? 1 : 0});
}

QByteArray bold(bool ligado)
{
    return bytes({ESC, 'E', ligado ? 1 : 0});
}

QByteArray align(Alignment alinhamento)
{
    return bytes({ESC, 'a', static_cast<int>(alinhamento)});
}

// When on, double height gives 0x11 and double width alone gives 0x10. When off, alturaDupla is
// ignored and the byte is 0x00.
QByteArray expanded(bool ligado, bool alturaDupla)
{
    // High nibble: width magnification - 1; low nibble: height magnification - 1.
    return bytes({GS, '!', ligado ? (0x10 | (alturaDupla ? 0x01 : 0x00)) : 0x00});
}

QByteArray lineSpacing(int pontos)
{
    // Zero or negative spacing selects the printer's default through ESC 2 rather than asking for
    // a spacing of 0 dots.
    if (pontos <= 0)
        return bytes({ESC, '2'});
    return bytes({ESC, '3', limitar(pontos, 1, 255)});
}

QByteArray feedLines(int linhas)
{
    return bytes({ESC, 'd', limitar(linhas, 0, 255)});
}

QByteArray cut(bool parcial)
{
    return bytes({GS, 'V', parcial ? 1 : 0});
}

QByteArray drawerPulse(int gaveta, int ligadoMs, int desligadoMs)
{
    // Drawer 2 selects m = 1, and any other drawer number selects m = 0. Times are halved into 2
    // ms units and clamped: the defaults of 50 and 500 ms give 25 and 250, and 600 ms is cut to
    // 255.
    return bytes({ESC, 'p', gaveta == 2 ? 1 : 0, limitar(ligadoMs / 2, 1, 255), limitar(desligadoMs / 2, 1, 255)});
}

QByteArray statusRequest(StatusQuery consulta)
{
    return bytes({DLE, EOT, static_cast<int>(consulta)});
}

QByteArray qrCode(const QByteArray& dados, int modelo, int tamanho, int nivel)
{
    // Model 2 holds at most 7089 numerals; the store function carries at most 7089 + 3 bytes.
    if (dados.isEmpty() || dados.size() > 7089)
        throw InvalidArgumentError(QStringLiteral("Conteúdo do QR Code vazio ou longo demais (%1 bytes)").arg(dados.size()));
    QByteArray b;
    // Model 1 sends 49, and any other value selects model 2 (50).
    b += funcaoQr(65, bytes({modelo == 1 ? 49 : 50, 0}));      // fn 165: model
    b += funcaoQr(67, bytes({limitar(tamanho, 1, 16)}));       // fn 167: module size
    // Levels 0 to 3 are sent as the characters '0' to '3', which are bytes 48 to 51.
    b += funcaoQr(69, bytes({48 + limitar(nivel, 0, 3)}));     // fn 169: error correction
    b += funcaoQr(80, bytes({48}) + dados);                    // fn 180: store the data
    b += funcaoQr(81, bytes({48}));                            // fn 181: print
    return b;
}

QByteArray barcode(Barcode tipo, const QString& dados, bool comTexto, int altura, int largura)
{
    // GS H 2 prints the digits below the bars, and 0 prints none. Height is clamped to 1–255 dots
    // and module width to 2–6.
    QByteArray b = bytes({GS, 'H', comTexto ? 2 : 0, GS, 'h', limitar(altura, 1, 255), GS, 'w', limitar(largura, 2, 6)});
    if (tipo == Barcode::Ean13) {
        // QChar::isDigit also accepts digits from other scripts, so the code point is kept below
        // 0x80 to allow only '0' to '9'.
        const bool digitos = std::all_of(dados.begin(), dados.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
        if (!digitos || (dados.size() != 12 && dados.size() != 13))
            throw InvalidArgumentError(QStringLiteral("Código de barras EAN-13 inválido: %1").arg(dados));
        // Format 67 takes the digit count n before the digits themselves.
        b += bytes({GS, 'k', 67, static_cast<int>(dados.size())});
        b += dados.toLatin1();
        return b;
    }
    // CODE128, code set B; a brace is the code-set escape and goes doubled.
    QByteArray corpo("{B");
    for (QChar c : dados) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            throw InvalidArgumentError(QStringLiteral("Código de barras CODE128 inválido: %1").arg(dados));
        corpo.append(static_cast<char>(c.unicode()));
        if (c == u'{')
            corpo.append('{');
    }
    // The length is sent as a single byte, so the body, including "{B" and any doubled braces,
    // must fit in 255 bytes.
    if (corpo.size() > 255)
        throw InvalidArgumentError(QStringLiteral("Código de barras CODE128 longo demais: %1").arg(dados));
    b += bytes({GS, 'k', 73, static_cast<int>(corpo.size())});
    b += corpo;
    return b;
}

QByteArray rasterImage(const MonoBitmap& imagem)
{
    if (!imagem.isValid() || imagem.bytesPerRow() > 0xFFFF || imagem.height > 0xFFFF)
        throw InvalidArgumentError(QStringLiteral("Imagem inválida para a impressora (%1 x %2 pontos)")
                                       .arg(imagem.width)
                                       .arg(imagem.height));
    const int x = imagem.bytesPerRow();
    const int y = imagem.height;
    // m = 0 selects normal density, followed by bytes per row and then the number of rows, each as
    // a low and a high byte. For example, 48 bytes per row and 200 rows give 48 0 200 0.
    QByteArray b = bytes({GS, 'v', '0', 0, x & 0xFF, (x >> 8) & 0xFF, y & 0xFF, (y >> 8) & 0xFF});
    b += imagem.bits;
    return b;
}

} // namespace EscPos
