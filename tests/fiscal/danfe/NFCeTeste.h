#pragma once

// The writer's plain test NFC-e with its access key in infNFe.ID, as the printouts read it.

#include "nfe/model/TNFe.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/DocumentosNFeTesteBase.h"

inline TNFe NFCeTeste()
{
    TNFe nfe;
    PreencherNFCeSimples(nfe);
    if (nfe.infNFe.ID.isEmpty())
        nfe.infNFe.ID = QStringLiteral("NFe") + documentos_nfe_teste::ChaveDoModelo(nfe);
    return nfe;
}
