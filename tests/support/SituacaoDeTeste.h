#pragma once

// A test's sale put in the state it needs as the program puts one there: every state write goes
// through the program's one function (TTransicaoVenda), along the moves of its table, so the
// database's trigger takes it as it takes the program's own writes. A fixture asking for a state
// no chain of the program's moves reaches is refused: such a row is inserted in that state.

#include <functional>

#include <QList>

#include "core/TTransicaoVenda.h"

class Connection;

namespace SituacaoDeTeste {

using TColunas = QList<TTransicaoVenda::TColuna>;

// The state columns of one row in ASituacao, as its writer leaves it.
[[nodiscard]] TColunas Linha(TSituacaoVenda::TSituacao ASituacao);

// Writes AColunas (state columns and any other) on sale AVenda. The situation they give is reached
// from the sale's own by the shortest chain of the table's moves: each step between writes a row
// of its situation, the last writes AColunas over the sale's state columns as they were. Inside
// the connection's transaction, or committed at once. Raises when no chain leads there.
void Levar(Connection& AConexao, int AVenda, const TColunas& AColunas);

// Every sale still open at a counter concluded, as the counter concludes a non-fiscal sale
// ('FATURADO'): no earlier sale stays the terminal's open one.
void ConcluirAbertas(Connection& AConexao);

// Runs AEscrita as a version before upgrade 083 ran it: without the trigger that refuses a
// change of a sale's situation outside the table's moves (deactivated meanwhile, each change
// committed alone). Only for the rows an older version left, which no move of the program makes.
void ComoVersaoAntiga(Connection& AConexao, const std::function<void()>& AEscrita);

} // namespace SituacaoDeTeste
