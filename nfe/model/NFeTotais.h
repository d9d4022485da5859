/*
 * Groups the document-level data that comes after the items into plain value structs. Each one
 * derives from TFisObjeto over its own type and has a static Campos that passes a visitor each
 * field's name and pointer to member. Members may themselves be groups or lists, so TTotal,
 * TTransp, TCobr, TInfAdic and Tcana form trees that a visitor walks by following those members.
 * Each list is a TFisObjectList of one item type and adds nothing, except TpagCollection, which
 * also holds vTroco. Older groups keep amounts as Currency, while the tax-reform groups, vNFTot
 * and the monthly cane quantities use double initialised to 0.0, so a visitor must handle both
 * types, as well as TDateTime, int, QString and the enumerations.
 */
#pragma once

// The document-level groups that follow the items: totals, transport, billing, payment,
// intermediary, additional information, export, purchase, sugar-cane supply, the supplementary
// NFC-e group and the party responsible for the emitting system.
//
// Classes: TICMSTot, TISSQNtot, TretTrib, TISTot, TgIBSUFTot, TgIBSMunTot, TgIBSTot, TgCBSTot,
// TgMono, TIBSCBSTot, TTotal, TTransporta, TretTransp, TVeiculoNFe, TveicTransp,
// TReboqueCollectionItem, TReboqueCollection, TLacresCollectionItem, TLacresCollection,
// TVolCollectionItem, TVolCollection, TTransp, TFat, TDupCollectionItem, TDupCollection, TCobr,
// TpagCollectionItem, TpagCollection, TinfIntermed, TobsContCollectionItem, TobsContCollection,
// TobsFiscoCollectionItem, TobsFiscoCollection, TprocRefCollectionItem, TprocRefCollection,
// TInfAdic, TExporta, TCompra, TForDiaCollectionItem, TForDiaCollection, TDeducCollectionItem,
// TDeducCollection, Tcana, TinfNFeSupl, TinfRespTec.
//
// Fields are plain public members holding the values as given (the model validates and computes
// nothing); `Campos` names each field in declaration order for the test fixtures that fill and
// compare whole documents.

#include "nfe/model/NFeItens.h"
#include "nfe/model/codes/ConversaoNFeIde.h"

// ICMS totals of the document, as the builder or reader gives them: the model sums nothing.
struct TICMSTot : TFisObjeto<TICMSTot>
{
    // Every field is a Currency left at its default value. The three qBC fields use the same type
    // as the amounts, so a visitor cannot tell quantities from values by type here.
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
    Currency vFCP;
    Currency vBCST;
    Currency vST;
    Currency vFCPST;
    Currency vFCPSTRet;
    Currency vProd;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vII;
    Currency vIPI;
    Currency vIPIDevol;
    Currency vPIS;
    Currency vCOFINS;
    Currency vOutro;
    Currency vNF;
    Currency vTotTrib;
    Currency vICMSMono;
    Currency vICMSMonoReten;
    Currency vICMSMonoRet;
    Currency qBCMono;
    Currency qBCMonoReten;
    Currency qBCMonoRet;

