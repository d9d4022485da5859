/*
 * Wraps a Firebird transaction handle that registers itself with its Connection for its whole
 * life. start() builds the transaction parameters from the mode; commit() and rollback() tell the
 * connection before the server call and clear the handle only on success. terminou() reports the
 * end to the connection's observer only if start() reported the beginning.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"
#include "platform/money/FailureLog.h"

Transaction::Transaction(Connection& conexao, Mode modo) : FConexao(conexao), FModo(modo)
{
    FConexao.registrar(this);
}

Transaction::~Transaction()
{
    abandonar();
    FConexao.remover(this);
}

void Transaction::start()
{
    if (FHandle)
        throw DbError(QStringLiteral("A transação já está ativa."));
    Firebird::IAttachment* anexo = FConexao.attachment();
    FbClient::Xpb tpb(Firebird::IXpbBuilder::TPB);
    if (FModo == Mode::ReadOnly) {
        // Every mode is read committed with record version; they differ only in read or write and
        // in waiting.
        tpb.tag(isc_tpb_read).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_nowait);
    } else if (FModo == Mode::ReadWriteNoWait) {
        tpb.tag(isc_tpb_write).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_nowait);
    } else {
        tpb.tag(isc_tpb_write).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_wait);
        // qMax keeps the wait at one second or more even when the setting is 0.
        tpb.integer(isc_tpb_lock_timeout, qMax(1, FConexao.params().lockTimeoutSeconds));
    }
    FHandle = FbClient::call([&](auto* s) { return anexo->startTransaction(s, tpb.length(), tpb.buffer()); });
    // Only writing transactions are announced; FAvisada keeps what the connection answered so that
    // terminou() balances it.
    if (FModo != Mode::ReadOnly)
        FAvisada = FConexao.avisarTransacao(true);
}

void Transaction::terminou()
{
    if (!FAvisada)
        return;
    FAvisada = false;
    (void)FConexao.avisarTransacao(false);
}

void Transaction::commit()
{
    Firebird::ITransaction* h = handle();
    FConexao.transacaoTerminando(this);
    FbClient::call([&](auto* s) { h->commit(s); });
    FHandle = nullptr;  // released by a successful commit
    terminou();
}

void Transaction::commitRetaining()
{
    Firebird::ITransaction* h = handle();
    // The handle stays valid, so neither the connection nor its observer is told of an end.
    FbClient::call([&](auto* s) { h->commitRetaining(s); });
}

void Transaction::rollback()
{
    Firebird::ITransaction* h = handle();
    FConexao.transacaoTerminando(this);
    FbClient::call([&](auto* s) { h->rollback(s); });
    FHandle = nullptr;
    terminou();
}

Firebird::ITransaction* Transaction::handle() const
{
    if (!FHandle)
        throw DbError(QStringLiteral("A transação não está ativa."));
    return FHandle;
}

void Transaction::abandonar()
{
    if (!FHandle)
        return;
    try {
        rollback();
    } catch (const DbError& erro) {
        // The attachment is gone (lost connection): the server drops the transaction itself.
        FailureLog::report(QStringLiteral("Transaction: rollback"), erro.mensagem());
        // rollback() threw before clearing FHandle, so the handle is released and dropped here,
        // letting the destructor finish.
        FHandle->release();
        FHandle = nullptr;
        terminou();
    }
}
