// The item stage: one walk over the items that checks every item rule and gathers the sums and
// flags of the closing stage.

#include <array>

#include "nfe/model/TNFe.h"
#include "nfe/model/rules/TNFeValidarRegras.h"
#include "nfe/model/rules/TextosRegrasNFe.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/util/ValidadorDocumentos.h"

using namespace TextosRegrasNFe;

namespace {

// ANP product code of liquefied petroleum gas.
constexpr int CodigoANPGLP = 210203001;

// The CFOPs an NFC-e item may carry.
constexpr std::array<const char16_t*, 10> CFOPsNFCe = {
    u"5101", u"5102", u"5103", u"5104", u"5115", u"5405", u"5656", u"5667", u"5933", u"5949",
};

// CFOPs of operations with medicines that need no batch (exact text).
constexpr std::array<const char16_t*, 8> CFOPsMedicamentoSemRastro = {
    u"5922", u"6922", u"5118", u"6118", u"5119", u"6119", u"5120", u"6120",
};

template <std::size_t N>
bool Contem(const std::array<const char16_t*, N>& lista, const QString& texto)
{
    for (const char16_t* entrada : lista) {
        if (texto == QStringView(entrada))
            return true;
    }
    return false;
}

bool ComecaComTres(const QString& cfop)
{
    return cfop.startsWith(u'3');
}

} // namespace

void TNFeValidarRegras::ValidarItens()
{
    for (int i = 0; i < NFe->Det.Count(); ++i) {
        const TDetCollectionItem& det = NFe->Det[i];
        if (!EhServico(det) && Aparar(det.Prod.NCM).length() < 8)
            FalharItem(R777, det);
        if (NFe->Ide.modelo == 65)
            ValidarItemModelo65(det);
        ValidarItemImpostos(det);
        ValidarItemOperacao(det);
        if (Versao400())
            ValidarItemVersao400(det);
        SomarItem(det);
    }
}

bool TNFeValidarRegras::EhServico(const TDetCollectionItem& det)
{
    return MesmoTexto(Aparar(det.Prod.NCM), QStringLiteral("00")) || !EmBranco(det.Imposto.ISSQN.cListServ);
}

bool TNFeValidarRegras::CFOPPermitidoNFCe(const QString& ACFOP)
{
    // The CFOP's digits must be one whole entry of the list ("5.102" passes, "510" does not).
    return Contem(CFOPsNFCe, Digitos(ACFOP));
}

bool TNFeValidarRegras::CSTPermitidoNFCe(TCSTIcms ACST)
{
    return ACST != TCSTIcms::cst10 && ACST != TCSTIcms::cst30 && ACST != TCSTIcms::cst50 && ACST != TCSTIcms::cst51
           && ACST != TCSTIcms::cst70;
}

bool TNFeValidarRegras::CSOSNPermitidoNFCe(TCSOSNIcms ACSOSN)
{
    return ACSOSN != TCSOSNIcms::csosn101 && ACSOSN != TCSOSNIcms::csosn201 && ACSOSN != TCSOSNIcms::csosn202
           && ACSOSN != TCSOSNIcms::csosn203;
}

