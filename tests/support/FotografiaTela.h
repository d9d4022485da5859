#pragma once

// A window as the X server shows it, saved as a PNG file for a person to look at (the Xvfb tests
// of the windows keep theirs under build/test-output).

#include <QString>

class QWidget;

// Waits for the window to be shown, grabs its top-level window from the screen and saves it as
// <pasta>/<nome>, replacing an older picture. Test failures for a window never shown, a file
// not written or a picture too small to be the window.
void FotografarJanela(QWidget* janela, const QString& pasta, const QString& nome);