    // Campos is static and takes only the visitor, so the field list can be walked without any
    // TICMSTot object. The visitor gets pointers to members and applies them to whichever instance
    // it fills or compares.
    template <class V>
    static void Campos(V&& v)
    {
        v("vBC", &TICMSTot::vBC);
        v("vICMS", &TICMSTot::vICMS);
        v("vICMSDeson", &TICMSTot::vICMSDeson);
        v("vFCPUFDest", &TICMSTot::vFCPUFDest);
        v("vICMSUFDest", &TICMSTot::vICMSUFDest);
        v("vICMSUFRemet", &TICMSTot::vICMSUFRemet);
        v("vFCP", &TICMSTot::vFCP);
        v("vBCST", &TICMSTot::vBCST);
        v("vST", &TICMSTot::vST);
        v("vFCPST", &TICMSTot::vFCPST);
        v("vFCPSTRet", &TICMSTot::vFCPSTRet);
        v("vProd", &TICMSTot::vProd);
        v("vFrete", &TICMSTot::vFrete);
        v("vSeg", &TICMSTot::vSeg);
        v("vDesc", &TICMSTot::vDesc);
        v("vII", &TICMSTot::vII);
        v("vIPI", &TICMSTot::vIPI);
        v("vIPIDevol", &TICMSTot::vIPIDevol);
        v("vPIS", &TICMSTot::vPIS);
        v("vCOFINS", &TICMSTot::vCOFINS);
        v("vOutro", &TICMSTot::vOutro);
        v("vNF", &TICMSTot::vNF);
        v("vTotTrib", &TICMSTot::vTotTrib);
        v("vICMSMono", &TICMSTot::vICMSMono);
        v("vICMSMonoReten", &TICMSTot::vICMSMonoReten);
        v("vICMSMonoRet", &TICMSTot::vICMSMonoRet);
        v("qBCMono", &TICMSTot::qBCMono);
        v("qBCMonoReten", &TICMSTot::qBCMonoReten);
        v("qBCMonoRet", &TICMSTot::qBCMonoRet);
    }
};

// ISSQN totals.
struct TISSQNtot : TFisObjeto<TISSQNtot>
{
    Currency vServ;
    Currency vBC;
    Currency vISS;
    Currency vPIS;
    Currency vCOFINS;
    // The competence date is a TDateTime left at its default. Every other field before cRegTrib is
    // a Currency.
    TDateTime dCompet;
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    TRegTribISSQN cRegTrib = TRegTribISSQN::RTISSMicroempresaMunicipal; // the enumeration's first member, not the "none" value

    template <class V>
    static void Campos(V&& v)
    {
        v("vServ", &TISSQNtot::vServ);
        v("vBC", &TISSQNtot::vBC);
        v("vISS", &TISSQNtot::vISS);
        v("vPIS", &TISSQNtot::vPIS);
        v("vCOFINS", &TISSQNtot::vCOFINS);
        v("dCompet", &TISSQNtot::dCompet);
        v("vDeducao", &TISSQNtot::vDeducao);
        v("vOutro", &TISSQNtot::vOutro);
        v("vDescIncond", &TISSQNtot::vDescIncond);
        v("vDescCond", &TISSQNtot::vDescCond);
        v("vISSRet", &TISSQNtot::vISSRet);
        v("cRegTrib", &TISSQNtot::cRegTrib);
    }
};

// Withholdings.
struct TretTrib : TFisObjeto<TretTrib>
{
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vBCIRRF;
    Currency vIRRF;
    Currency vBCRetPrev;
    Currency vRetPrev;

    template <class V>
    static void Campos(V&& v)
    {
        v("vRetPIS", &TretTrib::vRetPIS);
        v("vRetCOFINS", &TretTrib::vRetCOFINS);
        v("vRetCSLL", &TretTrib::vRetCSLL);
        v("vBCIRRF", &TretTrib::vBCIRRF);
        v("vIRRF", &TretTrib::vIRRF);
        v("vBCRetPrev", &TretTrib::vBCRetPrev);
        v("vRetPrev", &TretTrib::vRetPrev);
    }
};

// Selective-tax total.
struct TISTot : TFisObjeto<TISTot>
{
    // Tax-reform amounts are plain doubles set to 0.0 rather than Currency, so any rounding is
    // left to whoever fills or writes them.
    double vIS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vIS", &TISTot::vIS);
    }
};

// IBS totals of the state.
struct TgIBSUFTot : TFisObjeto<TgIBSUFTot>
{
    // The state group has the same two leading fields as the municipal group but is a separate
    // type rather than a template. Its third key is "vIBSUF", not "vIBSMun".
    double vDif = 0.0;
    double vDevTrib = 0.0;
    double vIBSUF = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vDif", &TgIBSUFTot::vDif);
        v("vDevTrib", &TgIBSUFTot::vDevTrib);
        v("vIBSUF", &TgIBSUFTot::vIBSUF);
    }
};

