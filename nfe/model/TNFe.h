#pragma once

// One NF-e (model 55) or NFC-e (model 65) in memory: the root TNFe with its identification group
// and document references. The XML writer chooses tag variants by infNFe.Versao.
//
// Classes: TinfNFe, TRefNF, TRefNFP, TRefECF, TNFrefCollectionItem, TNFrefCollection, TgCompraGov,
// TgPagAntecipadoCollectionItem, TgPagAntecipadoCollection, TIde, TNFe.
//
// Fields are plain public members holding the values as given (the model validates and computes
// nothing); `Campos` names each field in declaration order for the test fixtures that fill and
// compare whole documents.

#include "nfe/model/NFeItens.h"
#include "nfe/model/NFePartes.h"
#include "nfe/model/NFeRegistros.h"
#include "nfe/model/NFeTotais.h"
#include "nfe/model/codes/ConversaoNFeIde.h"

// The document's identity: its Id attribute and layout version.
struct TinfNFe : TFisObjeto<TinfNFe>
{
    QString ID; // "NFe" followed by the 44-digit access key; the XML writer sets it
    double Versao = 0.0; // layout version as a number (4.00 for the current layout); 0 in a new model

    template <class V>
    static void Campos(V&& v)
    {
        v("ID", &TinfNFe::ID);
        v("Versao", &TinfNFe::Versao);
    }
};

// A referenced paper invoice (models 1/1A or 2).
struct TRefNF : TFisObjeto<TRefNF>
{
    int cUF = 0;
    QString AAMM; // year and month, four digits
    QString CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;

    template <class V>
    static void Campos(V&& v)
    {
        v("cUF", &TRefNF::cUF);
        v("AAMM", &TRefNF::AAMM);
        v("CNPJ", &TRefNF::CNPJ);
        v("modelo", &TRefNF::modelo);
        v("serie", &TRefNF::serie);
        v("nNF", &TRefNF::nNF);
    }
};

// A referenced producer invoice.
struct TRefNFP : TFisObjeto<TRefNFP>
{
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString modelo; // a text, unlike TRefNF::modelo
    int serie = 0;
    int nNF = 0;

    template <class V>
    static void Campos(V&& v)
    {
        v("cUF", &TRefNFP::cUF);
        v("AAMM", &TRefNFP::AAMM);
        v("CNPJCPF", &TRefNFP::CNPJCPF);
        v("IE", &TRefNFP::IE);
        v("modelo", &TRefNFP::modelo);
        v("serie", &TRefNFP::serie);
        v("nNF", &TRefNFP::nNF);
    }
};

// A referenced fiscal-printer coupon.
struct TRefECF : TFisObjeto<TRefECF>
{
    TnfECFModRef modelo = TnfECFModRef::ECFModRefVazio;
    QString nECF;
    QString nCOO;

    template <class V>
    static void Campos(V&& v)
    {
        v("modelo", &TRefECF::modelo);
        v("nECF", &TRefECF::nECF);
        v("nCOO", &TRefECF::nCOO);
    }
};

// One referenced document; it always owns RefNF, RefECF and RefNFP, used or not.
struct TNFrefCollectionItem : TFisObjeto<TNFrefCollectionItem>
{
    QString refNFe;
    QString refNFeSig; // written as refNFeSig instead of refNFe
    QString refCTe;
    TRefNF RefNF;
    TRefECF RefECF;
    TRefNFP RefNFP;

    template <class V>
    static void Campos(V&& v)
    {
        v("refNFe", &TNFrefCollectionItem::refNFe);
        v("refNFeSig", &TNFrefCollectionItem::refNFeSig);
        v("refCTe", &TNFrefCollectionItem::refCTe);
        v("RefNF", &TNFrefCollectionItem::RefNF);
        v("RefECF", &TNFrefCollectionItem::RefECF);
        v("RefNFP", &TNFrefCollectionItem::RefNFP);
    }
};

class TNFrefCollection : public TFisObjectList<TNFrefCollectionItem>
{
};

// Purchase by a public body.
struct TgCompraGov : TFisObjeto<TgCompraGov>
{
    TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
    double pRedutor = 0.0;
    TtpOperGov tpOperGov = TtpOperGov::togNenhum;

    template <class V>
    static void Campos(V&& v)
    {
        v("tpEnteGov", &TgCompraGov::tpEnteGov);
        v("pRedutor", &TgCompraGov::pRedutor);
        v("tpOperGov", &TgCompraGov::tpOperGov);
    }
};

// One document of an advance payment.
struct TgPagAntecipadoCollectionItem : TFisObjeto<TgPagAntecipadoCollectionItem>
{
    QString refNFe;

    template <class V>
    static void Campos(V&& v)
    {
        v("refNFe", &TgPagAntecipadoCollectionItem::refNFe);
    }
};

class TgPagAntecipadoCollection : public TFisObjectList<TgPagAntecipadoCollectionItem>
{
};

