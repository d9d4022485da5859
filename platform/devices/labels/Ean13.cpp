/*
 * Checks EAN-13 values and derives their bars by having libzint encode the digits. normalizeEan13
 * filters length and characters, encodes, and takes libzint's human-readable text as the 13-digit
 * form; ean13Modules normalizes, encodes that form again and reads one row's bits.
 */
#include "platform/devices/labels/Ean13.h"

#include <memory>

#include <zint.h>

namespace {

// Deleter that frees every created symbol through ZBarcode_Delete on each return path.
struct ApagarSimbolo
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

using Simbolo = std::unique_ptr<zint_symbol, ApagarSimbolo>;

// Returns true for an empty string, so callers check the length first.
bool soDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The encoded symbol, or null when libzint refuses the digits (a wrong check digit).
Simbolo codificar(const QString& digitos)
{
    Simbolo s(ZBarcode_Create());
    if (!s)
        return nullptr;
    s->symbology = BARCODE_EANX;
    const QByteArray dados = digitos.toLatin1();
    const int r = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(dados.constData()),
                                  static_cast<int>(dados.size()));
    // Codes below ZINT_ERROR are warnings and still yield a symbol.
    if (r >= ZINT_ERROR)
        return nullptr;
    return s;
}

} // namespace

std::optional<QString> normalizeEan13(const QString& valor)
{
    if ((valor.size() != 12 && valor.size() != 13) || !soDigitos(valor))
        return std::nullopt;
    const Simbolo s = codificar(valor);
    if (!s)
        return std::nullopt;
    // The human-readable text holds the 13 digits, check digit included.
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
    // Rejects text that does not begin with the given first 12 digits.
    if (texto.size() != 13 || !soDigitos(texto) || !texto.startsWith(valor.left(12)))
        return std::nullopt;
    return texto;
}

QVector<bool> ean13Modules(const QString& valor)
{
    const std::optional<QString> digitos = normalizeEan13(valor);
    if (!digitos)
        return {};
    const Simbolo s = codificar(*digitos);
    if (!s || s->rows < 1)
        return {};
    QVector<bool> modulos;
    modulos.reserve(s->width);
    const int linha = s->rows - 1;
    for (int x = 0; x < s->width; ++x)
        modulos.append(((s->encoded_data[linha][x >> 3] >> (x & 7)) & 1) != 0);
    return modulos;
}