// What an NFC-e item may not carry: Simples Nacional CSOSNs with ST, ST and deferral CSTs,
// other CFOPs, items outside the total, vehicles, weapons, RECOPI, interstate sharing, IPI, import
// tax and PIS/COFINS under substitution.
void TNFeValidarRegras::ValidarItemModelo65(const TDetCollectionItem& det)
{
    const TProd& prod = det.Prod;
    const TICMS& icms = det.Imposto.ICMS;

    if (!CSOSNPermitidoNFCe(icms.CSOSN))
        FalharItem(R383, det);
    if (!CSTPermitidoNFCe(icms.CST))
        FalharItem(R766, det);
    if (!CFOPPermitidoNFCe(prod.CFOP))
        FalharItem(R725, det);
    if (prod.IndTot == TnfIndicadorTotal::itNaoSomaTotalNFe)
        FalharItem(R774, det);
    if (!prod.veicProd.chassi.isEmpty())
        FalharItem(R736, det);
    if (prod.arma.Count() > 0)
        FalharItem(R738, det);
    if (!prod.nRECOPI.isEmpty())
        FalharItem(R348, det);
    if (icms.CST == TCSTIcms::cst51)
        FalharItem(R740, det);
    if (icms.CST == TCSTIcms::cstPart10 || icms.CST == TCSTIcms::cstPart90)
        FalharItem(R741, det);

    // IPI fails for any value, negative ones too; the other groups for positive values only.
    const TIPI& ipi = det.Imposto.IPI;
    if (!ipi.cEnq.isEmpty() || !Zero(ipi.vBC) || !Zero(ipi.qUnid) || !Zero(ipi.vUnid) || !Zero(ipi.pIPI)
        || !Zero(ipi.vIPI))
        FalharItem(R742, det);
    const TII& ii = det.Imposto.II;
    if (Positivo(ii.vBc) || Positivo(ii.vDespAdu) || Positivo(ii.vII) || Positivo(ii.vIOF) || ComecaComTres(prod.CFOP))
        FalharItem(R743, det);
    const TPISST& pisst = det.Imposto.PISST;
    if (Positivo(pisst.vBc) || Positivo(pisst.pPis) || Positivo(pisst.qBCProd) || Positivo(pisst.vAliqProd)
        || Positivo(pisst.vPIS))
        FalharItem(R746, det);
    const TCOFINSST& cofinsst = det.Imposto.COFINSST;
    if (Positivo(cofinsst.vBC) || Positivo(cofinsst.pCOFINS) || Positivo(cofinsst.qBCProd)
        || Positivo(cofinsst.vAliqProd) || Positivo(cofinsst.vCOFINS))
        FalharItem(R749, det);
}

// ICMS against its base and rate, the SUFRAMA exemption and ISSQN.
void TNFeValidarRegras::ValidarItemImpostos(const TDetCollectionItem& det)
{
    const TICMS& icms = det.Imposto.ICMS;
    // The expected ICMS is computed in floating point and compared within 0.01.
    if ((icms.CST == TCSTIcms::cst00 || icms.CST == TCSTIcms::cst10 || icms.CST == TCSTIcms::cst20
         || icms.CST == TCSTIcms::cst70)
        && NFe->Ide.finNFe == TnfFinalidadeNFe::fnNormal
        && !Igual(icms.vICMS.toDouble(), icms.vBC.toDouble() * icms.pICMS.toDouble() / 100.0, 0.01))
        FalharItem(R528, det);
    if (icms.motDesICMS == TnfMotivoDesoneracaoICMS::mdiSuframa && NFe->Dest.ISUF.isEmpty())
        FalharItem(R625, det);

    const TISSQN& issqn = det.Imposto.ISSQN;
    if (NFe->Emit.IM.isEmpty()
        && (Positivo(issqn.vBC) || Positivo(issqn.vAliq) || Positivo(issqn.vISSQN) || issqn.cMunFG > 0
            || !issqn.cListServ.isEmpty()))
        FalharItem(R530, det);
    if (issqn.cMunFG > 0 && !ValidarCodigoMunicipio(issqn.cMunFG))
        FalharItem(R287, det);
}

bool TNFeValidarRegras::CFOPDevolucao(int ACFOP)
{
    const int resto = ACFOP % 1000;
    for (const int r : {201, 202, 203, 204, 208, 209, 210, 211, 212, 213, 214, 215, 216, 410, 411, 412, 413, 503, 553,
                        555, 556, 660, 661, 662, 918, 919, 921})
        if (r == resto)
            return true;
    return false;
}

bool TNFeValidarRegras::SubstituicaoTributaria(const TICMS& AICMS, bool ASimples)
{
    const bool comST = AICMS.vBCST > Currency() || AICMS.vICMSST > Currency();
    if (ASimples) {
        switch (AICMS.CSOSN) {
        case TCSOSNIcms::csosn201:
        case TCSOSNIcms::csosn202:
        case TCSOSNIcms::csosn203:
        case TCSOSNIcms::csosn500:
            return true;
        case TCSOSNIcms::csosn900:
            return comST;
        default:
            return false;
        }
    }
    switch (AICMS.CST) {
    case TCSTIcms::cst10:
    case TCSTIcms::cst30:
    case TCSTIcms::cst60:
    case TCSTIcms::cst70:
        return true;
    case TCSTIcms::cst90:
        return comST;
    default:
        return false;
    }
}

