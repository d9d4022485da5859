#pragma once

// The access key's barcode on the DANFE and the event printouts: Code 128 (the 44 digits give
// set C throughout) encoded by libzint and drawn as vector bars on any QPainter.

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// The symbol's modules left to right, true for a bar (start, data, check and stop included);
// empty when the text is empty or libzint refuses it.
[[nodiscard]] QVector<bool> ModulosCode128(const QString& dados);

// The bars across the whole of `area` (the quiet zone is the caller's margin), black only.
void DesenharCode128(QPainter& pintor, const QRectF& area, const QVector<bool>& modulos);
