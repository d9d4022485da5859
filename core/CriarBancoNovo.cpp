#include "core/CriarBancoNovo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "core/CriarEsquemaBase.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/DbError.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"

namespace {

// Flushes a file or a folder entry to the disk, so that a power cut after the rename finds what
// the rename promised.
void sincronizar(const QString& caminho)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void removerTemporario(const QString& temporario)
{
    if (QFileInfo::exists(temporario) && !QFile::remove(temporario))
        throw InputOutputError(QStringLiteral("Não foi possível remover o arquivo %1, deixado por uma criação "
                                              "interrompida do banco de dados.")
                                   .arg(temporario));
}

} // namespace

QString ArquivoTemporarioDoBanco(const QString& AFinal)
{
    return AFinal + QStringLiteral(".criando");
}

void PrepararBancoEmbarcado(const ConnectionParams& AParams)
{
    if (!AParams.isEmbedded())
        return;
    const QString final = AParams.database;
    const QString temporario = ArquivoTemporarioDoBanco(final);
    if (QFileInfo::exists(final) && !QFileInfo::exists(temporario))
        return;

    const QString pasta = QFileInfo(final).absolutePath();
    if (!QDir().mkpath(pasta))
        throw DbError(QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(pasta));
    // One creation at a time; a lock left by a killed start is taken over.
    QLockFile trava(final + QStringLiteral(".lock"));
    trava.lock();
    removerTemporario(temporario);
    if (QFileInfo::exists(final))
        return;

    // Built with forced writes off (a file that dies half-made is thrown away anyway), then set
    // to the mode the shop's database keeps and flushed before it takes its name.
    ConnectionParams parametros = AParams;
    parametros.database = temporario;
    parametros.forcedWrites = false;
    {
        Connection conexao;
        conexao.createDatabase(parametros);
        Checkpoint::reach(QStringLiteral("banco_novo.criado"));
        CriarEsquemaBase(conexao, [](const QString&) { Checkpoint::reach(QStringLiteral("banco_novo.esquema")); });
        conexao.close();
        parametros.forcedWrites = AParams.forcedWrites;
        conexao.openSettingForcedWrites(parametros);
        conexao.close();
    }
    sincronizar(temporario);
    Checkpoint::reach(QStringLiteral("banco_novo.completo"));
    // link() gives the final name only when no file holds it: an existing database is never
    // replaced, and the name appears at once with the whole file behind it.
    if (::link(QFile::encodeName(temporario).constData(), QFile::encodeName(final).constData()) != 0) {
        const int erro = errno;
        removerTemporario(temporario);
        if (erro != EEXIST)
            throw InputOutputError(QStringLiteral("Não foi possível dar ao banco de dados criado o nome %1: %2")
                                       .arg(final, QString::fromLocal8Bit(std::strerror(erro))));
        return;
    }
    sincronizar(pasta);
    Checkpoint::reach(QStringLiteral("banco_novo.nomeado"));
    if (!QFile::remove(temporario))
        FailureLog::report(QStringLiteral("Criação do banco de dados"),
                           QStringLiteral("O arquivo %1 ficou; será removido no próximo início.").arg(temporario));
}
