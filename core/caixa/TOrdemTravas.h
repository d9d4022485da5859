#pragma once

// The one order in which every transaction takes the rows it writes, whichever window starts it
// (docs/DEVELOPMENT.md, "The order of locks"): the sale, its sales order, the products its stock
// moves, its titles and card rows, then registers, safes and bank accounts, each kind by ascending
// id. A path takes only what it needs, in that order; one that learns its sale only from another
// row reads it, locks in order, and reads again under the locks. Two terminals then never wait
// on each other crosswise, and a conflict the database still reports (a row held past the lock's
// wait) is told as what it is, naming the row: "Outro terminal está gravando a venda 12; tente
// de novo." Nothing of the transaction is kept: the caller rolls it back whole.

#include <utility>

#include <QList>
#include <QString>

#include "platform/db/DbError.h"

class Connection;
class Transaction;

namespace TOrdemTravas {

// "Outro terminal está gravando <AOque>; tente de novo.\r\nNada foi gravado."
[[nodiscard]] QString TextoOcupado(const QString& AOque);

// Runs AAcao; a lock conflict it raises (a row held past the wait, a deadlock, or a row another
// terminal changed and committed meanwhile) and that no inner step named yet comes back as the
// same DbError told by TextoOcupado(AOque), still a lock conflict for the callers that run the
// posting again.
template <class F>
decltype(auto) Nomeando(const QString& AOque, F&& AAcao)
{
    try {
        return AAcao();
    } catch (const DbError& e) {
        if (e.isLockConflict() && e.userText() == DbError::TextoRegistroEmUso)
            throw e.withUserText(TextoOcupado(AOque));
        throw;
    }
}

// How a lock conflict names a row: "a venda 12", "a parcela de cartão 7 da venda 12" (without a
// sale: "a parcela de cartão 7"), "a conta corrente 3".
[[nodiscard]] QString NomeVenda(int AIdVenda);
[[nodiscard]] QString NomeCartao(int ACodigo, int AIdVenda);
[[nodiscard]] QString NomeConta(int AConta);

// Nomeando(NomeVenda(AIdVenda), AAcao): every statement that locks a sale's row, whichever way it
// takes it (SELECT ... WITH LOCK, "UPDATE VENDAS SET CODIGO = CODIGO", a guarded update, a trigger
// that locks its sale), goes through it, so a conflict there reads "Outro terminal está gravando a
// venda 12; tente de novo." and never the generic text.
template <class F>
decltype(auto) NomeandoVenda(int AIdVenda, F&& AAcao)
{
    return Nomeando(NomeVenda(AIdVenda), std::forward<F>(AAcao));
}

// Sale AIdVenda's row, locked in ATransacao (the connection's own transaction when null): false,
// and nothing locked, when there is no such sale.
[[nodiscard]] bool TravarVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda);

// Several sales (a card batch's), by ascending id (duplicates once); those gone are skipped.
void TravarVendas(Connection& AConexao, Transaction* ATransacao, QList<int> AVendas);

// What hangs off sale AIdVenda, after the caller locked the sale: its sales order, the products
// of its items (with AProdutos, for a stock return), its titles
// (receivables and cheques, a remainder among them) and its card rows, each kind by ascending id.
// A path that writes them later in another order (the stock after the register, a title after
// the register's movements) then waits for nothing more than the registers and accounts after.
void TravarDaVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda, bool AProdutos);

// The products, by ascending code (duplicates once).
void TravarProdutos(Connection& AConexao, Transaction* ATransacao, QList<int> AProdutos);

// The bank accounts, by ascending code (duplicates once); false when one of them is not there.
[[nodiscard]] bool TravarContas(Connection& AConexao, Transaction* ATransacao, QList<int> AContas);

} // namespace TOrdemTravas
