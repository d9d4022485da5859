/*
 * Holds helpers for the windows' shared look: a font with fallback families, a widget's own window
 * colours, and centring a window on its screen.
 */
#include "platform/ui/Aparencia.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

QFont FonteSegoeUI(int APontos, bool ANegrito)
{
    QFont fonte;
    fonte.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                       QStringLiteral("DejaVu Sans")});
    fonte.setPointSize(APontos);
    fonte.setBold(ANegrito);
    return fonte;
}

void Colorir(QWidget* AWidget, const QColor& AFundo, const QColor& ATexto)
{
    // Without auto-fill, the Window colour would not be painted as the widget's background.
    AWidget->setAutoFillBackground(true);
    QPalette paleta = AWidget->palette();
    paleta.setColor(QPalette::Window, AFundo);
    paleta.setColor(QPalette::WindowText, ATexto);
    AWidget->setPalette(paleta);
}

void CentralizarNaTela(QWidget* AJanela)
{
    // A window not yet on a screen uses the primary screen, and with no screen at all the window
    // stays where it is.
    QScreen* tela = AJanela->screen() ? AJanela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    QRect area = AJanela->frameGeometry();
    area.moveCenter(tela->availableGeometry().center());
    AJanela->move(area.topLeft());
}
