/*
 * Models the taxes of one invoice item as a tree of plain aggregates. TImposto holds one instance
 * of each tax group by value. TIBSCBS nests further groups down to TgDif, TgDevTrib and TgRed, and
 * each of TgIBSUF, TgIBSMun and TgCBS holds its own separate copy of those three. Every struct
 * derives from TFisObjeto instantiated with itself and has a static template Campos, which calls a
 * visitor once per field with a name string and a pointer to that member. For a nested group the
 * visitor receives a pointer to the whole group, so an inner field is reached only through the
 * inner type's own Campos.
 */
#pragma once

// The taxes of one item: ICMS, IPI, import tax, PIS and COFINS with their substitution groups,
// ISSQN, the destination state's ICMS share, and the tax-reform groups of IS, IBS and CBS. The
// older taxes hold money and rates as Currency, the tax-reform groups as Double.
//
// Classes: TICMS, TIPI, TII, TPIS, TPISST, TCOFINS, TCOFINSST, TISSQN, TICMSUFDest, TgIS, TgDif,
// TgDevTrib, TgRed, TgIBSUF, TgIBSMun, TgCBS, TgTribRegular, TgTribCompraGov, TgIBSCBS,
// TgMonoPadrao, TgMonoReten, TgMonoRet, TgMonoDif, TgIBSCBSMono, TgTransfCred, TgAjusteCompet,
// TgEstornoCred, TgIBSCBSCredPres, TgCredPresOper, TCredPresIBSZFM, TIBSCBS, TImposto.
//
// Fields are plain public members holding the values as given (the model validates and computes
// nothing); `Campos` names each field in declaration order for the test fixtures that fill and
// compare whole documents.

#include <QString>

#include "nfe/model/TFisObjectList.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// One record for every ICMS situation, normal CST and Simples Nacional CSOSN alike.
struct TICMS : TFisObjeto<TICMS>
{
    // orig, CST, CSOSN and the base modes start at fixed enumerators, so a new TICMS already
    // carries these values. No flag tells a field left at its default from one set to the same
    // value, so a filler must overwrite every field that applies.
    TOrigemMercadoria orig = TOrigemMercadoria::oeNacional;
    // CST and CSOSN both start at their empty enumerators whatever regime the item falls under,
    // and the record holds the two independently of each other.
    TCSTIcms CST = TCSTIcms::cstVazio;
    TCSOSNIcms CSOSN = TCSOSNIcms::csosnVazio;
    TnfDeterminacaoBaseIcms modBC = TnfDeterminacaoBaseIcms::dbiMargemValorAgregado;
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    // The substitution base mode has its own enumeration type and its own default,
    // dbisPrecoTabelado, separate from modBC's dbiMargemValorAgregado.
    TnfDeterminacaoBaseIcmsST modBCST = TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado;
    Currency pMVAST;
    Currency pRedBCST;
    Currency vBCST;
    Currency pICMSST;
    Currency vICMSST;
    QString UFST;
    Currency pBCOp;
    Currency vBCSTRet;
    Currency vICMSSTRet;
    // The ordinary relief reason and motDesICMSST further down share the enumeration
    // TnfMotivoDesoneracaoICMS and the same default, mdiTaxi.
    TnfMotivoDesoneracaoICMS motDesICMS = TnfMotivoDesoneracaoICMS::mdiTaxi;
    Currency pCredSN;
    Currency vCredICMSSN;
    Currency vBCSTDest;
    Currency vICMSSTDest;
    Currency vICMSDeson;
    Currency vICMSOp;
    Currency pDif;
    Currency vICMSDif;
    Currency vBCFCP;
    Currency pFCP;
    Currency vFCP;
    Currency vBCFCPST;
    Currency pFCPST;
    Currency vFCPST;
    Currency vBCFCPSTRet;
    Currency pFCPSTRet;
    Currency vFCPSTRet;
    Currency pST;
    Currency pRedBCEfet;
    Currency vBCEfet;
    Currency pICMSEfet;
    Currency vICMSEfet;
    Currency vICMSSubstituto;
    Currency vICMSSTDeson;
    TnfMotivoDesoneracaoICMS motDesICMSST = TnfMotivoDesoneracaoICMS::mdiTaxi;
    Currency pFCPDif;
    Currency vFCPDif;
    Currency vFCPEfet;
    // The three single-phase blocks (Mono, MonoReten, MonoRet) each hold an adRem, a v and a qBC
    // field, all as Currency. Each block is declared, and visited in Campos, in that same order.
    Currency adRemICMS;
    Currency vICMSMono;
    Currency qBCMono;
    Currency adRemICMSReten;
    Currency vICMSMonoReten;
    Currency qBCMonoReten;
    Currency pRedAdRem;
    // Starts at motTranspColetivo, so an item with no reduction still holds that enumerator.
    TmotRedAdRem motRedAdRem = TmotRedAdRem::motTranspColetivo;
    Currency vICMSMonoOp;
    Currency vICMSMonoDif;
    Currency adRemICMSRet;
    Currency vICMSMonoRet;
    Currency qBCMonoRet;
    // TIndicadorEx is the same enumeration used by TIBSCBS::indDoacao and TProd::indBemMovelUsado,
    // and all three start at tieNenhum.
    TIndicadorEx indDeduzDeson = TIndicadorEx::tieNenhum;
    QString cBenefRBC;

