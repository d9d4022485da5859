/*
 * Registers itself as the close-tab receiver while alive. event keeps each WM_FECHAR_ABA event's
 * tab pointer and leaves other events to QObject.
 */
#include "tests/support/ReceptorAbaTeste.h"

#include "core/TEventoFecharAba.h"

ReceptorAbaTeste::ReceptorAbaTeste()
{
    DefinirReceptorFecharAba(this);
}

ReceptorAbaTeste::~ReceptorAbaTeste()
{
    DefinirReceptorFecharAba(nullptr);
}

bool ReceptorAbaTeste::event(QEvent* AEvento)
{
    if (AEvento->type() != WM_FECHAR_ABA)
        return QObject::event(AEvento);
    abas.append(static_cast<TEventoFecharAba*>(AEvento)->Aba.data());
    return true;
}
