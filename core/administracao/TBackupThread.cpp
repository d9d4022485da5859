#include "core/administracao/TBackupThread.h"

#include <QFile>

#include "core/TClassificacaoErro.h"
#include "platform/money/Errors.h"

TBackupThread::TBackupThread(TPedido APedido, QObject* AOwner)
    : TTrabalhoServico(AOwner), FPedido(std::move(APedido))
{
}

bool TBackupThread::LinhaDeErro(const QString& ALinha)
{
    return ALinha.contains(QStringLiteral("ERRORS found")) || ALinha.contains(QStringLiteral(" Error: ")) ||
           ALinha.trimmed().startsWith(QStringLiteral("Error: "));
}

void TBackupThread::run()
{
    const Services servico(FPedido.Banco);
    const QString destino = FPedido.ArquivoDestino;
    // The file appears under its name only once complete; a failed backup leaves none behind.
    const QString parcial = destino + QStringLiteral(".parcial");
    const bool feito = Executar([&] {
        if (!FPedido.Banco.isEmbedded()) {
            servico.backupToLocalFile(destino, FPedido.Opcoes);
            return;
        }
        QFile::remove(parcial);
        servico.backup(parcial, FPedido.Opcoes);
        if (QFile::exists(destino) && !QFile::remove(destino))
            throw InputOutputError(QStringLiteral("Não foi possível substituir o arquivo %1").arg(destino));
        if (!QFile::rename(parcial, destino))
            throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(destino));
    });
    if (!feito) {
        QFile::remove(parcial);
        return;
    }
    Q_EMIT Log(QStringLiteral("] Backup executado com sucesso"));
    if (!FPedido.Verificar)
        return;
    Q_EMIT Log(QStringLiteral("] Verificando integridade do banco..."));
    try {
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
