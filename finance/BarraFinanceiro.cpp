/*
 * Builds the finance windows' named buttons and their dark side bar, whose style sheet, keyed to
 * the object name pnlMenu, styles every button later placed in the returned column.
 */
#include "finance/BarraFinanceiro.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* BotaoFinanceiro(QWidget* APai, const QString& ANome, const QString& ATexto)
{
    auto* b = Nomear(new QPushButton(ATexto, APai), ANome);
    // A focused button never turns into the dialog's default, so Enter is not taken by it.
    b->setAutoDefault(false);
    return b;
}

QFrame* BarraLateral(QWidget* APai, QVBoxLayout*& AMenu)
{
    auto* barra = Nomear(new QFrame(APai), QStringLiteral("pnlMenu"));
    barra->setStyleSheet(QStringLiteral("QFrame#pnlMenu { background: #343a40; }"
                                        "QFrame#pnlMenu QPushButton { color: white; background: #495057; border: none; "
                                        "padding: 10px; min-width: 110px; }"
                                        "QFrame#pnlMenu QPushButton:focus { background: #5273e9; }"));
    // The layout is owned by the frame; callers fill AMenu after this returns.
    AMenu = new QVBoxLayout(barra);
    return barra;
}
