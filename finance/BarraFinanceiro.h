#pragma once

// What the finance windows with a left bar share: named widgets, buttons that never take Enter
// as their own, and the dark left bar ("pnlMenu") with its column of buttons.

#include <QString>

class QFrame;
class QPushButton;
class QVBoxLayout;
class QWidget;

template <class T>
T* Nomear(T* AWidget, const QString& ANome)
{
    AWidget->setObjectName(ANome);
    return AWidget;
}

[[nodiscard]] QPushButton* BotaoFinanceiro(QWidget* APai, const QString& ANome, const QString& ATexto);
// The left bar; its buttons go in AMenu, top to bottom.
[[nodiscard]] QFrame* BarraLateral(QWidget* APai, QVBoxLayout*& AMenu);
