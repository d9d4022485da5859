/*
 * Wraps one service operation so that a std::exception it raises is turned into the stored error
 * message and an [ERRO] log line, and never escapes the thread's run.
 */
#include "core/administracao/TTrabalhoServico.h"

#include "core/TClassificacaoErro.h"
#include "platform/money/Checkpoint.h"

bool TTrabalhoServico::Executar(const std::function<void()>& AOperacao)
{
    try {
        // On the worker's thread, before the service runs.
        Checkpoint::reach(QStringLiteral("servico.inicio"));
        AOperacao();
        return true;
    } catch (const std::exception& e) {
        FErroMensagem = TClassificacaoErro::Mensagem(e);
        Q_EMIT Log(QStringLiteral("[ERRO] ") + FErroMensagem);
        return false;
    }
}
