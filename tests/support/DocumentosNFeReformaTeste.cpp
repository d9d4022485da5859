// Builders of the test documents with the tax-reform groups (IBS, CBS, the selective tax), the
// government purchase, the 50-item NF-e and the layout 3.10 documents.

#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/DocumentosNFeTesteBase.h"

using namespace documentos_nfe_teste;

namespace {

// Rates of the 2026 test year: CBS 0.9 %, IBS of the state 0.1 %, of the municipality 0.
constexpr double AliquotaCBS = 0.9;
// In percent: written as pIBSUF and divided by 100 for the values, so a vBC of 100.00 gives a
// vIBSUF of 0.10.
constexpr double AliquotaIBSUF = 0.1;

double Arredondar2(double valor)
{
    // Passes through Currency to use the money type's ABNT rounding; for example 18.90 × 0.9 / 100
    // = 0.1701 becomes 0.17.
    return Currency::fromDouble(valor).arredondarABNT(2).toDouble();
}

// CST 000 with the plain gIBSCBS on the item's value; `completo` adds deferral, returned tax,
// rate reduction and the regular taxation.
void IBSCBSPadrao(TDetCollectionItem& Item, bool completo = false)
{
    TIBSCBS& t = Item.Imposto.IBSCBS;
    t.CST = TCSTIBSCBS::cst000;
    t.cClassTrib = QStringLiteral("000001");
    TgIBSCBS& g = t.gIBSCBS;
    // The base is the item's vProd; 100.00 gives vIBSUF 0.10, vIBSMun 0, vIBS 0.10 and vCBS 0.90.
    g.vBC = Item.Prod.vProd.toDouble();
    g.gIBSUF.pIBSUF = AliquotaIBSUF;
    g.gIBSUF.vIBSUF = Arredondar2(g.vBC * AliquotaIBSUF / 100);
    g.gIBSMun.pIBSMun = 0.0;
    g.gIBSMun.vIBSMun = 0.0;
    g.vIBS = g.gIBSUF.vIBSUF + g.gIBSMun.vIBSMun;
    g.gCBS.pCBS = AliquotaCBS;
    g.gCBS.vCBS = Arredondar2(g.vBC * AliquotaCBS / 100);
    if (!completo)
        return;
    // Each deferral is 10 % of the tax (vIBSUF 0.10 gives 0.01, vCBS 0.90 gives 0.09), and each
    // effective rate is the rate less 20 %: 0.1 becomes 0.08 and 0.9 becomes 0.72. vDevTrib and
    // the municipal deferral are fixed amounts that do not follow vBC.
    g.gIBSUF.gDif.pDif = 10.0;
    g.gIBSUF.gDif.vDif = Arredondar2(g.gIBSUF.vIBSUF * 0.1);
    g.gIBSUF.gDevTrib.vDevTrib = 0.05;
    g.gIBSUF.gRed.pRedAliq = 20.0;
    g.gIBSUF.gRed.pAliqEfet = 0.08;
    g.gIBSMun.gDif.pDif = 10.0;
    g.gIBSMun.gDif.vDif = 0.01;
    g.gIBSMun.gDevTrib.vDevTrib = 0.01;
    g.gIBSMun.gRed.pRedAliq = 20.0;
    g.gIBSMun.gRed.pAliqEfet = 0.0;
    g.gCBS.gDif.pDif = 10.0;
    g.gCBS.gDif.vDif = Arredondar2(g.gCBS.vCBS * 0.1);
    g.gCBS.gDevTrib.vDevTrib = 0.1;
    g.gCBS.gRed.pRedAliq = 20.0;
    g.gCBS.gRed.pAliqEfet = 0.72;
    // The regular taxation repeats the CST, class, rates and values of the plain group above.
    TgTribRegular& r = g.gTribRegular;
    r.CSTReg = TCSTIBSCBS::cst000;
    r.cClassTribReg = QStringLiteral("000001");
    r.pAliqEfetRegIBSUF = AliquotaIBSUF;
    r.vTribRegIBSUF = g.gIBSUF.vIBSUF;
    r.pAliqEfetRegIBSMun = 0.0;
    r.vTribRegIBSMun = 0.0;
    r.pAliqEfetRegCBS = AliquotaCBS;
    r.vTribRegCBS = g.gCBS.vCBS;
}

// CST 620: the four single-phase groups of a fuel.
void IBSCBSMonofasico(TDetCollectionItem& Item)
{
    // Fixed amounts that do not depend on the item. They agree with quantity × ad rem rate in
    // cents (13 × 0.0123 = 0.1599, giving 0.16; 13 × 0.1107 = 1.4391, giving 1.44), with deferrals
    // of 10 % (0.02 and 0.14), and with item totals of 0.16 − 0.02 = 0.14 and 1.44 − 0.14 = 1.30.
    TIBSCBS& t = Item.Imposto.IBSCBS;
    t.CST = TCSTIBSCBS::cst620;
    t.cClassTrib = QStringLiteral("620001");
    TgIBSCBSMono& m = t.gIBSCBSMono;
    m.gMonoPadrao.qBCMono = 13.0;
    m.gMonoPadrao.adRemIBS = 0.0123;
    m.gMonoPadrao.adRemCBS = 0.1107;
    m.gMonoPadrao.vIBSMono = 0.16;
    m.gMonoPadrao.vCBSMono = 1.44;
    m.gMonoReten.qBCMonoReten = 6.0;
    m.gMonoReten.adRemIBSReten = 0.0123;
    m.gMonoReten.vIBSMonoReten = 0.07;
    m.gMonoReten.adRemCBSReten = 0.1107;
    m.gMonoReten.vCBSMonoReten = 0.66;
    m.gMonoRet.qBCMonoRet = 4.0;
    m.gMonoRet.adRemIBSRet = 0.0123;
    m.gMonoRet.vIBSMonoRet = 0.05;
    m.gMonoRet.adRemCBSRet = 0.1107;
    m.gMonoRet.vCBSMonoRet = 0.44;
    m.gMonoDif.pDifIBS = 10.0;
    m.gMonoDif.vIBSMonoDif = 0.02;
    m.gMonoDif.pDifCBS = 10.0;
    m.gMonoDif.vCBSMonoDif = 0.14;
    m.vTotIBSMonoItem = 0.14;
    m.vTotCBSMonoItem = 1.30;
}

// The selective tax; `comUnidade` adds the taxed unit and quantity.
void ImpostoSeletivo(TDetCollectionItem& Item, bool comUnidade)
{
    TgIS& is = Item.Imposto.ISel;
    // At 1.5 % of vProd: a vProd of 200.00 gives a vIS of 3.00. With comUnidade, the quantity is
    // taken from the item's qTrib.
    is.CSTIS = TCSTIS::cstis000;
    is.cClassTribIS = QStringLiteral("000001");
    is.vBCIS = Item.Prod.vProd.toDouble();
    is.pIS = 1.5;
    is.vIS = Arredondar2(is.vBCIS * 1.5 / 100);
    if (comUnidade) {
        is.pISEspec = 0.25;
        is.uTrib = QStringLiteral("UN");
        is.qTrib = Item.Prod.qTrib.toDouble();
    }
}

void EstornoCredito(TDetCollectionItem& Item)
{
    // Fixed amounts, the same on any item they are applied to.
    Item.Imposto.IBSCBS.gEstornoCred.vIBSEstCred = 0.35;
    Item.Imposto.IBSCBS.gEstornoCred.vCBSEstCred = 3.15;
}

// Presumed credit of the operation: IBS in suspensive condition, CBS as credit.
void CreditoPresumidoOperacao(TDetCollectionItem& Item)
{
    TgCredPresOper& c = Item.Imposto.IBSCBS.gCredPresOper;
    // The IBS credit at 1 % goes to vCredPresCondSus and the CBS credit at 2 % to vCredPres; a
    // base of 100.00 gives 1.00 and 2.00.
    c.vBCCredPres = Item.Prod.vProd.toDouble();
    c.cCredPres = TcCredPres::cp01;
    c.gIBSCredPres.pCredPres = 1.0;
    c.gIBSCredPres.vCredPresCondSus = Arredondar2(c.vBCCredPres / 100);
    c.gCBSCredPres.pCredPres = 2.0;
    c.gCBSCredPres.vCredPres = Arredondar2(c.vBCCredPres * 2 / 100);
}

void CreditoPresumidoZFM(TDetCollectionItem& Item)
{
    // The same credit type is set on the product and in the group.
    Item.Prod.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensConsumoFinal;
    TCredPresIBSZFM& z = Item.Imposto.IBSCBS.gCredPresIBSZFM;
    z.competApur = Data(2026, 1, 1);
    z.tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpBensConsumoFinal;
    z.vCredPresIBSZFM = 4.25;
}

void DocumentoReferenciado(TDetCollectionItem& Item)
{
    // A fixed access key, with item 3 of that document.
    Item.DFeReferenciado.chaveAcesso = QStringLiteral("35260111222333000181550010000000501000000059");
    Item.DFeReferenciado.nItem = 3;
}

// IBSCBSTot, ISTot and vNFTot summed from the items.
void TotalizarReforma(TNFe& NFe)
{
    TIBSCBSTot& t = NFe.Total.IBSCBSTot;
    // Resetting first means calling this again, after items change, does not add the old totals
    // twice.
    t = TIBSCBSTot();
    double vIS = 0.0;
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        const TImposto& imposto = NFe.Det[i].Imposto;
        // vIS is added before the CST test, so an item without IBS/CBS still counts toward ISTot.
        vIS += imposto.ISel.vIS;
        const TIBSCBS& ibscbs = imposto.IBSCBS;
        // Items whose CST is cstNenhum add nothing to the IBS/CBS totals.
        if (ibscbs.CST == TCSTIBSCBS::cstNenhum)
            continue;
        const TgIBSCBS& g = ibscbs.gIBSCBS;
        t.vBCIBSCBS += g.vBC;
        t.gIBS.gIBSUFTot.vDif += g.gIBSUF.gDif.vDif;
        t.gIBS.gIBSUFTot.vDevTrib += g.gIBSUF.gDevTrib.vDevTrib;
        t.gIBS.gIBSUFTot.vIBSUF += g.gIBSUF.vIBSUF;
        t.gIBS.gIBSMunTot.vDif += g.gIBSMun.gDif.vDif;
        t.gIBS.gIBSMunTot.vDevTrib += g.gIBSMun.gDevTrib.vDevTrib;
        t.gIBS.gIBSMunTot.vIBSMun += g.gIBSMun.vIBSMun;
        t.gIBS.vIBS += g.vIBS;
        t.gIBS.vCredPres += ibscbs.gCredPresOper.gIBSCredPres.vCredPres;
        t.gIBS.vCredPresCondSus += ibscbs.gCredPresOper.gIBSCredPres.vCredPresCondSus;
        t.gCBS.vDif += g.gCBS.gDif.vDif;
        t.gCBS.vDevTrib += g.gCBS.gDevTrib.vDevTrib;
        t.gCBS.vCBS += g.gCBS.vCBS;
        t.gCBS.vCredPres += ibscbs.gCredPresOper.gCBSCredPres.vCredPres;
        t.gCBS.vCredPresCondSus += ibscbs.gCredPresOper.gCBSCredPres.vCredPresCondSus;
        const TgIBSCBSMono& m = ibscbs.gIBSCBSMono;
        t.gMono.vIBSMono += m.gMonoPadrao.vIBSMono;
        t.gMono.vCBSMono += m.gMonoPadrao.vCBSMono;
        t.gMono.vIBSMonoReten += m.gMonoReten.vIBSMonoReten;
        t.gMono.vCBSMonoReten += m.gMonoReten.vCBSMonoReten;
        t.gMono.vIBSMonoRet += m.gMonoRet.vIBSMonoRet;
        t.gMono.vCBSMonoRet += m.gMonoRet.vCBSMonoRet;
        t.gEstornoCred.vIBSEstCred += ibscbs.gEstornoCred.vIBSEstCred;
        t.gEstornoCred.vCBSEstCred += ibscbs.gEstornoCred.vCBSEstCred;
    }
    // Only ISTot and vNFTot are rounded; the sums above keep the items' values as they are added.
    NFe.Total.ISTot.vIS = Arredondar2(vIS);
    // vNFTot is vNF plus IBS, CBS and IS, so vNF 1000.00 with vIBS 1.00, vCBS 9.00 and no IS gives
    // 1010.00. The single-phase amounts and the credit reversals are not part of it.
    NFe.Total.vNFTot =
        Arredondar2(NFe.Total.ICMSTot.vNF.toDouble() + t.gIBS.vIBS + t.gCBS.vCBS + NFe.Total.ISTot.vIS);
}

