/*
 * Colours tool buttons by hover. Each button under a widget gets, once, a child event filter that
 * repaints its text navy when the mouse enters and white when it leaves. A property marks the
 * buttons that already have a filter.
 */
#include "platform/ui/ConfigurarSpeedButtons.h"

#include <QEvent>
#include <QPalette>
#include <QToolButton>

namespace {

const char* const kPropriedade = "zavoCoresHover";

void pintar(QToolButton* botao, const QColor& cor)
{
    QPalette paleta = botao->palette();
    paleta.setColor(QPalette::ButtonText, cor);
    paleta.setColor(QPalette::WindowText, cor);
    botao->setPalette(paleta);
}

// Lives as a child of its button and follows the mouse entering and leaving it.
class TFiltroHover final : public QObject
{
public:
    explicit TFiltroHover(QToolButton* botao) : QObject(botao), FBotao(botao) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == FBotao) {
            switch (evento->type()) {
            case QEvent::Enter:
            case QEvent::HoverEnter:
                pintar(FBotao, QColor(0x00, 0x00, 0x80));
                break;
            case QEvent::Leave:
            case QEvent::HoverLeave:
                pintar(FBotao, Qt::white);
                break;
            default:
                break;
            }
        }
        // The filter never consumes the event, so the button still sees enter and leave itself.
        return false;
    }

private:
    QToolButton* FBotao;
};

} // namespace

void ConfigurarSpeedButtons(QWidget* AParent)
{
    if (!AParent)
        return;
    const auto botoes = AParent->findChildren<QToolButton*>();
    for (QToolButton* botao : botoes) {
        // The property stops a second filter from being installed on repeated calls.
        if (!botao->property(kPropriedade).toBool()) {
            botao->installEventFilter(new TFiltroHover(botao));
            botao->setProperty(kPropriedade, true);
        }
        // Sets the colour now, because a filter reacts only to the next enter or leave.
        pintar(botao, botao->underMouse() ? QColor(0x00, 0x00, 0x80) : QColor(Qt::white));
    }
}
