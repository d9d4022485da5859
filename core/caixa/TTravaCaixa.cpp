#include "core/caixa/TTravaCaixa.h"

#include "platform/db/Query.h"

bool TTravaCaixa::TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa)
{
    if (ACaixa <= 0)
        return false;
    Query trava(AConexao, QStringLiteral("SELECT ID FROM CAIXA\n"
                                         "WHERE ID = :ID AND EMPRESA = :EMPRESA AND STATUS = 'ABERTO'\n"
                                         "WITH LOCK"));
    if (ATransacao)
        trava.setTransaction(ATransacao);
    trava.param(QStringLiteral("ID")).setInteger(ACaixa);
    trava.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    trava.open();
    return !trava.eof();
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
