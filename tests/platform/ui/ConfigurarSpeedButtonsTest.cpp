/*
 * Checks that ConfigurarSpeedButtons finds QToolButtons at any nesting depth under a widget and
 * gives them white button text that turns navy on mouse enter and back to white on leave. It also
 * checks that other button types keep their colour, that a second call still gives the same
 * result, and that a null widget is accepted. Enter and leave are sent as synthetic events
 * straight to each button, not by moving a real cursor.
 */
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/ui/ConfigurarSpeedButtons.h"

namespace {

// The colour is compared by name, a lowercase "#rrggbb" string, so the expected values below are
// written in that form.
QString corDoTexto(const QAbstractButton* b)
{
    return b->palette().color(QPalette::ButtonText).name();
}

void entrar(QWidget* w)
{
    QEnterEvent evento(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(w, &evento);
}

void sair(QWidget* w)
{
    QEvent evento(QEvent::Leave);
    QCoreApplication::sendEvent(w, &evento);
}

TEST(ConfigurarSpeedButtons, ToolButtonsAtAnyDepthTurnNavyUnderTheMouse)
{
    QWidget janela;
    auto* raso = new QToolButton(&janela);
    auto* painel = new QFrame(&janela);
    auto* interno = new QFrame(painel);
    auto* fundo = new QToolButton(interno);
    auto* comum = new QPushButton(&janela);
    const QString corComum = corDoTexto(comum);

    ConfigurarSpeedButtons(&janela);
    // The second call must leave the colours and the hover behaviour exactly as after the first.
    ConfigurarSpeedButtons(&janela);

    for (QToolButton* b : {raso, fundo}) {
        EXPECT_EQ(corDoTexto(b), QStringLiteral("#ffffff"));
        entrar(b);
        EXPECT_EQ(corDoTexto(b), QStringLiteral("#000080"));
        sair(b);
        EXPECT_EQ(corDoTexto(b), QStringLiteral("#ffffff"));
    }
    entrar(comum);
    EXPECT_EQ(corDoTexto(comum), corComum);
    // A null root must be accepted without crashing.
    ConfigurarSpeedButtons(nullptr);
}

} // namespace
