#include "nfe/transmission/servicos/FalhasTransmissao.h"

#include "platform/money/FailureLog.h"

namespace FalhasTransmissao {

namespace {

TRegistrador& registrador()
{
    static TRegistrador r;
    return r;
}

} // namespace

void DefinirRegistrador(TRegistrador ARegistrador) { registrador() = std::move(ARegistrador); }

void Registrar(const TFalha& AFalha)
{
    if (!registrador())
        return;
    try {
        registrador()(AFalha);
    } catch (...) {
        // Telling of a failure never replaces it: the caller raises the first.
        FailureLog::reportCurrent(QStringLiteral("FalhasTransmissao::Registrar"));
    }
}

} // namespace FalhasTransmissao
