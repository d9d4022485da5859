#include "pos/caixa/ComponentesCaixa.h"

#include <QKeyEvent>
#include <QLineEdit>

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

} // namespace ComponentesCaixa
