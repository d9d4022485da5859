#include "platform/ui/WindowFocus.h"

#include <QApplication>
#include <QWidget>

namespace WindowFocus {

namespace {

// `over` is `window` or one of the windows `window` belongs to (its parents' windows).
bool isOwnOrParentWindow(const QWidget* over, const QWidget* window)
{
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w->window() == over)
            return true;
    return false;
}

bool isModalOnScreen(const QWidget* w)
{
    return w->isWindow() && w->isVisible() && w->isModal();
}

} // namespace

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

bool coveredByModal(const QWidget* window)
{
    const QWidget* propria = window->window();
    const QList<QWidget*> janelas = QApplication::topLevelWidgets();
    for (const QWidget* w : janelas)
        if (isModalOnScreen(w) && !isOwnOrParentWindow(w, propria))
            return true;
    return false;
}

QWidget* frontWindow()
{
    const QList<QWidget*> janelas = QApplication::topLevelWidgets();
    for (QWidget* candidata : janelas) {
        if (!isModalOnScreen(candidata))
            continue;
        bool coberta = false;
        for (const QWidget* w : janelas)
            coberta = coberta || (w != candidata && isModalOnScreen(w) && isOwnOrParentWindow(candidata, w));
        if (!coberta)
            return candidata;
    }
    return QApplication::activeWindow();
}

} // namespace WindowFocus
