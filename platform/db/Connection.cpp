/*
 * Opens, creates, drops and closes the Firebird attachment, keeps the lists of live transactions
 * and queries, and passes each start and end of a writing transaction to one observer. attach
 * builds the DPB from the params and asks the dispatcher for the attachment. close and
 * dropDatabase first go through encerrarTransacoes, which frees every query's resources and rolls
 * back every active transaction, keeping only the first failure so the rest of the cleanup still
 * runs. Loops over FQueries and FTransacoes run over copies, so the calls they make may change the
 * vectors without disturbing the loop.
 */
#include "platform/db/Connection.h"

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFileInfo>

#include "platform/db/FbClient.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/FailureLog.h"

Connection::Connection() : FPadrao(std::make_unique<Transaction>(*this))
{
}

Connection::~Connection()
{
    try {
        close();
    } catch (const DbError& erro) {
        // A destructor cannot raise; close() has released everything before raising.
        FailureLog::report(QStringLiteral("Connection: fechamento"), erro.mensagem());
    }
    // The default transaction is destroyed only after close(), which may still roll it back
    // through encerrarTransacoes.
    FPadrao.reset();
}

void Connection::open(const ConnectionParams& params)
{
    attach(params, Modo::Abrir);
}

void Connection::createDatabase(const ConnectionParams& params)
{
    if (params.isEmbedded()) {
        // The engine needs the file's folder to exist before it can create the file; mkpath also
        // creates every missing parent folder.
        const QDir pasta = QFileInfo(params.database).absoluteDir();
        if (!pasta.exists() && !QDir().mkpath(pasta.absolutePath()))
            throw DbError(QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(pasta.absolutePath()));
    }
    attach(params, Modo::Criar);
}

void Connection::openSettingForcedWrites(const ConnectionParams& params)
{
    attach(params, Modo::AbrirMudandoEscrita);
}

void Connection::attach(const ConnectionParams& params, Modo modo)
{
    const bool criar = modo == Modo::Criar;
    close();

    FbClient::Xpb dpb(Firebird::IXpbBuilder::DPB);
    // An empty user falls back to SYSDBA. The password is sent only to a server.
    dpb.text(isc_dpb_user_name, params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user);
    if (!params.isEmbedded())
        dpb.text(isc_dpb_password, params.password);
    // Character set UTF8 and dialect 3 are sent on every attach, whatever the mode.
    dpb.text(isc_dpb_lc_ctype, QStringLiteral("UTF8"));
    dpb.integer(isc_dpb_sql_dialect, 3);
    // Only the engine the address asks for: a failed embedded open must not fall through to
    // a server on this machine, nor the reverse.
    dpb.text(isc_dpb_config, params.isEmbedded() ? QStringLiteral("Providers=Engine12")
                                                 : QStringLiteral("Providers=Remote"));
    // The page size and the default character set apply only when creating the database.
    if (criar) {
        dpb.integer(isc_dpb_page_size, 16384);
        dpb.text(isc_dpb_set_db_charset, QStringLiteral("UTF8"));
    }
    // Create and AbrirMudandoEscrita both send the forced-writes flag. A plain open leaves the
    // database's stored mode untouched.
    if (modo != Modo::Abrir)
        dpb.integer(isc_dpb_force_write, params.forcedWrites ? 1 : 0);

    const QByteArray endereco = params.connectionString().toUtf8();
    Firebird::IProvider* provedor = FbClient::master()->getDispatcher();
    // If the call raises, FAnexo stays nullptr because close() cleared it, and FParams keeps the
    // previous params. The provider is released on both paths.
    try {
        const FbClient::KeepProgramSignals sinais;
        FAnexo = FbClient::call([&](auto* s) {
            const unsigned tamanho = dpb.length();
            const unsigned char* buffer = dpb.buffer();
            return criar ? provedor->createDatabase(s, endereco.constData(), tamanho, buffer)
                         : provedor->attachDatabase(s, endereco.constData(), tamanho, buffer);
        });
    } catch (...) {
        provedor->release();
        throw;
    }
    provedor->release();
    // FParams changes only after a successful attach.
    FParams = params;
}

std::optional<DbError> Connection::encerrarTransacoes()
{
    std::optional<DbError> primeiro;
    // The queries give up their resources before any rollback runs.
    for (Query* q : std::vector<Query*>(FQueries))
        q->liberarRecursos();
    for (Transaction* t : std::vector<Transaction*>(FTransacoes)) {
        if (!t->isActive())
            continue;
        try {
            t->rollback();
        } catch (const DbError& e) {
            if (!primeiro)
                primeiro = e;
            // When a rollback fails, that transaction is abandoned and the loop goes on with the
            // rest. Only the first error is returned.
            t->abandonar();
        }
    }
    return primeiro;
}

void Connection::dropDatabase()
{
    Firebird::IAttachment* anexo = attachment();
    // If any rollback fails, nothing is dropped and the attachment stays as it was.
    if (std::optional<DbError> falha = encerrarTransacoes())
        throw *falha;
    // On success the attachment is gone with its database; on failure it stays, for close().
    FbClient::call([&](auto* s) { anexo->dropDatabase(s); });
    FAnexo = nullptr;
}

void Connection::close()
{
    // On a closed connection this does nothing, so the destructor and attach can call it freely.
    if (!FAnexo)
        return;
    std::optional<DbError> primeiro = encerrarTransacoes();
    try {
        // If detach fails, the interface is still released and FAnexo is still cleared. An error
        // from the transactions takes precedence over the detach's.
        FbClient::call([&](auto* s) { FAnexo->detach(s); });
    } catch (const DbError& e) {
        FAnexo->release();
        if (!primeiro)
            primeiro = e;
    }
    FAnexo = nullptr;
    if (primeiro)
        throw *primeiro;
}

bool Connection::inTransaction() const
{
    return FPadrao->isActive();
}

Firebird::IAttachment* Connection::attachment() const
{
    if (!FAnexo)
        throw DbError(QStringLiteral("Conexão com o banco de dados não está aberta."), DbError::Meaning::ConnectionLost);
    return FAnexo;
}

void Connection::remover(Transaction* t)
{
    // Removes every occurrence of the pointer; a pointer that is not in the list leaves it
    // unchanged.
    FTransacoes.erase(std::remove(FTransacoes.begin(), FTransacoes.end(), t), FTransacoes.end());
}

void Connection::remover(Query* q)
{
    FQueries.erase(std::remove(FQueries.begin(), FQueries.end(), q), FQueries.end());
}

void Connection::setWriteTransactionObserver(std::function<void(bool started)> observer)
{
    FObservador = std::move(observer);
}

bool Connection::avisarTransacao(bool iniciou)
{
    if (!FObservador)
        return false;
    try {
        FObservador(iniciou);
    } catch (...) {
        // Called while a transaction ends, a rollback in a destructor among them: never raises.
        FailureLog::reportCurrent(QStringLiteral("Connection: observador de transação"));
    }
    return true;
}

void Connection::transacaoTerminando(Transaction* t)
{
    // Every registered query is told, and each one decides whether its cursor runs in t.
    for (Query* q : std::vector<Query*>(FQueries))
        q->transacaoTerminando(t);
}
