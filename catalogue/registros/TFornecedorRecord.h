#pragma once

// A supplier as the purchase-invoice entry matches it and the fiscal builders read it, with the
// carrier that delivers its goods.

#include <QString>

#include "catalogue/registros/TTransporta.h"

namespace Registros {

struct TFornecedorRecord
{
    int IDFornec = 0;
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int cUF = 0;
    QString UF;
    int CEP = 0;
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
    int indIEDest = 0;
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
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