// IBS totals of the municipality.
struct TgIBSMunTot : TFisObjeto<TgIBSMunTot>
{
    // Same layout as TgIBSUFTot, with vIBSMun as its own total. Campos reports the two shared
    // fields under the same names in both groups.
    double vDif = 0.0;
    double vDevTrib = 0.0;
    double vIBSMun = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vDif", &TgIBSMunTot::vDif);
        v("vDevTrib", &TgIBSMunTot::vDevTrib);
        v("vIBSMun", &TgIBSMunTot::vIBSMun);
    }
};

// IBS totals.
struct TgIBSTot : TFisObjeto<TgIBSTot>
{
    // The state and municipal subgroups are held by value beside vIBS, and nothing links them. For
    // example, vIBSUF 10.0 and vIBSMun 5.0 leave vIBS at 0.0 unless the caller sets 15.0.
    TgIBSUFTot gIBSUFTot;
    TgIBSMunTot gIBSMunTot;
    double vIBS = 0.0;
    double vCredPres = 0.0;
    double vCredPresCondSus = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("gIBSUFTot", &TgIBSTot::gIBSUFTot);
        v("gIBSMunTot", &TgIBSTot::gIBSMunTot);
        v("vIBS", &TgIBSTot::vIBS);
        v("vCredPres", &TgIBSTot::vCredPres);
        v("vCredPresCondSus", &TgIBSTot::vCredPresCondSus);
    }
};

// CBS totals.
struct TgCBSTot : TFisObjeto<TgCBSTot>
{
    // Unlike IBS, CBS has no state or municipal split, so its deferral and return fields sit
    // directly in this group.
    double vDif = 0.0;
    double vDevTrib = 0.0;
    double vCBS = 0.0;
    double vCredPres = 0.0;
    double vCredPresCondSus = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vDif", &TgCBSTot::vDif);
        v("vDevTrib", &TgCBSTot::vDevTrib);
        v("vCBS", &TgCBSTot::vCBS);
        v("vCredPres", &TgCBSTot::vCredPres);
        v("vCredPresCondSus", &TgCBSTot::vCredPresCondSus);
    }
};

// Single-phase fuel totals.
struct TgMono : TFisObjeto<TgMono>
{
    // Six independent doubles, an IBS and a CBS value for each of three single-phase cases. Each
    // field is set and reported on its own.
    double vIBSMono = 0.0;
    double vCBSMono = 0.0;
    double vIBSMonoReten = 0.0;
    double vCBSMonoReten = 0.0;
    double vIBSMonoRet = 0.0;
    double vCBSMonoRet = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vIBSMono", &TgMono::vIBSMono);
        v("vCBSMono", &TgMono::vCBSMono);
        v("vIBSMonoReten", &TgMono::vIBSMonoReten);
        v("vCBSMonoReten", &TgMono::vCBSMonoReten);
        v("vIBSMonoRet", &TgMono::vIBSMonoRet);
        v("vCBSMonoRet", &TgMono::vCBSMonoRet);
    }
};

// IBS/CBS totals.
struct TIBSCBSTot : TFisObjeto<TIBSCBSTot>
{
    // The base is a double beside three nested groups and gEstornoCred, all held by value. A
    // default TIBSCBSTot therefore carries every subgroup at its defaults.
    double vBCIBSCBS = 0.0;
    TgIBSTot gIBS;
    TgCBSTot gCBS;
    TgMono gMono;
    TgEstornoCred gEstornoCred;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBCIBSCBS", &TIBSCBSTot::vBCIBSCBS);
        v("gIBS", &TIBSCBSTot::gIBS);
        v("gCBS", &TIBSCBSTot::gCBS);
        v("gMono", &TIBSCBSTot::gMono);
        v("gEstornoCred", &TIBSCBSTot::gEstornoCred);
    }
};

