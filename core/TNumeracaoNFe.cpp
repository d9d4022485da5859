#include "core/TNumeracaoNFe.h"

#include "core/TSerieFiscal.h"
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
    // Every NF-e row of the series holds its number, whatever its state; a voided number is a
    // row of the voiding (code '5'); a number left behind waits in NFCE_NUMEROS_ABANDONADOS.
    Query q(AConexao,
            QStringLiteral("SELECT FIRST 1 N, ORIGEM FROM ("
                           "SELECT NUMERO_NOTAFISCAL AS N, CAST(IIF(NFE_SITUACAOCODIGO = '5', 'inutilizado', "
                           "'venda ' || CODIGO) AS VARCHAR(60)) AS ORIGEM FROM VENDAS WHERE EMPRESA = :EMPRESA "
                           "AND TIPO_NF = 'NFE' AND NUMERO_NOTAFISCAL > 0 AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(" UNION ALL SELECT NUMERO, CAST('deixado sem documento (venda ' || COALESCE(ID_VENDA, 0) "
                               "|| ')' AS VARCHAR(60)) FROM NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = :EMPRESA AND "
                               "MODELO = '55' AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(") ORDER BY N DESC"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("SERIE")).setInteger(ASerie);
    q.open();
    if (q.eof())
        return {};
    return {q.field(0).asInteger(), q.field(1).asString().trimmed()};
}

QString TNumeracaoNFe::RecusaUltimo(Connection& AConexao, int AEmpresa, int ASerie, qlonglong AUltimo)
{
    const TMaiorUsado maior = MaiorUsado(AConexao, AEmpresa, ASerie);
    if (AUltimo >= maior.Numero)
        return {};
    return QStringLiteral("O campo \"Ultima Sequência NF-e\" (%1) é menor que o maior número já usado na série %2: "
                          "nº %3 (%4).\r\nInforme %3 ou mais; numa série nova a numeração pode recomeçar.")
        .arg(AUltimo)
        .arg(ASerie)
        .arg(maior.Numero)
        .arg(maior.Origem);
}