    // The visitor sees only what this list names, so a field added to the struct without a
    // matching line here is skipped by every visitor. The 62 lines below mirror the 62 fields one
    // for one, each key spelled as its member.
    template <class V>
    static void Campos(V&& v)
    {
        v("orig", &TICMS::orig);
        v("CST", &TICMS::CST);
        v("CSOSN", &TICMS::CSOSN);
        v("modBC", &TICMS::modBC);
        v("pRedBC", &TICMS::pRedBC);
        v("vBC", &TICMS::vBC);
        v("pICMS", &TICMS::pICMS);
        v("vICMS", &TICMS::vICMS);
        v("modBCST", &TICMS::modBCST);
        v("pMVAST", &TICMS::pMVAST);
        v("pRedBCST", &TICMS::pRedBCST);
        v("vBCST", &TICMS::vBCST);
        v("pICMSST", &TICMS::pICMSST);
        v("vICMSST", &TICMS::vICMSST);
        v("UFST", &TICMS::UFST);
        v("pBCOp", &TICMS::pBCOp);
        v("vBCSTRet", &TICMS::vBCSTRet);
        v("vICMSSTRet", &TICMS::vICMSSTRet);
        v("motDesICMS", &TICMS::motDesICMS);
        v("pCredSN", &TICMS::pCredSN);
        v("vCredICMSSN", &TICMS::vCredICMSSN);
        v("vBCSTDest", &TICMS::vBCSTDest);
        v("vICMSSTDest", &TICMS::vICMSSTDest);
        v("vICMSDeson", &TICMS::vICMSDeson);
        v("vICMSOp", &TICMS::vICMSOp);
        v("pDif", &TICMS::pDif);
        v("vICMSDif", &TICMS::vICMSDif);
        v("vBCFCP", &TICMS::vBCFCP);
        v("pFCP", &TICMS::pFCP);
        v("vFCP", &TICMS::vFCP);
        v("vBCFCPST", &TICMS::vBCFCPST);
        v("pFCPST", &TICMS::pFCPST);
        v("vFCPST", &TICMS::vFCPST);
        v("vBCFCPSTRet", &TICMS::vBCFCPSTRet);
        v("pFCPSTRet", &TICMS::pFCPSTRet);
        v("vFCPSTRet", &TICMS::vFCPSTRet);
        v("pST", &TICMS::pST);
        v("pRedBCEfet", &TICMS::pRedBCEfet);
        v("vBCEfet", &TICMS::vBCEfet);
        v("pICMSEfet", &TICMS::pICMSEfet);
        v("vICMSEfet", &TICMS::vICMSEfet);
        v("vICMSSubstituto", &TICMS::vICMSSubstituto);
        v("vICMSSTDeson", &TICMS::vICMSSTDeson);
        v("motDesICMSST", &TICMS::motDesICMSST);
        v("pFCPDif", &TICMS::pFCPDif);
        v("vFCPDif", &TICMS::vFCPDif);
        v("vFCPEfet", &TICMS::vFCPEfet);
        v("adRemICMS", &TICMS::adRemICMS);
        v("vICMSMono", &TICMS::vICMSMono);
        v("qBCMono", &TICMS::qBCMono);
        v("adRemICMSReten", &TICMS::adRemICMSReten);
        v("vICMSMonoReten", &TICMS::vICMSMonoReten);
        v("qBCMonoReten", &TICMS::qBCMonoReten);
        v("pRedAdRem", &TICMS::pRedAdRem);
        v("motRedAdRem", &TICMS::motRedAdRem);
        v("vICMSMonoOp", &TICMS::vICMSMonoOp);
        v("vICMSMonoDif", &TICMS::vICMSMonoDif);
        v("adRemICMSRet", &TICMS::adRemICMSRet);
        v("vICMSMonoRet", &TICMS::vICMSMonoRet);
        v("qBCMonoRet", &TICMS::qBCMonoRet);
        v("indDeduzDeson", &TICMS::indDeduzDeson);
        v("cBenefRBC", &TICMS::cBenefRBC);
    }
};

