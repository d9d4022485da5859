#pragma once

// A company's NF-e numbering: one sequence per company (CONFIG_EMPRESAS.NFE_SEQUENCIA, the last
// number taken) in the series of its settings (NFE_SERIE). The company's row is the one lock of
// NF-e numbering: the transmission takes a number under it, and the voiding checks and records
// its range under it, so no number is taken while a range is checked or recorded.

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

    // The company's last NF-e number and series, the company's row locked until the caller's
    // transaction ends (a terminal numbering meanwhile waits, or meets a lock conflict). Raises
    // "Empresa sem configuração de NF-e." for a company without settings.
    [[nodiscard]] static TSequencia Travar(Connection& AConexao, int AEmpresa);
    // The next number taken (the last one moved up by one) in the caller's transaction, with the
    // series it is taken in; the row stays locked until that transaction ends.
    [[nodiscard]] static TSequencia Proximo(Connection& AConexao, int AEmpresa);

private:
    static TSequencia Avancar(Connection& AConexao, int AEmpresa, int AIncremento);
};
