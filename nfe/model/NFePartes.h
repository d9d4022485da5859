#pragma once

// The parties of an NF-e or NFC-e: emitter and recipient with their addresses, the tax office of a
// loose invoice, the places of pick-up and delivery, the parties allowed to download the XML
// and the agricultural group. CNPJCPF fields hold a CNPJ (14 digits) or a CPF (11 digits).
//
// Classes: TEnderecoNFe, TenderEmit, TEnderDest, TEmit, TAvulsa, TDest, TLocalNFe, TRetirada,
// TEntrega, TautXMLCollectionItem, TautXMLCollection, TdefensivoCollectionItem,
// TdefensivoCollection, TguiaTransito, Tagropecuario.
//
// Fields are plain public members holding the values as given (the model validates and computes
// nothing); `Campos` names each field in declaration order for the test fixtures that fill and
// compare whole documents.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// An address of the emitter (TenderEmit) or of the recipient (TEnderDest); TNFe sets the country
// of both to 1058 "BRASIL".
template <class T>
struct TEnderecoNFe : TFisObjeto<T>
{
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0; // 7 digits
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;

    template <class V>
    static void Campos(V&& v)
    {
        v("xLgr", &TEnderecoNFe::xLgr);
        v("nro", &TEnderecoNFe::nro);
        v("xCpl", &TEnderecoNFe::xCpl);
        v("xBairro", &TEnderecoNFe::xBairro);
        v("cMun", &TEnderecoNFe::cMun);
        v("xMun", &TEnderecoNFe::xMun);
        v("UF", &TEnderecoNFe::UF);
        v("CEP", &TEnderecoNFe::CEP);
        v("cPais", &TEnderecoNFe::cPais);
        v("xPais", &TEnderecoNFe::xPais);
        v("fone", &TEnderecoNFe::fone);
    }
};

struct TenderEmit : TEnderecoNFe<TenderEmit>
{
};

struct TEnderDest : TEnderecoNFe<TEnderDest>
{
};

// The emitter.
struct TEmit : TFisObjeto<TEmit>
{
    QString CNPJCPF;
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TnfCRT CRT = TnfCRT::crtRegimeNormal; // not the enumeration's first member

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJCPF", &TEmit::CNPJCPF);
        v("xNome", &TEmit::xNome);
        v("xFant", &TEmit::xFant);
        v("EnderEmit", &TEmit::EnderEmit);
        v("IE", &TEmit::IE);
        v("IEST", &TEmit::IEST);
        v("IM", &TEmit::IM);
        v("CNAE", &TEmit::CNAE);
        v("CRT", &TEmit::CRT);
    }
};

// The tax office that issues a loose invoice; its CNPJ, when set, takes the emitter's place in the
// access key.
struct TAvulsa : TFisObjeto<TAvulsa>
{
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    TDateTime dEmi;
    Currency vDAR;
    QString repEmi;
    TDateTime dPag;

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJ", &TAvulsa::CNPJ);
        v("xOrgao", &TAvulsa::xOrgao);
        v("matr", &TAvulsa::matr);
        v("xAgente", &TAvulsa::xAgente);
        v("fone", &TAvulsa::fone);
        v("UF", &TAvulsa::UF);
        v("nDAR", &TAvulsa::nDAR);
        v("dEmi", &TAvulsa::dEmi);
        v("vDAR", &TAvulsa::vDAR);
        v("repEmi", &TAvulsa::repEmi);
        v("dPag", &TAvulsa::dPag);
    }
};

// The recipient.
struct TDest : TFisObjeto<TDest>
{
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    TEnderDest EnderDest;
    TindIEDest indIEDest = TindIEDest::inContribuinte;
    QString IE;
    QString ISUF;
    QString IM;
    QString Email;

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJCPF", &TDest::CNPJCPF);
        v("idEstrangeiro", &TDest::idEstrangeiro);
        v("xNome", &TDest::xNome);
        v("EnderDest", &TDest::EnderDest);
        v("indIEDest", &TDest::indIEDest);
        v("IE", &TDest::IE);
        v("ISUF", &TDest::ISUF);
        v("IM", &TDest::IM);
        v("Email", &TDest::Email);
    }
};

// A place of pick-up (TRetirada) or delivery (TEntrega); no country by default, unlike the two
// addresses.
template <class T>
struct TLocalNFe : TFisObjeto<T>
{
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
    QString Email;
    QString IE;

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJCPF", &TLocalNFe::CNPJCPF);
        v("xNome", &TLocalNFe::xNome);
        v("xLgr", &TLocalNFe::xLgr);
        v("nro", &TLocalNFe::nro);
        v("xCpl", &TLocalNFe::xCpl);
        v("xBairro", &TLocalNFe::xBairro);
        v("cMun", &TLocalNFe::cMun);
        v("xMun", &TLocalNFe::xMun);
        v("UF", &TLocalNFe::UF);
        v("CEP", &TLocalNFe::CEP);
        v("cPais", &TLocalNFe::cPais);
        v("xPais", &TLocalNFe::xPais);
        v("fone", &TLocalNFe::fone);
        v("Email", &TLocalNFe::Email);
        v("IE", &TLocalNFe::IE);
    }
};

struct TRetirada : TLocalNFe<TRetirada>
{
};

struct TEntrega : TLocalNFe<TEntrega>
{
};

// A party allowed to download the document's XML.
struct TautXMLCollectionItem : TFisObjeto<TautXMLCollectionItem>
{
    QString CNPJCPF;

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJCPF", &TautXMLCollectionItem::CNPJCPF);
    }
};

class TautXMLCollection : public TFisObjectList<TautXMLCollectionItem>
{
};

// A pesticide prescription.
struct TdefensivoCollectionItem : TFisObjeto<TdefensivoCollectionItem>
{
    QString nReceituario;
    QString CPFRespTec;

    template <class V>
    static void Campos(V&& v)
    {
        v("nReceituario", &TdefensivoCollectionItem::nReceituario);
        v("CPFRespTec", &TdefensivoCollectionItem::CPFRespTec);
    }
};

class TdefensivoCollection : public TFisObjectList<TdefensivoCollectionItem>
{
};

// The transit guide of agricultural goods.
struct TguiaTransito : TFisObjeto<TguiaTransito>
{
    QString UFGuia;
    TtpGuia tpGuia = TtpGuia::tpgNenhum;
    QString serieGuia;
    QString nGuia;

    template <class V>
    static void Campos(V&& v)
    {
        v("UFGuia", &TguiaTransito::UFGuia);
        v("tpGuia", &TguiaTransito::tpGuia);
        v("serieGuia", &TguiaTransito::serieGuia);
        v("nGuia", &TguiaTransito::nGuia);
    }
};

// The agricultural group.
struct Tagropecuario : TFisObjeto<Tagropecuario>
{
    TdefensivoCollection defensivo;
    TguiaTransito guiaTransito;

    template <class V>
    static void Campos(V&& v)
    {
        v("defensivo", &Tagropecuario::defensivo);
        v("guiaTransito", &Tagropecuario::guiaTransito);
    }
};
