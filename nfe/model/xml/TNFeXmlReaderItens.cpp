// Readers of the items: the det frame and the product group with its sub-groups.

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TNFeXmlReaderGrupos.h"

using namespace LeituraNFe;

namespace {

void LerDI(const TXmlElemento& di, TDICollectionItem& DI)
{
    Ler(di, "nDI", DI.nDi);
    Ler(di, "dDI", DI.dDi);
    Ler(di, "xLocDesemb", DI.xLocDesemb);
    Ler(di, "UFDesemb", DI.UFDesemb);
    Ler(di, "dDesemb", DI.dDesemb);
    LerToleranteInteiro(di, "tpViaTransp", DI.tpViaTransp, &StrToTipoViaTransp);
    Ler(di, "vAFRMM", DI.vAFRMM);
    LerToleranteInteiro(di, "tpIntermedio", DI.tpIntermedio, &StrToTipoIntermedio);
    // CNPJCPF takes the CNPJ child, or the CPF child when CNPJ is empty, so either form lands in
    // DI.CNPJ.
    DI.CNPJ = CNPJCPF(di);
    Ler(di, "UFTerceiro", DI.UFTerceiro);
    Ler(di, "cExportador", DI.cExportador);
    // The list is cleared first so that it holds exactly this DI's adi entries, in document order.
    DI.adi.Clear();
    for (const TXmlElemento& adi : Filhos(di, "adi")) {
        TAdiCollectionItem& Adi = DI.adi.New();
        Ler(adi, "nAdicao", Adi.nAdicao);
        Ler(adi, "nSeqAdic", Adi.nSeqAdi);
        Ler(adi, "cFabricante", Adi.cFabricante);
        Ler(adi, "vDescDI", Adi.vDescDI);
        Ler(adi, "nDraw", Adi.nDraw);
    }
}

void LerVeicProd(const TXmlElemento& veic, TveicProd& Veic)
{
    LerTolerante(veic, "tpOp", Veic.tpOP, &StrToTipoOperacao);
    Ler(veic, "chassi", Veic.chassi);
    Ler(veic, "cCor", Veic.cCor);
    Ler(veic, "xCor", Veic.xCor);
    Ler(veic, "pot", Veic.pot);
    Ler(veic, "cilin", Veic.Cilin);
    Ler(veic, "pesoL", Veic.pesoL);
    Ler(veic, "pesoB", Veic.pesoB);
    Ler(veic, "nSerie", Veic.nSerie);
    Ler(veic, "tpComb", Veic.tpComb);
    Ler(veic, "nMotor", Veic.nMotor);
    Ler(veic, "CMT", Veic.CMT);
    Ler(veic, "dist", Veic.dist);
    Ler(veic, "anoMod", Veic.anoMod);
    Ler(veic, "anoFab", Veic.anoFab);
    Ler(veic, "tpPint", Veic.tpPint);
    Ler(veic, "tpVeic", Veic.tpVeic);
    Ler(veic, "espVeic", Veic.espVeic);
    Ler(veic, "VIN", Veic.VIN);
    LerTolerante(veic, "condVeic", Veic.condVeic, &StrToCondicaoVeiculo);
    Ler(veic, "cMod", Veic.cMod);
    Ler(veic, "cCorDENATRAN", Veic.cCorDENATRAN);
    Ler(veic, "lota", Veic.lota);
    Ler(veic, "tpRest", Veic.tpRest);
}

void LerComb(const TXmlElemento& comb, TComb& Comb)
{
    Ler(comb, "cProdANP", Comb.cProdANP);
    // The writer writes the natural-gas share as pMixGN; qMixGN is the older name.
    Ler(comb, Filho(comb, "pMixGN") ? "pMixGN" : "qMixGN", Comb.pMixGN);
    Ler(comb, "descANP", Comb.descANP);
    Ler(comb, "pGLP", Comb.pGLP);
    Ler(comb, "pGNn", Comb.pGNn);
    Ler(comb, "pGNi", Comb.pGNi);
    Ler(comb, "vPart", Comb.vPart);
    Ler(comb, "CODIF", Comb.CODIF);
    Ler(comb, "qTemp", Comb.qTemp);
    // Two spellings are read here. UFCons directly under comb goes into Comb.UFcons, and lowercase
    // UFcons goes into ICMSCons.UFcons. The latter is replaced further down when an ICMSCons group
    // is present.
    Ler(comb, "UFCons", Comb.UFcons);
    Ler(comb, "UFcons", Comb.ICMSCons.UFcons);
    if (const TXmlElemento cide = Filho(comb, "CIDE")) {
        Ler(cide, "qBCProd", Comb.CIDE.qBCProd);
        Ler(cide, "vAliqProd", Comb.CIDE.vAliqProd);
        Ler(cide, "vCIDE", Comb.CIDE.vCIDE);
    }
    if (const TXmlElemento encerrante = Filho(comb, "encerrante")) {
        Ler(encerrante, "nBico", Comb.encerrante.nBico);
        Ler(encerrante, "nBomba", Comb.encerrante.nBomba);
        Ler(encerrante, "nTanque", Comb.encerrante.nTanque);
        Ler(encerrante, "vEncIni", Comb.encerrante.vEncIni);
        Ler(encerrante, "vEncFin", Comb.encerrante.vEncFin);
    }
    Ler(comb, "pBio", Comb.pBio);
    // origComb entries are appended without clearing, unlike the DI, detExport, rastro, med and
    // arma lists in LerProd.
    for (const TXmlElemento& orig : Filhos(comb, "origComb")) {
        TorigCombCollectionItem& Orig = Comb.origComb.New();
        LerTolerante(orig, "indImport", Orig.indImport, &StrToindImport);
        Ler(orig, "cUFOrig", Orig.cUFOrig);
        Ler(orig, "pOrig", Orig.pOrig);
    }
    // The ICMSComb, ICMSInter and ICMSCons groups are read only when present.
    if (const TXmlElemento icms = Filho(comb, "ICMSComb")) {
        Ler(icms, "vBCICMS", Comb.ICMS.vBCICMS);
        Ler(icms, "vICMS", Comb.ICMS.vICMS);
        Ler(icms, "vBCICMSST", Comb.ICMS.vBCICMSST);
        Ler(icms, "vICMSST", Comb.ICMS.vICMSST);
    }
    if (const TXmlElemento inter = Filho(comb, "ICMSInter")) {
        Ler(inter, "vBCICMSSTDest", Comb.ICMSInter.vBCICMSSTDest);
        Ler(inter, "vICMSSTDest", Comb.ICMSInter.vICMSSTDest);
    }
    if (const TXmlElemento cons = Filho(comb, "ICMSCons")) {
        Ler(cons, "vBCICMSSTCons", Comb.ICMSCons.vBCICMSSTCons);
        Ler(cons, "vICMSSTCons", Comb.ICMSCons.vICMSSTCons);
        // Inside ICMSCons, UFCons replaces whatever the lowercase UFcons under comb put into
        // ICMSCons.UFcons above.
        Ler(cons, "UFCons", Comb.ICMSCons.UFcons);
    }
}

void LerProd(const TXmlElemento& prod, TProd& Prod, double versao)
{
    Ler(prod, "cProd", Prod.cProd);
    Ler(prod, "cEAN", Prod.cEAN);
    Ler(prod, "cBarra", Prod.cBarra);
    Ler(prod, "xProd", Prod.xProd);
    Ler(prod, "NCM", Prod.NCM);
    Ler(prod, "CEST", Prod.CEST);
    // Example: a document of version 3.10 skips indEscala, CNPJFab, cBenef and every gCred,
    // leaving those model fields as they were. A 4.00 document reads them and appends one
    // CredPresumido per gCred.
    if (versao >= 4) {
        LerTolerante(prod, "indEscala", Prod.indEscala, &StrToIndEscala);
        Ler(prod, "CNPJFab", Prod.CNPJFab);
        Ler(prod, "cBenef", Prod.cBenef);
        for (const TXmlElemento& gCred : Filhos(prod, "gCred")) {
            TCredPresumidoCollectionItem& Cred = Prod.CredPresumido.New();
            Ler(gCred, "cCredPresumido", Cred.cCredPresumido);
            Ler(gCred, "pCredPresumido", Cred.pCredPresumido);
            Ler(gCred, "vCredPresumido", Cred.vCredPresumido);
        }
    }
    // This field is read outside the version test, so it is taken from documents of any version,
    // and it goes through LerEstrito rather than LerTolerante.
    LerEstrito(prod, "tpCredPresIBSZFM", Prod.tpCredPresIBSZFM, &StrToTpCredPresIBSZFM);
    Ler(prod, "EXTIPI", Prod.EXTIPI);
    Ler(prod, "CFOP", Prod.CFOP);
    Ler(prod, "uCom", Prod.uCom);
    Ler(prod, "qCom", Prod.qCom);
    Ler(prod, "vUnCom", Prod.vUnCom);
    Ler(prod, "vProd", Prod.vProd);
    Ler(prod, "cEANTrib", Prod.cEANTrib);
    Ler(prod, "cBarraTrib", Prod.cBarraTrib);
    Ler(prod, "uTrib", Prod.uTrib);
    Ler(prod, "qTrib", Prod.qTrib);
    Ler(prod, "vUnTrib", Prod.vUnTrib);
    Ler(prod, "vFrete", Prod.vFrete);
    Ler(prod, "vSeg", Prod.vSeg);
    Ler(prod, "vDesc", Prod.vDesc);
    Ler(prod, "vOutro", Prod.vOutro);
    LerTolerante(prod, "indTot", Prod.IndTot, &StrToIndicadorTotal);
    Ler(prod, "xPed", Prod.xPed);
    Ler(prod, "nItemPed", Prod.nItemPed);
    Ler(prod, "nRECOPI", Prod.nRECOPI);
    Ler(prod, "nFCI", Prod.nFCI);
    LerTolerante(prod, "indBemMovelUsado", Prod.indBemMovelUsado, &StrToIndEx);

    // NVE codes are appended, while the DI, detExport, rastro, med and arma lists below are
    // cleared before their entries are read.
    for (const TXmlElemento& nve : Filhos(prod, "NVE"))
        Prod.NVE.New().NVE = Conteudo(nve);
    Prod.DI.Clear();
    for (const TXmlElemento& di : Filhos(prod, "DI"))
        LerDI(di, Prod.DI.New());
    Prod.detExport.Clear();
    for (const TXmlElemento& detExport : Filhos(prod, "detExport")) {
        TdetExportCollectionItem& Export = Prod.detExport.New();
        Ler(detExport, "nDraw", Export.nDraw);
        // exportInd is optional inside detExport; without it, nRE, chNFe and qExport keep the new
        // entry's values.
        if (const TXmlElemento exportInd = Filho(detExport, "exportInd")) {
            Ler(exportInd, "nRE", Export.nRE);
            Ler(exportInd, "chNFe", Export.chNFe);
            Ler(exportInd, "qExport", Export.qExport);
        }
    }
    Prod.rastro.Clear();
    for (const TXmlElemento& rastro : Filhos(prod, "rastro")) {
        TRastroCollectionItem& Rastro = Prod.rastro.New();
        Ler(rastro, "nLote", Rastro.nLote);
        Ler(rastro, "qLote", Rastro.qLote);
        Ler(rastro, "dFab", Rastro.dFab);
        Ler(rastro, "dVal", Rastro.dVal);
        Ler(rastro, "cAgreg", Rastro.cAgreg);
    }
    // veicProd and comb are single optional groups, read only when present.
    if (const TXmlElemento veicProd = Filho(prod, "veicProd"))
        LerVeicProd(veicProd, Prod.veicProd);
    Prod.med.Clear();
    for (const TXmlElemento& med : Filhos(prod, "med")) {
        TMedCollectionItem& Med = Prod.med.New();
        Ler(med, "cProdANVISA", Med.cProdANVISA);
        Ler(med, "xMotivoIsencao", Med.xMotivoIsencao);
        Ler(med, "nLote", Med.nLote);
        Ler(med, "qLote", Med.qLote);
        Ler(med, "dFab", Med.dFab);
        Ler(med, "dVal", Med.dVal);
        Ler(med, "vPMC", Med.vPMC);
    }
    Prod.arma.Clear();
    for (const TXmlElemento& arma : Filhos(prod, "arma")) {
        TArmaCollectionItem& Arma = Prod.arma.New();
        LerTolerante(arma, "tpArma", Arma.tpArma, &StrToTipoArma);
        Ler(arma, "nSerie", Arma.nSerie);
        Ler(arma, "nCano", Arma.nCano);
        Ler(arma, "descr", Arma.descr);
    }
    if (const TXmlElemento comb = Filho(prod, "comb"))
        LerComb(comb, Prod.comb);
}

// One item note: its xCampo attribute (kept when absent) and its text.
void LerObservacao(const TXmlElemento& obs, TobsItem& Obs)
{
    if (!obs)
        return;
    // xCampo is taken only when the attribute exists, so an absent one keeps the model's value;
    // xTexto is read either way.
    if (obs.TemAtributo(QStringLiteral("xCampo")))
        Obs.xCampo = obs.Atributo(QStringLiteral("xCampo"));
    Ler(obs, "xTexto", Obs.xTexto);
}

} // namespace