void ResponsavelTecnico(TNFe& NFe)
{
    // Fixed technical-contact data, the same on every document that calls this.
    NFe.infRespTec.CNPJ = QStringLiteral("98765432000198");
    NFe.infRespTec.xContato = QStringLiteral("SUPORTE ZAVO");
    NFe.infRespTec.email = QStringLiteral("suporte@zavo.com.br");
    NFe.infRespTec.fone = QStringLiteral("4130001000");
}

void ICMS00(TDetCollectionItem& Item)
{
    TICMS& icms = Item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst00;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // Base equal to vProd at 18 %, rounded ABNT to cents: a vProd of 378.00 gives a vICMS of
    // 68.04.
    icms.vBC = Item.Prod.vProd;
    icms.pICMS = M("18.00");
    icms.vICMS = (Item.Prod.vProd * M("0.18")).arredondarABNT(2);
}

} // namespace

void PreencherNFeReforma(TNFe& NFe)
{
    // Det[16] is used below, so the simple NF-e must already hold at least 17 items.
    PreencherNFeSimples(NFe);
    NFe.Ide.nNF = 1002;
    NFe.Ide.cMunFGIBS = 4106902;
    // Every item first gets the plain group; the lines below then change the items that need
    // another case.
    for (int i = 0; i < NFe.Det.Count(); ++i)
        IBSCBSPadrao(NFe.Det[i]);

    IBSCBSPadrao(NFe.Det[0], true);
    ImpostoSeletivo(NFe.Det[0], true);
    // Det[1] is cleared before the single-phase groups. The items after it keep the gIBSCBS the
    // loop gave them, with only CST and class changed, so TotalizarReforma still adds those
    // values.
    NFe.Det[1].Imposto.IBSCBS = TIBSCBS();
    IBSCBSMonofasico(NFe.Det[1]);

    TIBSCBS& transf = NFe.Det[2].Imposto.IBSCBS;
    transf.CST = TCSTIBSCBS::cst800;
    transf.cClassTrib = QStringLiteral("800001");
    transf.gTransfCred.vIBS = 0.75;
    transf.gTransfCred.vCBS = 6.75;

    TIBSCBS& ajuste = NFe.Det[3].Imposto.IBSCBS;
    ajuste.CST = TCSTIBSCBS::cst811;
    ajuste.cClassTrib = QStringLiteral("811001");
    ajuste.gAjusteCompet.competApur = Data(2025, 12, 1);
    ajuste.gAjusteCompet.vIBS = 0.58;
    ajuste.gAjusteCompet.vCBS = 5.22;

    NFe.Det[4].Imposto.IBSCBS.CST = TCSTIBSCBS::cst410;
    NFe.Det[4].Imposto.IBSCBS.cClassTrib = QStringLiteral("410001");
    NFe.Det[4].Imposto.IBSCBS.indDoacao = TIndicadorEx::tieSim;

    NFe.Det[5].Imposto.IBSCBS.CST = TCSTIBSCBS::cst550;
    NFe.Det[5].Imposto.IBSCBS.cClassTrib = QStringLiteral("550001");
    EstornoCredito(NFe.Det[5]);

    CreditoPresumidoOperacao(NFe.Det[6]);
    CreditoPresumidoZFM(NFe.Det[7]);
    ImpostoSeletivo(NFe.Det[8], false);
    DocumentoReferenciado(NFe.Det[16]);

    // Totals come last, after every item has its final groups.
    TotalizarReforma(NFe);
}