// IPI of the item.
struct TIPI : TFisObjeto<TIPI>
{
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    // The seal count is a plain int starting at 0, while the other IPI quantities, qUnid and
    // vUnid, are Currency.
    int qSelo = 0;
    QString cEnq;
    // Starts at ipi00 and not at an empty enumerator, so an untouched TIPI already reports that
    // CST.
    TnfCstIpi CST = TnfCstIpi::ipi00;
    Currency vBC;
    Currency qUnid;
    Currency vUnid;
    Currency pIPI;
    Currency vIPI;

    template <class V>
    static void Campos(V&& v)
    {
        v("clEnq", &TIPI::clEnq);
        v("CNPJProd", &TIPI::CNPJProd);
        v("cSelo", &TIPI::cSelo);
        v("qSelo", &TIPI::qSelo);
        v("cEnq", &TIPI::cEnq);
        v("CST", &TIPI::CST);
        v("vBC", &TIPI::vBC);
        v("qUnid", &TIPI::qUnid);
        v("vUnid", &TIPI::vUnid);
        v("pIPI", &TIPI::pIPI);
        v("vIPI", &TIPI::vIPI);
    }
};

// Import tax of the item (the base is spelled vBc).
struct TII : TFisObjeto<TII>
{
    Currency vBc;
    Currency vDespAdu;
    Currency vII;
    Currency vIOF;

    template <class V>
    static void Campos(V&& v)
    {
        // The key keeps the member's lower-case "vBc". TPISST uses the same spelling, while
        // TCOFINSST and the other groups use "vBC", so a fixture must match each group's own case.
        v("vBc", &TII::vBc);
        v("vDespAdu", &TII::vDespAdu);
        v("vII", &TII::vII);
        v("vIOF", &TII::vIOF);
    }
};

// PIS of the item.
struct TPIS : TFisObjeto<TPIS>
{
    // PIS starts at pis01 and COFINS at cof01, so both groups report a code even when never
    // filled.
    TCSTPis CST = TCSTPis::pis01;
    Currency vBC;
    Currency pPIS;
    Currency vPIS;
    Currency qBCProd;
    Currency vAliqProd;

    template <class V>
    static void Campos(V&& v)
    {
        v("CST", &TPIS::CST);
        v("vBC", &TPIS::vBC);
        v("pPIS", &TPIS::pPIS);
        v("vPIS", &TPIS::vPIS);
        // Here qBCProd comes before vAliqProd. TCOFINS instead lists vBCProd, vAliqProd and then
        // qBCProd, so code that walks the two groups side by side must pair fields by name, not by
        // position.
        v("qBCProd", &TPIS::qBCProd);
        v("vAliqProd", &TPIS::vAliqProd);
    }
};

// PIS under tax substitution.
struct TPISST : TFisObjeto<TPISST>
{
    Currency vBc;
    // Spelled "pPis" here, against "pPIS" in TPIS and "pCOFINS" in TCOFINSST; the Campos key
    // follows that spelling.
    Currency pPis;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vPIS;
    // Starts at ispNenhum; TCOFINSST's indSomaCOFINSST likewise starts at iscNenhum.
    TIndSomaPISST indSomaPISST = TIndSomaPISST::ispNenhum;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBc", &TPISST::vBc);
        v("pPis", &TPISST::pPis);
        v("qBCProd", &TPISST::qBCProd);
        v("vAliqProd", &TPISST::vAliqProd);
        v("vPIS", &TPISST::vPIS);
        v("indSomaPISST", &TPISST::indSomaPISST);
    }
};

