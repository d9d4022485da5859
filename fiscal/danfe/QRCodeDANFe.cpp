/*
 * Turns a text into a QR module matrix with libqrencode and renders that matrix in two ways: as
 * vector squares scaled into a rectangle, or as a monochrome bitmap with a whole number of dots
 * per module. Both renderings leave the same four-module quiet zone around the symbol.
 */
#include "fiscal/danfe/QRCodeDANFe.h"

#include <qrencode.h>

#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace
{
constexpr int ZonaLivre = 4;
}

TMatrizQRCode MatrizQRCode(const QString& dados)
{
    const QByteArray utf8 = dados.toUtf8();
    // QRcode_free releases the symbol when the pointer leaves scope, on every return path. Version
    // 0 lets the library choose the smallest version that holds the data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(static_cast<int>(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    TMatrizQRCode matriz;
    // A failed encoding leaves lado at 0, which both renderers treat as nothing to draw.
    if (!qr)
        return matriz;
    matriz.lado = qr->width;
    matriz.modulos.resize(static_cast<qsizetype>(qr->width) * qr->width);
    for (qsizetype i = 0; i < matriz.modulos.size(); ++i)
        matriz.modulos[i] = static_cast<char>(qr->data[i] & 1);
    return matriz;
}

void DesenharQRCode(QPainter& pintor, const QRectF& area, const TMatrizQRCode& matriz)
{
    if (matriz.lado <= 0)
        return;
    // The module size fits the symbol plus both quiet zones into the shorter side. For example, a
    // 25-module symbol in a 132-unit square gives 132 / (25 + 8) = 4 units per module.
    const double modulo = std::min(area.width(), area.height()) / (matriz.lado + 2 * ZonaLivre);
    QPainterPath caminho;
    for (int y = 0; y < matriz.lado; ++y)
        for (int x = 0; x < matriz.lado; ++x)
            if (matriz.escuro(x, y))
                caminho.addRect(area.left() + (x + ZonaLivre) * modulo, area.top() + (y + ZonaLivre) * modulo, modulo,
                                modulo);
    // Winding fill keeps adjoining squares solid instead of letting overlapping edges cancel.
    caminho.setFillRule(Qt::WindingFill);
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.fillPath(caminho, Qt::black);
    pintor.restore();
}

MonoBitmap ImagemQRCode(const QString& dados, int modulo)
{
    const TMatrizQRCode matriz = MatrizQRCode(dados);
    MonoBitmap imagem;
    if (matriz.lado <= 0 || modulo < 1)
        return imagem;
    // For example, 25 modules at 4 dots give (25 + 8) × 4 = 132 dots per side; the bitmap starts
    // all light.
    const int lado = (matriz.lado + 2 * ZonaLivre) * modulo;
    imagem.width = lado;
    imagem.height = lado;
    imagem.bits = QByteArray(static_cast<qsizetype>(imagem.bytesPerRow()) * lado, '\0');
    for (int y = 0; y < matriz.lado; ++y)
        for (int x = 0; x < matriz.lado; ++x)
            if (matriz.escuro(x, y))
                for (int dy = 0; dy < modulo; ++dy)
                    for (int dx = 0; dx < modulo; ++dx)
                        imagem.setPixel((x + ZonaLivre) * modulo + dx, (y + ZonaLivre) * modulo + dy, true);
    return imagem;
}