void PreencherNFCeReforma(TNFe& NFe)
{
    MontarNFCe(NFe, true);
}

void documentos_nfe_teste::ItensExtrasReformaNFCe(TNFe& NFe)
{
    // Two items, each 1 × 18.90, in the Simples (CSOSN 102) and with PIS and COFINS 99.
    const char* produtos[] = {"CAFE TORRADO 500G", "ACUCAR CRISTAL 5KG"};
    for (const char* xProd : produtos) {
        TDetCollectionItem& item =
            NovoItem(NFe, QString::fromLatin1(xProd), QStringLiteral("5102"), "1.0000", "18.90", "09012100");
        item.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
        item.Imposto.PIS.CST = TCSTPis::pis99;
        item.Imposto.COFINS.CST = TCSTCofins::cof99;
    }
}

void documentos_nfe_teste::AplicarReformaNFCe(TNFe& NFe)
{
    // Det[0] to Det[5] are used, so the NFC-e must already hold at least six items.
    NFe.Ide.cMunFGIBS = 4106902;
    IBSCBSPadrao(NFe.Det[0], true);
    ImpostoSeletivo(NFe.Det[0], true);
    IBSCBSMonofasico(NFe.Det[1]);
    NFe.Det[2].Imposto.IBSCBS.CST = TCSTIBSCBS::cst410;
    NFe.Det[2].Imposto.IBSCBS.cClassTrib = QStringLiteral("410001");
    NFe.Det[2].Imposto.IBSCBS.indDoacao = TIndicadorEx::tieSim;
    NFe.Det[3].Imposto.IBSCBS.CST = TCSTIBSCBS::cst550;
    NFe.Det[3].Imposto.IBSCBS.cClassTrib = QStringLiteral("550001");
    EstornoCredito(NFe.Det[3]);
    IBSCBSPadrao(NFe.Det[4]);
    // Det[4] gets the plain group, the presumed credit and the referenced document; Det[5] gets
    // the plain group, the ZFM credit and the IS without unit.
    CreditoPresumidoOperacao(NFe.Det[4]);
    DocumentoReferenciado(NFe.Det[4]);
    IBSCBSPadrao(NFe.Det[5]);
    CreditoPresumidoZFM(NFe.Det[5]);
    ImpostoSeletivo(NFe.Det[5], false);
    // Totals are recomputed after all six items have changed.
    TotalizarReforma(NFe);
}

