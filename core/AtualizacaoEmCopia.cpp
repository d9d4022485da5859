#include "core/AtualizacaoEmCopia.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "core/CriarBancoNovo.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"

namespace {

void removerCopia(const QString& ACopia)
{
    if (QFileInfo::exists(ACopia) && !QFile::remove(ACopia))
        throw InputOutputError(QStringLiteral("Não foi possível remover o arquivo %1, deixado por uma atualização "
                                              "interrompida do banco de dados.")
                                   .arg(ACopia));
}

bool escritaForcada(Connection& AConexao)
{
    Query modo(AConexao, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    modo.open();
    return modo.field(0).asInteger() != 0;
}

void copiar(const QString& AOrigem, const QString& ACopia)
{
    QFile origem(AOrigem);
    if (!origem.copy(ACopia))
        throw InputOutputError(QStringLiteral("Não foi possível copiar o banco de dados para atualizá-lo (%1): %2\r\n"
                                              "A atualização precisa de espaço livre no disco do tamanho do banco.")
                                   .arg(ACopia, origem.errorString()));
    QFile(ACopia).setPermissions(QFile(AOrigem).permissions());
    SincronizarNoDisco(ACopia);
}

// Closes the connection without letting a failure of the close hide the one being reported.
void fecharCalado(Connection& AConexao)
{
    try {
        AConexao.close();
    } catch (const std::exception& erro) {
        FailureLog::report(QStringLiteral("Atualização do banco: fechar a cópia"), QString::fromUtf8(erro.what()));
    }
}

} // namespace

void TrocarPelaCopia(const QString& ACopia, const QString& ABanco, const std::function<void()>& ANomeada)
{
    // rename() replaces the name in one step: a start finds the old database or the new one,
    // never a mixture, and the old one stays whole until the new one has its name.
    if (std::rename(QFile::encodeName(ACopia).constData(), QFile::encodeName(ABanco).constData()) != 0)
        throw InputOutputError(QStringLiteral("Não foi possível dar ao novo banco de dados o nome %1: %2")
                                   .arg(ABanco, QString::fromLocal8Bit(std::strerror(errno))));
    if (ANomeada)
        ANomeada();
    SincronizarNoDisco(QFileInfo(ABanco).absolutePath());
}

QString ArquivoDaAtualizacao(const QString& ABanco)
{
    return ABanco + QStringLiteral(".atualizando");
}

void AtualizarEmCopia(Connection& AConexao, const std::function<bool(Connection&)>& APrecisa,
                      const std::function<bool(Connection&)>& AAtualizar)
{
    const ConnectionParams original = AConexao.params();
    const QString banco = original.database;
    const QString copia = ArquivoDaAtualizacao(banco);

    // The usual start: nothing left behind, nothing to upgrade, the connection untouched.
    if (!QFileInfo::exists(copia) && !APrecisa(AConexao))
        return;
    // The lock is taken while this program is still attached, so no other start (which attaches
    // under the same lock) can take the database between the close below and the reopening; the
    // database is read again under it: a program that attached while another one was upgrading
    // sees the upgraded file.
    const std::unique_ptr<QLockFile> trava = TravarBancoEmbarcado(banco);
    if (!trava)
        throw InputOutputError(QStringLiteral("Não foi possível travar o banco de dados %1 para atualizá-lo: o arquivo "
                                              "%2 não pôde ser criado.\r\nDê ao usuário que abre o Zavo permissão de "
                                              "escrita na pasta %3 e abra o Zavo de novo; o banco de dados não foi "
                                              "alterado.")
                                   .arg(banco, banco + QStringLiteral(".lock"), QFileInfo(banco).absolutePath()));
    Checkpoint::reach(QStringLiteral("atualizacao_copia.travada"));

    bool nomeada = false;
    try {
        AConexao.close();
        if (QFileInfo::exists(copia)) {
            removerCopia(copia);
            FailureLog::report(QStringLiteral("Atualização do banco"),
                               QStringLiteral("Uma atualização interrompida foi descartada (%1); ela começa de novo "
                                              "do banco de dados como estava.")
                                   .arg(copia));
        }
        AConexao.open(original);
        if (!APrecisa(AConexao))
            return;
        const bool forcada = escritaForcada(AConexao);
        AConexao.close();

        copiar(banco, copia);
        Checkpoint::reach(QStringLiteral("atualizacao_copia.copiada"));
        ConnectionParams parametros = original;
        parametros.database = copia;
        parametros.forcedWrites = false;
        AConexao.openSettingForcedWrites(parametros);
        const bool completa = AAtualizar(AConexao);
        AConexao.close();
        if (completa) {
            parametros.forcedWrites = forcada;
            AConexao.openSettingForcedWrites(parametros);
            AConexao.close();
            SincronizarNoDisco(copia);
            Checkpoint::reach(QStringLiteral("atualizacao_copia.completa"));
            TrocarPelaCopia(copia, banco, [&nomeada] { nomeada = true; });
            Checkpoint::reach(QStringLiteral("atualizacao_copia.nomeada"));
        } else {
            removerCopia(copia);
        }
        AConexao.open(original);
    } catch (...) {
        fecharCalado(AConexao);
        if (!nomeada) {
            try {
                removerCopia(copia);
            } catch (const std::exception& erro) {
                FailureLog::report(QStringLiteral("Atualização do banco"), QString::fromUtf8(erro.what()));
            }
        }
        // Still under the lock: the database as it is now (the untouched one, or the upgraded one
        // when only its flush failed) is opened again for the start to go on. When even that
        // fails, the failure being reported stays the one raised, and the connection stays
        // closed for the caller to see.
        try {
            AConexao.open(original);
        } catch (const std::exception& erro) {
            FailureLog::report(QStringLiteral("Atualização do banco: abrir o banco de novo"),
                               QString::fromUtf8(erro.what()));
        }
        throw;
    }
}
