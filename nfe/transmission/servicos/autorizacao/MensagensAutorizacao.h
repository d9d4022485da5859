#pragma once

// The messages of the batch authorisation: the authority's answer to a submitted batch
// (retEnviNFe), the receipt query (consReciNFe) and its answer (retConsReciNFe) with one
// authorisation protocol per processed document.

#include <QString>
#include <QStringList>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "platform/money/TDateTime.h"

// The receipt of an asynchronous batch.
struct TInfRec
{
    QString nRec;
    TDateTime dhRecbto;
    int tMed = 0;
};

// retEnviNFe of an asynchronous batch.
class TretEnvDFe
{
public:
    QString XmlRetorno;

    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TInfRec infRec;

    // Root attribute versao; tpAmb, cUF, verAplic, cStat, xMotivo; infRec. False only for an empty
    // text or a text that cannot be read; never raises.
    bool LerXml();
};

// The receipt query: consReci + suffix, with xmlns and versao, holding tpAmb and nRec.
class TConsReciDFe
{
public:
    // AVersao "4.00"; ATag the suffix of the element names ("NFe"); ANameSpace the attribute text
    // ("xmlns=\"...\"").
    TConsReciDFe(const QString& AVersao, const QString& ATag, const QString& ANameSpace);

    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString nRec;

    // Writes the request into XmlEnvio. A receipt number that is not 15 digits only adds an alert
    // (BP04) to Alertas: the request is written all the same. True.
    bool GerarXML();
    QString XmlEnvio;
    QStringList Alertas;

    // The digits of nRec + "-ped-rec.xml".
    [[nodiscard]] QString ObterNomeArquivo() const;

private:
    QString FVersao;
    QString FTag;
    QString FNameSpace;
};

// One protocol of a receipt answer.
struct TProtDFeCollectionItem
{
    QString Id;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    QString chDFe;
    TDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // The whole prot group, as received.
    QString XMLprotDFe;
    int cMsg = 0;
    QString xMsg;
};
using TProtDFeCollection = TFisObjectList<TProtDFeCollectionItem>;

// retConsReci + suffix.
class TRetConsReciDFe
{
public:
    explicit TRetConsReciDFe(const QString& ATag = QStringLiteral("NFe"));

    // The text to read.
    QString XmlRetorno;

    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    QString verAplic;
    QString nRec;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    int cMsg = 0;
    QString xMsg;
    TProtDFeCollection ProtDFe;

    // The header fields and, only for cStat 104, every prot group in order. False when the
    // retConsReci group is missing or the text cannot be read; never raises.
    bool LerXML();

private:
    QString FTag;
};