// The document totals.
struct TTotal : TFisObjeto<TTotal>
{
    // All five groups are members by value. Copying a TTotal copies every nested total, and none
    // of them can be absent, only left at defaults.
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    TISTot ISTot;
    TIBSCBSTot IBSCBSTot;
    // Kept apart from ICMSTot.vNF and typed as double like the other reform fields. Setting one
    // does not change the other.
    double vNFTot = 0.0; // total of the document with the tax-reform taxes

    template <class V>
    static void Campos(V&& v)
    {
        v("ICMSTot", &TTotal::ICMSTot);
        v("ISSQNtot", &TTotal::ISSQNtot);
        v("retTrib", &TTotal::retTrib);
        v("ISTot", &TTotal::ISTot);
        v("IBSCBSTot", &TTotal::IBSCBSTot);
        v("vNFTot", &TTotal::vNFTot);
    }
};

// The carrier.
struct TTransporta : TFisObjeto<TTransporta>
{
    // One string holds either a CNPJ or a CPF, and Campos reports it under the single key
    // "CNPJCPF".
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJCPF", &TTransporta::CNPJCPF);
        v("xNome", &TTransporta::xNome);
        v("IE", &TTransporta::IE);
        v("xEnder", &TTransporta::xEnder);
        v("xMun", &TTransporta::xMun);
        v("UF", &TTransporta::UF);
    }
};

// ICMS withheld on transport.
struct TretTransp : TFisObjeto<TretTransp>
{
    // The base, rate and withheld value are all Currency, so the rate pICMSRet uses the money type
    // too. No field here is derived from another.
    Currency vServ;
    Currency vBCRet;
    Currency pICMSRet;
    Currency vICMSRet;
    QString CFOP;
    // The municipality code is an int defaulting to 0, while CFOP above is kept as text.
    int cMunFG = 0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vServ", &TretTransp::vServ);
        v("vBCRet", &TretTransp::vBCRet);
        v("pICMSRet", &TretTransp::pICMSRet);
        v("vICMSRet", &TretTransp::vICMSRet);
        v("CFOP", &TretTransp::CFOP);
        v("cMunFG", &TretTransp::cMunFG);
    }
};

// A vehicle (TveicTransp) or a trailer (TReboqueCollectionItem).
template <class T>
struct TVeiculoNFe : TFisObjeto<T>
{
    // Inside the template, &TVeiculoNFe::placa names the member of the base TVeiculoNFe<T>.
    // TveicTransp and TReboqueCollectionItem therefore share one field list and one Campos.
    QString placa;
    QString UF;
    QString RNTC;

    template <class V>
    static void Campos(V&& v)
    {
        v("placa", &TVeiculoNFe::placa);
        v("UF", &TVeiculoNFe::UF);
        v("RNTC", &TVeiculoNFe::RNTC);
    }
};

// An empty subclass whose only role is to give the vehicle its own TFisObjeto parameter, distinct
// from the trailer's.
struct TveicTransp : TVeiculoNFe<TveicTransp>
{
};

// Same three fields as the vehicle, but a separate type so that it can be the item of
// TReboqueCollection.
struct TReboqueCollectionItem : TVeiculoNFe<TReboqueCollectionItem>
{
};

// A list of trailers with no fields of its own.
class TReboqueCollection : public TFisObjectList<TReboqueCollectionItem>
{
};

// A seal of a volume.
struct TLacresCollectionItem : TFisObjeto<TLacresCollectionItem>
{
    QString nLacre;

    template <class V>
    static void Campos(V&& v)
    {
        v("nLacre", &TLacresCollectionItem::nLacre);
    }
};

class TLacresCollection : public TFisObjectList<TLacresCollectionItem>
{
};

// A volume carried.
struct TVolCollectionItem : TFisObjeto<TVolCollectionItem>
{
    // The count is an int and both weights are Currency. The seals are a nested list, so each
    // volume owns its own TLacresCollection.
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    Currency pesoL;
    Currency pesoB;
    TLacresCollection Lacres;

