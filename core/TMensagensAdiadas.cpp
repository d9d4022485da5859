#include "core/TMensagensAdiadas.h"

#include "platform/money/FailureLog.h"

namespace {

thread_local TMensagensAdiadas* atual = nullptr;

} // namespace

TMensagensAdiadas::TMensagensAdiadas() : FExterna(atual)
{
    atual = this;
}

TMensagensAdiadas::~TMensagensAdiadas()
{
    atual = FExterna;
    if (FExterna) {
        FExterna->FRetidas.append(FRetidas);
        return;
    }
    for (const std::function<void()>& exibir : FRetidas) {
        try {
            exibir();
        } catch (...) {
            // Showing a message never raises, least of all from here.
            FailureLog::reportCurrent(QStringLiteral("TMensagensAdiadas: mensagem não exibida"));
        }
    }
}

void TMensagensAdiadas::Descartar()
{
    FRetidas.clear();
}

bool TMensagensAdiadas::Reter(const std::function<void()>& AExibir)
{
    if (!atual)
        return false;
    atual->FRetidas.append(AExibir);
    return true;
}
