#pragma once

// A carrier as the fiscal builders put it into the transport group of an NF-e (the engine's
// model has a class of the same name: this one lives in namespace Registros).

#include <QString>

#include "catalogue/registros/TDadosParte.h"
#include "platform/money/Currency.h"

namespace Registros {

struct TTransporta : TDadosParte
{
    int IDTransp = 0;
    // Volumes and net weight: filled by the caller, never loaded.
    int qVol = 0;
    Currency pesoL;

    // Every field empty or 0, the country 1058 'BRASIL'.
    void Limpar();
    // The carrier whose CPF_CNPJ has the digits of sCNPJ; CNPJCPF = sCNPJ in CPF or CNPJ layout.
    // An empty sCNPJ does nothing. The record is cleared only when the row exists.
    void GetByCNPJ(const QString& sCNPJ);
    // The carrier with that CODIGO, CNPJCPF as stored; nothing for 0. Cleared only when the
    // row exists. Database errors of both loads pass to the caller.
    void GetByID(int aIDCliente);
};

} // namespace Registros
