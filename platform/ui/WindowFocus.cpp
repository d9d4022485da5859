#include "platform/ui/WindowFocus.h"

#include <QApplication>
#include <QEvent>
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

bool takesKeyboard(const QWidget* field, const QWidget* window)
{
    return field && field != window && window->isAncestorOf(field) && field->isVisibleTo(window) && field->isEnabled()
        && (field->focusPolicy() & Qt::TabFocus) != 0;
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

QWidget* keyboardField(QWidget* window)
{
    QWidget* lembrado = window->focusWidget();
    if (lembrado && lembrado != window && window->isAncestorOf(lembrado) && lembrado->isVisibleTo(window)
        && lembrado->isEnabled())
        return lembrado;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (takesKeyboard(w, window))
            return w;
    return nullptr;
}

void giveKeyboardBack(QWidget* window)
{
    if (!window || !window->isVisible() || coveredByModal(window))
        return;
    // Asked again even when Qt already counts the window active: the window system's focus may
    // have gone back to the root window with the dialog.
    activate(window);
    // Before the activation arrives this only makes the field the window's focus child, which is
    // where Qt puts the keyboard, and sends the keys, once it does.
    if (QWidget* campo = keyboardField(window)) {
        if (window->focusWidget() != campo)
            campo->setFocus(Qt::OtherFocusReason);
    } else {
        // No field takes keys now (the sale screen between sales): the window itself holds the
        // keyboard, so that its own keys still reach it.
        window->setFocus(Qt::OtherFocusReason);
    }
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

DialogWatch::DialogWatch() { qApp->installEventFilter(this); }

DialogWatch::~DialogWatch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DialogWatch::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    if ((tipo != QEvent::Show && tipo != QEvent::Hide) || event->spontaneous() || !object->isWidgetType())
        return false;
    auto* janela = static_cast<QWidget*>(object);
    if (!janela->isWindow() || !janela->isModal() || janela->windowType() == Qt::Popup)
        return false;
    if (tipo == QEvent::Show) {
        QWidget* origem = janela->parentWidget() ? janela->parentWidget()->window() : QApplication::activeWindow();
        if ((!origem || origem == janela) && FDevolvida && FDevolvida != janela && FDevolvida->isVisible())
            origem = FDevolvida;
        FOrigens.insert(janela, origem != janela ? origem : nullptr);
        return false;
    }
    // Hidden: the window system's focus went back to the root window (without a window manager)
    // or wherever the manager chose; the window it came from asks for it now, before the code
    // that closed the dialog goes on, and keeps the field it had.
    const QPointer<QWidget> origem = FOrigens.take(janela);
    if (origem)
        FDevolvida = origem;
    giveKeyboardBack(origem.data());
    return false;
}

} // namespace WindowFocus
