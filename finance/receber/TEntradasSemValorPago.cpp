#include "finance/receber/TEntradasSemValorPago.h"

#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

QList<TEntradaSemValorPago> TEntradasSemValorPago::Listar(int AEmpresa) const
{
    Query q(FConexao, QStringLiteral("SELECT CODIGO, IDVENDA, DOCUMENTO, VALOR FROM VIEW_ENTRADAS_SEM_VALOR_PAGO\n"
                                     "WHERE EMPRESA = :EMPRESA ORDER BY CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    QList<TEntradaSemValorPago> r;
    for (q.open(); !q.eof(); q.next()) {
        TEntradaSemValorPago e;
        e.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
        e.IDVENDA = q.field(QStringLiteral("IDVENDA")).asInteger();
        e.DOCUMENTO = q.field(QStringLiteral("DOCUMENTO")).asString().trimmed();
        e.VALOR = q.field(QStringLiteral("VALOR")).asCurrency();
        e.Corrigido = e.VALOR.arredondarABNT(2);
        r.append(e);
    }
    return r;
}

bool TEntradasSemValorPago::Corrigir(int AEmpresa, int ACodigo)
{
    TransactionGuard guarda(FConexao);
    int venda = 0;
    {
        // A title's sale never changes: read it to lock the sale first, the order every writer of
        // a sale's rows takes.
        Query q(FConexao, QStringLiteral("SELECT COALESCE(IDVENDA, 0) FROM FIN_CTARECEBER WHERE CODIGO = :C AND EMPRESA = :E"));
        q.param(QStringLiteral("C")).setInteger(ACodigo);
        q.param(QStringLiteral("E")).setInteger(AEmpresa);
        q.open();
        if (q.eof())
            return false;
        venda = q.field(0).asInteger();
    }
    Query trava(FConexao, QStringLiteral("UPDATE VENDAS SET CODIGO = CODIGO WHERE CODIGO = :V"));
    trava.param(QStringLiteral("V")).setInteger(venda);
    trava.execute();
    Currency valor;
    {
        Query titulo(FConexao, QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE CODIGO = :C WITH LOCK"));
        titulo.param(QStringLiteral("C")).setInteger(ACodigo);
        titulo.open();
        valor = titulo.field(0).asCurrency();
    }
    // Still listed, read under both locks: a sale cancelled meanwhile took its down payment.
    Query listada(FConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_ENTRADAS_SEM_VALOR_PAGO WHERE CODIGO = :C"));
    listada.param(QStringLiteral("C")).setInteger(ACodigo);
    listada.open();
    if (listada.field(0).asInteger() == 0)
        return false;
    listada.close();
    // Dated by its sale once the sale's money stands in a register (a movement in force), as the
    // counter's posting dates it; otherwise that posting dates it later.
    const Currency corrigido = valor.arredondarABNT(2);
    Query u(FConexao, QStringLiteral(
        "UPDATE FIN_CTARECEBER R SET R.VALOR = :VALOR, R.VALOR_PAGO = :VALOR, R.VALOR_SALDO = 0,\n"
        "  R.DATA_PAGTO = IIF(EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M WHERE M.ID_VENDA = R.IDVENDA\n"
        "                               AND COALESCE(M.ESTORNADO, 'NAO') <> 'SIM'\n"
        "                               AND M.TIPO_MOVIMENTO IS DISTINCT FROM 'ESTORNO VENDA'), R.DATA, NULL),\n"
        "  R.DATA_ATUALIZACAO = CURRENT_TIMESTAMP\n"
        "WHERE R.CODIGO = :C"));
    u.param(QStringLiteral("VALOR")).setCurrency(corrigido);
    u.param(QStringLiteral("C")).setInteger(ACodigo);
    u.execute();
    guarda.commit();
    return true;
}
