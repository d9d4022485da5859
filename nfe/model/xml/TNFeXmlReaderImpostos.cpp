// Reader of the item taxes: the ICMS in whichever situation group the item carries, the
// interstate destination share, IPI, II, PIS, COFINS with their ST groups and ISSQN; IS and
// IBSCBS last.

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TNFeXmlReaderGrupos.h"

using namespace LeituraNFe;

namespace {

// In search order: when several are present the last one read wins.
constexpr const char* GruposICMS[] = {
    "ICMS00",    "ICMS02",    "ICMS10",    "ICMS15",    "ICMS20",    "ICMS30",    "ICMS40",
    "ICMS51",    "ICMS53",    "ICMS60",    "ICMS61",    "ICMS70",    "ICMS90",    "ICMSSN101",
    "ICMSSN102", "ICMSSN201", "ICMSSN202", "ICMSSN500", "ICMSSN900", "ICMSPart",  "ICMSST",
};

// Every ICMS field from one situation group; those the group lacks store their empty value.
void LerCamposICMS(const TXmlElemento& grupo, TICMS& ICMS)
{
    // Every field is read whether or not the group has it, so when LerICMS finds several situation
    // groups the later one overwrites the whole model rather than merging with it. CST and CSOSN
    // are both read whatever the kind of group.
    LerTolerante(grupo, "orig", ICMS.orig, &StrToOrig);
    LerTolerante(grupo, "CST", ICMS.CST, &StrToICMSCST);
    LerTolerante(grupo, "CSOSN", ICMS.CSOSN, &StrToCSOSN);
    LerTolerante(grupo, "modBC", ICMS.modBC, &StrToDeterminacaoBaseIcms);
    Ler(grupo, "pRedBC", ICMS.pRedBC);
    Ler(grupo, "vBC", ICMS.vBC);
    Ler(grupo, "pICMS", ICMS.pICMS);
    Ler(grupo, "vICMSOp", ICMS.vICMSOp);
    Ler(grupo, "pDif", ICMS.pDif);
    Ler(grupo, "vICMSDif", ICMS.vICMSDif);
    Ler(grupo, "vICMS", ICMS.vICMS);
    Ler(grupo, "vBCFCP", ICMS.vBCFCP);
    Ler(grupo, "pFCP", ICMS.pFCP);
    Ler(grupo, "vFCP", ICMS.vFCP);
    LerTolerante(grupo, "modBCST", ICMS.modBCST, &StrToDeterminacaoBaseIcmsST);
    Ler(grupo, "pMVAST", ICMS.pMVAST);
    Ler(grupo, "pRedBCST", ICMS.pRedBCST);
    Ler(grupo, "vBCST", ICMS.vBCST);
    Ler(grupo, "pICMSST", ICMS.pICMSST);
    Ler(grupo, "vICMSST", ICMS.vICMSST);
    Ler(grupo, "vBCFCPST", ICMS.vBCFCPST);
    Ler(grupo, "pFCPST", ICMS.pFCPST);
    Ler(grupo, "vFCPST", ICMS.vFCPST);
    Ler(grupo, "UFST", ICMS.UFST);
    Ler(grupo, "pBCOp", ICMS.pBCOp);
    Ler(grupo, "vBCSTRet", ICMS.vBCSTRet);
    Ler(grupo, "vICMSSTRet", ICMS.vICMSSTRet);
    Ler(grupo, "vICMSDeson", ICMS.vICMSDeson);
    Ler(grupo, "vBCFCPSTRet", ICMS.vBCFCPSTRet);
    Ler(grupo, "pFCPSTRet", ICMS.pFCPSTRet);
    Ler(grupo, "vFCPSTRet", ICMS.vFCPSTRet);
    Ler(grupo, "pST", ICMS.pST);
    LerTolerante(grupo, "motDesICMS", ICMS.motDesICMS, &StrToMotivoDesoneracaoICMS);
    Ler(grupo, "pCredSN", ICMS.pCredSN);
    Ler(grupo, "vCredICMSSN", ICMS.vCredICMSSN);
    Ler(grupo, "vBCSTDest", ICMS.vBCSTDest);
    Ler(grupo, "vICMSSTDest", ICMS.vICMSSTDest);
    Ler(grupo, "pRedBCEfet", ICMS.pRedBCEfet);
    Ler(grupo, "vBCEfet", ICMS.vBCEfet);
    Ler(grupo, "pICMSEfet", ICMS.pICMSEfet);
    Ler(grupo, "vICMSEfet", ICMS.vICMSEfet);
    Ler(grupo, "vICMSSubstituto", ICMS.vICMSSubstituto);
    Ler(grupo, "vICMSSTDeson", ICMS.vICMSSTDeson);
    LerTolerante(grupo, "motDesICMSST", ICMS.motDesICMSST, &StrToMotivoDesoneracaoICMS);
    Ler(grupo, "pFCPDif", ICMS.pFCPDif);
    Ler(grupo, "vFCPDif", ICMS.vFCPDif);
    Ler(grupo, "vFCPEfet", ICMS.vFCPEfet);
    Ler(grupo, "adRemICMS", ICMS.adRemICMS);
    Ler(grupo, "vICMSMono", ICMS.vICMSMono);
    Ler(grupo, "adRemICMSReten", ICMS.adRemICMSReten);
    Ler(grupo, "vICMSMonoReten", ICMS.vICMSMonoReten);
    Ler(grupo, "vICMSMonoDif", ICMS.vICMSMonoDif);
    Ler(grupo, "adRemICMSRet", ICMS.adRemICMSRet);
    Ler(grupo, "vICMSMonoRet", ICMS.vICMSMonoRet);
    Ler(grupo, "qBCMono", ICMS.qBCMono);
    Ler(grupo, "qBCMonoReten", ICMS.qBCMonoReten);
    Ler(grupo, "pRedAdRem", ICMS.pRedAdRem);
    // motRedAdRem depends on pRedAdRem, read just above. When pRedAdRem equals Currency(),
    // motRedAdRem is not read and keeps what the model held.
    if (ICMS.pRedAdRem != Currency())
        LerTolerante(grupo, "motRedAdRem", ICMS.motRedAdRem, &StrTomotRedAdRem);
    Ler(grupo, "qBCMonoRet", ICMS.qBCMonoRet);
    Ler(grupo, "vICMSMonoOp", ICMS.vICMSMonoOp);
    const QString deduz = Texto(grupo, "indDeduzDeson");
    // There are three states: "1" gives tieSim, "0" gives tieNao, and any other text, such as "2",
    // gives tieNenhum without raising.
    ICMS.indDeduzDeson = deduz == u"1"   ? TIndicadorEx::tieSim
                         : deduz == u"0" ? TIndicadorEx::tieNao
                                         : TIndicadorEx::tieNenhum;
    Ler(grupo, "cBenefRBC", ICMS.cBenefRBC);
}

void LerICMS(const TXmlElemento& icms, TICMS& ICMS)
{
    // Every name in GruposICMS is tried, not just the first one found, and that is what makes the
    // last group present win.
    for (const char* nome : GruposICMS) {
        if (const TXmlElemento grupo = Filho(icms, nome))
            LerCamposICMS(grupo, ICMS);
    }
    // ICMSPart and ICMSST carry the plain CST; the model tells their situations apart.
    if (Filho(icms, "ICMSPart")) {
        // ICMSPart is checked first, so with both groups present only the partition mapping
        // applies. Example: an ICMSST group with CST 60 reads as cst60 and becomes cstRep60,
        // telling it apart from an ICMS60 group. A CST other than the two mapped ones stays as
        // read.
        if (ICMS.CST == TCSTIcms::cst10)
            ICMS.CST = TCSTIcms::cstPart10;
        else if (ICMS.CST == TCSTIcms::cst90)
            ICMS.CST = TCSTIcms::cstPart90;
    } else if (Filho(icms, "ICMSST")) {
        if (ICMS.CST == TCSTIcms::cst41)
            ICMS.CST = TCSTIcms::cstRep41;
        else if (ICMS.CST == TCSTIcms::cst60)
            ICMS.CST = TCSTIcms::cstRep60;
    }
}

void LerIPI(const TXmlElemento& ipi, TIPI& IPI, TTipoNFe tpNF)
{
    Ler(ipi, "clEnq", IPI.clEnq);
    Ler(ipi, "CNPJProd", IPI.CNPJProd);
    Ler(ipi, "cSelo", IPI.cSelo);
    Ler(ipi, "qSelo", IPI.qSelo);
    Ler(ipi, "cEnq", IPI.cEnq);
    // Kept only when the group has neither IPITrib nor IPINT.
    IPI.CST = tpNF == TTipoNFe::tnEntrada ? TnfCstIpi::ipi53 : TnfCstIpi::ipi03;
    if (const TXmlElemento trib = Filho(ipi, "IPITrib")) {
        LerTolerante(trib, "CST", IPI.CST, &StrToCstIpi);
        Ler(trib, "vBC", IPI.vBC);
        Ler(trib, "qUnid", IPI.qUnid);
        Ler(trib, "vUnid", IPI.vUnid);
        Ler(trib, "pIPI", IPI.pIPI);
        Ler(trib, "vIPI", IPI.vIPI);
    }
    // IPINT is read after IPITrib, so if a document carries both, the CST of IPINT is the one
    // kept.
    if (const TXmlElemento nt = Filho(ipi, "IPINT"))
        LerTolerante(nt, "CST", IPI.CST, &StrToCstIpi);
}

void LerPIS(const TXmlElemento& pis, TPIS& PIS)
{
    // Unlike IPI there is no default CST here: a PIS group with none of the four sub-groups leaves
    // CST and the values as they were. The sub-groups are tried in this order and each one present
    // is read, so PISOutr, checked last, wins on shared fields such as CST and vPIS.
    if (const TXmlElemento aliq = Filho(pis, "PISAliq")) {
        LerTolerante(aliq, "CST", PIS.CST, &StrToPISCST);
        Ler(aliq, "vBC", PIS.vBC);
        Ler(aliq, "pPIS", PIS.pPIS);
        Ler(aliq, "vPIS", PIS.vPIS);
    }
    if (const TXmlElemento qtde = Filho(pis, "PISQtde")) {
        LerTolerante(qtde, "CST", PIS.CST, &StrToPISCST);
        Ler(qtde, "qBCProd", PIS.qBCProd);
        Ler(qtde, "vAliqProd", PIS.vAliqProd);
        Ler(qtde, "vPIS", PIS.vPIS);
    }
    if (const TXmlElemento nt = Filho(pis, "PISNT"))
        LerTolerante(nt, "CST", PIS.CST, &StrToPISCST);
    if (const TXmlElemento outr = Filho(pis, "PISOutr")) {
        LerTolerante(outr, "CST", PIS.CST, &StrToPISCST);
        Ler(outr, "vBC", PIS.vBC);
        Ler(outr, "pPIS", PIS.pPIS);
        Ler(outr, "qBCProd", PIS.qBCProd);
        Ler(outr, "vAliqProd", PIS.vAliqProd);
        Ler(outr, "vPIS", PIS.vPIS);
    }
}

void LerCOFINS(const TXmlElemento& cofins, TCOFINS& COFINS)
{
    // Same scheme as LerPIS: there is no default CST, every sub-group present is read, and
    // COFINSOutr, read last, wins on CST and vCOFINS.
    if (const TXmlElemento aliq = Filho(cofins, "COFINSAliq")) {
        LerTolerante(aliq, "CST", COFINS.CST, &StrToCOFINSCST);
        Ler(aliq, "vBC", COFINS.vBC);
        Ler(aliq, "pCOFINS", COFINS.pCOFINS);
        Ler(aliq, "vCOFINS", COFINS.vCOFINS);
    }
    if (const TXmlElemento qtde = Filho(cofins, "COFINSQtde")) {
        LerTolerante(qtde, "CST", COFINS.CST, &StrToCOFINSCST);
        Ler(qtde, "qBCProd", COFINS.qBCProd);
        Ler(qtde, "vAliqProd", COFINS.vAliqProd);
        Ler(qtde, "vCOFINS", COFINS.vCOFINS);
    }
    if (const TXmlElemento nt = Filho(cofins, "COFINSNT"))
        LerTolerante(nt, "CST", COFINS.CST, &StrToCOFINSCST);
    if (const TXmlElemento outr = Filho(cofins, "COFINSOutr")) {
        LerTolerante(outr, "CST", COFINS.CST, &StrToCOFINSCST);
        Ler(outr, "vBC", COFINS.vBC);
        Ler(outr, "pCOFINS", COFINS.pCOFINS);
        Ler(outr, "qBCProd", COFINS.qBCProd);
        Ler(outr, "vAliqProd", COFINS.vAliqProd);
        Ler(outr, "vCOFINS", COFINS.vCOFINS);
    }
}

void LerISSQN(const TXmlElemento& issqn, TISSQN& ISSQN)
{
    // All ISSQN fields come from the one group. The coded fields cSitTrib, indISS and indIncentivo
    // go through converters, while the rest are read as plain content.
    Ler(issqn, "vBC", ISSQN.vBC);
    Ler(issqn, "vAliq", ISSQN.vAliq);
    Ler(issqn, "vISSQN", ISSQN.vISSQN);
    Ler(issqn, "cMunFG", ISSQN.cMunFG);
    Ler(issqn, "cListServ", ISSQN.cListServ);
    LerTolerante(issqn, "cSitTrib", ISSQN.cSitTrib, &StrToISSQNcSitTrib);
    Ler(issqn, "vDeducao", ISSQN.vDeducao);
    Ler(issqn, "vOutro", ISSQN.vOutro);
    Ler(issqn, "vDescIncond", ISSQN.vDescIncond);
    Ler(issqn, "vDescCond", ISSQN.vDescCond);
    Ler(issqn, "vISSRet", ISSQN.vISSRet);
    LerTolerante(issqn, "indISS", ISSQN.indISS, &StrToindISS);
    Ler(issqn, "cServico", ISSQN.cServico);
    Ler(issqn, "cMun", ISSQN.cMun);
    Ler(issqn, "cPais", ISSQN.cPais);
    Ler(issqn, "nProcesso", ISSQN.nProcesso);
    LerTolerante(issqn, "indIncentivo", ISSQN.indIncentivo, &StrToIndIncentivo);
}

} // namespace

