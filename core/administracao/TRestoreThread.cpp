/*
 * Runs one restore request inside Executar on the worker thread, sending a Replace of the database
 * in use to RestaurarSubstituindo and any other request to a Services call, then adds a closing
 * line to the log on success.
 */
#include "core/administracao/TRestoreThread.h"

#include "core/administracao/RestauracaoSegura.h"

TRestoreThread::TRestoreThread(TPedido APedido, QObject* AOwner)
    : TTrabalhoServico(AOwner), FPedido(std::move(APedido))
{
}

void TRestoreThread::run()
{
    const bool feito = Executar([this] {
        // The server's report, line by line, in the window's log.
        const auto linha = [this](const QString& ALinha) { Q_EMIT Log(ALinha); };
        if (FPedido.Modo == RestoreMode::Replace && FPedido.BancoEmUso) {
            RestaurarSubstituindo(FPedido.Destino, FPedido.Arquivo, linha);
            return;
        }
        const Services servico(FPedido.Destino);
        if (FPedido.Destino.isEmbedded())
            servico.restore(FPedido.Arquivo, FPedido.Modo, linha);
        else
            servico.restoreFromLocalFile(FPedido.Arquivo, FPedido.Modo, linha);
    });
    // Executar returns false after it has logged its own [ERRO] line, so a failed restore never
    // also gets the success line.
    if (feito)
        Q_EMIT Log(QStringLiteral("] Restore executado com sucesso"));
}