// COFINS of the item; it has both vBCProd and qBCProd.
struct TCOFINS : TFisObjeto<TCOFINS>
{
    TCSTCofins CST = TCSTCofins::cof01;
    Currency vBC;
    Currency pCOFINS;
    Currency vCOFINS;
    Currency vBCProd;
    Currency vAliqProd;
    Currency qBCProd;

    template <class V>
    static void Campos(V&& v)
    {
        v("CST", &TCOFINS::CST);
        v("vBC", &TCOFINS::vBC);
        v("pCOFINS", &TCOFINS::pCOFINS);
        v("vCOFINS", &TCOFINS::vCOFINS);
        v("vBCProd", &TCOFINS::vBCProd);
        v("vAliqProd", &TCOFINS::vAliqProd);
        v("qBCProd", &TCOFINS::qBCProd);
    }
};

// COFINS under tax substitution.
struct TCOFINSST : TFisObjeto<TCOFINSST>
{
    Currency vBC;
    Currency pCOFINS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCOFINS;
    TIndSomaCOFINSST indSomaCOFINSST = TIndSomaCOFINSST::iscNenhum;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBC", &TCOFINSST::vBC);
        v("pCOFINS", &TCOFINSST::pCOFINS);
        v("qBCProd", &TCOFINSST::qBCProd);
        v("vAliqProd", &TCOFINSST::vAliqProd);
        v("vCOFINS", &TCOFINSST::vCOFINS);
        v("indSomaCOFINSST", &TCOFINSST::indSomaCOFINSST);
    }
};

// ISSQN of a service item.
struct TISSQN : TFisObjeto<TISSQN>
{
    Currency vBC;
    Currency vAliq;
    Currency vISSQN;
    // The municipality and country codes (cMunFG, cMun, cPais) are ints starting at 0. A code
    // written with leading zeros therefore keeps only its numeric value, and 0 is also what an
    // unfilled group holds.
    int cMunFG = 0;
    QString cListServ; // service-list code
    TnfISSQNcSitTrib cSitTrib = TnfISSQNcSitTrib::ISSQNcSitTribVazio;
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    // Starts at iirSim, and indIncentivo below at iiSim, so an ISSQN group that nobody fills still
    // holds these "yes" enumerators. indISS starts at iiExigivel.
    TnfindISSRet indISSRet = TnfindISSRet::iirSim;
    Currency vISSRet;
    TnfindISS indISS = TnfindISS::iiExigivel;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TindIncentivo indIncentivo = TindIncentivo::iiSim;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBC", &TISSQN::vBC);
        v("vAliq", &TISSQN::vAliq);
        v("vISSQN", &TISSQN::vISSQN);
        v("cMunFG", &TISSQN::cMunFG);
        v("cListServ", &TISSQN::cListServ);
        v("cSitTrib", &TISSQN::cSitTrib);
        v("vDeducao", &TISSQN::vDeducao);
        v("vOutro", &TISSQN::vOutro);
        v("vDescIncond", &TISSQN::vDescIncond);
        v("vDescCond", &TISSQN::vDescCond);
        v("indISSRet", &TISSQN::indISSRet);
        v("vISSRet", &TISSQN::vISSRet);
        v("indISS", &TISSQN::indISS);
        v("cServico", &TISSQN::cServico);
        v("cMun", &TISSQN::cMun);
        v("cPais", &TISSQN::cPais);
        v("nProcesso", &TISSQN::nProcesso);
        v("indIncentivo", &TISSQN::indIncentivo);
    }
};

// The ICMS share of the destination state.
struct TICMSUFDest : TFisObjeto<TICMSUFDest>
{
    // The rates (p fields) and amounts (v fields) are independent. vICMSUFDest is stored as given
    // and is not worked out from vBCUFDest and pICMSUFDest.
    Currency vBCUFDest;
    Currency vBCFCPUFDest;
    Currency pFCPUFDest;
    Currency pICMSUFDest;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBCUFDest", &TICMSUFDest::vBCUFDest);
        v("vBCFCPUFDest", &TICMSUFDest::vBCFCPUFDest);
        v("pFCPUFDest", &TICMSUFDest::pFCPUFDest);
        v("pICMSUFDest", &TICMSUFDest::pICMSUFDest);
        v("pICMSInter", &TICMSUFDest::pICMSInter);
        v("pICMSInterPart", &TICMSUFDest::pICMSInterPart);
        v("vFCPUFDest", &TICMSUFDest::vFCPUFDest);
        v("vICMSUFDest", &TICMSUFDest::vICMSUFDest);
        v("vICMSUFRemet", &TICMSUFDest::vICMSUFRemet);
    }
};

