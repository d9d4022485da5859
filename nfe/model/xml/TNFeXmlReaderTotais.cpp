// Readers of the groups after the items: totals, transport, billing and payments, and the
// closing groups (intermediary, additional information, export, purchase, sugar cane and the
// technical responsible).

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TNFeXmlReaderGrupos.h"

using namespace LeituraNFe;

namespace {

// Reads every ICMSTot value and has no check of its own for an absent element; LerTotal calls it
// only when ICMSTot is present.
void LerICMSTot(const TXmlElemento& icmsTot, TICMSTot& T)
{
    Ler(icmsTot, "vBC", T.vBC);
    Ler(icmsTot, "vICMS", T.vICMS);
    Ler(icmsTot, "vICMSDeson", T.vICMSDeson);
    Ler(icmsTot, "vFCPUFDest", T.vFCPUFDest);
    Ler(icmsTot, "vICMSUFDest", T.vICMSUFDest);
    Ler(icmsTot, "vICMSUFRemet", T.vICMSUFRemet);
    Ler(icmsTot, "vFCP", T.vFCP);
    Ler(icmsTot, "vBCST", T.vBCST);
    Ler(icmsTot, "vST", T.vST);
    Ler(icmsTot, "vFCPST", T.vFCPST);
    Ler(icmsTot, "vFCPSTRet", T.vFCPSTRet);
    Ler(icmsTot, "qBCMono", T.qBCMono);
    Ler(icmsTot, "vICMSMono", T.vICMSMono);
    Ler(icmsTot, "qBCMonoReten", T.qBCMonoReten);
    Ler(icmsTot, "vICMSMonoReten", T.vICMSMonoReten);
    Ler(icmsTot, "qBCMonoRet", T.qBCMonoRet);
    Ler(icmsTot, "vICMSMonoRet", T.vICMSMonoRet);
    Ler(icmsTot, "vProd", T.vProd);
    Ler(icmsTot, "vFrete", T.vFrete);
    Ler(icmsTot, "vSeg", T.vSeg);
    Ler(icmsTot, "vDesc", T.vDesc);
    Ler(icmsTot, "vII", T.vII);
    Ler(icmsTot, "vIPI", T.vIPI);
    Ler(icmsTot, "vIPIDevol", T.vIPIDevol);
    Ler(icmsTot, "vPIS", T.vPIS);
    Ler(icmsTot, "vCOFINS", T.vCOFINS);
    Ler(icmsTot, "vOutro", T.vOutro);
    Ler(icmsTot, "vNF", T.vNF);
    Ler(icmsTot, "vTotTrib", T.vTotTrib);
}

// Reads ISSQNtot and stops after the five base values when versao is below 3. Example: with versao
// 2.00, dCompet, the deductions, discounts, vISSRet and cRegTrib stay as the model held them; with
// 3.10 or 4.00 all of them are read.
void LerISSQNtot(const TXmlElemento& issqnTot, TISSQNtot& T, double versao)
{
    Ler(issqnTot, "vServ", T.vServ);
    Ler(issqnTot, "vBC", T.vBC);
    Ler(issqnTot, "vISS", T.vISS);
    Ler(issqnTot, "vPIS", T.vPIS);
    Ler(issqnTot, "vCOFINS", T.vCOFINS);
    if (versao < 3)
        return;
    Ler(issqnTot, "dCompet", T.dCompet);
    Ler(issqnTot, "vDeducao", T.vDeducao);
    Ler(issqnTot, "vOutro", T.vOutro);
    Ler(issqnTot, "vDescIncond", T.vDescIncond);
    Ler(issqnTot, "vDescCond", T.vDescCond);
    Ler(issqnTot, "vISSRet", T.vISSRet);
    // A missing regime is the code 0, "no special regime".
    QString cRegTrib = Texto(issqnTot, "cRegTrib");
    if (cRegTrib.isEmpty())
        cRegTrib = QStringLiteral("0");
    bool ok = false;
    // Example: a missing cRegTrib becomes "0" before the conversion, so StrToCRegTrib receives a
    // written code in that case too.
    T.cRegTrib = StrToCRegTrib(ok, cRegTrib);
}

// Fills one payment item from either a pre-4.00 pag element or a 4.00 detPag element, since both
// carry the same children. The card subgroup is optional, and its fields land directly on the
// payment item rather than in a nested structure.
void LerPagamento(const TXmlElemento& pag, TpagCollectionItem& Pag)
{
    LerEstrito(pag, "indPag", Pag.indPag, &StrToIndicadorPagamento);
    LerTolerante(pag, "tPag", Pag.tPag, &StrToFormaPagamento);
    Ler(pag, "xPag", Pag.xPag);
    Ler(pag, "vPag", Pag.vPag);
    Ler(pag, "dPag", Pag.dPag);
    Ler(pag, "CNPJPag", Pag.CNPJPag);
    Ler(pag, "UFPag", Pag.UFPag);
    if (const TXmlElemento card = Filho(pag, "card")) {
        LerTolerante(card, "tpIntegra", Pag.tpIntegra, &StrToTipoIntegracao);
        Ler(card, "CNPJ", Pag.CNPJ);
        LerTolerante(card, "tBand", Pag.tBand, &StrToBandeiraCartao);
        Ler(card, "cAut", Pag.cAut);
        Ler(card, "CNPJReceb", Pag.CNPJReceb);
        Ler(card, "idTermPag", Pag.idTermPag);
    }
}

// An observation of infAdic: its xCampo attribute when present, and its text.
template <class O>
void LerObservacao(const TXmlElemento& obs, O& Obs)
{
    // xCampo is set only when the attribute exists, so an observation without it keeps the member
    // as New() created it.
    if (obs.TemAtributo(QStringLiteral("xCampo")))
        Obs.xCampo = obs.Atributo(QStringLiteral("xCampo"));
    Ler(obs, "xTexto", Obs.xTexto);
}

// The dia attribute of forDia: a whole integer, or the integer error; 0 when absent.
int LerDia(const TXmlElemento& forDia)
{
    // Example: dia="12" gives 12, dia="1.5" raises EFisConversaoException, and an element with no
    // dia attribute gives 0.
    if (!forDia.TemAtributo(QStringLiteral("dia")))
        return 0;
    const QString texto = Aparar(forDia.Atributo(QStringLiteral("dia")));
    bool ok = false;
    const int dia = texto.toInt(&ok, 10);
    if (!ok)
        throw EFisConversaoException(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return dia;
}

} // namespace

// Reads total into NFe.Total. ICMSTot, ISSQNtot and retTrib are read only when present. ISTot and
// IBSCBSTot are handed over as Filho results because their readers check for themselves. ISSQNtot
// receives NFe.infNFe.Versao, so the version must be set before this runs.
void LerTotal(const TXmlElemento& total, TNFe& NFe)
{
    if (!total)
        return;
    TTotal& Total = NFe.Total;
    if (const TXmlElemento icmsTot = Filho(total, "ICMSTot"))
        LerICMSTot(icmsTot, Total.ICMSTot);
    if (const TXmlElemento issqnTot = Filho(total, "ISSQNtot"))
        LerISSQNtot(issqnTot, Total.ISSQNtot, NFe.infNFe.Versao);
    if (const TXmlElemento retTrib = Filho(total, "retTrib")) {
        TretTrib& R = Total.retTrib;
        Ler(retTrib, "vRetPIS", R.vRetPIS);
        Ler(retTrib, "vRetCOFINS", R.vRetCOFINS);
        Ler(retTrib, "vRetCSLL", R.vRetCSLL);
        Ler(retTrib, "vBCIRRF", R.vBCIRRF);
        Ler(retTrib, "vIRRF", R.vIRRF);
        Ler(retTrib, "vBCRetPrev", R.vBCRetPrev);
        Ler(retTrib, "vRetPrev", R.vRetPrev);
    }
    LerISTot(Filho(total, "ISTot"), Total.ISTot);
    LerIBSCBSTot(Filho(total, "IBSCBSTot"), Total.IBSCBSTot);
    // vNFTot sits directly under total, outside every subgroup, and is read whatever else is
    // present.
    Ler(total, "vNFTot", Total.vNFTot);
}

// Reads transp; an absent element leaves Transp untouched, including its lists. transporta,
// retTransp and veicTransp are each filled only when present. The reboque, vol and lacres lists
// are cleared first, so a second read of the same document replaces the items instead of doubling
// them.
void LerTransp(const TXmlElemento& transp, TTransp& Transp)
{
    if (!transp)
        return;
    LerTolerante(transp, "modFrete", Transp.modFrete, &StrToModalidadeFrete);
    Ler(transp, "vagao", Transp.vagao);
    Ler(transp, "balsa", Transp.balsa);
    if (const TXmlElemento transporta = Filho(transp, "transporta")) {
        TTransporta& T = Transp.Transporta;
        T.CNPJCPF = CNPJCPF(transporta);
        Ler(transporta, "xNome", T.xNome);
        Ler(transporta, "IE", T.IE);
        Ler(transporta, "xEnder", T.xEnder);
        Ler(transporta, "xMun", T.xMun);
        Ler(transporta, "UF", T.UF);
    }
    if (const TXmlElemento retTransp = Filho(transp, "retTransp")) {
        TretTransp& R = Transp.retTransp;
        Ler(retTransp, "vServ", R.vServ);
        Ler(retTransp, "vBCRet", R.vBCRet);
        Ler(retTransp, "pICMSRet", R.pICMSRet);
        Ler(retTransp, "vICMSRet", R.vICMSRet);
        Ler(retTransp, "CFOP", R.CFOP);
        Ler(retTransp, "cMunFG", R.cMunFG);
    }
    if (const TXmlElemento veic = Filho(transp, "veicTransp")) {
        Ler(veic, "placa", Transp.veicTransp.placa);
        Ler(veic, "UF", Transp.veicTransp.UF);
        Ler(veic, "RNTC", Transp.veicTransp.RNTC);
    }
    Transp.Reboque.Clear();
    for (const TXmlElemento& reboque : Filhos(transp, "reboque")) {
        TReboqueCollectionItem& R = Transp.Reboque.New();
        Ler(reboque, "placa", R.placa);
        Ler(reboque, "UF", R.UF);
        Ler(reboque, "RNTC", R.RNTC);
    }
    Transp.Vol.Clear();
    for (const TXmlElemento& vol : Filhos(transp, "vol")) {
        TVolCollectionItem& V = Transp.Vol.New();
        Ler(vol, "qVol", V.qVol);
        Ler(vol, "esp", V.esp);
        Ler(vol, "marca", V.marca);
        Ler(vol, "nVol", V.nVol);
        Ler(vol, "pesoL", V.pesoL);
        Ler(vol, "pesoB", V.pesoB);
        // Each volume's seals are cleared and rebuilt from its lacres children, one item per
        // element.
        V.Lacres.Clear();
        for (const TXmlElemento& lacre : Filhos(vol, "lacres"))
            Ler(lacre, "nLacre", V.Lacres.New().nLacre);
    }
}

// Takes infNFe itself because cobr and pag are siblings there. Billing is read for every version,
// but payments depend on Versao. Below 3 none are read and NFe.pag is left as it was; from 4 up,
// one pag supplies vTroco and its detPag items.
void LerCobrPag(const TXmlElemento& infNFe, TNFe& NFe)
{
    if (const TXmlElemento cobr = Filho(infNFe, "cobr")) {
        if (const TXmlElemento fat = Filho(cobr, "fat")) {
            Ler(fat, "nFat", NFe.Cobr.Fat.nFat);
            Ler(fat, "vOrig", NFe.Cobr.Fat.vOrig);
            Ler(fat, "vDesc", NFe.Cobr.Fat.vDesc);
            Ler(fat, "vLiq", NFe.Cobr.Fat.vLiq);
        }
        // The duplicates list is cleared only when cobr is present; without cobr the existing list
        // is kept.
        NFe.Cobr.Dup.Clear();
        for (const TXmlElemento& dup : Filhos(cobr, "dup")) {
            TDupCollectionItem& D = NFe.Cobr.Dup.New();
            Ler(dup, "nDup", D.nDup);
            Ler(dup, "dVenc", D.dVenc);
            Ler(dup, "vDup", D.vDup);
        }
    }

    const double versao = NFe.infNFe.Versao;
    if (versao < 3)
        return;
    NFe.pag.Clear();
    if (versao < 4) {
        // Before layout 4.00 every payment is a pag of its own under infNFe.
        for (const TXmlElemento& pag : Filhos(infNFe, "pag"))
            LerPagamento(pag, NFe.pag.New());
        return;
    }
    const TXmlElemento pag = Filho(infNFe, "pag");
    if (!pag)
        return;
    // Example: a 4.00 pag with vTroco 5.00 and two detPag elements yields two payment items, with
    // vTroco 5.00 stored on the collection.
    Ler(pag, "vTroco", NFe.pag.vTroco);
    for (const TXmlElemento& detPag : Filhos(pag, "detPag"))
        LerPagamento(detPag, NFe.pag.New());
}

// An absent infIntermed leaves InfIntermed untouched; otherwise only CNPJ and idCadIntTran are
// read.
void LerInfIntermed(const TXmlElemento& infIntermed, TinfIntermed& InfIntermed)
{
    if (!infIntermed)
        return;
    Ler(infIntermed, "CNPJ", InfIntermed.CNPJ);
    Ler(infIntermed, "idCadIntTran", InfIntermed.idCadIntTran);
}

// Reads infAdic; an absent element keeps the lists as they were. When present, the three lists are
// cleared before reading, and each obsCont, obsFisco and procRef element adds one item.
void LerInfAdic(const TXmlElemento& infAdic, TInfAdic& InfAdic)
{
    if (!infAdic)
        return;
    Ler(infAdic, "infAdFisco", InfAdic.infAdFisco);
    Ler(infAdic, "infCpl", InfAdic.infCpl);
    InfAdic.obsCont.Clear();
    for (const TXmlElemento& obs : Filhos(infAdic, "obsCont"))
        LerObservacao(obs, InfAdic.obsCont.New());
    InfAdic.obsFisco.Clear();
    for (const TXmlElemento& obs : Filhos(infAdic, "obsFisco"))
        LerObservacao(obs, InfAdic.obsFisco.New());
    InfAdic.procRef.Clear();
    for (const TXmlElemento& procRef : Filhos(infAdic, "procRef")) {
        TprocRefCollectionItem& P = InfAdic.procRef.New();
        Ler(procRef, "nProc", P.nProc);
        LerTolerante(procRef, "indProc", P.indProc, &StrToIndicadorProcesso);
        LerTolerante(procRef, "tpAto", P.tpAto, &StrTotpAto);
    }
}

void LerExporta(const TXmlElemento& exporta, TExporta& Exporta)
{
    if (!exporta)
        return;
    // The tag UFEmbarq fills the member UFembarq, whose spelling differs in case.
    Ler(exporta, "UFEmbarq", Exporta.UFembarq);
    Ler(exporta, "xLocEmbarq", Exporta.xLocEmbarq);
    Ler(exporta, "UFSaidaPais", Exporta.UFSaidaPais);
    Ler(exporta, "xLocExporta", Exporta.xLocExporta);
    Ler(exporta, "xLocDespacho", Exporta.xLocDespacho);
}

void LerCompra(const TXmlElemento& compra, TCompra& Compra)
{
    if (!compra)
        return;
    Ler(compra, "xNEmp", Compra.xNEmp);
    Ler(compra, "xPed", Compra.xPed);
    Ler(compra, "xCont", Compra.xCont);
}

// Reads cana, clearing both lists first. A forDia whose dia attribute is not a whole number raises
// through LerDia and stops the read, with the earlier days already added.
void LerCana(const TXmlElemento& cana, Tcana& Cana)
{
    if (!cana)
        return;
    Ler(cana, "safra", Cana.safra);
    Ler(cana, "ref", Cana.ref);
    Ler(cana, "qTotMes", Cana.qTotMes);
    Ler(cana, "qTotAnt", Cana.qTotAnt);
    Ler(cana, "qTotGer", Cana.qTotGer);
    Ler(cana, "vFor", Cana.vFor);
    Ler(cana, "vTotDed", Cana.vTotDed);
    Ler(cana, "vLiqFor", Cana.vLiqFor);
    Cana.fordia.Clear();
    for (const TXmlElemento& forDia : Filhos(cana, "forDia")) {
        TForDiaCollectionItem& F = Cana.fordia.New();
        F.dia = LerDia(forDia);
        Ler(forDia, "qtde", F.qtde);
    }
    Cana.deduc.Clear();
    for (const TXmlElemento& deduc : Filhos(cana, "deduc")) {
        TDeducCollectionItem& D = Cana.deduc.New();
        Ler(deduc, "xDed", D.xDed);
        Ler(deduc, "vDed", D.vDed);
    }
}

// Reads infRespTec; an absent element leaves InfRespTec untouched.
void LerInfRespTec(const TXmlElemento& infRespTec, TinfRespTec& InfRespTec)
{
    if (!infRespTec)
        return;
    Ler(infRespTec, "CNPJ", InfRespTec.CNPJ);
    Ler(infRespTec, "xContato", InfRespTec.xContato);
    Ler(infRespTec, "email", InfRespTec.email);
    Ler(infRespTec, "fone", InfRespTec.fone);
    Ler(infRespTec, "idCSRT", InfRespTec.idCSRT);
    Ler(infRespTec, "hashCSRT", InfRespTec.hashCSRT);
}
