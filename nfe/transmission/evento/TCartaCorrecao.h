#pragma once

// The component's holder of correction letters: the letters filled here are sent as a batch of
// correction-letter events by EnviarCartaCorrecao.

#include "nfe/transmission/evento/TEventoNFe.h"

class TCartaCorrecao
{
public:
    TEventoNFe CCe;
};
