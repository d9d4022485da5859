#pragma once

// Gives a top-level window the keyboard, also on an X server without a window manager (a shop
// terminal started straight into the program, or the tests under Xvfb).

class QWidget;

namespace WindowFocus {

// Raises and activates the window, and makes it the widgets' active window when the window
// system's focus is on it already.
void activate(QWidget* window);

} // namespace WindowFocus
