/*
 * Runs a register field's exit check only after the user has left the field. The event filter
 * notes a qualifying focus-out and queues the check on a zero-delay timer. Verificar then tests
 * the conditions again, where the focus finally landed, and runs the check under a flag that
 * blocks nested checks. The Cancelar and Salvar exemptions apply only after DefinirBotoes has set
 * those buttons.
 */
#include "catalogue/partes/TSaidaCampos.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

#include "core/TSistemaMensagens.h"
#include "platform/db/EditBuffer.h"

TSaidaCampos::TSaidaCampos(EditBuffer* ABuffer, QObject* AParent) : QObject(AParent), FBuffer(ABuffer) {}

void TSaidaCampos::DefinirBotoes(QWidget* ACancelar, QWidget* ASalvar)
{
    FCancelar = ACancelar;
    FSalvar = ASalvar;
}

void TSaidaCampos::Vigiar(QWidget* ACampo, std::function<void()> AVerificar, bool ASalvarVerifica)
{
    // A second Vigiar for the same field replaces its check and its save flag.
    FVigias.insert(ACampo, TVigia {std::move(AVerificar), ASalvarVerifica});
    ACampo->installEventFilter(this);
}

bool TSaidaCampos::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AEvento->type() == QEvent::FocusOut && FVigias.contains(AObjeto)) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(AEvento)->reason();
        // FPendente stops a repeated focus-out of the same field from queuing a second check
        // before the first one has run.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !FVerificando
            && FBuffer->isEditing() && FPendente != AObjeto) {
            FPendente = AObjeto;
            QPointer<QObject> campo(AObjeto);
            QTimer::singleShot(0, this, [this, campo] {
                FPendente = nullptr;
                if (campo)
                    Verificar(campo);
            });
        }
    }
    return QObject::eventFilter(AObjeto, AEvento);
}

void TSaidaCampos::Verificar(QObject* ACampo)
{
    const auto vigia = FVigias.constFind(ACampo);
    QWidget* foco = QApplication::focusWidget();
    // A field hidden meanwhile (its page changed) was not left by the user.
    auto* campo = qobject_cast<QWidget*>(ACampo);
    // Tested again when the timer fires, because the record's state, the field's visibility and
    // the focus may all have changed since the leave.
    if (vigia == FVigias.constEnd() || !campo || !campo->isVisible() || FVerificando || !FBuffer->isEditing() || (foco && foco == FCancelar)
        || (foco && foco == FSalvar && vigia->SalvarVerifica))
        return;
    FVerificando = true;
    try {
        vigia->Verificar();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("TSaidaCampos::Verificar"));
    }
    FVerificando = false;
}
