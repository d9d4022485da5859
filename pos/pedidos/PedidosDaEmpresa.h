#pragma once

// A sales order belongs to its company: the counter's F12 and the NF-e wizard list, read, lock,
// import and bill only the orders of the session's company, and find an order's items and their
// products in that company only. Every statement over orders binds :EMPRESA to Empresa(); the
// order searches take FiltroAbertos.

#include <QString>

namespace PedidosDaEmpresa {

// The session's company; 0 without one (no order is then anyone's).
[[nodiscard]] int Empresa();
// Sale AAlias.CODIGO holds its order, as an SQL condition: its situation says so (TSituacaoVenda:
// open, an NF-e draft, waiting for the authority or for its closing, or in force). Such an order is
// imported or billed by no other sale. AAlias is a fixed alias of the statement.
[[nodiscard]] QString VendaSeguraPedido(const QString& AAlias);
// The open orders of the session's company that no sale holds, as a filter of a search over
// VIEW_PEDIDOSVENDAS.
[[nodiscard]] QString FiltroAbertos();

} // namespace PedidosDaEmpresa