void PreencherNFeCompraGov(TNFe& NFe)
{
    PreencherCabecalho(NFe, 55, 4.0, 1003);
    PreencherDestinatario(NFe);
    NFe.Ide.cMunFGIBS = 4106902;
    NFe.Ide.idDest = TnfDestinoOperacao::doInterestadual;
    NFe.Dest.xNome = QStringLiteral("MUNICIPIO DE SAO PAULO");
    NFe.Ide.gCompraGov.tpEnteGov = TtpEnteGov::tcgMunicipios;
    // The rates below are the standard ones reduced by 10 %: 0.1 becomes 0.09 and 0.9 becomes
    // 0.81.
    NFe.Ide.gCompraGov.pRedutor = 10.0;
    NFe.Ide.gCompraGov.tpOperGov = TtpOperGov::togFornecimento;

    const char* produtos[] = {"CADEIRA ESCOLAR EMPILHAVEL", "MESA ESCOLAR INDIVIDUAL"};
    for (const char* xProd : produtos) {
        TDetCollectionItem& item =
            NovoItem(NFe, QString::fromLatin1(xProd), QStringLiteral("6102"), "40.0000", "189.00", "94017900");
        ICMS00(item);
        PisCofinsAliquota(item);
        IBSCBSPadrao(item);
        TgIBSCBS& g = item.Imposto.IBSCBS.gIBSCBS;
        g.gIBSUF.gRed.pRedAliq = 10.0;
        g.gIBSUF.gRed.pAliqEfet = 0.09;
        g.gIBSMun.gRed.pRedAliq = 10.0;
        g.gCBS.gRed.pRedAliq = 10.0;
        g.gCBS.gRed.pAliqEfet = 0.81;
        TgTribCompraGov& gov = g.gTribCompraGov;
        gov.pAliqIBSUF = 0.09;
        // For a vBC of 7560.00, the government rates give 6.80 for the state IBS and 61.24 for the
        // CBS.
        gov.vTribIBSUF = Arredondar2(g.vBC * 0.09 / 100);
        gov.pAliqIBSMun = 0.0;
        gov.vTribIBSMun = 0.0;
        gov.pAliqCBS = 0.81;
        gov.vTribCBS = Arredondar2(g.vBC * 0.81 / 100);
    }
    // The ICMS totals come first because TotalizarReforma reads ICMSTot.vNF for vNFTot, and the
    // payment below reads vNF too.
    TotalizarICMS(NFe);
    TotalizarReforma(NFe);
    NFe.Transp.modFrete = TnfModalidadeFrete::mfContaEmitente;
    TpagCollectionItem& pag = NFe.pag.New();
    pag.indPag = TnfIndicadorPagamento::ipPrazo;
    pag.tPag = TnfFormaPagamento::fpBoletoBancario;
    // A single term payment equal to the invoice's value.
    pag.vPag = NFe.Total.ICMSTot.vNF;
    NFe.compra.xNEmp = QStringLiteral("2026NE000777");
    NFe.compra.xCont = QStringLiteral("ATA 12/2025");
    ResponsavelTecnico(NFe);
}

