#include "catalogue/estoque/SaldoBloqueado.h"

#include "platform/db/Query.h"

std::optional<TSaldoBloqueado> LerSaldoBloqueado(Connection& c, Transaction& t, int produto)
{
    // In a read-committed transaction that waits, Firebird holds this read until the terminal
    // that locked the row ends its transaction and then locks the newest committed version, so
    // the balance read is the one the other terminal left (the server tests show it).
    Query q(c, QStringLiteral("SELECT ESTOQUESALDO, EMPRESA FROM CAD_PRODUTOS WHERE CODIGO = :produto_id "
                              "FOR UPDATE WITH LOCK"));
    q.setTransaction(&t);
    q.param(QStringLiteral("produto_id")).setInteger(produto);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TSaldoBloqueado r;
    r.Saldo = q.field(QStringLiteral("ESTOQUESALDO")).asCurrency();
    const int empresa = q.field(QStringLiteral("EMPRESA")).asInteger();
    if (empresa > 0)
        r.Empresa = empresa;
    q.close();
    return r;
}
