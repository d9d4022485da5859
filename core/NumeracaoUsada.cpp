/*
 * Finds the highest fiscal number a company has used in one series of one model, and words the
 * refusal of a last number set below it. MaiorUsado joins with UNION ALL the numbered sale rows
 * and the abandoned numbers, labels each by where it came from, and keeps only the top one through
 * FIRST 1 with ORDER BY N DESC. RecusaUltimo only compares and formats.
 */
#include "core/NumeracaoUsada.h"

#include "core/TSerieFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace NumeracaoUsada {

TMaiorUsado MaiorUsado(Connection& AConexao, int AEmpresa, const QString& AModelo, const QString& ACodigoInutilizado,
                       int ASerie)
{
    // The CASTs give both branches the same VARCHAR(60) column for the UNION ALL, and both filter
    // the series through TSerieFiscal::Sql bound to the one :SERIE parameter. VENDAS is matched on
    // the trimmed MODELO and the abandoned numbers on MODELO as stored.
    Query q(AConexao,
            QStringLiteral("SELECT FIRST 1 N, ORIGEM FROM ("
                           "SELECT NUMERO_NOTAFISCAL AS N, CAST(IIF(NFE_SITUACAOCODIGO = :INUTILIZADO, 'inutilizado', "
                           "'venda ' || CODIGO) AS VARCHAR(60)) AS ORIGEM FROM VENDAS WHERE EMPRESA = :EMPRESA "
                           "AND TRIM(MODELO) = :MODELO AND NUMERO_NOTAFISCAL > 0 AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(" UNION ALL SELECT NUMERO, CAST('deixado sem documento (venda ' || COALESCE(ID_VENDA, 0) "
                               "|| ')' AS VARCHAR(60)) FROM NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = :EMPRESA AND "
                               "MODELO = :MODELO AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(") ORDER BY N DESC"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("MODELO")).setString(AModelo);
    q.param(QStringLiteral("INUTILIZADO")).setString(ACodigoInutilizado);
    q.param(QStringLiteral("SERIE")).setInteger(ASerie);
    q.open();
    // With no row the result is Numero 0 and an empty Origem, so any last number of 0 or more
    // passes RecusaUltimo.
    if (q.eof())
        return {};
    return {q.field(0).asInteger(), q.field(1).asString().trimmed()};
}

QString RecusaUltimo(const QString& ACampo, int ASerie, qlonglong AUltimo, const TMaiorUsado& AMaior)
{
    // A last number equal to the highest used is accepted; only one strictly below it is refused,
    // e.g. 99 against nº 100 (venda 123).
    if (AUltimo >= AMaior.Numero)
        return {};
    return QStringLiteral("O campo \"%1\" (%2) é menor que o maior número já usado na série %3: nº %4 (%5).\r\n"
                          "Informe %4 ou mais; numa série nova a numeração pode recomeçar.")
        .arg(ACampo)
        .arg(AUltimo)
        .arg(ASerie)
        .arg(AMaior.Numero)
        .arg(AMaior.Origem);
}

} // namespace NumeracaoUsada