void LerDet(const TXmlElemento& det, TNFe& NFe)
{
    // The entry is appended before anything is read, so an exception partway through leaves a
    // partly filled last item.
    TDetCollectionItem& Det = NFe.Det.New();
    // The item's position; the nItem attribute is not read.
    Det.Prod.nItem = NFe.Det.Count();
    Ler(det, "infAdProd", Det.infAdProd);
    // The version comes from infNFe.Versao, which LerXml stores before any det is read.
    if (const TXmlElemento prod = Filho(det, "prod"))
        LerProd(prod, Det.Prod, NFe.infNFe.Versao);
    if (const TXmlElemento imposto = Filho(det, "imposto"))
        LerImposto(imposto, Det.Imposto, NFe);
    if (const TXmlElemento devol = Filho(det, "impostoDevol")) {
        // pDevol is read, and vIPIDevol is taken from the IPI group inside impostoDevol, only when
        // impostoDevol is present.
        Ler(devol, "pDevol", Det.pDevol);
        if (const TXmlElemento ipi = Filho(devol, "IPI"))
            Ler(ipi, "vIPIDevol", Det.vIPIDevol);
    }
    if (const TXmlElemento obsItem = Filho(det, "obsItem")) {
        // obsCont and obsFisco are each looked up once. A missing one is passed as an empty
        // element, and LerObservacao then returns without changing anything.
        LerObservacao(Filho(obsItem, "obsCont"), Det.obsCont);
        LerObservacao(Filho(obsItem, "obsFisco"), Det.obsFisco);
    }
    Ler(det, "vItem", Det.vItem);
    // DFeReferenciado is passed on even when absent, after vItem.
    LerDFeReferenciado(Filho(det, "DFeReferenciado"), Det.DFeReferenciado);
}
