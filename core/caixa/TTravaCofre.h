#pragma once

// The one lock every movement of a safe's money takes: the safe's row, held until the
// transaction ends. While it is held the safe stays open, and a closing waits for the movement
// to commit; a safe that closed, or that is not the company's, takes nothing.

class Connection;
class Transaction;

namespace TTravaCofre {

// Locks the safe's row when it is the company's and open, in ATransacao (the connection's own
// transaction when null); false, and nothing locked, otherwise.
[[nodiscard]] bool TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACofre, int AEmpresa);

} // namespace TTravaCofre
