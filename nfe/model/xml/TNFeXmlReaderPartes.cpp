// Readers of the identification (ide with its references, government purchase and advance
// payments), the parties and their addresses, autXML and the agricultural group.

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TNFeXmlReaderGrupos.h"

using namespace LeituraNFe;

namespace {

// Fills one NFref item from one NFref element. The plain keys refNFe, refNFeSig and refCTe are
// read directly. The refNF, refNFP and refECF groups are each read only when the element has that
// child, so a group the element lacks keeps the values the item already held.
void LerNFref(const TXmlElemento& nfRef, TNFrefCollectionItem& ref)
{
    Ler(nfRef, "refNFe", ref.refNFe);
    Ler(nfRef, "refNFeSig", ref.refNFeSig);
    if (const TXmlElemento refNF = Filho(nfRef, "refNF")) {
        Ler(refNF, "cUF", ref.RefNF.cUF);
        Ler(refNF, "AAMM", ref.RefNF.AAMM);
        Ler(refNF, "CNPJ", ref.RefNF.CNPJ);
        Ler(refNF, "mod", ref.RefNF.modelo);
        Ler(refNF, "serie", ref.RefNF.serie);
        Ler(refNF, "nNF", ref.RefNF.nNF);
    }
    if (const TXmlElemento refNFP = Filho(nfRef, "refNFP")) {
        Ler(refNFP, "cUF", ref.RefNFP.cUF);
        Ler(refNFP, "AAMM", ref.RefNFP.AAMM);
        // The producer's CNPJ or CPF comes through CNPJCPF, the helper that LerEmit, LerDest,
        // LerLocalNFe and the transporta reader also use for that field.
        ref.RefNFP.CNPJCPF = CNPJCPF(refNFP);
        Ler(refNFP, "IE", ref.RefNFP.IE);
        // Unlike the mod of refNF, which is read with Ler, this model goes through
        // InteiroComoTexto, the same path as nGuia in the agricultural group.
        ref.RefNFP.modelo = InteiroComoTexto(refNFP, "mod");
        Ler(refNFP, "serie", ref.RefNFP.serie);
        Ler(refNFP, "nNF", ref.RefNFP.nNF);
    }
    Ler(nfRef, "refCTe", ref.refCTe);
    if (const TXmlElemento refECF = Filho(nfRef, "refECF")) {
        LerTolerante(refECF, "mod", ref.RefECF.modelo, &StrToECFModRef);
        Ler(refECF, "nECF", ref.RefECF.nECF);
        Ler(refECF, "nCOO", ref.RefECF.nCOO);
    }
}

// enderEmit and enderDest: a country left out is Brazil.
template <class E>
void LerEndereco(const TXmlElemento& ender, E& Ender)
{
    // An absent address element leaves the whole address untouched, including cPais and xPais, so
    // the defaults below apply only to addresses that are present.
    if (!ender)
        return;
    Ler(ender, "xLgr", Ender.xLgr);
    Ler(ender, "nro", Ender.nro);
    Ler(ender, "xCpl", Ender.xCpl);
    Ler(ender, "xBairro", Ender.xBairro);
    Ler(ender, "cMun", Ender.cMun);
    Ler(ender, "xMun", Ender.xMun);
    Ler(ender, "UF", Ender.UF);
    Ler(ender, "CEP", Ender.CEP);
    Ler(ender, "cPais", Ender.cPais);
    Ler(ender, "xPais", Ender.xPais);
    Ler(ender, "fone", Ender.fone);
    // The defaults test the fields after the reads, whatever their source. A cPais still 0 becomes
    // 1058 and an empty xPais becomes BRASIL, each on its own, so a code given without a name
    // still gets the name.
    if (Ender.cPais == 0)
        Ender.cPais = 1058;
    if (Ender.xPais.isEmpty())
        Ender.xPais = QStringLiteral("BRASIL");
}

// Shared by the TRetirada and TEntrega overloads of LerLocal. Unlike LerEndereco it also reads
// xNome, email and IE, and it sets no country default, so a location without cPais or xPais keeps
// whatever the model held.
template <class L>
void LerLocalNFe(const TXmlElemento& local, L& Local)
{
    if (!local)
        return;
    Local.CNPJCPF = CNPJCPF(local);
    Ler(local, "xNome", Local.xNome);
    Ler(local, "xLgr", Local.xLgr);
    Ler(local, "nro", Local.nro);
    Ler(local, "xCpl", Local.xCpl);
    Ler(local, "xBairro", Local.xBairro);
    Ler(local, "cMun", Local.cMun);
    Ler(local, "xMun", Local.xMun);
    Ler(local, "UF", Local.UF);
    Ler(local, "CEP", Local.CEP);
    Ler(local, "cPais", Local.cPais);
    Ler(local, "xPais", Local.xPais);
    Ler(local, "fone", Local.fone);
    Ler(local, "email", Local.Email);
    Ler(local, "IE", Local.IE);
}

} // namespace

