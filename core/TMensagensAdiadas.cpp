#include "core/TMensagensAdiadas.h"

#include "platform/db/Connection.h"
#include "platform/money/FailureLog.h"

namespace {

// What holds the messages on this thread: live instances and open writing transactions, each
// one reason, and the messages held while any is.
struct TRetencao
{
    int Motivos = 0;
    int Transacoes = 0;
    QList<std::function<void()>> Retidas;
};

thread_local TRetencao retencao;

} // namespace

TMensagensAdiadas::TMensagensAdiadas() : FInicio(retencao.Retidas.size())
{
    Segurar();
}

TMensagensAdiadas::~TMensagensAdiadas()
{
    Soltar();
}

void TMensagensAdiadas::Descartar()
{
    // Only what came after this one began: an outer transaction's messages stay.
    if (retencao.Retidas.size() > FInicio)
        retencao.Retidas.resize(FInicio);
}

bool TMensagensAdiadas::Reter(const std::function<void()>& AExibir)
{
    if (retencao.Motivos <= 0)
        return false;
    retencao.Retidas.append(AExibir);
    return true;
}

void TMensagensAdiadas::Segurar()
{
    ++retencao.Motivos;
}

void TMensagensAdiadas::Soltar()
{
    if (retencao.Motivos <= 0 || --retencao.Motivos > 0)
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

void TMensagensAdiadas::TransacaoIniciada(bool AIniciou)
{
    if (AIniciou) {
        ++retencao.Transacoes;
        Segurar();
        return;
    }
    if (retencao.Transacoes > 0)
        --retencao.Transacoes;
    Soltar();
}

void TMensagensAdiadas::InstalarNaConexao(Connection& AConexao)
{
    AConexao.setWriteTransactionObserver(&TMensagensAdiadas::TransacaoIniciada);
}

bool TMensagensAdiadas::EmTransacao()
{
    return retencao.Transacoes > 0;
}
