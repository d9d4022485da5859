/*
 * Writes bank-account movement rows and balance changes through parameterised statements on the
 * caller's connection. Every writing method first requires an open transaction and none commits.
 * Lancar is InserirMovimento followed, for an effective movement, by MoverSaldo. ExcluirMovimento
 * deletes a row and calls MoverSaldo with the credit and debit swapped. Every balance update runs
 * inside TOrdemTravas::Nomeando under the account's name.
 */
#include "finance/banco/TMovimentoContaCorrente.h"

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

TMovimentoContaCorrente::TMovimentoContaCorrente(Connection& AConexao) : FConexao(AConexao) {}

// Checked before any statement runs, so nothing is written when it throws.
void TMovimentoContaCorrente::exigirTransacao() const
{
    if (!FConexao.inTransaction())
        throw InvalidOperationError(
            QStringLiteral("Movimento bancário fora de uma transação: o movimento e o saldo seriam gravados em separado."));
}

int TMovimentoContaCorrente::InserirMovimento(const TMovimentoBancario& AMovimento)
{
    exigirTransacao();
    // RETURNING CODIGO hands back the generated key from the same statement. :AGORA appears twice,
    // so creation and update times are equal on insert.
    Query q(FConexao, QStringLiteral(
                          "INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, DATA, CTA_CORRENTE, VLR_CREDITO, VLR_DEBITO,\n"
                          "  DC, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_USUARIO, OBSERVACOES, DATA_CRIACAO,\n"
                          "  DATA_ATUALIZACAO, NOME_TERMINAL, VALOR_MOVIMENTO)\n"
                          "VALUES (:EMPRESA, :DATA, :CTA_CORRENTE, :VLR_CREDITO, :VLR_DEBITO, :DC, :DOCUMENTO,\n"
                          "  :HISTORICO, :EFETIVADO, :MES, :ANO, :ID_USUARIO, :OBSERVACOES, :AGORA, :AGORA,\n"
                          "  :NOME_TERMINAL, :VALOR_MOVIMENTO)\n"
                          "RETURNING CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AMovimento.EMPRESA);
    q.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(AMovimento.DATA));
    q.param(QStringLiteral("CTA_CORRENTE")).setInteger(AMovimento.CTA_CORRENTE);
    q.param(QStringLiteral("VLR_CREDITO")).setCurrency(AMovimento.VLR_CREDITO);
    q.param(QStringLiteral("VLR_DEBITO")).setCurrency(AMovimento.VLR_DEBITO);
    q.param(QStringLiteral("DC")).setString(AMovimento.DC);
    q.param(QStringLiteral("DOCUMENTO")).setString(AMovimento.DOCUMENTO);
    q.param(QStringLiteral("HISTORICO")).setString(AMovimento.HISTORICO);
    q.param(QStringLiteral("EFETIVADO")).setString(AMovimento.EFETIVADO);
    q.param(QStringLiteral("MES")).setInteger(AMovimento.DATA.month());
    q.param(QStringLiteral("ANO")).setInteger(AMovimento.DATA.year());
    q.param(QStringLiteral("ID_USUARIO")).setInteger(AMovimento.ID_USUARIO);
    q.param(QStringLiteral("OBSERVACOES")).setString(AMovimento.OBSERVACOES);
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    // An empty terminal name is stored as NULL, not as an empty string.
    if (AMovimento.NOME_TERMINAL.isEmpty())
        q.param(QStringLiteral("NOME_TERMINAL")).setNull();
    else
        q.param(QStringLiteral("NOME_TERMINAL")).setString(AMovimento.NOME_TERMINAL);
    if (AMovimento.VALOR_MOVIMENTO)
        q.param(QStringLiteral("VALOR_MOVIMENTO")).setCurrency(*AMovimento.VALOR_MOVIMENTO);
    else
        q.param(QStringLiteral("VALOR_MOVIMENTO")).setNull();
    q.execute();
    return q.field(QStringLiteral("CODIGO")).asInteger();
}

int TMovimentoContaCorrente::Lancar(const TMovimentoBancario& AMovimento)
{
    const int codigo = InserirMovimento(AMovimento);
    // Only the exact text "SIM" moves the balance; "NAO" or any other value only inserts the row.
    if (AMovimento.EFETIVADO == u"SIM")
        MoverSaldo(AMovimento.CTA_CORRENTE, AMovimento.VLR_CREDITO, AMovimento.VLR_DEBITO);
    return codigo;
}

// COALESCE treats a NULL balance as zero, and nothing here stops the balance from going negative.
// Example: a NULL SALDO with a debit of 50 becomes -50.
void TMovimentoContaCorrente::MoverSaldo(int AConta, Currency ACredito, Currency ADebito)
{
    exigirTransacao();
    Query q(FConexao, QStringLiteral("UPDATE CONTA_CORRENTE SET\n"
                                     "  SALDO = COALESCE(SALDO, 0) + :CREDITO - :DEBITO,\n"
                                     "  DATA_ATUALIZACAO = :AGORA\n"
                                     "WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CREDITO")).setCurrency(ACredito);
    q.param(QStringLiteral("DEBITO")).setCurrency(ADebito);
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    // The balance's update locks the account's row when no step before took it.
    TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(AConta), [&] { q.execute(); });
    // A missing account throws after the statement ran; rolling back is left to the caller's
    // transaction.
    if (q.rowsAffected() != 1)
        throw PlatformError(QStringLiteral("Conta bancária %1 não encontrada.").arg(AConta));
}

// The balance test sits in the WHERE clause, so check and write are one statement. Example: SALDO
// 80 with VALOR 100 matches no row and returns false, while SALDO 100 becomes 0 and returns true.
// An unknown account also returns false.
bool TMovimentoContaCorrente::DebitarComSaldo(int AConta, Currency AValor)
{
    exigirTransacao();
    Query q(FConexao, QStringLiteral("UPDATE CONTA_CORRENTE SET\n"
                                     "  SALDO = COALESCE(SALDO, 0) - :VALOR,\n"
                                     "  DATA_ATUALIZACAO = :AGORA\n"
                                     "WHERE CODIGO = :CODIGO AND COALESCE(SALDO, 0) >= :VALOR"));
    q.param(QStringLiteral("VALOR")).setCurrency(AValor);
    q.param(QStringLiteral("AGORA")).setDateTime(TDateTime::fromDateTime(Clock::now()));
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    TOrdemTravas::Nomeando(TOrdemTravas::NomeConta(AConta), [&] { q.execute(); });
    return q.rowsAffected() == 1;
}

// RETURNING gives the deleted row's amounts and flag. The reversal passes the debit as credit and
// the credit as debit. Example: deleting an effective credit of 100 calls MoverSaldo(conta, 0,
// 100), which lowers the balance by 100. Deleting a pending movement leaves the balance unchanged.
bool TMovimentoContaCorrente::ExcluirMovimento(int ACodigo)
{
    exigirTransacao();
    Query q(FConexao, QStringLiteral("DELETE FROM CONTA_CORRENTE_MOVIMENTO WHERE CODIGO = :CODIGO\n"
                                     "RETURNING CTA_CORRENTE, VLR_CREDITO, VLR_DEBITO, EFETIVADO"));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.execute();
    if (q.rowsAffected() != 1)
        return false;
    if (q.field(QStringLiteral("EFETIVADO")).asString() == u"SIM")
        MoverSaldo(q.field(QStringLiteral("CTA_CORRENTE")).asInteger(), q.field(QStringLiteral("VLR_DEBITO")).asCurrency(),
                   q.field(QStringLiteral("VLR_CREDITO")).asCurrency());
    return true;
}
