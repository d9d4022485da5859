#pragma once

// Municipality look-ups by code and by name over one shared IBGE table (TFisIBGE). The folder
// given is where a replacement "FisIBGE.txt" may lie; blank means the data root.

#include <QString>

class TFisIBGE;

// The shared table, created on first use, its replacement file set to that folder.
[[nodiscard]] TFisIBGE& ObterIBGE(const QString& pasta);

// Empties uf and xMun, then fills them with the state letters and name of the municipality cMun.
// An unreadable replacement file is raised as EFisDFeException when `levantar`, else leaves the
// outputs empty.
void ObterNomeMunicipio(int cMun, QString& uf, const QString& pasta, QString& xMun, bool levantar);

// The code of the municipality of that name (compared folded) in that state; 0 when none, or when
// the replacement file cannot be read.
[[nodiscard]] int ObterCodigoMunicipio(const QString& xMun, const QString& uf, const QString& pasta);
