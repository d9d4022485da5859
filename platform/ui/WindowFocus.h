#pragma once

// Gives a top-level window the keyboard, also on an X server without a window manager (a shop
// terminal started straight into the program, or the tests under Xvfb), and tells which window is
// in front, for the dialogs that open over it.

class QWidget;

namespace WindowFocus {

// Raises and activates the window, and makes it the widgets' active window when the window
// system's focus is on it already.
void activate(QWidget* window);

// A modal window other than `window` and its own parents is on screen: it has the keyboard, or
// is about to have it (a modal window counts from its show event on, before Qt makes it the
// active modal widget, so that a message shown while it opens does not hand the keyboard, and
// the top of the stack, back to the window under it).
[[nodiscard]] bool coveredByModal(const QWidget* window);

// The window a dialog opened now belongs over: the modal window on screen that no other modal
// window on screen stands over, else the active window; nullptr when there is none.
[[nodiscard]] QWidget* frontWindow();

} // namespace WindowFocus
