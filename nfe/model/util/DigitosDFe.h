#pragma once

// Digit helpers shared by the access key, the field checks and the document validators.
// Digits are the characters 0 to 9 only.

#include <initializer_list>

#include <QString>
#include <QStringView>

namespace DigitosDFe {

// The text with every character other than 0-9 removed.
[[nodiscard]] QString SomenteDigitos(QStringView texto);

// True when the text has at least one character and every character is 0-9.
[[nodiscard]] bool SoDigitos(QStringView texto);

// Texts shorter than n get leading "0" up to n characters; longer ones keep their first n.
[[nodiscard]] QString PreencherZerosEsquerda(const QString& texto, int n);

// Value of the digit at `posicao` (0-based); 0 for a non-digit or a position outside the text.
[[nodiscard]] int Digito(QStringView texto, qsizetype posicao);

// Sum of digit times weight, the weights applied from `inicio` onwards in order.
[[nodiscard]] int SomaPonderada(QStringView digitos, std::initializer_list<int> pesos,
                                qsizetype inicio = 0);

// Modulo 11 check digit of a weighted sum: 0 when the remainder is 0 or 1, else 11 - remainder.
[[nodiscard]] int DigitoModulo11(int soma);

} // namespace DigitosDFe