    template <class V>
    static void Campos(V&& v)
    {
        v("qVol", &TVolCollectionItem::qVol);
        v("esp", &TVolCollectionItem::esp);
        v("marca", &TVolCollectionItem::marca);
        v("nVol", &TVolCollectionItem::nVol);
        v("pesoL", &TVolCollectionItem::pesoL);
        v("pesoB", &TVolCollectionItem::pesoB);
        v("Lacres", &TVolCollectionItem::Lacres);
    }
};

class TVolCollection : public TFisObjectList<TVolCollectionItem>
{
};

// Transport.
struct TTransp : TFisObjeto<TTransp>
{
    // A default TTransp starts with the carrier group, the withholding group and the vehicle group
    // at their own defaults. The two lists start empty.
    TnfModalidadeFrete modFrete = TnfModalidadeFrete::mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    // Volumes and trailers are separate lists. A volume's seals live inside its item, not here.
    TVolCollection Vol;
    TReboqueCollection Reboque;
    QString vagao;
    QString balsa;

    template <class V>
    static void Campos(V&& v)
    {
        v("modFrete", &TTransp::modFrete);
        v("Transporta", &TTransp::Transporta);
        v("retTransp", &TTransp::retTransp);
        v("veicTransp", &TTransp::veicTransp);
        v("Vol", &TTransp::Vol);
        v("Reboque", &TTransp::Reboque);
        v("vagao", &TTransp::vagao);
        v("balsa", &TTransp::balsa);
    }
};

// The invoice of a sale on credit.
struct TFat : TFisObjeto<TFat>
{
    QString nFat;
    // The three amounts are independent. With vOrig 100 and vDesc 10, vLiq stays at whatever was
    // set, not 90.
    Currency vOrig;
    Currency vDesc;
    Currency vLiq;

    template <class V>
    static void Campos(V&& v)
    {
        v("nFat", &TFat::nFat);
        v("vOrig", &TFat::vOrig);
        v("vDesc", &TFat::vDesc);
        v("vLiq", &TFat::vLiq);
    }
};

// An instalment.
struct TDupCollectionItem : TFisObjeto<TDupCollectionItem>
{
    QString nDup;
    // The due date is a TDateTime. The instalments are not checked against Fat.vLiq in either
    // order or sum.
    TDateTime dVenc;
    Currency vDup;

    template <class V>
    static void Campos(V&& v)
    {
        v("nDup", &TDupCollectionItem::nDup);
        v("dVenc", &TDupCollectionItem::dVenc);
        v("vDup", &TDupCollectionItem::vDup);
    }
};

class TDupCollection : public TFisObjectList<TDupCollectionItem>
{
};

// Billing.
struct TCobr : TFisObjeto<TCobr>
{
    // The invoice is a single group by value and the instalments are a list, so billing always has
    // a Fat, possibly left at defaults.
    TFat Fat;
    TDupCollection Dup;

    template <class V>
    static void Campos(V&& v)
    {
        v("Fat", &TCobr::Fat);
        v("Dup", &TCobr::Dup);
    }
};

// One payment (detPag).
struct TpagCollectionItem : TFisObjeto<TpagCollectionItem>
{
    TnfIndicadorPagamento indPag = TnfIndicadorPagamento::ipNenhum; // not the enumeration's first member
    // A new payment starts as cash. tpIntegra and tBand start at their not-informed values.
    TnfFormaPagamento tPag = TnfFormaPagamento::fpDinheiro;
    QString xPag;
    Currency vPag;
    TtpIntegra tpIntegra = TtpIntegra::tiNaoInformado;
    QString CNPJ; // of the card acquirer
    TnfBandeiraCartao tBand = bcNaoInformado; // 255: not informed
    QString cAut;
    TDateTime dPag;
    QString CNPJPag;
    QString UFPag;
    QString CNPJReceb;
    QString idTermPag;

