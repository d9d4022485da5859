/*
 * Holds the installed step in one function-local static, created on first use, which both
 * functions share.
 */
#include "core/GanchoCertificadosNFe.h"

namespace {

TAplicarCertificados& Gancho()
{
    static TAplicarCertificados gancho;
    return gancho;
}

} // namespace

void DefinirAplicarCertificados(TAplicarCertificados AAplicar)
{
    Gancho() = std::move(AAplicar);
}

void AplicarCertificadosNFe()
{
    // Calling an empty std::function would raise std::bad_function_call, so the test makes an
    // uninstalled step do nothing.
    if (Gancho())
        Gancho()();
}
