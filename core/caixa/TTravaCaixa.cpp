#include "core/caixa/TTravaCaixa.h"

#include <utility>

#include <ibase.h>
#include <iberror.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

bool TTravaCaixa::TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    if (ACaixa <= 0)
        return false;
    // Firebird 3 answers a wait on the row with an update conflict when the holder (a closing, a
    // movement whose trigger rewrote the register's total) commits: the holder is done, and the
    // statement run again reads the row as it left it, a closed register included. The statement
    // alone is undone; the caller's transaction goes on.
    constexpr int Tentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        try {
            Query trava(AConexao, QStringLiteral("SELECT ID FROM CAIXA\n"
                                                 "WHERE ID = :ID AND EMPRESA = :EMPRESA AND STATUS = 'ABERTO'\n"
                                                 "WITH LOCK"));
            if (ATransacao)
                trava.setTransaction(ATransacao);
            trava.param(QStringLiteral("ID")).setInteger(ACaixa);
            trava.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
            trava.open();
            return !trava.eof();
        } catch (const DbError& e) {
            if (!e.hasCode(isc_update_conflict) || tentativa >= Tentativas)
                throw;
        }
    }
}

QList<int> TTravaCaixa::TravarAbertosDaVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda)
{
    Query q(AConexao, QStringLiteral("SELECT DISTINCT M.ID_CAIXA, C.EMPRESA FROM CAIXA_MOVIMENTO M\n"
                                     "JOIN CAIXA C ON C.ID = M.ID_CAIXA\n"
                                     "WHERE M.ID_VENDA = :VENDA AND C.STATUS = 'ABERTO' ORDER BY 1"));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    QList<std::pair<int, int>> vistos;
    for (q.open(); !q.eof(); q.next())
        vistos.append({q.field(0).asInteger(), q.field(1).asInteger()});
    q.close();
    // In the order of their IDs: two refunds of sales that share registers never wait on each
    // other crosswise.
    QList<int> caixas;
    for (const auto& [caixa, empresa] : vistos)
        if (TravarAberto(AConexao, ATransacao, caixa, empresa))
            caixas.append(caixa);
    return caixas;
}

void TTravaCaixa::ExigirAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    if (!TravarAberto(AConexao, ATransacao, ACaixa, AEmpresa))
        throw TCaixaFechado(TextoFechado(ACaixa));
}

QString TTravaCaixa::TextoFechado(int ACaixa)
{
    return QStringLiteral("O caixa %1 não está aberto: nada foi lançado nele.\r\n"
                          "Abra um caixa e tente novamente.")
        .arg(ACaixa);
}

int TTravaCaixa::TravarAbertoDoUsuario(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int AUsuario,
                                       const QString& ATerminal, int APreferido)
{
    if (TravarAberto(AConexao, ATransacao, APreferido, AEmpresa))
        return APreferido;
    Query q(AConexao, QStringLiteral("SELECT ID FROM CAIXA WHERE EMPRESA = :EMPRESA AND ID_USUARIO = :USUARIO"
                                     " AND STATUS = 'ABERTO'"
                                     " ORDER BY IIF(NOME_TERMINAL = :TERMINAL, 0, 1), DATA_ABRE_CAIXA DESC, ID DESC"));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("USUARIO")).setInteger(AUsuario);
    q.param(QStringLiteral("TERMINAL")).setString(ATerminal);
    for (q.open(); !q.eof(); q.next()) {
        // Found open, then locked: one closed in between is passed over.
        const int caixa = q.field(0).asInteger();
        if (TravarAberto(AConexao, ATransacao, caixa, AEmpresa))
            return caixa;
    }
    return 0;
}
