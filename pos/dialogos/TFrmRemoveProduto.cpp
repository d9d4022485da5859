/*
 * The barcode removal dialog. On confirmation the trimmed code is handed to the remover the caller
 * passed in, and the dialog then closes whatever the remover returns.
 */
#include "pos/dialogos/TFrmRemoveProduto.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>

TFrmRemoveProduto::TFrmRemoveProduto(std::function<bool(const QString&)> ARemover, QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmRemoveProduto"), QStringLiteral("Remover item da venda"), AOwner, false),
      FRemover(std::move(ARemover))
{
    auto* grupo = new QGroupBox(QStringLiteral(" Passe o Código de Barras "), this);
    EditCodigoBarras = new QLineEdit(grupo);
    EditCodigoBarras->setObjectName(QStringLiteral("EditCodigoBarras"));
    auto* l = new QVBoxLayout(grupo);
    l->addWidget(EditCodigoBarras);
    Corpo->addWidget(grupo);
    connect(EditCodigoBarras, &QLineEdit::returnPressed, this, &TDialogoPDV::ConfirmarClick);
}

bool TFrmRemoveProduto::Confirmar()
{
    const QString codigo = EditCodigoBarras->text().trimmed();
    // The edit is cleared before the call, so the field is empty if the dialog is shown again.
    EditCodigoBarras->clear();
    // A remover left empty is skipped instead of being called.
    if (FRemover)
        FRemover(codigo);
    return true;
}
