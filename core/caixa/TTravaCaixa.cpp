#include "core/caixa/TTravaCaixa.h"

#include <QMap>

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

bool TTravaCaixa::TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    if (ACaixa <= 0)
        return false;
    // A wait on the row that its holder (a closing, a movement whose trigger rewrote the
    // register's total) ends by committing is granted on the row as that commit left it: a
    // register closed meanwhile reads closed, and nothing is locked. A wait that ran out (the row
    // still held) or a deadlock is never asked again here, where the caller's transaction already
    // read what it decided from: it is told, naming the register, and the caller rolls back whole.
    Query trava(AConexao, QStringLiteral("SELECT ID FROM CAIXA\n"
                                         "WHERE ID = :ID AND EMPRESA = :EMPRESA AND STATUS = 'ABERTO'\n"
                                         "WITH LOCK"));
    if (ATransacao)
        trava.setTransaction(ATransacao);
    trava.param(QStringLiteral("ID")).setInteger(ACaixa);
    trava.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    return TOrdemTravas::Nomeando(QStringLiteral("o caixa %1").arg(ACaixa), [&] {
        trava.open();
        return !trava.eof();
    });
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
