#include "core/administracao/TRestoreThread.h"

TRestoreThread::TRestoreThread(TPedido APedido, QObject* AOwner)
    : TTrabalhoServico(AOwner), FPedido(std::move(APedido))
{
}

void TRestoreThread::run()
{
    const bool feito = Executar([this] {
        const Services servico(FPedido.Destino);
        if (FPedido.Destino.isEmbedded())
            servico.restore(FPedido.Arquivo, FPedido.Modo);
        else
            servico.restoreFromLocalFile(FPedido.Arquivo, FPedido.Modo);
    });
    if (feito)
        Q_EMIT Log(QStringLiteral("] Restore executado com sucesso"));
}
