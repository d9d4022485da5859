#pragma once

// The event model's error: an engine error, so handlers of engine errors catch it too.

#include "nfe/model/codes/EFisException.h"

class EventoException : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};
