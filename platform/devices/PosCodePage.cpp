/*
 * Turns Unicode text into the bytes of one printer character table. ASCII and the line characters
 * are handled directly, and control characters become '?'. Every other character goes through a
 * glibc iconv descriptor one at a time, so a character the table lacks costs a single '?' rather
 * than the whole text. escPosCodePageNumber gives the ESC t number for the same enum.
 */
#include "platform/devices/PosCodePage.h"

#include <cerrno>
#include <stdexcept>

#include <QList>

#include <iconv.h>

namespace {

const char* nomeIconv(TFisPaginaCodigo pagina)
{
    switch (pagina) {
    case TFisPaginaCodigo::pc437:
        return "CP437";
    case TFisPaginaCodigo::pc850:
        return "CP850";
    case TFisPaginaCodigo::pc852:
        return "CP852";
    case TFisPaginaCodigo::pc860:
        return "CP860";
    case TFisPaginaCodigo::pc1252:
        return "CP1252";
    }
    // Reached only by a value outside the named cases, which falls back to Windows-1252, just as
    // escPosCodePageNumber falls back to 16.
    return "CP1252";
}

class Conversor
{
public:
    explicit Conversor(const char* destino) : FCd(iconv_open(destino, "UTF-8"))
    {
        // iconv_open reports a missing table by returning (iconv_t)-1. The exception then leaves
        // encodeForPrinter with no output.
        if (FCd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert to ") + destino);
    }
    ~Conversor() { iconv_close(FCd); }
    Conversor(const Conversor&) = delete;
    Conversor& operator=(const Conversor&) = delete;

    // One character; false when the table lacks it.
    bool converter(const QByteArray& utf8, QByteArray& saida)
    {
        // Resets the conversion state so that a failed earlier character cannot affect this one.
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        char* entrada = const_cast<char*>(utf8.constData());
        size_t restaEntrada = static_cast<size_t>(utf8.size());
        char buffer[16];
        char* destino = buffer;
        size_t restaSaida = sizeof buffer;
        if (iconv(FCd, &entrada, &restaEntrada, &destino, &restaSaida) == static_cast<size_t>(-1))
            return false;
        saida.append(buffer, static_cast<qsizetype>(destino - buffer));
        return true;
    }

private:
    iconv_t FCd;
};

} // namespace

int escPosCodePageNumber(TFisPaginaCodigo pagina)
{
    switch (pagina) {
    case TFisPaginaCodigo::pc437:
        return 0;
    case TFisPaginaCodigo::pc850:
        return 2;
    case TFisPaginaCodigo::pc860:
        return 3;
    case TFisPaginaCodigo::pc1252:
        return 16;
    case TFisPaginaCodigo::pc852:
        return 18;
    }
    return 16;
}

QByteArray encodeForPrinter(const QString& texto, TFisPaginaCodigo pagina)
{
    QByteArray saida;
    saida.reserve(texto.size());
    // A new iconv descriptor is made for each call and closed when the function returns, on an
    // exception too.
    Conversor conversor(nomeIconv(pagina));
    const QList<uint> pontos = texto.toUcs4();
    for (qsizetype i = 0; i < pontos.size(); ++i) {
        const uint c = pontos[i];
        if (c == '\r') {
            saida.append('\n');
            // CR LF counts as one line end: the LF after a CR is skipped, so 'a', CR, LF, 'b' and
            // 'a', CR, 'b' both give 'a', LF, 'b'.
            if (i + 1 < pontos.size() && pontos[i + 1] == '\n')
                ++i;
            continue;
        }
        if (c == '\n') {
            saida.append('\n');
            continue;
        }
        if (c == '\t') {
            saida.append(' ');
            continue;
        }
        // DEL (0x7F) falls in the same range as the C1 controls and also becomes '?'.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            saida.append('?');
            continue;
        }
        if (c < 0x80) {
            saida.append(static_cast<char>(c));
            continue;
        }
        const char32_t um = c;
        // A character outside the BMP is one code point from toUcs4, so it is passed whole as its
        // UTF-8 bytes.
        if (!conversor.converter(QString::fromUcs4(&um, 1).toUtf8(), saida))
            saida.append('?');
    }
    return saida;
}
