/*
 * Runs one backup as a service job: the destination is checked first, then the backup is written
 * (through the server's data stream for a remote database, or into a ".parcial" file renamed over
 * the destination for an embedded one), and, when the request asks for it, the database is
 * validated online with each report line logged and the error lines collected. A refused or failed
 * backup ends the run before any validation, and a validation that cannot run counts as a
 * verification error, not as a failed backup.
 */
#include "core/administracao/TBackupThread.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "core/AtualizacaoEmCopia.h"
#include "core/TClassificacaoErro.h"
#include "core/administracao/RestauracaoSegura.h"
#include "core/administracao/TfrmBackup.h"
#include "platform/money/Errors.h"

TBackupThread::TBackupThread(TPedido APedido, QObject* AOwner)
    : TTrabalhoServico(AOwner), FPedido(std::move(APedido))
{
}

bool TBackupThread::LinhaDeErro(const QString& ALinha)
{
    // Three shapes of error line: a summary that names errors found, an error tag inside the line,
    // or a line that starts with one once its leading spaces are trimmed.
    return ALinha.contains(QStringLiteral("ERRORS found")) || ALinha.contains(QStringLiteral(" Error: ")) ||
           ALinha.trimmed().startsWith(QStringLiteral("Error: "));
}

QString TBackupThread::DestinoRecusado(const ConnectionParams& ABanco, const QString& ADestino)
{
    const QFileInfo destino(ADestino.trimmed());
    // Two paths name the same file when their absolute paths match or, when both exist, when stat
    // reports the same device and inode; a destination that does not exist yet can only match by
    // path.
    const auto mesmo = [&destino](const QString& ACaminho) {
        const QFileInfo outro(ACaminho);
        if (destino.absoluteFilePath() == outro.absoluteFilePath())
            return true;
        if (!destino.exists() || !outro.exists())
            return false;
        // The same file under another name (a link): the same device and inode.
        struct stat a{};
        struct stat b{};
        return ::stat(QFile::encodeName(destino.absoluteFilePath()).constData(), &a) == 0
               && ::stat(QFile::encodeName(outro.absoluteFilePath()).constData(), &b) == 0 && a.st_dev == b.st_dev
               && a.st_ino == b.st_ino;
    };
    const QString banco = ABanco.database;
    // An empty known path is skipped, so a database with no name never matches an empty
    // destination through it.
    for (const QString& conhecido : {banco, TfrmBackup::CaminhoRestore(banco), ArquivoDaAtualizacao(banco),
                                     ArquivoDaRestauracao(banco)})
        if (!conhecido.isEmpty() && mesmo(conhecido))
            return QStringLiteral("O destino do backup é um banco de dados do Zavo (%1): escolha outro arquivo.")
                .arg(conhecido);
    // The extension is compared in lower case: "BANCO.FDB" is refused as ".fdb".
    const QString extensao = destino.suffix().toLower();
    if (extensao == u"fdb" || extensao == u"gdb" || extensao == u"ib")
        return QStringLiteral("O destino do backup é um arquivo de banco de dados (.%1): escolha um arquivo .fbk.")
            .arg(extensao);
    return {};
}

void TBackupThread::run()
{
    const Services servico(FPedido.Banco);
    const QString destino = FPedido.ArquivoDestino;
    // The file appears under its name only once complete; a failed backup leaves none behind.
    const QString parcial = destino + QStringLiteral(".parcial");
    const bool feito = Executar([&] {
        // The refusal is thrown inside the job, so it ends the run the same way a failed backup
        // does.
        if (const QString recusa = DestinoRecusado(FPedido.Banco, destino); !recusa.isEmpty())
            throw InvalidOperationError(recusa);
        if (!FPedido.Banco.isEmbedded()) {
            servico.backupToLocalFile(destino, FPedido.Opcoes);
            return;
        }
        // A partial file left by an earlier failed run is removed before the service writes a
        // fresh one.
        QFile::remove(parcial);
        servico.backup(parcial, FPedido.Opcoes);
        // The old destination is removed only once the new backup is complete; if that removal
        // fails, the old file stays and the partial file is removed after the job.
        if (QFile::exists(destino) && !QFile::remove(destino))
            throw InputOutputError(QStringLiteral("Não foi possível substituir o arquivo %1").arg(destino));
        if (!QFile::rename(parcial, destino))
            throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(destino));
    });
    if (!feito) {
        // Also clears a partial file left when the rename failed; a remote backup made no partial
        // file.
        QFile::remove(parcial);
        return;
    }
    Q_EMIT Log(QStringLiteral("] Backup executado com sucesso"));
    if (!FPedido.Verificar)
        return;
    Q_EMIT Log(QStringLiteral("] Verificando integridade do banco..."));
    try {
        // Each report line is logged as it arrives; only the lines LinhaDeErro matches are kept
        // for ErrosVerificacao.
        servico.validate([this](const QString& ALinha) {
            Q_EMIT Log(ALinha);
            if (LinhaDeErro(ALinha))
                FErrosVerificacao.append(ALinha.trimmed());
        });
    } catch (const std::exception& e) {
        // The backup is good; a validation that could not run verified nothing.
        FErrosVerificacao.append(TClassificacaoErro::Mensagem(e));
        Q_EMIT Log(QStringLiteral("[ERRO] ") + TClassificacaoErro::Mensagem(e));
    }
}