// What the item says of the operation: a return's CFOP only on a return (328), the CEST of a
// substitution (806), and the destination state's share of an interstate sale to a final consumer
// who pays no ICMS (694; not asked of the plain Simples Nacional, of services nor of a vehicle
// billed directly).
void TNFeValidarRegras::ValidarItemOperacao(const TDetCollectionItem& det)
{
    const TIde& ide = NFe->Ide;
    const TICMS& icms = det.Imposto.ICMS;
    if (ide.modelo == 55 && ide.finNFe != TnfFinalidadeNFe::fnDevolucao && CFOPDevolucao(Digitos(det.Prod.CFOP).toInt()))
        FalharItem(R328, det);
    const bool simples = NFe->Emit.CRT == TnfCRT::crtSimplesNacional || NFe->Emit.CRT == TnfCRT::crtMEI;
    if (SubstituicaoTributaria(icms, simples) && EmBranco(det.Prod.CEST))
        FalharItem(R806, det);
    if (ide.modelo == 55 && ide.tpNF == TTipoNFe::tnSaida && ide.idDest == TnfDestinoOperacao::doInterestadual
        && ide.indFinal == TnfConsumidorFinal::cfConsumidorFinal
        && NFe->Dest.indIEDest == TindIEDest::inNaoContribuinte && !simples && !EhServico(det)
        && det.Prod.veicProd.tpOP != TnfTipoOperacao::toFaturamentoDireto
        && !Positivo(det.Imposto.ICMSUFDest.pICMSInterPart))
        FalharItem(R694, det);
}

// Rules of layout 4.00 on: barcodes, manufacturer, fuel, batches and medicines.
void TNFeValidarRegras::ValidarItemVersao400(const TDetCollectionItem& det)
{
    const TProd& prod = det.Prod;
    const QString semGTIN = QStringLiteral("SEM GTIN");
    const auto gtinReal = [&](const QString& gtin) { return !EmBranco(gtin) && !MesmoTexto(gtin, semGTIN); };
    const auto semGtin = [&](const QString& gtin) { return EmBranco(gtin) || MesmoTexto(Aparar(gtin), semGTIN); };

    // The prefix check only tells a well-formed GTIN (there is no GS1 prefix table yet), so 882
    // and 884 fail only together with 611 and 612.
    if (gtinReal(prod.cEAN)) {
        if (!EhGTINValido(prod.cEAN))
            FalharItem(R611, det);
        if (!EhPrefixoGTINValido(prod.cEAN))
            FalharItem(R882, det);
        if (semGtin(prod.cEANTrib))
            FalharItem(R885, det);
    }
    if (gtinReal(prod.cEANTrib)) {
        if (!EhGTINValido(prod.cEANTrib))
            FalharItem(R612, det);
        if (!EhPrefixoGTINValido(prod.cEANTrib))
            FalharItem(R884, det);
        if (semGtin(prod.cEAN))
            FalharItem(R886, det);
    }
    if (EmBranco(prod.cEAN))
        FalharItem(R889, det);
    if (prod.indEscala == TnfIndEscala::ieNaoRelevante && prod.CNPJFab.isEmpty())
        FalharItem(R879, det);
    if (!prod.CNPJFab.isEmpty() && !EhCNPJValido(prod.CNPJFab))
        FalharItem(R489, det);
    const TComb& comb = prod.comb;
    if (comb.cProdANP == CodigoANPGLP && !MesmoTexto(prod.uTrib, QStringLiteral("KG")))
        FalharItem(R854, det);

    if (!comb.UFcons.isEmpty() && !MesmoTexto(comb.UFcons, NFe->Emit.EnderEmit.UF))
        FSomas.CombustivelOutraUF = true;

    for (int i = 0; i < prod.rastro.Count(); ++i) {
        const TRastroCollectionItem& lote = prod.rastro[i];
        if (Ms(lote.dFab) > Ms(NFe->Ide.dEmi))
            FalharItem(R877, det);
        if (Ms(lote.dVal) < Ms(lote.dFab))
            FalharItem(R870, det);
    }

    const TIde& ide = NFe->Ide;
    const bool finalidadeVenda = ide.finNFe == TnfFinalidadeNFe::fnNormal || ide.finNFe == TnfFinalidadeNFe::fnCredito
                                 || ide.finNFe == TnfFinalidadeNFe::fnDebito;
    const bool presencaExigeRastro
        = ide.indPres != TnfPresencaComprador::pcInternet && ide.indPres != TnfPresencaComprador::pcTeleatendimento;
    for (int i = 0; i < prod.med.Count(); ++i) {
        if (!prod.med[i].cProdANVISA.isEmpty() && prod.rastro.Count() == 0 && finalidadeVenda && presencaExigeRastro
            && !Contem(CFOPsMedicamentoSemRastro, prod.CFOP) && ide.tpNF == TTipoNFe::tnSaida)
            FalharItem(R873, det);
    }

    if (comb.cProdANP != CodigoANPGLP && (comb.pGLP > Currency() || comb.pGNn > Currency() || comb.pGNi > Currency()))
        FalharItem(R461, det);
    // The LPG shares must add up to exactly 100, in fixed point.
    if (comb.cProdANP == CodigoANPGLP && Mais(Mais(comb.pGLP, comb.pGNn), comb.pGNi) != Currency(100))
        FalharItem(R855, det);
}

