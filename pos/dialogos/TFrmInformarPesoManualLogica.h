#pragma once

// The rule of the weight dialog ("Peso do Produto"): what the operator may type when no scale is
// connected, and the weight the sale takes from it.

#include <QChar>
#include <QString>

#include "platform/money/Currency.h"

class TFrmInformarPesoManualLogica
{
public:
    // Digits, "," and "." only (backspace and Enter are the dialog's keys).
    [[nodiscard]] static bool TeclaAceita(QChar aTecla);
    // The weight typed: one "," or "." is the decimal point ("1.5" is 1,5 kg, never 15); anything
    // that is not such a number is 0, which the sale treats as no weight.
    [[nodiscard]] static Currency Peso(const QString& aTexto);
};
