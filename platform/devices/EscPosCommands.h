#pragma once

// The ESC/POS commands the receipt printer sends, from the command reference of the printers'
// maker (Epson); the other ESC models of the point of sale speak the same set. Each function
// gives the bytes of one command.

#include <QByteArray>
#include <QString>

#include "platform/devices/MonoBitmap.h"

namespace EscPos {

enum class Alignment { Left = 0, Center = 1, Right = 2 };
enum class Barcode { Ean13, Code128 };
// The reply bytes of the real-time status request DLE EOT n.
enum class StatusQuery { Printer = 1, OfflineCause = 2, PaperSensor = 4 };

[[nodiscard]] QByteArray initialize();                        // ESC @
[[nodiscard]] QByteArray selectCodeTable(int n);              // ESC t n
[[nodiscard]] QByteArray condensed(bool ligado);              // ESC M 1 (font B) / ESC M 0
[[nodiscard]] QByteArray bold(bool ligado);                   // ESC E n
[[nodiscard]] QByteArray align(Alignment alinhamento);        // ESC a n
// Double width (and height) characters, or normal size. GS ! n.
[[nodiscard]] QByteArray expanded(bool ligado, bool alturaDupla = false);
// Line spacing in dots (ESC 3 n); 0 restores the default (ESC 2).
[[nodiscard]] QByteArray lineSpacing(int pontos);
// Prints what is buffered and feeds n lines, 0 to 255 (ESC d n).
[[nodiscard]] QByteArray feedLines(int linhas);
// GS V 0 (full) or GS V 1 (partial).
[[nodiscard]] QByteArray cut(bool parcial);
// ESC p m t1 t2: pulse on drawer pin 2 (m = 0) or 5 (m = 1), on for t1 × 2 ms, off for t2 × 2 ms.
[[nodiscard]] QByteArray drawerPulse(int gaveta, int ligadoMs = 50, int desligadoMs = 500);
[[nodiscard]] QByteArray statusRequest(StatusQuery consulta); // DLE EOT n

// A QR code (GS ( k): model 1 or 2, module size 1 to 16 dots, error correction level 0 to 3
// (L, M, Q, H), the data stored as given and printed. Raises InvalidArgumentError for data
// longer than the symbol holds.
[[nodiscard]] QByteArray qrCode(const QByteArray& dados, int modelo = 2, int tamanho = 4, int nivel = 0);
// A barcode (GS k): EAN-13 from 12 or 13 digits, CODE128 in code set B (printable ASCII);
// the human-readable text below it or not (GS H), its height in dots (GS h) and module width
// (GS w). Raises InvalidArgumentError for data the symbology does not take.
[[nodiscard]] QByteArray barcode(Barcode tipo, const QString& dados, bool comTexto, int altura = 80, int largura = 2);
// A raster picture (GS v 0, normal density). Raises InvalidArgumentError for an empty picture
// or one wider than 65535 dots.
[[nodiscard]] QByteArray rasterImage(const MonoBitmap& imagem);

// Reading the replies of DLE EOT.
[[nodiscard]] inline bool isOffline(char printerStatus) { return printerStatus & 0x08; }
[[nodiscard]] inline bool isCoverOpen(char offlineCause) { return offlineCause & 0x04; }
[[nodiscard]] inline bool isPaperEndStop(char offlineCause) { return offlineCause & 0x20; }
[[nodiscard]] inline bool isPaperOut(char paperSensor) { return (paperSensor & 0x60) == 0x60; }

} // namespace EscPos