// The selective tax (IS); amounts and rates are Double.
struct TgIS : TFisObjeto<TgIS>
{
    TCSTIS CSTIS = TCSTIS::cstisNenhum;
    QString cClassTribIS;
    // vIS is stored as given and is not worked out from vBCIS, pIS, pISEspec or qTrib; each of
    // these starts at 0.0.
    double vBCIS = 0.0;
    double pIS = 0.0;
    double pISEspec = 0.0;
    QString uTrib;
    double qTrib = 0.0;
    double vIS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("CSTIS", &TgIS::CSTIS);
        v("cClassTribIS", &TgIS::cClassTribIS);
        v("vBCIS", &TgIS::vBCIS);
        v("pIS", &TgIS::pIS);
        v("pISEspec", &TgIS::pISEspec);
        v("uTrib", &TgIS::uTrib);
        v("qTrib", &TgIS::qTrib);
        v("vIS", &TgIS::vIS);
    }
};

// Deferral of IBS or CBS.
struct TgDif : TFisObjeto<TgDif>
{
    double pDif = 0.0;
    double vDif = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pDif", &TgDif::pDif);
        v("vDif", &TgDif::vDif);
    }
};

// Tax returned.
struct TgDevTrib : TFisObjeto<TgDevTrib>
{
    double vDevTrib = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vDevTrib", &TgDevTrib::vDevTrib);
    }
};

// Rate reduction.
struct TgRed : TFisObjeto<TgRed>
{
    double pRedAliq = 0.0;
    double pAliqEfet = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pRedAliq", &TgRed::pRedAliq);
        v("pAliqEfet", &TgRed::pAliqEfet);
    }
};

// IBS of the state.
struct TgIBSUF : TFisObjeto<TgIBSUF>
{
    double pIBSUF = 0.0;
    // Each of TgIBSUF, TgIBSMun and TgCBS holds its own TgDif, TgDevTrib and TgRed by value, so a
    // deferral set under gIBSUF does not show under gIBSMun or gCBS. All three list the rate
    // first, the three sub-groups next and the amount last.
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pIBSUF", &TgIBSUF::pIBSUF);
        v("gDif", &TgIBSUF::gDif);
        v("gDevTrib", &TgIBSUF::gDevTrib);
        v("gRed", &TgIBSUF::gRed);
        v("vIBSUF", &TgIBSUF::vIBSUF);
    }
};

// IBS of the municipality.
struct TgIBSMun : TFisObjeto<TgIBSMun>
{
    double pIBSMun = 0.0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pIBSMun", &TgIBSMun::pIBSMun);
        v("gDif", &TgIBSMun::gDif);
        v("gDevTrib", &TgIBSMun::gDevTrib);
        v("gRed", &TgIBSMun::gRed);
        v("vIBSMun", &TgIBSMun::vIBSMun);
    }
};

// CBS.
struct TgCBS : TFisObjeto<TgCBS>
{
    double pCBS = 0.0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pCBS", &TgCBS::pCBS);
        v("gDif", &TgCBS::gDif);
        v("gDevTrib", &TgCBS::gDevTrib);
        v("gRed", &TgCBS::gRed);
        v("vCBS", &TgCBS::vCBS);
    }
};

// Regular taxation that replaces a suspended or reduced one.
struct TgTribRegular : TFisObjeto<TgTribRegular>
{
    TCSTIBSCBS CSTReg = TCSTIBSCBS::cstNenhum;
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0.0;
    double vTribRegIBSUF = 0.0;
    double pAliqEfetRegIBSMun = 0.0;
    double vTribRegIBSMun = 0.0;
    double pAliqEfetRegCBS = 0.0;
    double vTribRegCBS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("CSTReg", &TgTribRegular::CSTReg);
        v("cClassTribReg", &TgTribRegular::cClassTribReg);
        v("pAliqEfetRegIBSUF", &TgTribRegular::pAliqEfetRegIBSUF);
        v("vTribRegIBSUF", &TgTribRegular::vTribRegIBSUF);
        v("pAliqEfetRegIBSMun", &TgTribRegular::pAliqEfetRegIBSMun);
        v("vTribRegIBSMun", &TgTribRegular::vTribRegIBSMun);
        v("pAliqEfetRegCBS", &TgTribRegular::pAliqEfetRegCBS);
        v("vTribRegCBS", &TgTribRegular::vTribRegCBS);
    }
};

