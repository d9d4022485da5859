#include "core/administracao/TRestoreThread.h"

#include "core/TClassificacaoErro.h"

TRestoreThread::TRestoreThread(TPedido APedido, QObject* AOwner) : QThread(AOwner), FPedido(std::move(APedido))
{
}

void TRestoreThread::run()
{
    try {
        const Services servico(FPedido.Destino);
        if (FPedido.Destino.isEmbedded())
            servico.restore(FPedido.Arquivo, FPedido.Modo);
        else
            servico.restoreFromLocalFile(FPedido.Arquivo, FPedido.Modo);
        Q_EMIT Log(QStringLiteral("] Restore executado com sucesso"));
    } catch (const std::exception& e) {
        FErroMensagem = TClassificacaoErro::Mensagem(e);
        Q_EMIT Log(QStringLiteral("[ERRO] ") + FErroMensagem);
    }
}
