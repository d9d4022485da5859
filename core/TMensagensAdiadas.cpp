#include "core/TMensagensAdiadas.h"

#include <QHash>

#include "core/TdmConexao.h"
#include "platform/db/Connection.h"
#include "platform/money/FailureLog.h"

namespace {

// What holds the messages on this thread: the live instances, the writing transactions open on
// each connection told here, and the messages held meanwhile.
struct TRetencao
{
    int Escopos = 0;
    QHash<const Connection*, int> Transacoes;
    QList<std::function<void()>> Retidas;
};

thread_local TRetencao retencao;

bool programaEmTransacao()
{
    return dmConexao && retencao.Transacoes.value(&dmConexao->DBConexao) > 0;
}

bool retendo()
{
    return retencao.Escopos > 0 || programaEmTransacao();
}

} // namespace

TMensagensAdiadas::TMensagensAdiadas() : FInicio(retencao.Retidas.size())
{
    ++retencao.Escopos;
}

TMensagensAdiadas::~TMensagensAdiadas()
{
    --retencao.Escopos;
    SoltarSeLivre();
}

void TMensagensAdiadas::Descartar()
{
    // Only what came after this one began: an outer transaction's messages stay.
    if (retencao.Retidas.size() > FInicio)
        retencao.Retidas.resize(FInicio);
}

bool TMensagensAdiadas::Reter(const std::function<void()>& AExibir)
{
    if (!retendo())
        return false;
    retencao.Retidas.append(AExibir);
    return true;
}

void TMensagensAdiadas::SoltarSeLivre()
{
    if (retendo() || retencao.Retidas.isEmpty())
        return;
    // Taken out first: a message shown now that shows another shows it at once.
    const QList<std::function<void()>> retidas = std::move(retencao.Retidas);
    retencao.Retidas.clear();
    for (const std::function<void()>& exibir : retidas) {
        try {
            exibir();
        } catch (...) {
            // Showing a message never raises, least of all from here.
            FailureLog::reportCurrent(QStringLiteral("TMensagensAdiadas: mensagem não exibida"));
        }
    }
}

void TMensagensAdiadas::TransacaoIniciada(const Connection* AConexao, bool AIniciou)
{
    if (AIniciou) {
        ++retencao.Transacoes[AConexao];
        return;
    }
    const auto aberta = retencao.Transacoes.find(AConexao);
    if (aberta != retencao.Transacoes.end() && --aberta.value() <= 0)
        retencao.Transacoes.erase(aberta);
    SoltarSeLivre();
}

void TMensagensAdiadas::InstalarNaConexao(Connection& AConexao)
{
    AConexao.setWriteTransactionObserver(
        [conexao = &AConexao](bool AIniciou) { TMensagensAdiadas::TransacaoIniciada(conexao, AIniciou); });
}

bool TMensagensAdiadas::EmTransacao()
{
    return programaEmTransacao();
}
