/*
 * Holds the default column values for a new CONFIG_EMPRESAS row and writes them into an edit
 * buffer. Valores() is a fixed list built once. Aplicar copies that list into the buffer and then
 * sets the card-fee account, which is the one default that depends on the database and needs a
 * query.
 */
#include "catalogue/TCadEmpresaNova.h"

#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"

const QList<TValorEmpresaNova>& TCadEmpresaNova::Valores()
{
    // A function-local static, so the list is built on the first call and then shared for the
    // program's life; callers get a reference and never a copy.
    static const QList<TValorEmpresaNova> valores = {
        {QStringLiteral("TIPO"), QStringLiteral("JURIDICA")},
        {QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("SIM")},
        {QStringLiteral("END_IDPAIS"), 1058},
        {QStringLiteral("END_NOMEPAIS"), QStringLiteral("BRASIL")},
        {QStringLiteral("NFCE_QRCODE"), 2},
        {QStringLiteral("PLA_CONTAS_COMISSAO"), 283},
        {QStringLiteral("PLA_CONTAS_VENDASPADRAO"), 205},
        {QStringLiteral("PLA_CONTAS_FORNECEDOR"), 229},
        {QStringLiteral("PLA_CONTAS_VENDACANCELADA"), 212},
        {QStringLiteral("PLA_CONTAS_RECEBJUROS"), 335},
        {QStringLiteral("PLA_CONTAS_RECEBEMULTA"), 333},
        {QStringLiteral("PLA_CONTAS_PGTOJUROS"), 330},
        {QStringLiteral("PLA_CONTAS_PGTOMULTA"), 377},
        {QStringLiteral("PLA_CONTAS_DESC_RECEBIDO"), 334},
        {QStringLiteral("PLA_CONTAS_DESC_CONCEDIDO"), 331},
    };
    return valores;
}

void TCadEmpresaNova::Aplicar(Connection& AConexao, EditBuffer& ABuffer)
{
    for (const TValorEmpresaNova& v : Valores())
        ABuffer.setValue(v.Coluna, v.Valor);
    // Set after the list because it needs the connection. When the query finds nothing, an invalid
    // QVariant is written, so the column is left empty rather than given 336.
    ABuffer.setValue(QStringLiteral("PLA_CONTAS_TARIFA_CARTAO"), ContaTarifaCartao(AConexao));
}

QVariant TCadEmpresaNova::ContaTarifaCartao(Connection& AConexao)
{
    // Only the name is a parameter; the code 336 is fixed. A chart where 336 has any other name,
    // or the same name spelled differently, matches no row.
    Query q(AConexao, QStringLiteral("SELECT CODIGO FROM PLANO_CONTAS_DETALHES WHERE CODIGO = 336 AND NOME = :NOME"));
    q.param(QStringLiteral("NOME")).setString(QStringLiteral("TARIFAS DE CARTÃO"));
    q.open();
    return q.eof() ? QVariant() : QVariant(336);
}
