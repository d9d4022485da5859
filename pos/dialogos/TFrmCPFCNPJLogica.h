#pragma once

// The rule of the sale screen's CPF/CNPJ dialog (F9): the customer's document typed at the
// counter, checked by its check digits before the sale takes it.

#include <QString>

class TFrmCPFCNPJLogica
{
public:
    // Digits only, at most 14.
    static constexpr int TamanhoMaximo = 14;

    // The document as typed; cleared when it is all zeros.
    QString EditDocumento;

    // F5 or Enter: True when the dialog may close with OK (an empty document included: the
    // sale's customer is then cleared); False after the refusal's message, the dialog staying.
    [[nodiscard]] bool Confirmar();
};
