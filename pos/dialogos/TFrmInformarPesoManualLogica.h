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
    // The weight typed, read as every typed amount is (TypedAmount: "1.5" and "0.350" are decimal,
    // "1.234,5" has a thousands point); a refused text or one not above 0 is 0, which the sale
    // treats as no weight.
    [[nodiscard]] static Currency Peso(const QString& aTexto);
    // Why F5 / Enter keeps the dialog open on that text (the reader's refusal); empty when it is
    // taken (an empty field is taken as no weight).
    [[nodiscard]] static QString Recusa(const QString& aTexto);
};
