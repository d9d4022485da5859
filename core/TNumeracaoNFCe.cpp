#include "core/TNumeracaoNFCe.h"

#include "core/TSerieFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

TNumeracaoNFCe::TMaiorUsado TNumeracaoNFCe::MaiorUsado(Connection& AConexao, int AEmpresa, int ASerie)
{
    // A voided number is a sale row of code 'I' (the voiding's own row).
    Query q(AConexao,
            QStringLiteral("SELECT FIRST 1 N, ORIGEM FROM ("
                           "SELECT NUMERO_NOTAFISCAL AS N, CAST(IIF(NFE_SITUACAOCODIGO = 'I', 'inutilizado', "
                           "'venda ' || CODIGO) AS VARCHAR(60)) AS ORIGEM FROM VENDAS WHERE EMPRESA = :EMPRESA "
                           "AND TRIM(MODELO) = '65' AND NUMERO_NOTAFISCAL > 0 AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(" UNION ALL SELECT NUMERO, CAST('deixado sem documento (venda ' || COALESCE(ID_VENDA, 0) "
                               "|| ')' AS VARCHAR(60)) FROM NFCE_NUMEROS_ABANDONADOS WHERE EMPRESA = :EMPRESA AND "
                               "MODELO = '65' AND ") +
                TSerieFiscal::Sql(QStringLiteral("SERIE"), QStringLiteral("SERIE")) +
                QStringLiteral(") ORDER BY N DESC"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("SERIE")).setInteger(ASerie);
    q.open();
    if (q.eof())
        return {};
    return {q.field(0).asInteger(), q.field(1).asString().trimmed()};
}

QString TNumeracaoNFCe::RecusaUltimo(Connection& AConexao, int AEmpresa, int ASerie, qlonglong AUltimo)
{
    const TMaiorUsado maior = MaiorUsado(AConexao, AEmpresa, ASerie);
    if (AUltimo >= maior.Numero)
        return {};
    return QStringLiteral("O campo \"Nº da Ultima NFC-e\" (%1) é menor que o maior número já usado na série %2: "
                          "nº %3 (%4).\r\nInforme %3 ou mais; numa série nova a numeração pode recomeçar.")
        .arg(AUltimo)
        .arg(ASerie)
        .arg(maior.Numero)
        .arg(maior.Origem);
}
