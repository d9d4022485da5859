#pragma once

// The cash summary the operator prints at the counter (F7): the register's sales totals, the
// day's ICMS by rate, supplies and withdrawals, the amounts per payment kind and the drawer
// total, with a signature line. Read only.

#include <QDate>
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
        // The day of the ICMS block; an invalid date is today.
        QDate Data;
    };

    explicit TResumoCaixa(Connection& aConexao) : FConexao(aConexao) {}

    // The summary's lines. Sales count when they are coupons, NFC-e or non-fiscal ('PDV'), that
    // left the open state (the ICMS block counts the NFC-e only);
    // cash is the cash kept from the sales (change already taken out) plus supplies less
    // withdrawals, so the drawer total counts every card amount once and no other kind as cash.
    // Database errors pass to the caller.
    [[nodiscard]] QStringList Linhas(const TFiltro& aFiltro) const;

private:
    Connection& FConexao;
};
