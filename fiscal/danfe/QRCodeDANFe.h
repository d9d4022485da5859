#pragma once

// The QR code of a fiscal printout, encoded by libqrencode from the stored text as it stands
// (error level L, byte mode): as a module matrix, drawn as vector squares on any QPainter (PDF,
// printer, preview) or as a receipt printer's raster picture.

#include <QByteArray>
#include <QRectF>
#include <QString>

#include "platform/devices/MonoBitmap.h"

class QPainter;

struct TMatrizQRCode
{
    int lado = 0;         // modules per side, without the quiet zone; 0 when nothing was encoded
    QByteArray modulos;   // lado × lado, row by row, 1 for a dark module

    [[nodiscard]] bool escuro(int x, int y) const { return modulos.at(y * lado + x) != 0; }
};

[[nodiscard]] TMatrizQRCode MatrizQRCode(const QString& dados);

// The matrix in the square `area` (a four-module quiet zone inside it), black squares only.
void DesenharQRCode(QPainter& pintor, const QRectF& area, const TMatrizQRCode& matriz);

// `modulo` dots per module with a four-module quiet zone; invalid when nothing was encoded.
[[nodiscard]] MonoBitmap ImagemQRCode(const QString& dados, int modulo);
