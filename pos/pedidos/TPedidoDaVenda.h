#pragma once

// A sales order follows the sale it was imported into, whatever road the sale takes; every road
// calls this inside the transaction that moves the sale:
//
//   the sale's road                                   the order
//   concluded at the counter (authorised, off-line)   'FATURADO'
//   authorised when the counter gave it up (F6)       'FATURADO'
//   kept waiting for the authority                    held by the sale (not imported again)
//   denied, deleted, or left behind                   'ABERTO' again
//   cancelled from any list                           'CANCELADO', as the NF-e list cancels it
//
// The order is the sale's (ID_PEDIDO) in the sale's company.

class Connection;

class TPedidoDaVenda
{
public:
    TPedidoDaVenda() = delete;

    // The sale came into force: its order billed ('FATURADO'), when it was open. False when
    // the sale has no open order of its company.
    static bool Faturar(Connection& AConexao, int AIDVenda);
    // The sale was left behind (denied, deleted): its order open again, when it was billed.
    // Call before the sale row is deleted.
    static void Reabrir(Connection& AConexao, int AIDVenda);
    // The sale was cancelled: its order cancelled as the NF-e list's cancellation leaves it.
    static void Cancelar(Connection& AConexao, int AIDVenda);
};
