#pragma once

// A sales order belongs to its company: the counter's F12 and the NF-e wizard list, read, lock,
// import and bill only the orders of the session's company, and find an order's items and their
// products in that company only. Every statement over orders binds :EMPRESA to Empresa(); the
// order searches take FiltroAbertos.

#include <QString>

namespace PedidosDaEmpresa {

// The session's company; 0 without one (no order is then anyone's).
[[nodiscard]] int Empresa();
// The open orders of the session's company, as a search's filter.
[[nodiscard]] QString FiltroAbertos();

} // namespace PedidosDaEmpresa