// Reads ide into NFe.Ide and picks tags by the layout version already stored in NFe.infNFe.Versao,
// so that field must be set before this runs. Versions 3 and up add idDest, indFinal, indPres and
// the combined date-times; 4 and up also add tpNFDebito, tpNFCredito and indIntermed. An absent
// ide leaves Ide untouched.
void LerIde(const TXmlElemento& ide, TNFe& NFe)
{
    if (!ide)
        return;
    TIde& Ide = NFe.Ide;
    const double versao = NFe.infNFe.Versao;
    Ler(ide, "cUF", Ide.cUF);
    Ler(ide, "cNF", Ide.cNF);
    // A code read as 0 is kept as -2: the key builder then writes 00000000 instead of drawing
    // a new code.
    if (Ide.cNF == 0)
        Ide.cNF = -2;
    Ler(ide, "natOp", Ide.natOp);
    LerEstrito(ide, "indPag", Ide.indPag, &StrToIndicadorPagamento);
    Ler(ide, "mod", Ide.modelo);
    Ler(ide, "serie", Ide.serie);
    Ler(ide, "nNF", Ide.nNF);
    // Example: with Versao 2.00 the date comes from dEmi and the exit time from the separate
    // hSaiEnt. With 3.10 or 4.00, dhEmi and dhSaiEnt carry date and time together as tcDatHor, and
    // hSaiEnt is never read.
    if (versao >= 3) {
        Ler(ide, "dhEmi", Ide.dEmi, TFisTipoCampo::tcDatHor);
        Ler(ide, "dhSaiEnt", Ide.dSaiEnt, TFisTipoCampo::tcDatHor);
    } else {
        Ler(ide, "dEmi", Ide.dEmi);
        Ler(ide, "dSaiEnt", Ide.dSaiEnt);
        Ler(ide, "hSaiEnt", Ide.hSaiEnt, TFisTipoCampo::tcHor);
    }
    Ler(ide, "dPrevEntrega", Ide.dPrevEntrega);
    LerTolerante(ide, "tpNF", Ide.tpNF, &StrToTipoNFe);
    if (versao >= 3)
        LerTolerante(ide, "idDest", Ide.idDest, &StrToDestinoOperacao);
    Ler(ide, "cMunFG", Ide.cMunFG);
    Ler(ide, "cMunFGIBS", Ide.cMunFGIBS);
    LerTolerante(ide, "tpImp", Ide.tpImp, &StrToTpImp);
    LerTolerante(ide, "tpEmis", Ide.tpEmis, &StrToTipoEmissao);
    Ler(ide, "cDV", Ide.cDV);
    LerTolerante(ide, "tpAmb", Ide.tpAmb, &StrToTpAmb);
    LerTolerante(ide, "finNFe", Ide.finNFe, &StrToFinalidadeNFe);
    if (versao >= 4) {
        LerEstrito(ide, "tpNFDebito", Ide.tpNFDebito, &StrTotpNFDebito);
        LerEstrito(ide, "tpNFCredito", Ide.tpNFCredito, &StrTotpNFCredito);
    }
    if (versao >= 3) {
        LerTolerante(ide, "indFinal", Ide.indFinal, &StrToConsumidorFinal);
        LerTolerante(ide, "indPres", Ide.indPres, &StrToPresencaComprador);
    }
    if (versao >= 4)
        LerTolerante(ide, "indIntermed", Ide.indIntermed, &StrToindIntermed);
    LerTolerante(ide, "procEmi", Ide.procEmi, &StrToProcEmi);
    Ler(ide, "verProc", Ide.verProc);
    Ler(ide, "dhCont", Ide.dhCont, TFisTipoCampo::tcDatHor);
    Ler(ide, "xJust", Ide.xJust);

    // Each NFref element adds one item through New(). The collection is not cleared here, unlike
    // the collections filled by the totals reader, so the items are added to any already present.
    for (const TXmlElemento& nfRef : Filhos(ide, "NFref"))
        LerNFref(nfRef, Ide.NFref.New());
    // gCompraGov and gPagAntecipado are read for every version, but only when present.
    if (const TXmlElemento gCompraGov = Filho(ide, "gCompraGov")) {
        LerEstrito(gCompraGov, "tpEnteGov", Ide.gCompraGov.tpEnteGov, &StrTotpEnteGov);
        Ler(gCompraGov, "pRedutor", Ide.gCompraGov.pRedutor);
        LerEstrito(gCompraGov, "tpOperGov", Ide.gCompraGov.tpOperGov, &StrTotpOperGov);
    }
    if (const TXmlElemento gPagAntecipado = Filho(ide, "gPagAntecipado")) {
        // The key as the element holds it, not trimmed.
        for (const TXmlElemento& refNFe : Filhos(gPagAntecipado, "refNFe"))
            Ide.gPagAntecipado.New().refNFe = refNFe.Texto();
    }
}

