#pragma once

// What a company's numbering of one fiscal model has used in a series, for the NFC-e's and the
// NF-e's alike: the numbers of its sale rows of that model (whatever their state, a voided number's
// row among them) and those left behind to be voided (NFCE_NUMEROS_ABANDONADOS). A last number below
// the highest one would hand out a number the authority already holds.

#include <QString>

class Connection;

namespace NumeracaoUsada {

struct TMaiorUsado
{
    int Numero = 0; // 0: nothing used in the series
    QString Origem; // "venda 123", "inutilizado", "deixado sem documento (venda 45)"
};

// The highest number used by company AEmpresa in series ASerie of model AModelo ("55", "65"),
// read in the caller's transaction; a row of situation code ACodigoInutilizado is a voided number.
[[nodiscard]] TMaiorUsado MaiorUsado(Connection& AConexao, int AEmpresa, const QString& AModelo,
                                     const QString& ACodigoInutilizado, int ASerie);
// The refusal of last number AUltimo of the setting captioned ACampo, in series ASerie, when it is
// below AMaior (naming it and what used it); empty when it is not.
[[nodiscard]] QString RecusaUltimo(const QString& ACampo, int ASerie, qlonglong AUltimo, const TMaiorUsado& AMaior);

} // namespace NumeracaoUsada