void PreencherNFe50Itens(TNFe& NFe)
{
    PreencherCabecalho(NFe, 55, 4.0, 1004);
    PreencherDestinatario(NFe);
    NFe.Ide.cMunFGIBS = 4106902;
    // Counting from 1 gives the product names 1 to 50.
    for (int i = 1; i <= 50; ++i) {
        TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("PRODUTO DE LINHA NUMERO %1").arg(i),
                                            QStringLiteral("6102"), "3.0000", "12.35", "39241000");
        item.Prod.cEAN = QStringLiteral("7891234567895");
        item.Prod.cEANTrib = item.Prod.cEAN;
        ICMS00(item);
        PisCofinsAliquota(item);
        IBSCBSPadrao(item);
        // The approximate tax is 30 % of vProd, rounded ABNT to cents: a vProd of 100.00 gives
        // 30.00.
        item.Imposto.vTotTrib = (item.Prod.vProd * M("0.30")).arredondarABNT(2);
    }
    // The same order as the government purchase: ICMS totals, then reform totals, then payment
    // from vNF.
    TotalizarICMS(NFe);
    TotalizarReforma(NFe);
    NFe.Transp.modFrete = TnfModalidadeFrete::mfContaDestinatario;
    TVolCollectionItem& vol = NFe.Transp.Vol.New();
    vol.qVol = 5;
    vol.esp = QStringLiteral("CAIXA");
    vol.pesoB = M("42.000");
    TpagCollectionItem& pag = NFe.pag.New();
    pag.indPag = TnfIndicadorPagamento::ipVista;
    pag.tPag = TnfFormaPagamento::fpPagamentoInstantaneo;
    pag.vPag = NFe.Total.ICMSTot.vNF;
    NFe.InfAdic.infCpl = QStringLiteral("DOCUMENTO DE TESTE COM CINQUENTA ITENS");
    ResponsavelTecnico(NFe);
}

