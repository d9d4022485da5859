#pragma once

// Fixed-width text (a receipt, a cash summary) on a printer chosen by someone else: one line per
// line in a monospace font, centred or left-aligned, as many pages as it takes.

#include <QStringList>

class QPrinter;

// Paints the lines on `impressora` (the page range it carries, when it has one) under the
// document name `titulo`. Raises InputOutputError when the printer cannot be started.
void PrintTextLines(QPrinter& impressora, const QStringList& linhas, bool centralizar, const QString& titulo);
