#include "pos/pedidos/TPedidoDaVenda.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace {

bool mudar(Connection& AConexao, int AIDVenda, const QString& ADe, const QString& APara, const QString& AColunas = {})
{
    Query q(AConexao, QStringLiteral("UPDATE PEDIDOS P SET STATUS = :PARA, DATA_ATUALIZACAO = CURRENT_TIMESTAMP%1 "
                                     "WHERE P.STATUS = :DE AND EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = :V AND "
                                     "V.ID_PEDIDO = P.CODIGO AND V.EMPRESA = P.EMPRESA)")
                          .arg(AColunas));
    q.param(QStringLiteral("PARA")).setString(APara);
    q.param(QStringLiteral("DE")).setString(ADe);
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    q.execute();
    return q.rowsAffected() > 0;
}

} // namespace

bool TPedidoDaVenda::Faturar(Connection& AConexao, int AIDVenda)
{
    return mudar(AConexao, AIDVenda, QStringLiteral("ABERTO"), QStringLiteral("FATURADO"),
          QStringLiteral(", DATA_FATURAMENTO = CURRENT_DATE"));
}

void TPedidoDaVenda::Reabrir(Connection& AConexao, int AIDVenda)
{
    (void)mudar(AConexao, AIDVenda, QStringLiteral("FATURADO"), QStringLiteral("ABERTO"));
}

void TPedidoDaVenda::Cancelar(Connection& AConexao, int AIDVenda)
{
    Query q(AConexao, QStringLiteral("UPDATE PEDIDOS P SET STATUS = 'CANCELADO', APROVADO = 'NAO', "
                                     "DATA_CANCELAMENTO = CURRENT_DATE, USUARIO_CANCELAMENTO = CURRENT_USER, "
                                     "DATA_ATUALIZACAO = CURRENT_TIMESTAMP WHERE P.STATUS IS DISTINCT FROM 'CANCELADO' "
                                     "AND EXISTS (SELECT 1 FROM VENDAS V WHERE V.CODIGO = :V AND V.ID_PEDIDO = P.CODIGO "
                                     "AND V.EMPRESA = P.EMPRESA)"));
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    q.execute();
}
