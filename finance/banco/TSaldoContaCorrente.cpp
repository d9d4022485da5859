/*
 * Computes, stores and checks a bank account's balance by splicing one SQL expression, kRegra,
 * into three statements that each alias CONTA_CORRENTE as CC. SaldoCalculado reads the rule's
 * value, RecalcularSaldo writes it into SALDO and reads it back through RETURNING, and
 * ConferirSaldo returns the stored value minus the computed one. All three raise the same
 * not-found error when no account row matches.
 */
#include "finance/banco/TSaldoContaCorrente.h"

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace {

// The rule for the account CC (a correlated expression, so that one statement reads or writes it).
const QString kRegra = QStringLiteral(
    "COALESCE(CC.SALDOINICIAL, 0) + COALESCE((\n"
    "  SELECT SUM(COALESCE(M.VLR_CREDITO, 0) - COALESCE(M.VLR_DEBITO, 0))\n"
    "  FROM CONTA_CORRENTE_MOVIMENTO M\n"
    "  WHERE M.CTA_CORRENTE = CC.CODIGO AND M.EFETIVADO = 'SIM'), 0)");

PlatformError contaInexistente(int AConta)
{
    return PlatformError(QStringLiteral("Conta bancária %1 não encontrada.").arg(AConta));
}

} // namespace

TSaldoContaCorrente::TSaldoContaCorrente(Connection& AConexao) : FConexao(AConexao) {}

Currency TSaldoContaCorrente::SaldoCalculado(int AConta)
{
    // A NULL credit or debit counts as 0, and an account with no effective movement adds 0 through
    // the outer COALESCE. For example, opening 100, an effective credit of 50, a debit of 20 and a
    // pending credit of 30 give 130.
    Query q(FConexao, QStringLiteral("SELECT %1 AS SALDO_REGRA FROM CONTA_CORRENTE CC WHERE CC.CODIGO = :CODIGO").arg(kRegra));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    q.open();
    if (q.eof())
        throw contaInexistente(AConta);
    return q.field(QStringLiteral("SALDO_REGRA")).asCurrency();
}

Currency TSaldoContaCorrente::RecalcularSaldo(int AConta)
{
    Query q(FConexao, QStringLiteral("UPDATE CONTA_CORRENTE CC SET\n"
                                     "  SALDO = %1,\n"
                                     "  DATA_ATUALIZACAO = :AGORA\n"
                                     "WHERE CC.CODIGO = :CODIGO\n"
                                     "RETURNING SALDO")
                          .arg(kRegra));
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    // The UPDATE runs through TOrdemTravas::Nomeando under the name NomeConta gives this account,
    // so the write happens inside that named section.
    TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(AConta), [&] { q.execute(); });
    // This is an UPDATE, so a missing account shows as zero rows affected rather than as eof. The
    // RETURNING column is then read like a field of the current row.
    if (q.rowsAffected() != 1)
        throw contaInexistente(AConta);
    return q.field(QStringLiteral("SALDO")).asCurrency();
}

Currency TSaldoContaCorrente::ConferirSaldo(int AConta)
{
    Query q(FConexao, QStringLiteral("SELECT COALESCE(CC.SALDO, 0) - (%1) AS DIFERENCA\n"
                                     "FROM CONTA_CORRENTE CC WHERE CC.CODIGO = :CODIGO")
                          .arg(kRegra));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    q.open();
    // A NULL stored SALDO counts as 0. An account with SALDO NULL, opening 100 and no movements
    // therefore gives -100.
    if (q.eof())
        throw contaInexistente(AConta);
    return q.field(QStringLiteral("DIFERENCA")).asCurrency();
}
