#pragma once

// The look shared by the program's windows: the typeface, flat colours on a widget and the
// place of a window in the middle of the screen.

#include <QColor>
#include <QFont>

class QWidget;

// "Segoe UI" where it exists, else a Debian font of the same kind.
[[nodiscard]] QFont FonteSegoeUI(int APontos = 9, bool ANegrito = false);
// The widget's own background and text colours.
void Colorir(QWidget* AWidget, const QColor& AFundo, const QColor& ATexto = Qt::black);
// Moves a window (with its frame) to the middle of its screen's free area.
void CentralizarNaTela(QWidget* AJanela);
