/*
 * Builds the small widgets and bindings that the cash-register windows share, each created with
 * the given parent so Qt's parent ownership frees it with the window. An amount edit gets an event
 * filter that turns the keypad's decimal key into a comma. Shortcuts become window actions, and a
 * pair of radio buttons calls one handler when either becomes the chosen one.
 */
#include "pos/caixa/ComponentesCaixa.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The keypad's decimal key of a Brazilian keyboard sends "." under some layouts; amounts here
// are read with the decimal comma, so it types ",".
class TFiltroDecimal : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        if (AEvento->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(AEvento);
            // Only keypad keys are rewritten, so the main keyboard's period and comma still type
            // as pressed. Returning true swallows the original key once the comma is inserted.
            if (tecla->modifiers().testFlag(Qt::KeypadModifier)
                && (tecla->key() == Qt::Key_Period || tecla->key() == Qt::Key_Comma)) {
                if (auto* campo = qobject_cast<QLineEdit*>(AObjeto)) {
                    campo->insert(QStringLiteral(","));
                    return true;
                }
            }
        }
        return QObject::eventFilter(AObjeto, AEvento);
    }
};

} // namespace

namespace ComponentesCaixa {

QLineEdit* CampoValor(QWidget* APai, const QString& ANome)
{
    auto* campo = new QLineEdit(APai);
    campo->setObjectName(ANome);
    campo->setAlignment(Qt::AlignRight);
    // The filter is parented to the edit, so it is freed together with it.
    campo->installEventFilter(new TFiltroDecimal(campo));
    return campo;
}

QLineEdit* CampoLeitura(QWidget* APai, const QString& ANome, bool AValor)
{
    auto* campo = new QLineEdit(APai);
    campo->setObjectName(ANome);
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::NoFocus);
    if (AValor)
        campo->setAlignment(Qt::AlignRight);
    return campo;
}

QPushButton* Botao(QWidget* APai, const QString& ANome, const QString& ATexto)
{
    auto* botao = new QPushButton(ATexto, APai);
    botao->setObjectName(ANome);
    // With autoDefault off, Enter in a dialog field does not click this button.
    botao->setAutoDefault(false);
    return botao;
}

void AcaoTecla(QWidget* AJanela, const QString& ANome, const QString& ATexto, const QKeySequence& ATecla,
               std::function<void()> AAcao)
{
    auto* acao = new QAction(ATexto, AJanela);
    acao->setObjectName(ANome);
    acao->setShortcut(ATecla);
    // WidgetWithChildrenShortcut makes the key work while focus is anywhere inside AJanela, and
    // not from other windows.
    acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    AJanela->addAction(acao);
    // The handler is moved into the lambda, and AJanela as context drops the connection when the
    // window is destroyed.
    QObject::connect(acao, &QAction::triggered, AJanela, [AAcao = std::move(AAcao)] { AAcao(); });
}

void AoEscolher(QRadioButton* AUm, QRadioButton* AOutro, std::function<void()> AAcao)
{
    for (QRadioButton* radio : {AUm, AOutro})
        QObject::connect(radio, &QRadioButton::toggled, radio, [AAcao](bool ligado) {
            // toggled also fires with false on the button being left. This check runs AAcao once
            // per change of choice instead of twice.
            if (ligado)
                AAcao();
        });
}

} // namespace ComponentesCaixa
