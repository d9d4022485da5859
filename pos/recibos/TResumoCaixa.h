#pragma once

// The cash summary the operator prints at the counter (F7): the register's sales totals, the
// ICMS of those sales by rate, supplies and withdrawals, the amounts per payment kind and the drawer
// total, with a signature line. Read only.

#include <QStringList>

class Connection;

class TResumoCaixa
{
public:
    static constexpr int Largura = 64;

    struct TFiltro
    {
        // The company: only its sales and movements count.
        int IDEmpresa = 0;
        // The register; 0 (no open register) matches nothing: the summary is always one
        // register's.
        int IDCaixa = 0;
        // The operator; 0 leaves every filter by operator out.
        int IDUsuario = 0;
    };

    explicit TResumoCaixa(Connection& aConexao) : FConexao(aConexao) {}

    // The summary's lines. Sales are the register's sales in force as VIEW_VENDAS_VIGENTES
    // defines it, whoever issued them (NFC-e, non-fiscal, or an NF-e that carries the register),
    // as the cash book's printed summary counts them (an NFC-e in contingency counts, a
    // cancelled or open one does not); cancellations are its cancelled sales; the ICMS block sums
    // the items of the same sales, whatever their day. The payment lines are the register's movements in
    // force per kind, as the closing reads them: money (the opening float apart), credit and
    // debit card. Database errors pass to the caller.
    [[nodiscard]] QStringList Linhas(const TFiltro& aFiltro) const;

private:
    Connection& FConexao;
};
