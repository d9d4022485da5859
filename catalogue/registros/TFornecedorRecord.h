#pragma once

// A supplier as the purchase-invoice entry matches it and the fiscal builders read it, with the
// carrier that delivers its goods.

#include <QString>

#include "catalogue/registros/TTransporta.h"

namespace Registros {

struct TFornecedorRecord : TDadosParte
{
    int IDFornec = 0;
    // Never loaded; cleared with the supplier.
    TTransporta Transporta;

    // Every field empty or 0, the country 1058 'BRASIL', the carrier cleared.
    void Limpar();
    // Clears, then loads the supplier whose CPF_CNPJ has the digits of sCNPJ; CNPJCPF = sCNPJ in
    // CPF or CNPJ layout. An empty sCNPJ does nothing, not even clear.
    void GetByCNPJ(const QString& sCNPJ);
    // Clears, then loads the supplier with that CODIGO, CNPJCPF the stored document in layout;
    // 0 does nothing. Database errors of both loads pass to the caller.
    void GetByID(int aIDFornecedor);
};

} // namespace Registros