void LerImposto(const TXmlElemento& imposto, TImposto& Imposto, const TNFe& NFe)
{
    // vTotTrib sits directly under imposto, outside every tax group.
    Ler(imposto, "vTotTrib", Imposto.vTotTrib);
    // ICMS is passed on without a presence check, so LerICMS is also called for an item that has
    // no ICMS element.
    LerICMS(Filho(imposto, "ICMS"), Imposto.ICMS);
    // ICMSUFDest, IPI, II, PIS, PISST, COFINS, COFINSST and ISSQN are read only when present; an
    // absent group leaves its model values untouched.
    if (const TXmlElemento ufDest = Filho(imposto, "ICMSUFDest")) {
        TICMSUFDest& UFDest = Imposto.ICMSUFDest;
        Ler(ufDest, "vBCUFDest", UFDest.vBCUFDest);
        Ler(ufDest, "vBCFCPUFDest", UFDest.vBCFCPUFDest);
        Ler(ufDest, "pFCPUFDest", UFDest.pFCPUFDest);
        Ler(ufDest, "pICMSUFDest", UFDest.pICMSUFDest);
        Ler(ufDest, "pICMSInter", UFDest.pICMSInter);
        Ler(ufDest, "pICMSInterPart", UFDest.pICMSInterPart);
        Ler(ufDest, "vFCPUFDest", UFDest.vFCPUFDest);
        Ler(ufDest, "vICMSUFDest", UFDest.vICMSUFDest);
        Ler(ufDest, "vICMSUFRemet", UFDest.vICMSUFRemet);
    }
    if (const TXmlElemento ipi = Filho(imposto, "IPI"))
        LerIPI(ipi, Imposto.IPI, NFe.Ide.tpNF);
    if (const TXmlElemento ii = Filho(imposto, "II")) {
        Ler(ii, "vBC", Imposto.II.vBc);
        Ler(ii, "vDespAdu", Imposto.II.vDespAdu);
        Ler(ii, "vII", Imposto.II.vII);
        Ler(ii, "vIOF", Imposto.II.vIOF);
    }
    if (const TXmlElemento pis = Filho(imposto, "PIS"))
        LerPIS(pis, Imposto.PIS);
    if (const TXmlElemento pisST = Filho(imposto, "PISST")) {
        Ler(pisST, "vBC", Imposto.PISST.vBc);
        Ler(pisST, "pPIS", Imposto.PISST.pPis);
        Ler(pisST, "qBCProd", Imposto.PISST.qBCProd);
        Ler(pisST, "vAliqProd", Imposto.PISST.vAliqProd);
        Ler(pisST, "vPIS", Imposto.PISST.vPIS);
        LerTolerante(pisST, "indSomaPISST", Imposto.PISST.indSomaPISST, &StrToIndSomaPISST);
    }
    if (const TXmlElemento cofins = Filho(imposto, "COFINS"))
        LerCOFINS(cofins, Imposto.COFINS);
    if (const TXmlElemento cofinsST = Filho(imposto, "COFINSST")) {
        Ler(cofinsST, "vBC", Imposto.COFINSST.vBC);
        Ler(cofinsST, "pCOFINS", Imposto.COFINSST.pCOFINS);
        Ler(cofinsST, "qBCProd", Imposto.COFINSST.qBCProd);
        Ler(cofinsST, "vAliqProd", Imposto.COFINSST.vAliqProd);
        Ler(cofinsST, "vCOFINS", Imposto.COFINSST.vCOFINS);
        LerTolerante(cofinsST, "indSomaCOFINSST", Imposto.COFINSST.indSomaCOFINSST, &StrToIndSomaCOFINSST);
    }
    if (const TXmlElemento issqn = Filho(imposto, "ISSQN"))
        LerISSQN(issqn, Imposto.ISSQN);
    // IS and IBSCBS, like ICMS, are passed on even when absent, so their readers get an empty
    // element in that case.
    LerIS(Filho(imposto, "IS"), Imposto.ISel);
    LerIBSCBS(Filho(imposto, "IBSCBS"), Imposto.IBSCBS);
}