// Taxation of a purchase by a public body.
struct TgTribCompraGov : TFisObjeto<TgTribCompraGov>
{
    double pAliqIBSUF = 0.0;
    double vTribIBSUF = 0.0;
    double pAliqIBSMun = 0.0;
    double vTribIBSMun = 0.0;
    double pAliqCBS = 0.0;
    double vTribCBS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pAliqIBSUF", &TgTribCompraGov::pAliqIBSUF);
        v("vTribIBSUF", &TgTribCompraGov::vTribIBSUF);
        v("pAliqIBSMun", &TgTribCompraGov::pAliqIBSMun);
        v("vTribIBSMun", &TgTribCompraGov::vTribIBSMun);
        v("pAliqCBS", &TgTribCompraGov::pAliqCBS);
        v("vTribCBS", &TgTribCompraGov::vTribCBS);
    }
};

// IBS and CBS of the item.
struct TgIBSCBS : TFisObjeto<TgIBSCBS>
{
    double vBC = 0.0;
    // vIBS is not summed from the nested groups. With gIBSUF.vIBSUF = 10 and gIBSMun.vIBSMun = 5,
    // vIBS stays 0.0 until a caller stores 15 in it.
    double vIBS = 0.0;
    TgIBSUF gIBSUF;
    TgIBSMun gIBSMun;
    TgCBS gCBS;
    // gTribRegular and gTribCompraGov are held by value, so they exist on every item. Their zeros
    // look the same whether or not the operation uses them.
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBC", &TgIBSCBS::vBC);
        v("vIBS", &TgIBSCBS::vIBS);
        v("gIBSUF", &TgIBSCBS::gIBSUF);
        v("gIBSMun", &TgIBSCBS::gIBSMun);
        v("gCBS", &TgIBSCBS::gCBS);
        v("gTribRegular", &TgIBSCBS::gTribRegular);
        v("gTribCompraGov", &TgIBSCBS::gTribCompraGov);
    }
};

// Single-phase fuel taxation: standard.
struct TgMonoPadrao : TFisObjeto<TgMonoPadrao>
{
    double qBCMono = 0.0;
    // The standard block declares both rates first and then both amounts (adRemIBS, adRemCBS,
    // vIBSMono, vCBSMono). The withheld blocks below instead pair each rate with its amount.
    double adRemIBS = 0.0;
    double adRemCBS = 0.0;
    double vIBSMono = 0.0;
    double vCBSMono = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("qBCMono", &TgMonoPadrao::qBCMono);
        v("adRemIBS", &TgMonoPadrao::adRemIBS);
        v("adRemCBS", &TgMonoPadrao::adRemCBS);
        v("vIBSMono", &TgMonoPadrao::vIBSMono);
        v("vCBSMono", &TgMonoPadrao::vCBSMono);
    }
};

// Single-phase fuel taxation: withheld.
struct TgMonoReten : TFisObjeto<TgMonoReten>
{
    double qBCMonoReten = 0.0;
    // Rates and amounts alternate per tax here (IBS rate, IBS amount, CBS rate, CBS amount),
    // unlike TgMonoPadrao. TgMonoRet follows this same order.
    double adRemIBSReten = 0.0;
    double vIBSMonoReten = 0.0;
    double adRemCBSReten = 0.0;
    double vCBSMonoReten = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("qBCMonoReten", &TgMonoReten::qBCMonoReten);
        v("adRemIBSReten", &TgMonoReten::adRemIBSReten);
        v("vIBSMonoReten", &TgMonoReten::vIBSMonoReten);
        v("adRemCBSReten", &TgMonoReten::adRemCBSReten);
        v("vCBSMonoReten", &TgMonoReten::vCBSMonoReten);
    }
};

