#pragma once

// A company's NF-e numbering: one sequence per company (CONFIG_EMPRESAS.NFE_SEQUENCIA, the last
// number taken) in the series of its settings (NFE_SERIE). The company's row is the one lock of
// NF-e numbering: the transmission takes a number under it, the voiding checks and records its
// range under it, and the settings check a new last number under it, so no number is taken while
// a range or a sequence is checked or recorded. A series' numbers only go up: what the series has
// used (its sales in any state, its voided numbers, the numbers left behind) is never handed out
// again, and the settings refuse a last number below it.

#include <QString>

#include "core/NumeracaoUsada.h"

class Connection;

class TNumeracaoNFe
{
public:
    TNumeracaoNFe() = delete;

    struct TSequencia
    {
        int Ultimo = 0; // the last number taken (0: none yet)
        int Serie = 0;  // the series it was taken in
    };

    using TMaiorUsado = NumeracaoUsada::TMaiorUsado;

    // The company's last NF-e number and series, the company's row locked until the caller's
    // transaction ends (a terminal numbering meanwhile waits, or meets a lock conflict). Raises
    // "Empresa sem configuração de NF-e." for a company without settings.
    [[nodiscard]] static TSequencia Travar(Connection& AConexao, int AEmpresa);
    // The next number taken in the caller's transaction, with the series it is taken in: the last
    // one moved up by one, or, when the series already used that number, the one above the
    // highest it used (the sequence follows). The row stays locked until that transaction ends.
    [[nodiscard]] static TSequencia Proximo(Connection& AConexao, int AEmpresa);

    // The highest NF-e number company AEmpresa used in series ASerie, read in the caller's
    // transaction (the caller holds the numbering's lock, Travar).
    [[nodiscard]] static TMaiorUsado MaiorUsado(Connection& AConexao, int AEmpresa, int ASerie);
    // The refusal of last number AUltimo in series ASerie when it is below the highest used
    // there (naming it and what used it); empty when it is not.
    [[nodiscard]] static QString RecusaUltimo(Connection& AConexao, int AEmpresa, int ASerie, qlonglong AUltimo);

private:
    static TSequencia Avancar(Connection& AConexao, int AEmpresa, int AIncremento);
};
