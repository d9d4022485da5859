#pragma once

// A sales order belongs to its company: the counter's F12 and the NF-e wizard list, read, lock,
// import and bill only the orders of the session's company, and find an order's items and their
// products in that company only. Every statement over orders binds :EMPRESA to Empresa(); the
// order searches take FiltroAbertos.

#include <QString>

namespace PedidosDaEmpresa {

// The session's company; 0 without one (no order is then anyone's).
[[nodiscard]] int Empresa();
// A sale that holds its order, as an SQL condition over the VENDAS row of alias AVenda: a sale or
// NF-e draft still open, a sale kept waiting for the authority, an NF-e issued in contingency
// whose closing has not committed yet. Such an order is imported or billed by no other sale.
[[nodiscard]] QString VendaSeguraPedido(const QString& AVenda);
// The open orders of the session's company that no sale holds, as a filter of a search over
// VIEW_PEDIDOSVENDAS.
[[nodiscard]] QString FiltroAbertos();

} // namespace PedidosDaEmpresa
