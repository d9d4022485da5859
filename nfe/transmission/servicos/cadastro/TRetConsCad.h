#pragma once

// The answer of a state's taxpayer register (retConsCad): the query echoed back and one item per
// registered establishment found.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "platform/money/TDateTime.h"

struct TInfCadCollectionItem
{
    QString IE;
    QString CNPJ;
    QString CPF;
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    TDateTime dIniAtiv;
    TDateTime dUltSit;
    TDateTime dBaixa;
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString CEP;
};
using TInfCadCollection = TFisObjectList<TInfCadCollectionItem>;

class TRetConsCad
{
public:
    QString XmlRetorno;

    QString versao;
    QString verAplic;
    // 111 one registration found, 112 several.
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    // Left-filled with zeros: a CNPJ to 14 digits, a CPF of up to 10 digits to 11.
    QString CNPJ;
    QString CPF;
    TDateTime dhCons;
    int cUF = 0;
    TInfCadCollection InfCad;

    // False for an empty text or a reading failure; never raises.
    bool LerXML();
};
