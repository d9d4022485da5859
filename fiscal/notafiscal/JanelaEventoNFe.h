#pragma once

// The look the NF-e event dialogs share: a borderless (or tool) window of a fixed size centred
// on the screen, a coloured title bar `pnTitulo` with the label `LblBarraTitulo`, and buttons
// that Enter does not press by default.

#include <QString>

class QDialog;
class QLabel;
class QPushButton;

namespace JanelaEventoNFe {

// Caption, size and frame of the window; a vertical layout is installed.
void Montar(QDialog* AJanela, const QString& ACaption, int ALargura, int AAltura, bool ASemBorda);
// The title bar with its text, added first to the layout.
QLabel* Titulo(QDialog* AJanela, const QString& ATexto);
QPushButton* Botao(QDialog* AJanela, const char* ANome, const QString& ATexto);

} // namespace JanelaEventoNFe