    template <class V>
    static void Campos(V&& v)
    {
        v("indPag", &TpagCollectionItem::indPag);
        v("tPag", &TpagCollectionItem::tPag);
        v("xPag", &TpagCollectionItem::xPag);
        v("vPag", &TpagCollectionItem::vPag);
        v("tpIntegra", &TpagCollectionItem::tpIntegra);
        v("CNPJ", &TpagCollectionItem::CNPJ);
        v("tBand", &TpagCollectionItem::tBand);
        v("cAut", &TpagCollectionItem::cAut);
        v("dPag", &TpagCollectionItem::dPag);
        v("CNPJPag", &TpagCollectionItem::CNPJPag);
        v("UFPag", &TpagCollectionItem::UFPag);
        v("CNPJReceb", &TpagCollectionItem::CNPJReceb);
        v("idTermPag", &TpagCollectionItem::idTermPag);
    }
};

// The payments; the one list with a field of its own.
class TpagCollection : public TFisObjectList<TpagCollectionItem>
{
public:
    // The change amount belongs to the list, not to any item. Assign copies the whole object
    // through copy assignment, so vTroco and the items move together.
    Currency vTroco; // change given

    // Copies vTroco and the items.
    void Assign(const TpagCollection& Source) { *this = Source; }

    // Campos lists only vTroco, so a visitor that reaches this list through Campos sees only the
    // change field. The items are reached as list elements.
    template <class V>
    static void Campos(V&& v)
    {
        v("vTroco", &TpagCollection::vTroco);
    }
};

// The intermediary of the sale.
struct TinfIntermed : TFisObjeto<TinfIntermed>
{
    // The intermediary's CNPJ and its registration id are plain strings, both kept as given.
    QString CNPJ;
    QString idCadIntTran;

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJ", &TinfIntermed::CNPJ);
        v("idCadIntTran", &TinfIntermed::idCadIntTran);
    }
};

// Contributor and tax-office observations share the TobsItemNFe layout but are distinct item
// types, so their lists are distinct types too.
struct TobsContCollectionItem : TobsItemNFe<TobsContCollectionItem>
{
};

class TobsContCollection : public TFisObjectList<TobsContCollectionItem>
{
};

struct TobsFiscoCollectionItem : TobsItemNFe<TobsFiscoCollectionItem>
{
};

class TobsFiscoCollection : public TFisObjectList<TobsFiscoCollectionItem>
{
};

// A referenced process.
struct TprocRefCollectionItem : TFisObjeto<TprocRefCollectionItem>
{
    QString nProc;
    // A new referenced process defaults to ipSEFAZ with no act type (taNenhum).
    TnfIndicadorProcesso indProc = TnfIndicadorProcesso::ipSEFAZ;
    TtpAto tpAto = TtpAto::taNenhum;

    template <class V>
    static void Campos(V&& v)
    {
        v("nProc", &TprocRefCollectionItem::nProc);
        v("indProc", &TprocRefCollectionItem::indProc);
        v("tpAto", &TprocRefCollectionItem::tpAto);
    }
};

class TprocRefCollection : public TFisObjectList<TprocRefCollectionItem>
{
};

// Additional information.
struct TInfAdic : TFisObjeto<TInfAdic>
{
    // Two free texts sit beside three lists. Each list starts empty and is independent of the
    // texts.
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;

    template <class V>
    static void Campos(V&& v)
    {
        v("infAdFisco", &TInfAdic::infAdFisco);
        v("infCpl", &TInfAdic::infCpl);
        v("obsCont", &TInfAdic::obsCont);
        v("obsFisco", &TInfAdic::obsFisco);
        v("procRef", &TInfAdic::procRef);
    }
};

// Export.
struct TExporta : TFisObjeto<TExporta>
{
    // Five location strings, all kept as given. Only UFembarq and UFSaidaPais hold state
    // abbreviations by their names.
    QString UFembarq;
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;

    template <class V>
    static void Campos(V&& v)
    {
        v("UFembarq", &TExporta::UFembarq);
        v("xLocEmbarq", &TExporta::xLocEmbarq);
        v("UFSaidaPais", &TExporta::UFSaidaPais);
        v("xLocExporta", &TExporta::xLocExporta);
        v("xLocDespacho", &TExporta::xLocDespacho);
    }
};

