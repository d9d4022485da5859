/*
 * The weight dialog. An event filter on the edit drops the printable keys that the logic does not
 * accept. Confirmar asks the logic why the text is refused and, when there is a reason, warns and
 * keeps the dialog open. Executar reads the accepted text into a weight after the modal run.
 */
#include "pos/dialogos/TFrmInformarPesoManual.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/TSistemaMensagens.h"
#include "pos/dialogos/TFrmInformarPesoManualLogica.h"

TFrmInformarPesoManual::TFrmInformarPesoManual(QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmInformarPesoManual"), QStringLiteral("Peso do Produto"), AOwner)
{
    Corpo->addWidget(new QLabel(QStringLiteral("Informe o Peso"), this));
    EditPeso = new QLineEdit(this);
    EditPeso->setObjectName(QStringLiteral("EditPeso"));
    EditPeso->installEventFilter(this);
    Corpo->addWidget(EditPeso);
    connect(EditPeso, &QLineEdit::returnPressed, this, &TDialogoPDV::ConfirmarClick);
}

bool TFrmInformarPesoManual::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == EditPeso && AEvento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(AEvento);
        const QString texto = tecla->text();
        // Keys that type something other than the accepted characters never reach the field.
        if (texto.size() == 1 && texto.at(0).isPrint() && !TFrmInformarPesoManualLogica::TeclaAceita(texto.at(0)))
            return true;
    }
    return TDialogoPDV::eventFilter(AObjeto, AEvento);
}

bool TFrmInformarPesoManual::Confirmar()
{
    const QString recusa = TFrmInformarPesoManualLogica::Recusa(EditPeso->text());
    if (recusa.isEmpty())
        return true;
    TSistemaMensagens::Atencao(recusa, QStringLiteral("ATENÇÃO"));
    return false;
}

std::optional<Currency> TFrmInformarPesoManual::Executar(QWidget* AOwner)
{
    TFrmInformarPesoManual janela(AOwner);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    // Peso turns an empty or non-positive text into 0, so an accepted dialog can still give 0
    // instead of nothing.
    return TFrmInformarPesoManualLogica::Peso(janela.EditPeso->text());
}