void PreencherNFe310(TNFe& NFe)
{
    // Layout 3.10: no cMunFGIBS, reform groups or reform totals are set on this document.
    PreencherCabecalho(NFe, 55, 3.1, 1005);
    PreencherDestinatario(NFe);

    TDetCollectionItem& comum = NovoItem(NFe, QStringLiteral("JOGO DE PANELAS ACO INOX 5 PECAS"),
                                         QStringLiteral("6102"), "2.0000", "189.90", "73239300");
    comum.Prod.cEAN = QStringLiteral("7891000315507");
    comum.Prod.cEANTrib = comum.Prod.cEAN;
    ICMS00(comum);
    PisCofinsAliquota(comum);

    TDetCollectionItem& reduzido = NovoItem(NFe, QStringLiteral("CAFE TORRADO EM GRAOS 1KG"),
                                            QStringLiteral("6102"), "10.0000", "32.00", "09012100");
    // Fixed values: 213.34 is 320.00 less 33.33 %, and 12 % of 213.34 is 25.6008, written as
    // 25.60.
    TICMS& icms = reduzido.Imposto.ICMS;
    icms.CST = TCSTIcms::cst20;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    icms.pRedBC = M("33.33");
    icms.vBC = M("213.34");
    icms.pICMS = M("12.00");
    icms.vICMS = M("25.60");
    PisCofinsAliquota(reduzido);

    TDetCollectionItem& combustivel = NovoItem(NFe, QStringLiteral("GAS NATURAL VEICULAR"), QStringLiteral("6656"),
                                               "20.0000", "4.99", "27112100");
    combustivel.Prod.uCom = QStringLiteral("M3");
    combustivel.Prod.uTrib = QStringLiteral("M3");
    TComb& comb = combustivel.Prod.comb;
    comb.cProdANP = 220101004;
    comb.pMixGN = M("12.3456");
    comb.CODIF = QStringLiteral("987654321");
    comb.qTemp = M("20.0000");
    comb.UFcons = QStringLiteral("SP");
    // CIDE of 20 × 0.05 = 1.00; the retained ST values are fixed amounts.
    comb.CIDE.qBCProd = M("20.0000");
    comb.CIDE.vAliqProd = M("0.0500");
    comb.CIDE.vCIDE = M("1.00");
    combustivel.Imposto.ICMS.CST = TCSTIcms::cst60;
    combustivel.Imposto.ICMS.vBCSTRet = M("99.80");
    combustivel.Imposto.ICMS.vICMSSTRet = M("11.98");
    PisCofinsAliquota(combustivel);

    // Totals first, since the invoice and its single instalment both take vNF.
    TotalizarICMS(NFe);
    NFe.Transp.modFrete = TnfModalidadeFrete::mfContaEmitente;
    NFe.Cobr.Fat.nFat = QStringLiteral("1005");
    NFe.Cobr.Fat.vOrig = NFe.Total.ICMSTot.vNF;
    NFe.Cobr.Fat.vLiq = NFe.Total.ICMSTot.vNF;
    TDupCollectionItem& dup = NFe.Cobr.Dup.New();
    dup.nDup = QStringLiteral("001");
    dup.dVenc = Data(2026, 2, 15);
    dup.vDup = NFe.Total.ICMSTot.vNF;
    NFe.InfAdic.infCpl = QStringLiteral("DOCUMENTO DE TESTE NO LEIAUTE 3.10");
}