// Single-phase fuel taxation: withheld before.
struct TgMonoRet : TFisObjeto<TgMonoRet>
{
    double qBCMonoRet = 0.0;
    double adRemIBSRet = 0.0;
    double vIBSMonoRet = 0.0;
    double adRemCBSRet = 0.0;
    double vCBSMonoRet = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("qBCMonoRet", &TgMonoRet::qBCMonoRet);
        v("adRemIBSRet", &TgMonoRet::adRemIBSRet);
        v("vIBSMonoRet", &TgMonoRet::vIBSMonoRet);
        v("adRemCBSRet", &TgMonoRet::adRemCBSRet);
        v("vCBSMonoRet", &TgMonoRet::vCBSMonoRet);
    }
};

// Single-phase fuel taxation: deferral.
struct TgMonoDif : TFisObjeto<TgMonoDif>
{
    double pDifIBS = 0.0;
    double vIBSMonoDif = 0.0;
    double pDifCBS = 0.0;
    double vCBSMonoDif = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pDifIBS", &TgMonoDif::pDifIBS);
        v("vIBSMonoDif", &TgMonoDif::vIBSMonoDif);
        v("pDifCBS", &TgMonoDif::pDifCBS);
        v("vCBSMonoDif", &TgMonoDif::vCBSMonoDif);
    }
};

// Single-phase fuel taxation of IBS and CBS.
struct TgIBSCBSMono : TFisObjeto<TgIBSCBSMono>
{
    TgMonoPadrao gMonoPadrao;
    TgMonoReten gMonoReten;
    TgMonoRet gMonoRet;
    TgMonoDif gMonoDif;
    // The item totals are stored fields. They do not add up gMonoPadrao, gMonoReten, gMonoRet or
    // gMonoDif, so each total must be set alongside the blocks it covers.
    double vTotIBSMonoItem = 0.0;
    double vTotCBSMonoItem = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("gMonoPadrao", &TgIBSCBSMono::gMonoPadrao);
        v("gMonoReten", &TgIBSCBSMono::gMonoReten);
        v("gMonoRet", &TgIBSCBSMono::gMonoRet);
        v("gMonoDif", &TgIBSCBSMono::gMonoDif);
        v("vTotIBSMonoItem", &TgIBSCBSMono::vTotIBSMonoItem);
        v("vTotCBSMonoItem", &TgIBSCBSMono::vTotCBSMonoItem);
    }
};

// Credit transfer.
struct TgTransfCred : TFisObjeto<TgTransfCred>
{
    // The keys "vIBS" and "vCBS" also appear in TgAjusteCompet, and "vIBS" in TgIBSCBS. A visitor
    // that needs to tell them apart must track the enclosing group's key.
    double vIBS = 0.0;
    double vCBS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vIBS", &TgTransfCred::vIBS);
        v("vCBS", &TgTransfCred::vCBS);
    }
};

// Adjustment of the assessment period.
struct TgAjusteCompet : TFisObjeto<TgAjusteCompet>
{
    // TDateTime has no initialiser here, so the field holds whatever that type's default
    // constructor gives; TCredPresIBSZFM::competApur is the same.
    TDateTime competApur;
    double vIBS = 0.0;
    double vCBS = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("competApur", &TgAjusteCompet::competApur);
        v("vIBS", &TgAjusteCompet::vIBS);
        v("vCBS", &TgAjusteCompet::vCBS);
    }
};

// Credit reversal; the document totals use the same class.
struct TgEstornoCred : TFisObjeto<TgEstornoCred>
{
    double vIBSEstCred = 0.0;
    double vCBSEstCred = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("vIBSEstCred", &TgEstornoCred::vIBSEstCred);
        v("vCBSEstCred", &TgEstornoCred::vCBSEstCred);
    }
};

// Presumed credit of IBS or of CBS.
struct TgIBSCBSCredPres : TFisObjeto<TgIBSCBSCredPres>
{
    double pCredPres = 0.0;
    double vCredPres = 0.0;
    double vCredPresCondSus = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("pCredPres", &TgIBSCBSCredPres::pCredPres);
        v("vCredPres", &TgIBSCBSCredPres::vCredPres);
        v("vCredPresCondSus", &TgIBSCBSCredPres::vCredPresCondSus);
    }
};

