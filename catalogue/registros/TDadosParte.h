#pragma once

// What a supplier and a carrier share as parties of an NF-e: document, name, address and
// contact, named after the tags of the NF-e layout.

#include <QString>

class Query;

namespace Registros {

struct TDadosParte
{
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
    // Not loaded.
    int indIEDest = 0;
    QString IE;
    // Not loaded.
    QString ISUF;
    // Not loaded.
    QString IM;
    QString email;

    // The columns suppliers and carriers share (NOME, END_*, FONE, RG_IE, EMAIL); CNPJCPF is the
    // caller's.
    void LerColunas(const Query& q);
};

} // namespace Registros