// Reads emit into Emit; an absent element leaves it untouched. The address is handed over even
// when enderEmit is missing, because LerEndereco itself returns on an absent element.
void LerEmit(const TXmlElemento& emit, TEmit& Emit)
{
    if (!emit)
        return;
    Emit.CNPJCPF = CNPJCPF(emit);
    Ler(emit, "xNome", Emit.xNome);
    Ler(emit, "xFant", Emit.xFant);
    Ler(emit, "IE", Emit.IE);
    Ler(emit, "IEST", Emit.IEST);
    Ler(emit, "IM", Emit.IM);
    Ler(emit, "CNAE", Emit.CNAE);
    LerTolerante(emit, "CRT", Emit.CRT, &StrToCRT);
    LerEndereco(Filho(emit, "enderEmit"), Emit.EnderEmit);
}

void LerAvulsa(const TXmlElemento& avulsa, TAvulsa& Avulsa)
{
    if (!avulsa)
        return;
    Ler(avulsa, "CNPJ", Avulsa.CNPJ);
    Ler(avulsa, "xOrgao", Avulsa.xOrgao);
    Ler(avulsa, "matr", Avulsa.matr);
    Ler(avulsa, "xAgente", Avulsa.xAgente);
    Ler(avulsa, "fone", Avulsa.fone);
    Ler(avulsa, "UF", Avulsa.UF);
    Ler(avulsa, "nDAR", Avulsa.nDAR);
    Ler(avulsa, "dEmi", Avulsa.dEmi);
    Ler(avulsa, "vDAR", Avulsa.vDAR);
    Ler(avulsa, "repEmi", Avulsa.repEmi);
    Ler(avulsa, "dPag", Avulsa.dPag);
}

// An absent dest is not a plain no-op as in the other readers: it marks the recipient
// inNaoContribuinte before returning. When dest is present but Versao is below 3, indIEDest is not
// read at all and keeps its prior value.
void LerDest(const TXmlElemento& dest, TNFe& NFe)
{
    TDest& Dest = NFe.Dest;
    if (!dest) {
        Dest.indIEDest = TindIEDest::inNaoContribuinte;
        return;
    }
    const double versao = NFe.infNFe.Versao;
    Dest.CNPJCPF = CNPJCPF(dest);
    if (versao >= 3)
        Ler(dest, "idEstrangeiro", Dest.idEstrangeiro);
    Ler(dest, "xNome", Dest.xNome);
    if (versao >= 3)
        LerTolerante(dest, "indIEDest", Dest.indIEDest, &StrToIndIEDest);
    Ler(dest, "IE", Dest.IE);
    Ler(dest, "ISUF", Dest.ISUF);
    if (versao >= 3)
        Ler(dest, "IM", Dest.IM);
    Ler(dest, "email", Dest.Email);
    LerEndereco(Filho(dest, "enderDest"), Dest.EnderDest);
}

// Each of the two LerLocal overloads gives TRetirada or TEntrega its own entry name, and both
// forward to LerLocalNFe.
void LerLocal(const TXmlElemento& local, TRetirada& Retirada)
{
    LerLocalNFe(local, Retirada);
}

void LerLocal(const TXmlElemento& local, TEntrega& Entrega)
{
    LerLocalNFe(local, Entrega);
}

// An absent agropecuario leaves the group untouched. Otherwise each defensivo element adds one
// item, and guiaTransito is a single group filled only when present.
void LerAgropecuario(const TXmlElemento& agropecuario, Tagropecuario& Agropecuario)
{
    if (!agropecuario)
        return;
    for (const TXmlElemento& defensivo : Filhos(agropecuario, "defensivo")) {
        TdefensivoCollectionItem& item = Agropecuario.defensivo.New();
        Ler(defensivo, "nReceituario", item.nReceituario);
        Ler(defensivo, "CPFRespTec", item.CPFRespTec);
    }
    if (const TXmlElemento guia = Filho(agropecuario, "guiaTransito")) {
        TguiaTransito& Guia = Agropecuario.guiaTransito;
        Ler(guia, "UFGuia", Guia.UFGuia);
        LerEstrito(guia, "tpGuia", Guia.tpGuia, &StrTotpGuia);
        Ler(guia, "serieGuia", Guia.serieGuia);
        // An integer: leading zeros are lost, a missing number reads "0".
        Guia.nGuia = InteiroComoTexto(guia, "nGuia");
    }
}
