#pragma once

// The taxpayer-register query (ConsCad): one state's register asked for a state registration,
// a CNPJ or a CPF.

#include <QString>

class TConsCad
{
public:
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // One identifier: IE when given, else CNPJ, else CPF.
    [[nodiscard]] QString GerarXML() const;
};
