#include "core/administracao/TTrabalhoServico.h"

#include "core/TClassificacaoErro.h"

bool TTrabalhoServico::Executar(const std::function<void()>& AOperacao)
{
    try {
        AOperacao();
        return true;
    } catch (const std::exception& e) {
        FErroMensagem = TClassificacaoErro::Mensagem(e);
        Q_EMIT Log(QStringLiteral("[ERRO] ") + FErroMensagem);
        return false;
    }
}
