#pragma once

// Hover colours of the flat tool buttons that the main window, the message dialog and the sale
// screen use: navy text (#000080) while the mouse is over a button, white otherwise.

class QWidget;

// Applies the hover colours to every tool button under AParent, at any depth. Applying twice is
// harmless; buttons added later need another call.
void ConfigurarSpeedButtons(QWidget* AParent);
