#pragma once

// The engine's own failures beside EFisDFeException: those of the NF-e classes (document
// collection, services) and the two the signing and transport object raises.

#include <QString>

#include "nfe/model/codes/EFisException.h"

class EFisNFeException : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};

// The PFX holds no private key.
class EFisDFeExceptionNoPrivateKey : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};

// The tax authority did not answer within the time-out.
class EFisDFeExceptionTimeOut : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};

// The second constructor of the engine's exceptions, used where a message is raised again
// unchanged: the integer is ignored. throw CreateDef<EFisNFeException>(e.mensagem(), 0);
template <class E>
[[nodiscard]] E CreateDef(const QString& mensagem, int Dummy = 0)
{
    (void)Dummy;
    return E(mensagem);
}
