#pragma once

// The one door of the module windows. Whatever asks for a window (the menu, a toolbar, a
// shortcut of the main window, the counter's keys), it opens only for a user with the right to
// see it, read as the user's row and rights stand now; a refusal is told, and a user whom the
// check found made inactive or blocked was told why and logged out already.

#include <QString>

#include "app/TRegistroFormularios.h"

class QWidget;

// The view right of the entry's code (the About box needs none).
[[nodiscard]] bool PodeAbrirFormulario(const TFormularioRegistrado& AFormulario);
// The counter's opener (ServicosPDV::AbrirJanela): the registered window of that component
// name, or the counter's list of issued sales ("FrmManutencaoNFCePDV", under the NFC-e list's
// code), modally over ADono once the door lets it through. An unknown name opens nothing.
void AbrirJanelaDoPDV(const QString& ANome, QWidget* ADono);
