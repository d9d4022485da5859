#pragma once

// "Informar CPF/CNPJ": the customer's document, checked by its check digits (digits only, at
// most 14); F5 or Enter confirms, an empty document included.

#include <optional>

#include "pos/dialogos/TDialogoPDV.h"
#include "pos/dialogos/TFrmCPFCNPJLogica.h"

class QLineEdit;

class TFrmCPFCNPJ : public TDialogoPDV
{
    Q_OBJECT

public:
    explicit TFrmCPFCNPJ(QWidget* AOwner = nullptr);
    QLineEdit* EditDocumento = nullptr;

    bool Confirmar() override;
    // The document accepted (possibly empty); nothing when left.
    static std::optional<QString> Executar(QWidget* AOwner);

private:
    TFrmCPFCNPJLogica FLogica;
};
