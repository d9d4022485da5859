#pragma once

// "Remover item da venda" (F11): the barcode read; Enter removes the first item with it (its
// stock returned, in one transaction) or says " Produto não encontrado " (an empty field removes
// nothing and asks for the code), and closes. Esc closes.

#include <functional>

#include "pos/dialogos/TDialogoPDV.h"

class QLineEdit;

class TFrmRemoveProduto : public TDialogoPDV
{
    Q_OBJECT

public:
    // ARemover removes the sale's first item with that barcode (the sale screen's logic).
    TFrmRemoveProduto(std::function<bool(const QString&)> ARemover, QWidget* AOwner = nullptr);
    QLineEdit* EditCodigoBarras = nullptr;
    bool Confirmar() override;

private:
    std::function<bool(const QString&)> FRemover;
};
