#include "core/caixa/TTravaCaixa.h"

#include <utility>

#include <QElapsedTimer>
#include <QMap>

#include <ibase.h>
#include <iberror.h>

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

bool TTravaCaixa::TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    if (ACaixa <= 0)
        return false;
    // Firebird 3 answers a wait on the row with an update conflict when the holder (a closing, a
    // movement whose trigger rewrote the register's total) commits: the holder is done, and the
    // statement run again reads the row as it left it, a closed register included. The statement
    // alone is undone; the caller's transaction goes on. A wait that ran out (the row still held)
    // or a deadlock is never asked again: it is told, naming the register, and the caller's
    // transaction rolls back whole.
    const qint64 limite = qint64(qMax(1, AConexao.params().lockTimeoutSeconds)) * 1000;
    constexpr int Tentativas = 5;
    for (int tentativa = 1;; ++tentativa) {
        QElapsedTimer espera;
        espera.start();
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
            const bool liberada = e.hasCode(isc_update_conflict) && !e.hasCode(isc_lock_timeout)
                                  && espera.elapsed() < limite;
            if (liberada && tentativa < Tentativas)
                continue;
            if (e.isLockConflict())
                throw e.withUserText(TOrdemTravas::TextoOcupado(QStringLiteral("o caixa %1").arg(ACaixa)));
            throw;
        }
    }
}

QList<int> TTravaCaixa::TravarAbertosDaVenda(Connection& AConexao, Transaction* ATransacao, int AIdVenda,
                                             const QList<int>& AAlem)
{
    Query q(AConexao, QStringLiteral("SELECT DISTINCT M.ID_CAIXA, C.EMPRESA FROM CAIXA_MOVIMENTO M\n"
                                     "JOIN CAIXA C ON C.ID = M.ID_CAIXA\n"
                                     "WHERE M.ID_VENDA = :VENDA AND C.STATUS = 'ABERTO' ORDER BY 1"));
    if (ATransacao)
        q.setTransaction(ATransacao);
    q.param(QStringLiteral("VENDA")).setInteger(AIdVenda);
    QMap<int, int> empresas;
    for (q.open(); !q.eof(); q.next())
        empresas.insert(q.field(0).asInteger(), q.field(1).asInteger());
    q.close();
    const QList<int> daVenda = empresas.keys();
    for (const int caixa : AAlem) {
        if (caixa <= 0 || empresas.contains(caixa))
            continue;
        Query e(AConexao, QStringLiteral("SELECT EMPRESA FROM CAIXA WHERE ID = :ID AND STATUS = 'ABERTO'"));
        if (ATransacao)
            e.setTransaction(ATransacao);
        e.param(QStringLiteral("ID")).setInteger(caixa);
        e.open();
        if (!e.eof())
            empresas.insert(caixa, e.field(0).asInteger());
    }
    // In the order of their IDs (a map's keys ascend): two refunds of sales that share registers
    // never wait on each other crosswise.
    QList<int> caixas;
    for (auto i = empresas.cbegin(); i != empresas.cend(); ++i)
        if (TravarAberto(AConexao, ATransacao, i.key(), i.value()) && daVenda.contains(i.key()))
            caixas.append(i.key());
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
