#pragma once

// The one lock every movement of a register's money takes: the register's row, held until the
// transaction ends. While it is held the register stays open, and a closing (or a conference)
// waits for the movement to commit; a register that closed, or that is not the company's, takes
// nothing, whatever a window read before. The database refuses the same movement on its own.

#include <QList>
#include <QString>

#include "platform/money/Errors.h"

class Connection;
class Transaction;

// A movement refused because its register is not open; its text names the register.
class TCaixaFechado : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

namespace TTravaCaixa {

// Locks register ACaixa's row when it is the company's and open, in ATransacao (the connection's
// own transaction when null); false, and nothing locked, otherwise (also when the register's
// holder closed it while this waited). A row held past the wait (or a deadlock) raises the
// DbError told "Outro terminal está gravando o caixa <n>; tente de novo." (TOrdemTravas).
[[nodiscard]] bool TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa);

// The registers still open that hold movements of sale AIdVenda, each locked as TravarAberto
// locks it (in ascending ID); one that closed before its lock was granted is left out. A refund
// changes a sale's movements only in these: the others are counted by their closings. AAlem
// names the other registers the caller moves afterwards (the one a refund's cash leaves), locked
// while open in the same ascending pass and left out of the result.
[[nodiscard]] QList<int> TravarAbertosDaVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda,
                                              const QList<int>& AAlem = {});

// TravarAberto, or raises TCaixaFechado with TextoFechado(ACaixa).
void ExigirAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa);

// "O caixa <n> não está aberto: nada foi lançado nele. ..."
[[nodiscard]] QString TextoFechado(int ACaixa);

// The register a posting of user AUsuario goes into now, locked: APreferido when it is open,
// else the user's open register of the company (this terminal's first, then the newest); 0, and
// nothing locked, when the user has none.
[[nodiscard]] int TravarAbertoDoUsuario(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int AUsuario,
                                        const QString& ATerminal, int APreferido);

} // namespace TTravaCaixa
