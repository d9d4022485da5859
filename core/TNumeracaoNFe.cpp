#include "core/TNumeracaoNFe.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

TNumeracaoNFe::TSequencia TNumeracaoNFe::Avancar(Connection& AConexao, int AEmpresa, int AIncremento)
{
    // An update, even by nothing, locks the row: two numberings never read the same last number.
    Query q(AConexao, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = COALESCE(NFE_SEQUENCIA, 0) + :INCREMENTO "
                                     "WHERE EMPRESA = :EMPRESA RETURNING NFE_SEQUENCIA, NFE_SERIE"));
    q.param(QStringLiteral("INCREMENTO")).setInteger(AIncremento);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.execute();
    // Firebird 3 answers a RETURNING that matched no row with one row of NULL.
    if (q.field(QStringLiteral("NFE_SEQUENCIA")).isNull())
        throw InvalidOperationError(QStringLiteral("Empresa sem configuração de NF-e."));
    return {q.field(QStringLiteral("NFE_SEQUENCIA")).asInteger(), q.field(QStringLiteral("NFE_SERIE")).asInteger()};
}

TNumeracaoNFe::TSequencia TNumeracaoNFe::Travar(Connection& AConexao, int AEmpresa)
{
    return Avancar(AConexao, AEmpresa, 0);
}

TNumeracaoNFe::TSequencia TNumeracaoNFe::Proximo(Connection& AConexao, int AEmpresa)
{
    TSequencia s = Avancar(AConexao, AEmpresa, 1);
    // A sequence left below what the series used (a database of an earlier version, a series
    // taken up again): the number goes above the highest used, never onto a used one.
    const TMaiorUsado maior = MaiorUsado(AConexao, AEmpresa, s.Serie);
    if (s.Ultimo > maior.Numero)
        return s;
    s.Ultimo = maior.Numero + 1;
    Query q(AConexao, QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SEQUENCIA = :ULTIMO WHERE EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("ULTIMO")).setInteger(s.Ultimo);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.execute();
    return s;
}

TNumeracaoNFe::TMaiorUsado TNumeracaoNFe::MaiorUsado(Connection& AConexao, int AEmpresa, int ASerie)
{
    // A voided number is a sale row of code '5' (the voiding's own row).
    return NumeracaoUsada::MaiorUsado(AConexao, AEmpresa, QStringLiteral("55"), QStringLiteral("5"), ASerie);
}

QString TNumeracaoNFe::RecusaUltimo(Connection& AConexao, int AEmpresa, int ASerie, qlonglong AUltimo)
{
    return NumeracaoUsada::RecusaUltimo(QStringLiteral("Ultima Sequência NF-e"), ASerie, AUltimo,
                                        MaiorUsado(AConexao, AEmpresa, ASerie));
}
