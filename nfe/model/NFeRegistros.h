#pragma once

// The two records a document carries besides its groups: the XML signature and the
// authorisation protocol.
//
// Classes: TSignature, TProcNFe.
//
// Fields are plain public members holding the values as given (the model validates and computes
// nothing); `Campos` names each field in declaration order for the test fixtures that fill and
// compare whole documents.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "platform/money/TDateTime.h"

// The XML signature of the document: the signer fills DigestValue, SignatureValue and
// X509Certificate; the writer sets URI.
struct TSignature : TFisObjeto<TSignature>
{
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;

    template <class V>
    static void Campos(V&& v)
    {
        v("URI", &TSignature::URI);
        v("DigestValue", &TSignature::DigestValue);
        v("SignatureValue", &TSignature::SignatureValue);
        v("X509Certificate", &TSignature::X509Certificate);
    }
};

// The authorisation protocol kept with a document (nfeProc): a plain record, empty when new.
struct TProcNFe : TFisObjeto<TProcNFe>
{
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString chNFe;
    TDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Versao;
    int cMsg = 0;
    QString xMsg;
    QString XML_NFe;
    QString XML_prot; // the protNFe element as received; the writer embeds it when set

    template <class V>
    static void Campos(V&& v)
    {
        v("PathNFe", &TProcNFe::PathNFe);
        v("PathRetConsReciNFe", &TProcNFe::PathRetConsReciNFe);
        v("PathRetConsSitNFe", &TProcNFe::PathRetConsSitNFe);
        v("tpAmb", &TProcNFe::tpAmb);
        v("verAplic", &TProcNFe::verAplic);
        v("chNFe", &TProcNFe::chNFe);
        v("dhRecbto", &TProcNFe::dhRecbto);
        v("nProt", &TProcNFe::nProt);
        v("digVal", &TProcNFe::digVal);
        v("cStat", &TProcNFe::cStat);
        v("xMotivo", &TProcNFe::xMotivo);
        v("Versao", &TProcNFe::Versao);
        v("cMsg", &TProcNFe::cMsg);
        v("xMsg", &TProcNFe::xMsg);
        v("XML_NFe", &TProcNFe::XML_NFe);
        v("XML_prot", &TProcNFe::XML_prot);
    }
};