// Adds the item to the sums that the totals must repeat and raises the document flags.
void TNFeValidarRegras::SomarItem(const TDetCollectionItem& det)
{
    const TProd& prod = det.Prod;
    const TImposto& imposto = det.Imposto;
    const TICMS& icms = imposto.ICMS;
    TSomas& s = FSomas;

    // Every item, inside the total or not.
    s.vTotTrib = Mais(s.vTotTrib, imposto.vTotTrib);
    s.vFrete = Mais(s.vFrete, prod.vFrete);
    s.vSeg = Mais(s.vSeg, prod.vSeg);
    s.vOutro = Mais(s.vOutro, prod.vOutro);
    s.vDesc = Mais(s.vDesc, prod.vDesc);
    s.vII = Mais(s.vII, imposto.II.vII);
    s.vIPI = Mais(s.vIPI, imposto.IPI.vIPI);
    s.vIPIDevol = Mais(s.vIPIDevol, det.vIPIDevol);
    s.vICMSDeson = Mais(s.vICMSDeson, icms.vICMSDeson);
    const bool servico = EhServico(det);
    if (servico) {
        s.vPISISSQN = Mais(s.vPISISSQN, imposto.PIS.vPIS);
        s.vCOFINSISSQN = Mais(s.vCOFINSISSQN, imposto.COFINS.vCOFINS);
    } else {
        s.vPISICMS = Mais(s.vPISICMS, imposto.PIS.vPIS);
        s.vCOFINSICMS = Mais(s.vCOFINSICMS, imposto.COFINS.vCOFINS);
    }

    // Only items that take part in the total.
    if (prod.IndTot == TnfIndicadorTotal::itSomaTotalNFe) {
        s.vBC = Mais(s.vBC, icms.vBC);
        s.vICMS = Mais(s.vICMS, icms.vICMS);
        s.vBCST = Mais(s.vBCST, icms.vBCST);
        s.vICMSST = Mais(s.vICMSST, icms.vICMSST);
        s.vFCP = Mais(s.vFCP, icms.vFCP);
        s.vFCPST = Mais(s.vFCPST, icms.vFCPST);
        s.vFCPSTRet = Mais(s.vFCPSTRet, icms.vFCPSTRet);
        s.vICMSMonoReten = Mais(s.vICMSMonoReten, icms.vICMSMonoReten);
        if (imposto.PISST.indSomaPISST == TIndSomaPISST::ispPISSTCompoe)
            s.vPISST = Mais(s.vPISST, imposto.PISST.vPIS);
        if (imposto.COFINSST.indSomaCOFINSST == TIndSomaCOFINSST::iscCOFINSSTCompoe)
            s.vCOFINSST = Mais(s.vCOFINSST, imposto.COFINSST.vCOFINS);
        // Services count for vProd only in an adjustment document.
        if (!servico || NFe->Ide.finNFe == TnfFinalidadeNFe::fnAjuste)
            s.vProd = Mais(s.vProd, prod.vProd);
    }

    if (prod.veicProd.tpOP == TnfTipoOperacao::toFaturamentoDireto)
        s.FaturamentoDireto = true;
    if (ComecaComTres(prod.CFOP))
        s.Importacao = true;
}
