#pragma once

// "Deletar Item": the number of the item to remove (digits only).

#include "pos/dialogos/TDialogoPDV.h"

class QLineEdit;

class TFrmExcluirItem : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmExcluirItem(QWidget* AOwner = nullptr);
    QLineEdit* EditNumItem = nullptr;

    // The item number; 0 when left or empty.
    static int Executar(QWidget* AOwner);
};
