#pragma once

// What the two text previews of the point of sale do with their lines: print them on the
// terminal's receipt printer as one job, print them on a system printer, save them as a text
// file.

#include <QString>
#include <QStringList>

#include "platform/devices/TFisPosPrinterModelo.h"

class QWidget;

// The preview's lines as one text: each line ended by a line feed.
[[nodiscard]] QString TextoDasLinhas(const QStringList& ALinhas);

// The lines of a text as the preview shows them: CR LF, CR and LF all end a line; a final line
// break adds no empty line.
[[nodiscard]] QStringList LinhasDoTexto(const QString& ATexto);

// Whether the text holds something besides blanks and line breaks.
[[nodiscard]] bool TemConteudo(const QStringList& ALinhas);

// One receipt job on the printer of that port and model: reset, condensed on, the lines,
// condensed off, the lines between receipts and the full cut, reset. The lines go as literal
// text, so a "<...>" typed in a name or description prints as characters. Returns only once the
// port took every byte; raises DeviceError otherwise (the text names the port and the reason).
void ImprimirReciboPos(const QStringList& ALinhas, const QString& APorta, TFisPosPrinterModelo AModelo,
                       bool AVerificarImpressora);

// The lines on a system printer, in a monospace font, centred or left-aligned, as the document
// `ATitulo`. Unless ADireto, the print dialog asks first (copies preset, pages 1 to 10); False
// when it was cancelled. Raises InputOutputError when the printer cannot start.
bool ImprimirReciboSistema(const QStringList& ALinhas, bool ACentralizar, const QString& ATitulo, int ACopias,
                           bool ADireto, QWidget* APai);

// Writes the lines to the file, UTF-8 with LF line ends, replacing it whole. Raises
// InputOutputError.
void SalvarLinhas(const QStringList& ALinhas, const QString& AArquivo);
