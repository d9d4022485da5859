/*
 * Restores a backup in place of the database in use, in stages. The backup first goes into a side
 * copy named with ".restaurando". Conferir checks that copy for report problems, online state,
 * inactive indexes, a filled CONFIG_VERSAO table and a known version. For an embedded database the
 * checked copy is then swapped for the file under a lock. For a server database the server backs
 * up the checked copy to its own file and restores that over the database in use, then the copy is
 * dropped. Checkpoint names mark each stage, and failures before the swap say the database in use
 * is unchanged.
 */
#include "core/administracao/RestauracaoSegura.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include "core/AtualizacaoEmCopia.h"
#include "core/CriarBancoNovo.h"
#include "core/TFrmAtualizaBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"

namespace {

// Appended to errors raised before the swap, while the database in use is still the old one.
const QString NaoAlterado = QStringLiteral("\r\nO banco de dados em uso não foi alterado.");

int Inteiro(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.open();
    return q.field(0).asInteger();
}

// The restored copy, as the program would open it.
void Conferir(const ConnectionParams& ACopia, const QStringList& ARelatorio)
{
    const QStringList problemas = ProblemasDoRelatorio(ARelatorio);
    if (!problemas.isEmpty())
        throw PlatformError(QStringLiteral("O restore terminou com problemas no relatório do servidor:\r\n")
                            + problemas.join(QStringLiteral("\r\n")));
    Connection c;
    try {
        c.open(ACopia);
    } catch (const std::exception& e) {
        throw PlatformError(QStringLiteral("O banco restaurado não pôde ser aberto (fora de linha ou danificado): ")
                            + QString::fromUtf8(e.what()));
    }
    // The local guard closes the connection on every exit from Conferir, each throw below
    // included; a failing close is logged, not raised, so it cannot replace the check's own error.
    struct Fechar
    {
        Connection& c;
        ~Fechar()
        {
            try {
                c.close();
            } catch (...) {
                FailureLog::reportCurrent(QStringLiteral("Restore: fechar a cópia conferida"));
            }
        }
    } fechar{c};
    if (Inteiro(c, QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")) != 0)
        throw PlatformError(QStringLiteral("O banco restaurado ficou fora de linha."));
    const int inativos = Inteiro(c, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1"));
    if (inativos > 0)
        throw PlatformError(QStringLiteral("O banco restaurado tem %1 índice(s) inativo(s).").arg(inativos));
    if (Inteiro(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO'")) == 0)
        throw PlatformError(QStringLiteral("O backup não é de um banco de dados do Zavo (não tem a tabela CONFIG_VERSAO)."));
    if (Inteiro(c, QStringLiteral("SELECT COUNT(*) FROM CONFIG_VERSAO")) == 0)
        throw PlatformError(QStringLiteral("O backup contém apenas a estrutura do banco (metadados), sem os dados: ele "
                                           "não pode substituir o banco de dados em uso."));
    Query versao(c, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"));
    versao.open();
    bool numero = false;
    // An empty result, a non-numeric text or a value outside 1..UltimaVersao() is refused; for
    // "abc" numero stays false and the message says "ilegível".
    const int v = versao.isEmpty() ? 0 : versao.field(0).asString().trimmed().toInt(&numero);
    versao.close();
    if (!numero || v < 1 || v > TFrmAtualizaBanco::UltimaVersao())
        throw PlatformError(QStringLiteral("O banco restaurado está numa versão que este programa não conhece (%1; a "
                                           "mais recente conhecida é %2).")
                                .arg(numero ? QString::number(v) : QStringLiteral("ilegível"))
                                .arg(TFrmAtualizaBanco::UltimaVersao()));
}

// Nobody else may be attached to the database in use when it is swapped.
void ConferirSozinho(const ConnectionParams& ABanco)
{
    Connection c;
    c.open(ABanco);
    // Counts user attachments other than this connection; attachments with a non-zero system flag
    // do not count.
    const int outros = Inteiro(c, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                                 "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    c.close();
    if (outros > 0)
        throw PlatformError(QStringLiteral("Há %1 outra(s) conexão(ões) ao banco de dados em uso: feche o Zavo nos "
                                           "outros terminais e tente de novo.")
                                .arg(outros));
}

// A failure once the server's restore over the database in use started, told as it is: the
// connection lost (the server goes on alone), or the server's restore or its check failed.
QString FalhaNaSubstituicao(const std::exception& AErro, const QString& ACopia)
{
    // Only a lost connection gets the message that the server finishes alone; any other error,
    // DbError or not, gets the generic failure text with the copy's path.
    const auto* banco = dynamic_cast<const DbError*>(&AErro);
    if (banco && banco->meaning() == DbError::Meaning::ConnectionLost)
        return QStringLiteral("A conexão com o servidor caiu durante a substituição do banco de dados. O servidor "
                              "conclui o restore sozinho, a partir do backup que ele mesmo guardou: aguarde alguns "
                              "minutos e abra o Zavo de novo. A cópia conferida do backup continua em %1.")
            .arg(ACopia);
    return QStringLiteral("O restore sobre o banco de dados em uso falhou: %1\r\nA cópia conferida do backup "
                          "continua inteira em %2.")
        .arg(QString::fromUtf8(AErro.what()), ACopia);
}

void Remover(const QString& ACopia)
{
    if (QFileInfo::exists(ACopia) && !QFile::remove(ACopia))
        FailureLog::report(QStringLiteral("Restore"), QStringLiteral("Não foi possível remover %1").arg(ACopia));
}

// The checked copy on the server, once the database in use is the restored one: the server
// deletes its file. A copy that is not there is no failure when ASeHouver.
void RemoverNoServidor(const ConnectionParams& ACopia, bool ASeHouver = false)
{
    Connection c;
    try {
        c.open(ACopia);
    } catch (const std::exception& e) {
        // With ASeHouver a copy that will not open is taken as absent and nothing is logged, as
        // RemoverRestauracaoDeixada needs.
        if (!ASeHouver)
            FailureLog::report(QStringLiteral("Restore"), QStringLiteral("A cópia %1 no servidor não abriu: %2")
                                                              .arg(ACopia.database, QString::fromUtf8(e.what())));
        return;
    }
    try {
        c.dropDatabase();
    } catch (const std::exception& e) {
        // A failed drop is logged, never raised, so a restore that already replaced the database
        // in use still returns normally.
        FailureLog::report(QStringLiteral("Restore"), QStringLiteral("Não foi possível remover a cópia %1 no servidor: %2")
                                                          .arg(ACopia.database, QString::fromUtf8(e.what())));
        try {
            c.close();
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("Restore: fechar a cópia"));
        }
    }
}

// The database in use opens: no replacement of an earlier run is still running on the server.
void ConferirQueAbre(const ConnectionParams& ABanco)
{
    Connection c;
    try {
        // Opening and closing only proves the database is reachable; the error names the side copy
        // an earlier run may have left.
        c.open(ABanco);
        c.close();
    } catch (const std::exception& e) {
        throw PlatformError(QStringLiteral("O banco de dados em uso não abre (%1). Se um restore anterior ainda está "
                                           "sendo concluído no servidor, aguarde o fim dele e tente de novo; a cópia "
                                           "conferida daquele restore está em %2.")
                                .arg(QString::fromUtf8(e.what()), ArquivoDaRestauracao(ABanco.database)));
    }
}

} // namespace

QString ArquivoDaRestauracao(const QString& ABanco)
{
    return ABanco + QStringLiteral(".restaurando");
}

void RemoverRestauracaoDeixada(const ConnectionParams& ABanco)
{
    // An embedded database has no server-side copy to drop; its leftover file is removed inside
    // RestaurarSubstituindo.
    if (ABanco.isEmbedded())
        return;
    ConnectionParams copia = ABanco;
    copia.database = ArquivoDaRestauracao(ABanco.database);
    RemoverNoServidor(copia, true);
}

QString BackupDaRestauracao(const QString& ABanco)
{
    // For "/db/loja.fdb" the side copy is "/db/loja.fdb.restaurando" and the server's own backup
    // is "/db/loja.fdb.restaurando.fbk".
    return ArquivoDaRestauracao(ABanco) + QStringLiteral(".fbk");
}

QStringList ProblemasDoRelatorio(const QStringList& ALinhas)
{
    // ERROR and WARNING as whole words, plus fixed phrases about index activation and online
    // state, match in any case; each matching line is returned trimmed, in report order.
    static const QRegularExpression problema(
        QStringLiteral("\\bERROR\\b|\\bWARNING\\b|failed to activate|cannot commit index|not online"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList r;
    for (const QString& l : ALinhas)
        if (problema.match(l).hasMatch())
            r.append(l.trimmed());
    return r;
}

void RestaurarSubstituindo(const ConnectionParams& ABanco, const QString& ABackup,
                           const std::function<void(const QString&)>& ALinhas)
{
    ConnectionParams copia = ABanco;
    copia.database = ArquivoDaRestauracao(ABanco.database);
    QStringList relatorio;
    QString passoDaLinha = QStringLiteral("restauracao.linha");
    bool trocada = false;
    // Each report line is kept for Conferir, passed to the caller's callback when one is set, and
    // reaches a checkpoint named by passoDaLinha, which changes for the restore over the database
    // in use.
    const auto linha = [&](const QString& l) {
        relatorio.append(l);
        if (ALinhas)
            ALinhas(l);
        Checkpoint::reach(passoDaLinha);
        // The server's restore over the database in use has dropped it and created the new one.
        if (trocada && l.contains(QStringLiteral("created database"), Qt::CaseInsensitive))
            Checkpoint::reach(QStringLiteral("restauracao.substituida"));
    };
    const bool embarcado = ABanco.isEmbedded();
    try {
        if (embarcado) {
            // A copy left by an interrupted run is deleted first, and the restore stops if it is
            // still there.
            Remover(copia.database);
            if (QFileInfo::exists(copia.database))
                throw InputOutputError(QStringLiteral("Não foi possível remover %1, deixado por um restore interrompido.")
                                           .arg(copia.database));
            Services(copia).restore(ABackup, RestoreMode::Create, linha);
        } else {
            ConferirQueAbre(ABanco);
            // A copy an earlier restore left on the server is overwritten; it is never the database
            // in use.
            Services(copia).restoreFromLocalFile(ABackup, RestoreMode::Replace, linha);
        }
        Checkpoint::reach(QStringLiteral("restauracao.copia"));
        Conferir(copia, relatorio);
        Checkpoint::reach(QStringLiteral("restauracao.conferida"));
        if (embarcado) {
            SincronizarNoDisco(copia.database);
            // The lock lives until the function returns, covering the attachment check and the
            // swap; without it nothing is replaced.
            const std::unique_ptr<QLockFile> trava = TravarBancoEmbarcado(ABanco.database);
            if (!trava)
                throw InputOutputError(QStringLiteral("Não foi possível travar o banco de dados %1.").arg(ABanco.database));
            ConferirSozinho(ABanco);
            // The callback sets trocada once the swap reaches the database in use, so a later
            // failure is rethrown as it is instead of claiming the database is unchanged.
            TrocarPelaCopia(copia.database, ABanco.database, [&trocada] { trocada = true; });
            Checkpoint::reach(QStringLiteral("restauracao.trocada"));
            return;
        }
        // What the server restores the database from is a file of its own, written by the server
        // from the checked copy: from here on it needs nothing this program sends.
        const QString guardado = BackupDaRestauracao(ABanco.database);
        Services(copia).backup(guardado);
        Checkpoint::reach(QStringLiteral("restauracao.guardada"));
        // This check runs after the server's backup, right before the replace, so little time is
        // left for a new connection to appear.
        ConferirSozinho(ABanco);
        // The report is cleared so the second Conferir judges only the replace's lines; trocada is
        // set before the replace starts, since from then on the database in use may already be
        // gone.
        relatorio.clear();
        trocada = true;
        passoDaLinha = QStringLiteral("restauracao.substituindo.linha");
        Checkpoint::reach(QStringLiteral("restauracao.substituindo"));
        Services(ABanco).restore(guardado, RestoreMode::Replace, linha);
        Conferir(ABanco, relatorio);
        Checkpoint::reach(QStringLiteral("restauracao.trocada"));
        RemoverNoServidor(copia);
    } catch (const DbError& e) {
        if (embarcado && !trocada)
            Remover(copia.database);
        if (trocada && !embarcado)
            throw PlatformError(FalhaNaSubstituicao(e, copia.database));
        if (trocada)
            throw;
        throw PlatformError(QStringLiteral("Falha no restore: ") + e.mensagem() + NaoAlterado);
    } catch (const PlatformError& e) {
        if (embarcado && !trocada)
            Remover(copia.database);
        if (trocada && !embarcado)
            throw PlatformError(FalhaNaSubstituicao(e, copia.database));
        if (trocada)
            throw;
        throw PlatformError(e.mensagem() + NaoAlterado);
    }
}
