#pragma once

// The character tables a receipt printer prints text with, and the conversion of text into one
// of them (glibc iconv). The point of sale uses Windows-1252, which holds every letter of
// Portuguese.

#include <cstdint>

#include <QByteArray>
#include <QString>

enum class TFisPaginaCodigo : std::uint8_t { pc437, pc850, pc852, pc860, pc1252 };

// The number ESC t selects the table with (WPC1252 is 16).
[[nodiscard]] int escPosCodePageNumber(TFisPaginaCodigo pagina);

// The text in the table's bytes. A character the table lacks, and any control character other
// than the line feed, becomes "?": a name typed by a person never reaches the printer as a
// command. CR LF and lone CR become LF; a tab becomes a blank.
[[nodiscard]] QByteArray encodeForPrinter(const QString& texto, TFisPaginaCodigo pagina);
