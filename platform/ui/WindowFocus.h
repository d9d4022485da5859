#pragma once

// Gives a top-level window the keyboard, also on an X server without a window manager (a shop
// terminal started straight into the program, or the tests under Xvfb), and tells which window is
// in front, for the dialogs that open over it.
//
// One rule for every window: when a modal window (a message, a dialog, a look-up) closes, the
// window it came from has the keyboard again, on the field it had. The window's own remembered
// focus child decides (QWidget::focusWidget() of the window), never the application's focus:
// for a few milliseconds after the dialog closed the window system has not delivered the
// activation yet, QApplication::focusWidget() is null, and giving the focus to the window itself
// then would take it from the field. Keys that arrive meanwhile go to the window's focus child.

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace WindowFocus {

// Raises and activates the window, and makes it the widgets' active window when the window
// system's focus is on it already.
void activate(QWidget* window);

// The window's field that takes the keyboard: its remembered focus child while that one is still
// visible and enabled, else its first field in the tab order; nullptr when it has none.
[[nodiscard]] QWidget* keyboardField(QWidget* window);

// The window gets the keyboard back on keyboardField (activated, the field made its focus child:
// the field has the keys as soon as the window system delivers the activation). Nothing happens
// while the window is hidden or another modal window covers it.
void giveKeyboardBack(QWidget* window);

// A modal window other than `window` and its own parents is on screen: it has the keyboard, or
// is about to have it (a modal window counts from its show event on, before Qt makes it the
// active modal widget, so that a message shown while it opens does not hand the keyboard, and
// the top of the stack, back to the window under it).
[[nodiscard]] bool coveredByModal(const QWidget* window);

// The window a dialog opened now belongs over: the modal window on screen that no other modal
// window on screen stands over, else the active window; nullptr when there is none.
[[nodiscard]] QWidget* frontWindow();

// While it lives, every modal window of the program that closes gives the keyboard back to the
// window it came from (its parent's window, else the window in front when it opened), at once,
// so that the keys typed right after the key that closed it reach that window's field. The
// program's start-up keeps one.
class DialogWatch : public QObject
{
public:
    DialogWatch();
    ~DialogWatch() override;
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Modal windows on screen and the window each came from.
    QHash<const QObject*, QPointer<QWidget>> FOrigens;
    // The window last given the keyboard back: until the window system delivers its activation
    // there is no active window, and a dialog opened then (one parentless, right after another
    // closed) comes from it.
    QPointer<QWidget> FDevolvida;
};

} // namespace WindowFocus
