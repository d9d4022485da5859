#pragma once

// What a company's NFC-e numbering has used in a series: the numbers of its sales (whatever
// their state), of the numbers it voided and of those left behind to be voided. The settings
// refuse a last number below it, so the counter never numbers again what it issued.

#include <QString>

#include "core/NumeracaoUsada.h"

class Connection;

class TNumeracaoNFCe
{
public:
    TNumeracaoNFCe() = delete;

    using TMaiorUsado = NumeracaoUsada::TMaiorUsado;

    // The highest number used by company AEmpresa in series ASerie (model 65), read in the
    // caller's transaction (the caller holds the sequence's lock, TUtilitarios::TravarSequenciaNFCe).
    [[nodiscard]] static TMaiorUsado MaiorUsado(Connection& AConexao, int AEmpresa, int ASerie);
    // The refusal of last number AUltimo in series ASerie when it is below the highest used
    // there; empty when it is not.
    [[nodiscard]] static QString RecusaUltimo(Connection& AConexao, int AEmpresa, int ASerie, qlonglong AUltimo);
};
