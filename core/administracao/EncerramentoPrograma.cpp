/*
 * Keeps one replaceable shut-down function in a function-local static; ForcarFechamentoPrograma
 * calls it when set, otherwise QCoreApplication::quit.
 */
#include "core/administracao/EncerramentoPrograma.h"

#include <QCoreApplication>

namespace {

std::function<void()>& Instalado()
{
    static std::function<void()> forcar;
    return forcar;
}

} // namespace

void DefinirForcarFechamento(std::function<void()> AForcarFechamento)
{
    Instalado() = std::move(AForcarFechamento);
}

void ForcarFechamentoPrograma()
{
    if (Instalado())
        Instalado()();
    else
        QCoreApplication::quit();
}