// The identification group.
struct TIde : TFisObjeto<TIde>
{
    int cUF = 0;
    int cNF = 0; // numeric code of the access key; 0 or -1 asks the key builder to draw one
    QString natOp;
    TnfIndicadorPagamento indPag = TnfIndicadorPagamento::ipVista;
    int modelo = 0; // 55 or 65
    int serie = 0;
    int nNF = 0;
    TDateTime dEmi;
    TDateTime dSaiEnt;
    TDateTime hSaiEnt; // time of day only
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    TnfDestinoOperacao idDest = TnfDestinoOperacao::doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TFisTipoImpressao tpImp = TFisTipoImpressao::tiSemGeracao;
    TFisTipoEmissao tpEmis = TFisTipoEmissao::teNormal;
    int cDV = 0; // check digit of the access key; the writer stores it
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    TnfFinalidadeNFe finNFe = TnfFinalidadeNFe::fnNormal;
    TnfConsumidorFinal indFinal = TnfConsumidorFinal::cfNao;
    TnfPresencaComprador indPres = TnfPresencaComprador::pcNao;
    TindIntermed indIntermed = TindIntermed::iiSemOperacao;
    TFisProcessoEmissao procEmi = TFisProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    TDateTime dhCont;
    QString xJust;
    TDateTime dPrevEntrega;
    int cMunFGIBS = 0;
    TtpNFDebito tpNFDebito = TtpNFDebito::tdNenhum;
    TtpNFCredito tpNFCredito = TtpNFCredito::tcNenhum;
    TgCompraGov gCompraGov;
    TgPagAntecipadoCollection gPagAntecipado;

    template <class V>
    static void Campos(V&& v)
    {
        v("cUF", &TIde::cUF);
        v("cNF", &TIde::cNF);
        v("natOp", &TIde::natOp);
        v("indPag", &TIde::indPag);
        v("modelo", &TIde::modelo);
        v("serie", &TIde::serie);
        v("nNF", &TIde::nNF);
        v("dEmi", &TIde::dEmi);
        v("dSaiEnt", &TIde::dSaiEnt);
        v("hSaiEnt", &TIde::hSaiEnt);
        v("tpNF", &TIde::tpNF);
        v("idDest", &TIde::idDest);
        v("cMunFG", &TIde::cMunFG);
        v("NFref", &TIde::NFref);
        v("tpImp", &TIde::tpImp);
        v("tpEmis", &TIde::tpEmis);
        v("cDV", &TIde::cDV);
        v("tpAmb", &TIde::tpAmb);
        v("finNFe", &TIde::finNFe);
        v("indFinal", &TIde::indFinal);
        v("indPres", &TIde::indPres);
        v("indIntermed", &TIde::indIntermed);
        v("procEmi", &TIde::procEmi);
        v("verProc", &TIde::verProc);
        v("dhCont", &TIde::dhCont);
        v("xJust", &TIde::xJust);
        v("dPrevEntrega", &TIde::dPrevEntrega);
        v("cMunFGIBS", &TIde::cMunFGIBS);
        v("tpNFDebito", &TIde::tpNFDebito);
        v("tpNFCredito", &TIde::tpNFCredito);
        v("gCompraGov", &TIde::gCompraGov);
        v("gPagAntecipado", &TIde::gPagAntecipado);
    }
};

// The document. Every group and list exists from construction on (a group the document does not
// use keeps its initial values) and belongs to the document; copying the document copies the
// whole tree. Filling a document that already holds one appends to its lists.
struct TNFe : TFisObjeto<TNFe>
{
    TNFe();

    TinfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    Tcana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;
    Tagropecuario agropecuario;

    template <class V>
    static void Campos(V&& v)
    {
        v("infNFe", &TNFe::infNFe);
        v("Ide", &TNFe::Ide);
        v("Emit", &TNFe::Emit);
        v("Avulsa", &TNFe::Avulsa);
        v("Dest", &TNFe::Dest);
        v("Retirada", &TNFe::Retirada);
        v("Entrega", &TNFe::Entrega);
        v("autXML", &TNFe::autXML);
        v("Det", &TNFe::Det);
        v("Total", &TNFe::Total);
        v("Transp", &TNFe::Transp);
        v("Cobr", &TNFe::Cobr);
        v("pag", &TNFe::pag);
        v("infIntermed", &TNFe::infIntermed);
        v("InfAdic", &TNFe::InfAdic);
        v("exporta", &TNFe::exporta);
        v("compra", &TNFe::compra);
        v("cana", &TNFe::cana);
        v("infNFeSupl", &TNFe::infNFeSupl);
        v("signature", &TNFe::signature);
        v("procNFe", &TNFe::procNFe);
        v("infRespTec", &TNFe::infRespTec);
        v("agropecuario", &TNFe::agropecuario);
    }
};
