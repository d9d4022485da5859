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

void removerTemporario(const QString& temporario)
{
    if (QFileInfo::exists(temporario) && !QFile::remove(temporario))
        throw InputOutputError(QStringLiteral("Não foi possível remover o arquivo %1, deixado por uma criação "
                                              "interrompida do banco de dados.")
                                   .arg(temporario));
}

} // namespace

void SincronizarNoDisco(const QString& ACaminho)
{
    const int fd = ::open(QFile::encodeName(ACaminho).constData(), O_RDONLY | O_CLOEXEC);
    // EINVAL: a file system that keeps nothing to flush for this kind of file (some do for folders).
    const int erro = fd < 0 ? errno : (::fsync(fd) == 0 ? 0 : errno);
    if (fd >= 0)
        ::close(fd);
    if (erro != 0 && erro != EINVAL)
        throw InputOutputError(QStringLiteral("Não foi possível gravar no disco %1: %2")
                                   .arg(ACaminho, QString::fromLocal8Bit(std::strerror(erro))));
}

std::unique_ptr<QLockFile> TravarBancoEmbarcado(const QString& ABanco)
{
    auto trava = std::make_unique<QLockFile>(ABanco + QStringLiteral(".lock"));
    // Held through a whole upgrade, which may copy a large database: only a dead holder makes
    // the lock stale, not its age.
    trava->setStaleLockTime(24 * 60 * 60 * 1000);
    if (!trava->lock())
        return nullptr;
    return trava;
}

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
    const std::unique_ptr<QLockFile> trava = TravarBancoEmbarcado(final);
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
    SincronizarNoDisco(temporario);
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
    SincronizarNoDisco(pasta);
    Checkpoint::reach(QStringLiteral("banco_novo.nomeado"));
    if (!QFile::remove(temporario))
        FailureLog::report(QStringLiteral("Criação do banco de dados"),
                           QStringLiteral("O arquivo %1 ficou; será removido no próximo início.").arg(temporario));
}
