#pragma once

// The fonts a report prints with. Reports name the families of the shop's Windows printouts;
// one table turns each into a font that Debian ships, so that a report looks the same on every
// machine and its PDF embeds a font that is really there.

#include <QFont>
#include <QString>

#include "platform/print/ReportElements.h"

// "Segoe UI" and any family not in the table give "DejaVu Sans"; "Arial" "Liberation Sans";
// "Courier New" "Liberation Mono"; "Lucida Console" "DejaVu Sans Mono"; "Times New Roman"
// "Liberation Serif". The DejaVu and Liberation families stand for themselves. Compared without
// regard to case.
[[nodiscard]] QString ReportFontFamily(const QString& familia);

// The font to draw with on a device of `dpiDispositivo` whose painter is scaled to layout units
// (dpiDispositivo / 96): its size is set so that the text has its size in points on paper.
[[nodiscard]] QFont ReportQFont(const ReportFont& fonte, double dpiDispositivo);
