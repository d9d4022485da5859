#include "platform/ui/WindowFocus.h"

#include <QApplication>
#include <QWidget>

namespace WindowFocus {

void activate(QWidget* window)
{
    window->raise();
    window->activateWindow();
    // Without a window manager the window system's focus often never left the window while a
    // dialog was up; Qt then reports no change when the dialog closes, and the widgets would go
    // on without an active window, deaf to the keyboard.
    if (QGuiApplication::focusWindow() == window->windowHandle() && QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

} // namespace WindowFocus