void PreencherNFCe310(TNFe& NFe)
{
    // NFC-e in layout 3.10: both items are in the Simples, one with retained ST at fixed amounts.
    PreencherCabecalho(NFe, 65, 3.1, 2003);
    TDetCollectionItem& arroz = NovoItem(NFe, QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("5102"),
                                         "1.0000", "27.90", "10063021");
    arroz.Prod.cEAN = QStringLiteral("7891234567895");
    arroz.Prod.cEANTrib = arroz.Prod.cEAN;
    arroz.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    TDetCollectionItem& refrigerante = NovoItem(NFe, QStringLiteral("REFRIGERANTE COLA 2L"), QStringLiteral("5405"),
                                                "2.0000", "9.99", "22021000");
    refrigerante.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn500;
    refrigerante.Imposto.ICMS.vBCSTRet = M("23.00");
    refrigerante.Imposto.ICMS.vICMSSTRet = M("1.74");
    // PIS and COFINS 99 on every item, applied after both are added.
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        NFe.Det[i].Imposto.PIS.CST = TCSTPis::pis99;
        NFe.Det[i].Imposto.COFINS.CST = TCSTCofins::cof99;
    }
    TotalizarICMS(NFe);
    NFe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;
    // 20.00 is paid in cash and the card takes vNF − 20.00, so the two payments add up to vNF.
    PagamentoDinheiro(NFe, M("20.00"));
    TpagCollectionItem& cartao = NFe.pag.New();
    cartao.tPag = TnfFormaPagamento::fpCartaoCredito;
    cartao.vPag = NFe.Total.ICMSTot.vNF - M("20.00");
    cartao.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    cartao.tBand = TnfBandeiraCartao::bcMasterCard;
    cartao.cAut = QStringLiteral("CRED4321");
    // The QR code is added last, after the totals and payments are in place.
    QrCodeVersao1(NFe);
}
