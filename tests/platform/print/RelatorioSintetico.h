#pragma once

// A report over an in-memory model that uses every band and element kind of the report layer:
// 300 rows of 0,01 (sum 3,00), one description long enough to wrap, "RECEBER" in red, a custom
// painter's magenta mark and a blue picture in the title band.

#include <memory>

#include <QColor>
#include <QStandardItemModel>
#include <QString>

#include "platform/print/ReportDefinition.h"

namespace sintetico {

inline constexpr int Linhas = 300;
inline constexpr int LinhaLonga = 7;
inline const QColor Magenta(255, 0, 255);
inline const QColor Azul(0, 0, 255);
inline const QColor Prata(192, 192, 192);
// Where the title band puts the custom painter's mark and the picture (band coordinates).
inline const QRectF MarcaCustom(640, 10, 40, 40);
inline const QRectF Figura(690, 10, 28, 28);
inline constexpr double AlturaCabecalhoPagina = 24;
inline constexpr double AlturaTitulo = 60;
inline constexpr double AlturaCabecalhoColunas = 25;

// "alfa bravo ... zulu": the words of the long description, in order.
[[nodiscard]] QStringList PalavrasLongas();
[[nodiscard]] std::unique_ptr<QStandardItemModel> Modelo(int linhas = Linhas);
[[nodiscard]] ReportDefinition Definicao();

} // namespace sintetico