// Purchase.
struct TCompra : TFisObjeto<TCompra>
{
    QString xNEmp;
    QString xPed;
    QString xCont;

    template <class V>
    static void Campos(V&& v)
    {
        v("xNEmp", &TCompra::xNEmp);
        v("xPed", &TCompra::xPed);
        v("xCont", &TCompra::xCont);
    }
};

// A daily sugar-cane supply.
struct TForDiaCollectionItem : TFisObjeto<TForDiaCollectionItem>
{
    // The day is an int defaulting to 0 and the quantity is a Currency, unlike the monthly totals
    // in Tcana, which are doubles.
    int dia = 0;
    Currency qtde;

    template <class V>
    static void Campos(V&& v)
    {
        v("dia", &TForDiaCollectionItem::dia);
        v("qtde", &TForDiaCollectionItem::qtde);
    }
};

class TForDiaCollection : public TFisObjectList<TForDiaCollectionItem>
{
};

// A deduction from the sugar-cane supply.
struct TDeducCollectionItem : TFisObjeto<TDeducCollectionItem>
{
    // A deduction pairs a description with a Currency amount.
    QString xDed;
    Currency vDed;

    template <class V>
    static void Campos(V&& v)
    {
        v("xDed", &TDeducCollectionItem::xDed);
        v("vDed", &TDeducCollectionItem::vDed);
    }
};

class TDeducCollection : public TFisObjectList<TDeducCollectionItem>
{
};

// Sugar-cane supply; the monthly quantities are Double.
struct Tcana : TFisObjeto<Tcana>
{
    QString safra;
    QString ref;
    TForDiaCollection fordia;
    // The three totals are independent doubles and are not derived from fordia. For example, days
    // with 10 and 15 leave qTotMes at 0.0 unless it is set to 25.
    double qTotMes = 0.0;
    double qTotAnt = 0.0;
    double qTotGer = 0.0;
    TDeducCollection deduc;
    // None of the three amounts is computed. Deductions of 20 and 30 leave vTotDed unchanged
    // rather than 50, and vLiqFor is not vFor minus vTotDed unless set that way.
    Currency vFor;
    Currency vTotDed;
    Currency vLiqFor;

    template <class V>
    static void Campos(V&& v)
    {
        v("safra", &Tcana::safra);
        v("ref", &Tcana::ref);
        v("fordia", &Tcana::fordia);
        v("qTotMes", &Tcana::qTotMes);
        v("qTotAnt", &Tcana::qTotAnt);
        v("qTotGer", &Tcana::qTotGer);
        v("deduc", &Tcana::deduc);
        v("vFor", &Tcana::vFor);
        v("vTotDed", &Tcana::vTotDed);
        v("vLiqFor", &Tcana::vLiqFor);
    }
};

// The supplementary NFC-e group.
struct TinfNFeSupl : TFisObjeto<TinfNFeSupl>
{
    // Both strings are stored as given for the NFC-e. Nothing here builds the QR code or the URL.
    QString qrCode;
    QString urlChave;

    template <class V>
    static void Campos(V&& v)
    {
        v("qrCode", &TinfNFeSupl::qrCode);
        v("urlChave", &TinfNFeSupl::urlChave);
    }
};

// The party responsible for the emitting system.
struct TinfRespTec : TFisObjeto<TinfRespTec>
{
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    // The CSRT id is an int defaulting to 0, stored beside the hash field that the writer fills.
    int idCSRT = 0;
    QString hashCSRT; // the writer computes it

    template <class V>
    static void Campos(V&& v)
    {
        v("CNPJ", &TinfRespTec::CNPJ);
        v("xContato", &TinfRespTec::xContato);
        v("email", &TinfRespTec::email);
        v("fone", &TinfRespTec::fone);
        v("idCSRT", &TinfRespTec::idCSRT);
        v("hashCSRT", &TinfRespTec::hashCSRT);
    }
};
