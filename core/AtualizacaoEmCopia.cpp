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
    // The lock is taken with the database closed and the database opened again under it: a
    // program that attached while another one was upgrading sees the upgraded file.
    AConexao.close();
    const std::unique_ptr<QLockFile> trava = TravarBancoEmbarcado(banco);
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

    bool nomeada = false;
    try {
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
            // rename() replaces the name in one step: a start finds the old database or the
            // upgraded one, never a mixture.
            if (std::rename(QFile::encodeName(copia).constData(), QFile::encodeName(banco).constData()) != 0)
                throw InputOutputError(QStringLiteral("Não foi possível dar ao banco de dados atualizado o nome %1: %2")
                                           .arg(banco, QString::fromLocal8Bit(std::strerror(errno))));
            nomeada = true;
            SincronizarNoDisco(QFileInfo(banco).absolutePath());
            Checkpoint::reach(QStringLiteral("atualizacao_copia.nomeada"));
        } else {
            removerCopia(copia);
        }
    } catch (...) {
        fecharCalado(AConexao);
        if (!nomeada) {
            try {
                removerCopia(copia);
            } catch (const std::exception& erro) {
                FailureLog::report(QStringLiteral("Atualização do banco"), QString::fromUtf8(erro.what()));
            }
        }
        AConexao.open(original);
        throw;
    }
    AConexao.open(original);
}
