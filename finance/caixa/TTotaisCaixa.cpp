/*
 * Reads one register's totals over its movements in force and turns them into the six boxes'
 * texts. Sql sums each kind in a single row, with COALESCE giving 0 when nothing matches. Ler
 * binds the register id and copies the five sums; Textos formats them and derives the balance.
 * EmVigor is the condition this and the summary's queries append.
 */
#include "finance/caixa/TTotaisCaixa.h"

#include "platform/db/Query.h"
#include "platform/money/Format.h"

// Debit and credit count money, cheque and both card kinds alone; money nets credit minus debit,
// while cheque and card sum credits only.
const QString TConsultaTotaisCaixa::Sql = QStringLiteral(
    "SELECT COALESCE(SUM(IIF(ESPECIE IN ('C-DEBITO', 'C-CREDITO', 'DINHEIRO', 'CHEQUE'), VLR_DEBITO, 0)), 0) AS VLR_DEBITO, "
    "COALESCE(SUM(IIF(ESPECIE IN ('C-DEBITO', 'C-CREDITO', 'DINHEIRO', 'CHEQUE'), VLR_CREDITO, 0)), 0) AS VLR_CREDITO, "
    "COALESCE(SUM(IIF(ESPECIE = 'DINHEIRO', VLR_CREDITO - VLR_DEBITO, 0)), 0) AS VLR_DINHEIRO, "
    "COALESCE(SUM(IIF(ESPECIE = 'CHEQUE', VLR_CREDITO, 0)), 0) AS VLR_CHEQUE, "
    "COALESCE(SUM(IIF(ESPECIE IN ('C-DEBITO', 'C-CREDITO'), VLR_CREDITO, 0)), 0) AS VLR_CARTAO "
    "FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :ID_CAIXA AND ") + TConsultaTotaisCaixa::EmVigor();

QString TConsultaTotaisCaixa::EmVigor()
{
    return QStringLiteral("STATUS_MOVIMENTO = 'ATIVO' AND ESTORNADO = 'NAO'");
}

TTotaisCaixa TConsultaTotaisCaixa::Ler(Connection& AConexao, int IdCaixa)
{
    // The Query closes when it leaves scope, also when open raises.
    Query q(AConexao, Sql);
    q.param(QStringLiteral("ID_CAIXA")).setInteger(IdCaixa);
    q.open();
    TTotaisCaixa t;
    t.VLR_DEBITO = q.field(QStringLiteral("VLR_DEBITO")).asCurrency();
    t.VLR_CREDITO = q.field(QStringLiteral("VLR_CREDITO")).asCurrency();
    t.VLR_DINHEIRO = q.field(QStringLiteral("VLR_DINHEIRO")).asCurrency();
    t.VLR_CHEQUE = q.field(QStringLiteral("VLR_CHEQUE")).asCurrency();
    t.VLR_CARTAO = q.field(QStringLiteral("VLR_CARTAO")).asCurrency();
    return t;
}

TTextosTotaisCaixa TConsultaTotaisCaixa::Textos(const TTotaisCaixa& t)
{
    const auto texto = [](Currency v) { return FormatFloat(u"###,##0.00", v); };
    // The order follows TTextosTotaisCaixa's fields; credit 150,00 and debit 50,00 give Saldo
    // "100,00".
    return {texto(t.VLR_CARTAO), texto(t.VLR_CHEQUE),  texto(t.VLR_DINHEIRO),
            texto(t.VLR_CREDITO), texto(t.VLR_DEBITO), texto(t.Saldo())};
}