// Presumed credit of the operation; gIBSCredPres and gCBSCredPres are two distinct groups.
struct TgCredPresOper : TFisObjeto<TgCredPresOper>
{
    double vBCCredPres = 0.0;
    TcCredPres cCredPres = TcCredPres::cpNenhum;
    // Two members of the same type, so only the keys "gIBSCredPres" and "gCBSCredPres" tell the
    // IBS credit from the CBS credit.
    TgIBSCBSCredPres gIBSCredPres;
    TgIBSCBSCredPres gCBSCredPres;

    template <class V>
    static void Campos(V&& v)
    {
        v("vBCCredPres", &TgCredPresOper::vBCCredPres);
        v("cCredPres", &TgCredPresOper::cCredPres);
        v("gIBSCredPres", &TgCredPresOper::gIBSCredPres);
        v("gCBSCredPres", &TgCredPresOper::gCBSCredPres);
    }
};

// Presumed IBS credit of the Manaus free-trade zone.
struct TCredPresIBSZFM : TFisObjeto<TCredPresIBSZFM>
{
    TDateTime competApur;
    TTpCredPresIBSZFM tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpNenhum;
    double vCredPresIBSZFM = 0.0;

    template <class V>
    static void Campos(V&& v)
    {
        v("competApur", &TCredPresIBSZFM::competApur);
        v("tpCredPresIBSZFM", &TCredPresIBSZFM::tpCredPresIBSZFM);
        v("vCredPresIBSZFM", &TCredPresIBSZFM::vCredPresIBSZFM);
    }
};

// The IBS/CBS group of the item.
struct TIBSCBS : TFisObjeto<TIBSCBS>
{
    // Uses the same TCSTIBSCBS enumeration as TgTribRegular::CSTReg, and both start at cstNenhum,
    // but the two fields are set independently.
    TCSTIBSCBS CST = TCSTIBSCBS::cstNenhum;
    QString cClassTrib;
    TIndicadorEx indDoacao = TIndicadorEx::tieNenhum;
    TgIBSCBS gIBSCBS;
    TgIBSCBSMono gIBSCBSMono;
    TgTransfCred gTransfCred;
    TgAjusteCompet gAjusteCompet;
    TgEstornoCred gEstornoCred;
    TgCredPresOper gCredPresOper;
    // The presumed-credit type here is independent of TProd::tpCredPresIBSZFM; setting one leaves
    // the other unchanged.
    TCredPresIBSZFM gCredPresIBSZFM;

    template <class V>
    static void Campos(V&& v)
    {
        v("CST", &TIBSCBS::CST);
        v("cClassTrib", &TIBSCBS::cClassTrib);
        v("indDoacao", &TIBSCBS::indDoacao);
        v("gIBSCBS", &TIBSCBS::gIBSCBS);
        v("gIBSCBSMono", &TIBSCBS::gIBSCBSMono);
        v("gTransfCred", &TIBSCBS::gTransfCred);
        v("gAjusteCompet", &TIBSCBS::gAjusteCompet);
        v("gEstornoCred", &TIBSCBS::gEstornoCred);
        v("gCredPresOper", &TIBSCBS::gCredPresOper);
        v("gCredPresIBSZFM", &TIBSCBS::gCredPresIBSZFM);
    }
};

// The taxes of one item; every group is always present and the writer decides which reach the XML.
struct TImposto : TFisObjeto<TImposto>
{
    Currency vTotTrib; // approximate total of taxes of the item
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    TgIS ISel; // the selective tax
    TIBSCBS IBSCBS;

    template <class V>
    static void Campos(V&& v)
    {
        // Keys follow member names, not type names, so the selective tax is visited as "ISel"
        // although its type is TgIS.
        v("vTotTrib", &TImposto::vTotTrib);
        v("ICMS", &TImposto::ICMS);
        v("IPI", &TImposto::IPI);
        v("II", &TImposto::II);
        v("PIS", &TImposto::PIS);
        v("PISST", &TImposto::PISST);
        v("COFINS", &TImposto::COFINS);
        v("COFINSST", &TImposto::COFINSST);
        v("ISSQN", &TImposto::ISSQN);
        v("ICMSUFDest", &TImposto::ICMSUFDest);
        v("ISel", &TImposto::ISel);
        v("IBSCBS", &TImposto::IBSCBS);
    }
};
