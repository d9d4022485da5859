/*
 * Turns text into Code 128 modules with zint and paints them as black rectangles, so a caller
 * encodes once and can then draw into any area.
 */
#include "fiscal/danfe/CodigoBarrasDANFe.h"

#include <memory>

#include <QPainter>

#include <zint.h>

namespace
{

// Lets the unique_ptr free the zint symbol on every return path.
struct ApagarSimbolo
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

QVector<bool> ModulosCode128(const QString& dados)
{
    if (dados.isEmpty())
        return {};
    std::unique_ptr<zint_symbol, ApagarSimbolo> s(ZBarcode_Create());
    if (!s)
        return {};
    s->symbology = BARCODE_CODE128;
    // The text is sent as Latin-1, so characters outside that set do not survive the conversion.
    const QByteArray bytes = dados.toLatin1();
    // Codes at or above ZINT_ERROR are failures, while lower ones are only warnings; a result
    // without a row also yields an empty vector.
    if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                        static_cast<int>(bytes.size())) >= ZINT_ERROR
        || s->rows < 1)
        return {};
    QVector<bool> modulos;
    modulos.reserve(s->width);
    for (int x = 0; x < s->width; ++x)
        modulos.append(((s->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0);
    return modulos;
}

void DesenharCode128(QPainter& pintor, const QRectF& area, const QVector<bool>& modulos)
{
    if (modulos.isEmpty())
        return;
    // Every module gets the same width: 200 units over 100 modules gives 2.0 each.
    const double largura = area.width() / modulos.size();
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    // Runs of bars as one rectangle each, so that adjacent modules leave no hairline between them.
    for (int x = 0; x < modulos.size();) {
        if (!modulos[x]) {
            ++x;
            continue;
        }
        int fim = x;
        while (fim < modulos.size() && modulos[fim])
            ++fim;
        // A run of modules 3 to 5 becomes a single rectangle starting at left plus 6 with a width
        // of 6, in that example.
        pintor.drawRect(QRectF(area.left() + x * largura, area.top(), (fim - x) * largura, area.height()));
        x = fim;
    }
    pintor.restore();
}
