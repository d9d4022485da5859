/*
 * Asks for an item number in an edit that takes at most six digits and returns that number from a
 * modal run.
 */
#include "pos/dialogos/TFrmExcluirItem.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

TFrmExcluirItem::TFrmExcluirItem(QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmExcluirItem"), QStringLiteral("Deletar Item"), AOwner)
{
    Corpo->addWidget(new QLabel(QStringLiteral("Número do Item"), this));
    EditNumItem = new QLineEdit(this);
    EditNumItem->setObjectName(QStringLiteral("EditNumItem"));
    // Six digits keep toInt within the range of int, and the pattern also accepts an empty text.
    EditNumItem->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), EditNumItem));
    Corpo->addWidget(EditNumItem);
    connect(EditNumItem, &QLineEdit::returnPressed, this, &TDialogoPDV::ConfirmarClick);
}

int TFrmExcluirItem::Executar(QWidget* AOwner)
{
    TFrmExcluirItem janela(AOwner);
    // toInt of an empty text gives 0, the same answer as leaving, so 0 stands for both cases.
    return janela.exec() == QDialog::Accepted ? janela.EditNumItem->text().toInt() : 0;
}
