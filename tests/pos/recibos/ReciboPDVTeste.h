#pragma once

// The cash-register session of CaixaTeste on a non-fiscal terminal, with the company's state
// registration and address that the receipts print in their heading.

#include "tests/pos/caixa/CaixaTeste.h"

class ReciboPDVTeste : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'NAO FISCAL'"));
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET INSC_ESTADUAL = '131234567', END_ENDERECO = 'RUA DAS FLORES, 120', "
                                "END_BAIRRO = 'CENTRO', END_CIDADE = 'CUIABA', END_UF = 'MT' WHERE EMPRESA = 1"));
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    }
};
