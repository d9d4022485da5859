#include "tests/support/DocumentosNFeTeste.h"

#include <span>

#include <QDate>
#include <QTime>

#include "nfe/model/rules/TNFeValidarRegras.h"
#include "tests/support/DocumentosNFeTesteBase.h"

using namespace documentos_nfe_teste;

namespace {

// ICMS 00 with FCP, IPI by rate, the interstate share and every product field around the
// sub-groups (NVE, CEST, presumed credit, order, FCI, notes).
void ItemTributado(TNFe& NFe)
{
    // Two units at 189.90 give 379.80, which is the IPI base below. Adding freight 10.00,
    // insurance 5.00 and other 2.00, then taking off the 19.80 discount, gives the ICMS base
    // 377.00.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("JOGO DE PANELAS ACO INOX 5 PECAS"),
                                        QStringLiteral("6102"), "2.0000", "189.90", "73239300");
    TProd& prod = item.Prod;
    prod.cEAN = QStringLiteral("7891000315507");
    // The taxable-unit barcode copies the commercial one, so the two always agree.
    prod.cEANTrib = prod.cEAN;
    // Each New() appends a fresh entry, so this item carries two NVE codes.
    prod.NVE.New().NVE = QStringLiteral("AA0001");
    prod.NVE.New().NVE = QStringLiteral("BB0002");
    prod.CEST = QStringLiteral("01.003.00");
    prod.indEscala = TnfIndEscala::ieRelevante;
    prod.cBenef = QStringLiteral("PR800001");
    // Two presumed-credit entries scale with c: c = 1 gives rate 2.5 and value 9.5, and c = 2
    // gives 5.0 and 19.0, with codes ending in 1 and 2.
    for (int c = 1; c <= 2; ++c) {
        TCredPresumidoCollectionItem& cred = prod.CredPresumido.New();
        cred.cCredPresumido = QStringLiteral("PR80000%1").arg(c);
        cred.pCredPresumido = 2.5 * c;
        cred.vCredPresumido = 9.5 * c;
    }
    prod.EXTIPI = QStringLiteral("01");
    prod.vFrete = M("10.00");
    prod.vSeg = M("5.00");
    prod.vDesc = M("19.80");
    prod.vOutro = M("2.00");
    prod.xPed = QStringLiteral("PED-4512");
    prod.nItemPed = QStringLiteral("1");
    prod.nFCI = QStringLiteral("B01F70AF-10BF-4B1F-848C-65FF57F616FE");

    TICMS& icms = item.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeNacional;
    icms.CST = TCSTIcms::cst00;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // 12% of 377.00 is 45.24, and the 2% FCP on the same base is 7.54.
    icms.vBC = M("377.00");
    icms.pICMS = M("12.00");
    icms.vICMS = M("45.24");
    icms.pFCP = M("2.00");
    icms.vFCP = M("7.54");

    TIPI& ipi = item.Imposto.IPI;
    ipi.cEnq = QStringLiteral("999");
    ipi.CST = TnfCstIpi::ipi50;
    // IPI at 5% is taken on the gross 379.80, not on the adjusted ICMS base, which gives 18.99.
    ipi.vBC = M("379.80");
    ipi.pIPI = M("5.00");
    ipi.vIPI = M("18.99");

    PisCofinsAliquota(item);

    // Destination rate 18% minus interstate rate 12%, applied to 377.00, gives 22.62. The
    // destination FCP is 2% of 377.00, which is 7.54.
    TICMSUFDest& dest = item.Imposto.ICMSUFDest;
    dest.vBCUFDest = M("377.00");
    dest.vBCFCPUFDest = M("377.00");
    dest.pFCPUFDest = M("2.00");
    dest.pICMSUFDest = M("18.00");
    dest.pICMSInter = M("12.00");
    dest.pICMSInterPart = M("100.00");
    dest.vFCPUFDest = M("7.54");
    dest.vICMSUFDest = M("22.62");

    // vItem repeats the ICMS base of 377.00 rather than the gross product value.
    item.Imposto.vTotTrib = M("98.40");
    item.infAdProd = QStringLiteral("GARANTIA DE 12 MESES");
    item.obsCont.xCampo = QStringLiteral("Garantia");
    item.obsCont.xTexto = QStringLiteral("12 MESES");
    item.obsFisco.xCampo = QStringLiteral("Beneficio");
    item.obsFisco.xTexto = QStringLiteral("PR800001");
    item.vItem = M("377.00");
}

// ICMS 02 (single-phase fuel) on a GLP fuel item with every fuel sub-group; IPI by unit; PIS
// and COFINS by quantity.
void ItemCombustivel(TNFe& NFe)
{
    // 13 kg at 8.50; the quantity 13 recurs in every per-unit field below.
    TDetCollectionItem& item =
        NovoItem(NFe, QStringLiteral("GAS LIQUEFEITO DE PETROLEO P13"), QStringLiteral("6656"), "13.0000", "8.50",
                 "27111910");
    item.Prod.uCom = QStringLiteral("KG");
    item.Prod.uTrib = QStringLiteral("KG");
    TComb& comb = item.Prod.comb;
    comb.cProdANP = 210203001;
    comb.descANP = QStringLiteral("GLP");
    comb.pGLP = M("100");
    comb.pGNn = M("60.5");
    comb.pGNi = M("10.25");
    comb.vPart = M("7.90");
    comb.CODIF = QStringLiteral("123456789");
    // Temperature quantity, CIDE base and the meter readings (1013.000 − 1000.000 = 13) all match
    // the 13.0000 sold. CIDE is 13 × 0.1000 = 1.30.
    comb.qTemp = M("13.0000");
    comb.UFcons = QStringLiteral("SP");
    comb.CIDE.qBCProd = M("13.0000");
    comb.CIDE.vAliqProd = M("0.1000");
    comb.CIDE.vCIDE = M("1.30");
    comb.encerrante.nBico = 1;
    comb.encerrante.nBomba = 2;
    comb.encerrante.nTanque = 3;
    comb.encerrante.vEncIni = M("1000.000");
    comb.encerrante.vEncFin = M("1013.000");
    comb.pBio = M("12.00");
    // One origin entry covering 100% of the fuel.
    TorigCombCollectionItem& origem = comb.origComb.New();
    origem.indImport = TindImport::iiNacional;
    origem.cUFOrig = 35;
    origem.pOrig = M("100.00");

    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst02;
    // Single-phase ICMS is charged per unit: 13 × 1.2571 = 16.3423, stored as 16.34.
    icms.qBCMono = M("13.0000");
    icms.adRemICMS = M("1.2571");
    icms.vICMSMono = M("16.34");

    TIPI& ipi = item.Imposto.IPI;
    ipi.cEnq = QStringLiteral("999");
    ipi.CST = TnfCstIpi::ipi50;
    // IPI is charged by unit rather than by rate: 13 × 0.1000 = 1.30.
    ipi.qUnid = M("13.0000");
    ipi.vUnid = M("0.1000");
    ipi.vIPI = M("1.30");

    // PIS is 13 × 0.1200 = 1.56, and COFINS is 13 × 0.5500 = 7.15.
    item.Imposto.PIS.CST = TCSTPis::pis03;
    item.Imposto.PIS.qBCProd = M("13.0000");
    item.Imposto.PIS.vAliqProd = M("0.1200");
    item.Imposto.PIS.vPIS = M("1.56");
    item.Imposto.COFINS.CST = TCSTCofins::cof03;
    item.Imposto.COFINS.qBCProd = M("13.0000");
    item.Imposto.COFINS.vAliqProd = M("0.5500");
    item.Imposto.COFINS.vCOFINS = M("7.15");
}

// ICMS 10 with ST and FCP-ST, two batches, IPI not taxed, PIS/COFINS not taxed, PIS-ST by rate
// and COFINS-ST by quantity.
void ItemSubstituicao(TNFe& NFe)
{
    // 3 × 250.00 gives the own-ICMS base of 750.00.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("TINTA ACRILICA BRANCA 18L"), QStringLiteral("6401"),
                                        "3.0000", "250.00", "32091010");
    // Two batches of 1.500 add up to the 3.0000 sold. The counter l supplies the batch suffix, the
    // manufacture and expiry day, and the aggregation code.
    for (int l = 1; l <= 2; ++l) {
        TRastroCollectionItem& lote = item.Prod.rastro.New();
        lote.nLote = QStringLiteral("L2025-%1").arg(l);
        lote.qLote = M("1.500");
        lote.dFab = Data(2025, 10, l);
        lote.dVal = Data(2027, 10, l);
        lote.cAgreg = QStringLiteral("AGR%1").arg(l);
    }
    TICMS& icms = item.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeNacional;
    icms.CST = TCSTIcms::cst10;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // Own ICMS is 12% of 750.00 = 90.00, and FCP is 1% = 7.50.
    icms.vBC = M("750.00");
    icms.pICMS = M("12.00");
    icms.vICMS = M("90.00");
    icms.vBCFCP = M("750.00");
    icms.pFCP = M("1.00");
    icms.vFCP = M("7.50");
    // ST base by added margin is 750.00 × 1.35 = 1012.50. Its 18% is 182.25, and taking off own
    // ICMS of 90.00 leaves 92.25. FCP-ST is 2% of 1012.50 = 20.25.
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    icms.pMVAST = M("35.00");
    icms.vBCST = M("1012.50");
    icms.pICMSST = M("18.00");
    icms.vICMSST = M("92.25");
    icms.vBCFCPST = M("1012.50");
    icms.pFCPST = M("2.00");
    icms.vFCPST = M("20.25");

    // Only CST codes are set for IPI, PIS and COFINS; none of their base or value fields are
    // filled.
    item.Imposto.IPI.cEnq = QStringLiteral("301");
    item.Imposto.IPI.CST = TnfCstIpi::ipi53;
    item.Imposto.PIS.CST = TCSTPis::pis04;
    item.Imposto.COFINS.CST = TCSTCofins::cof04;

    TPISST& pisst = item.Imposto.PISST;
    // PIS-ST is 1.65% of 750.00 = 12.375, stored as 12.38, and it is flagged to compose the total.
    // COFINS-ST (3 × 1.5000 = 4.50) is flagged not to.
    pisst.vBc = M("750.00");
    pisst.pPis = M("1.65");
    pisst.vPIS = M("12.38");
    pisst.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
    TCOFINSST& cofinsst = item.Imposto.COFINSST;
    cofinsst.qBCProd = M("3.0000");
    cofinsst.vAliqProd = M("1.5000");
    cofinsst.vCOFINS = M("4.50");
    cofinsst.indSomaCOFINSST = TIndSomaCOFINSST::iscCOFINSSTNaoCompoe;
}

// ICMS 15 on an imported item: import declaration with two additions, import tax, PIS in the
// other-operations group by rate and COFINS by quantity.
void ItemImportado(TNFe& NFe)
{
    // 100 L at 5.80 gives 580.00, which is the import-tax and PIS base below.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("OLEO DIESEL IMPORTADO"), QStringLiteral("3102"),
                                        "100.0000", "5.80", "27101921");
    item.Prod.uCom = QStringLiteral("L");
    item.Prod.uTrib = QStringLiteral("L");
    // A single import declaration; its two additions are appended in the loop.
    TDICollectionItem& di = item.Prod.DI.New();
    di.nDi = QStringLiteral("2601234567");
    di.dDi = Data(2026, 1, 5);
    di.xLocDesemb = QStringLiteral("PORTO DE PARANAGUA");
    di.UFDesemb = QStringLiteral("PR");
    di.dDesemb = Data(2026, 1, 8);
    di.tpViaTransp = TnfTipoViaTransp::tvMaritima;
    di.vAFRMM = M("25.00");
    di.tpIntermedio = TnfTipoIntermedio::tiContaOrdem;
    di.CNPJ = QStringLiteral("45678901000175");
    di.UFTerceiro = QStringLiteral("SC");
    di.cExportador = QStringLiteral("EXP-ROTTERDAM-01");
    // The additions are numbered 1 and 2, with matching sequence numbers and manufacturer codes.
    for (int a = 1; a <= 2; ++a) {
        TAdiCollectionItem& adi = di.adi.New();
        adi.nAdicao = a;
        adi.nSeqAdi = a;
        adi.cFabricante = QStringLiteral("FAB-%1").arg(a);
        adi.vDescDI = M("1.00");
        adi.nDraw = QStringLiteral("260001236");
    }
    TICMS& icms = item.Imposto.ICMS;
    icms.orig = TOrigemMercadoria::oeEstrangeiraImportacaoDireta;
    icms.CST = TCSTIcms::cst15;
    // Single-phase amounts are per litre: 100 × 1.12 = 112.00 due, and 50 × 1.12 = 56.00 retained.
    // A 10% ad-rem reduction is declared with its reason.
    icms.qBCMono = M("100.0000");
    icms.adRemICMS = M("1.1200");
    icms.vICMSMono = M("112.00");
    icms.qBCMonoReten = M("50.0000");
    icms.adRemICMSReten = M("1.1200");
    icms.vICMSMonoReten = M("56.00");
    icms.pRedAdRem = M("10.00");
    icms.motRedAdRem = TmotRedAdRem::motOutros;

    TII& ii = item.Imposto.II;
    // Import tax is 10% of 580.00 = 58.00, kept apart from customs expenses and IOF.
    ii.vBc = M("580.00");
    ii.vDespAdu = M("30.00");
    ii.vII = M("58.00");
    ii.vIOF = M("2.00");

    item.Imposto.PIS.CST = TCSTPis::pis49;
    // PIS by rate is 2.10% of 580.00 = 12.18. COFINS by quantity is 100 × 0.45 = 45.00.
    item.Imposto.PIS.vBC = M("580.00");
    item.Imposto.PIS.pPIS = M("2.10");
    item.Imposto.PIS.vPIS = M("12.18");
    item.Imposto.COFINS.CST = TCSTCofins::cof49;
    item.Imposto.COFINS.qBCProd = M("100.0000");
    item.Imposto.COFINS.vAliqProd = M("0.4500");
    item.Imposto.COFINS.vCOFINS = M("45.00");
}

// ICMS 20 with relief, an export detail, PIS by quantity and COFINS by rate in the
// other-operations groups.
void ItemExportacao(TNFe& NFe)
{
    // 50 × 32.00 gives 1600.00, the full value before relief.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("CAFE TORRADO EM GRAOS 1KG"), QStringLiteral("6501"),
                                        "50.0000", "32.00", "09012100");
    // The export detail quantity equals the quantity sold.
    TdetExportCollectionItem& exp = item.Prod.detExport.New();
    exp.nDraw = QStringLiteral("260004561");
    exp.nRE = QStringLiteral("260000001001");
    exp.chNFe = QStringLiteral("41260178393592000146550010000009001000000090");
    exp.qExport = M("50.0000");

    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst20;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // The reduced base 1066.56 at 12% gives 127.99. The relief 64.01 is the 192.00 due on 1600.00
    // minus 127.99, and indDeduzDeson marks it as deducted.
    icms.pRedBC = M("33.33");
    icms.vBC = M("1066.56");
    icms.pICMS = M("12.00");
    icms.vICMS = M("127.99");
    icms.vICMSDeson = M("64.01");
    icms.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
    icms.indDeduzDeson = TIndicadorEx::tieSim;

    item.Imposto.PIS.CST = TCSTPis::pis99;
    // Both use CST 99 but different methods. PIS by quantity is 50 × 0.10 = 5.00, and COFINS by
    // rate is 3% of 1600.00 = 48.00.
    item.Imposto.PIS.qBCProd = M("50.0000");
    item.Imposto.PIS.vAliqProd = M("0.1000");
    item.Imposto.PIS.vPIS = M("5.00");
    item.Imposto.COFINS.CST = TCSTCofins::cof99;
    item.Imposto.COFINS.vBC = M("1600.00");
    item.Imposto.COFINS.pCOFINS = M("3.00");
    item.Imposto.COFINS.vCOFINS = M("48.00");
}

// ICMS 30 on a new vehicle.
void ItemVeiculo(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("AUTOMOVEL SEDAN 1.6 FLEX"), QStringLiteral("6403"),
                                        "1.0000", "98500.00", "87032310");
    // Power, weights, displacement and distance are stored as strings. Years, type, species,
    // seating and restriction are integers.
    TveicProd& v = item.Prod.veicProd;
    v.tpOP = TnfTipoOperacao::toVendaConcessionaria;
    v.chassi = QStringLiteral("9BWZZZ377VT004251");
    v.cCor = QStringLiteral("01");
    v.xCor = QStringLiteral("PRATA");
    v.pot = QStringLiteral("120");
    v.Cilin = QStringLiteral("1598");
    v.pesoL = QStringLiteral("1150");
    v.pesoB = QStringLiteral("1580");
    v.nSerie = QStringLiteral("123456");
    v.tpComb = QStringLiteral("16");
    v.nMotor = QStringLiteral("CFZ123456");
    v.CMT = QStringLiteral("0001.7000");
    v.dist = QStringLiteral("2650");
    v.anoMod = 2026;
    v.anoFab = 2025;
    v.tpPint = QStringLiteral("M");
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = QStringLiteral("N");
    v.condVeic = TnfCondicaoVeiculo::cvAcabado;
    v.cMod = QStringLiteral("123456");
    v.cCorDENATRAN = QStringLiteral("10");
    v.lota = 5;
    v.tpRest = 0;

    TICMS& icms = item.Imposto.ICMS;
    // ST on a tabled price is 12% of 98500.00 = 11820.00, and FCP-ST is 1% = 985.00. Unlike the
    // export item, indDeduzDeson says the relief is not deducted.
    icms.CST = TCSTIcms::cst30;
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado;
    icms.vBCST = M("98500.00");
    icms.pICMSST = M("12.00");
    icms.vICMSST = M("11820.00");
    icms.vBCFCPST = M("98500.00");
    icms.pFCPST = M("1.00");
    icms.vFCPST = M("985.00");
    icms.vICMSDeson = M("500.00");
    icms.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
    icms.indDeduzDeson = TIndicadorEx::tieNao;
    PisCofinsAliquota(item);
}

// ICMS 41 with relief on a medicine.
void ItemMedicamento(TNFe& NFe)
{
    // 10 × 8.90 gives 89.00, and the relief of 10.68 is 12% of it.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("DIPIRONA SODICA 500MG 10 COMPRIMIDOS"),
                                        QStringLiteral("6102"), "10.0000", "8.90", "30049099");
    // One medicine entry, with its registry code and maximum consumer price.
    TMedCollectionItem& med = item.Prod.med.New();
    med.cProdANVISA = QStringLiteral("1234567890123");
    med.vPMC = M("12.50");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst41;
    icms.vICMSDeson = M("10.68");
    icms.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
    PisCofinsAliquota(item);
}

// ICMS 51 (deferral; the state 41 writes every field) on a weapon.
void ItemArma(TNFe& NFe)
{
    // 4500.00 less the 10% base reduction gives the base of 4050.00.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("PISTOLA CALIBRE .380"), QStringLiteral("6102"),
                                        "1.0000", "4500.00", "93020000");
    TArmaCollectionItem& arma = item.Prod.arma.New();
    arma.tpArma = TnfTipoArma::taUsoPermitido;
    arma.nSerie = QStringLiteral("KFA12345");
    arma.nCano = QStringLiteral("CANO98765");
    arma.descr = QStringLiteral("PISTOLA SEMIAUTOMATICA CALIBRE .380 ACP, 19 TIROS");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst51;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    icms.pRedBC = M("10.00");
    icms.vBC = M("4050.00");
    // Operation ICMS is 12% of 4050.00 = 486.00. Half of it (243.00) is deferred, leaving vICMS of
    // 243.00. FCP at 2% is 81.00 and is split the same way into 40.50 deferred and 40.50
    // effective.
    icms.pICMS = M("12.00");
    icms.vICMSOp = M("486.00");
    icms.pDif = M("50.00");
    icms.vICMSDif = M("243.00");
    icms.vICMS = M("243.00");
    icms.vBCFCP = M("4050.00");
    icms.pFCP = M("2.00");
    icms.vFCP = M("81.00");
    icms.pFCPDif = M("50.00");
    icms.vFCPDif = M("40.50");
    icms.vFCPEfet = M("40.50");
    PisCofinsAliquota(item);
}

// ICMS 53 (deferred single-phase fuel) with a RECOPI number.
void ItemRecopi(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("PAPEL IMUNE PARA IMPRESSAO DE LIVROS"),
                                        QStringLiteral("6102"), "500.0000", "4.20", "48025610");
    // The RECOPI number sits on the product, not in the tax group.
    item.Prod.nRECOPI = QStringLiteral("20260115000000000134");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst53;
    // 500 × 0.35 = 175.00 on the operation, and all of it is deferred since pDif is 100.
    icms.qBCMono = M("500.0000");
    icms.adRemICMS = M("0.3500");
    icms.vICMSMonoOp = M("175.00");
    icms.pDif = M("100");
    icms.vICMSMonoDif = M("175.00");
    PisCofinsAliquota(item);
}

// ICMS 60: retained before, with retained FCP and the effective values.
void ItemRetidoAnteriormente(TNFe& NFe)
{
    // 24 × 4.50 gives 108.00, the value behind the effective base below.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("CERVEJA LATA 350ML"), QStringLiteral("6405"),
                                        "24.0000", "4.50", "22030000");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst60;
    // Retained ST is 18% of 150.00 = 27.00, less the substitute's own 12.00, leaving 15.00.
    // Retained FCP is 2% of 150.00 = 3.00.
    icms.vBCSTRet = M("150.00");
    icms.pST = M("18.00");
    icms.vICMSSubstituto = M("12.00");
    icms.vICMSSTRet = M("15.00");
    icms.vBCFCPSTRet = M("150.00");
    icms.pFCPSTRet = M("2.00");
    icms.vFCPSTRet = M("3.00");
    // The effective base is 108.00 reduced by 10% = 97.20. Its 18% is 17.496, stored as 17.50.
    icms.pRedBCEfet = M("10.00");
    icms.vBCEfet = M("97.20");
    icms.pICMSEfet = M("18.00");
    icms.vICMSEfet = M("17.50");
    PisCofinsAliquota(item);
}

// ICMS 61 (single-phase fuel retained before).
void ItemMonofasicoRetido(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("GASOLINA COMUM"), QStringLiteral("6656"), "40.0000",
                                        "6.10", "27101259");
    // Only the product code, description and consumption state of the fuel group are set here,
    // unlike the full group on the GLP item.
    item.Prod.uCom = QStringLiteral("L");
    item.Prod.uTrib = QStringLiteral("L");
    item.Prod.comb.cProdANP = 320102001;
    item.Prod.comb.descANP = QStringLiteral("GASOLINA C COMUM");
    item.Prod.comb.UFcons = QStringLiteral("SP");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst61;
    // 40 × 1.47 = 58.80 was retained before.
    icms.qBCMonoRet = M("40.0000");
    icms.adRemICMSRet = M("1.4700");
    icms.vICMSMonoRet = M("58.80");
    PisCofinsAliquota(item);
}

// ICMS 70 with FCP, ST, FCP-ST, relief and ST relief.
void ItemReducaoST(TNFe& NFe)
{
    // 4 × 420.00 gives 1680.00 before any reduction.
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("PNEU ARO 15 195/65"), QStringLiteral("6403"),
                                        "4.0000", "420.00", "40111000");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst70;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // 1680.00 reduced by 20% is 1344.00, taxed at 12% = 161.28, with FCP at 1% = 13.44. The relief
    // of 40.32 is 12% of the 336.00 cut from the base.
    icms.pRedBC = M("20.00");
    icms.vBC = M("1344.00");
    icms.pICMS = M("12.00");
    icms.vICMS = M("161.28");
    icms.vBCFCP = M("1344.00");
    icms.pFCP = M("1.00");
    icms.vFCP = M("13.44");
    // 1680.00 × 1.40 = 2352.00, reduced by 20% to 1881.60. Its 18% (338.69) less own ICMS of
    // 161.28 gives 177.41. FCP-ST is 2% = 37.63.
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    icms.pMVAST = M("40.00");
    icms.pRedBCST = M("20.00");
    icms.vBCST = M("1881.60");
    icms.pICMSST = M("18.00");
    icms.vICMSST = M("177.41");
    icms.vBCFCPST = M("1881.60");
    icms.pFCPST = M("2.00");
    icms.vFCPST = M("37.63");
    icms.vICMSDeson = M("40.32");
    icms.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
    icms.vICMSSTDeson = M("12.00");
    icms.motDesICMSST = TnfMotivoDesoneracaoICMS::mdiOutros;
    PisCofinsAliquota(item);
}

// ICMS 90 with every run.
void ItemOutras(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("FERRAMENTA MULTIUSO"), QStringLiteral("6949"),
                                        "5.0000", "80.00", "82055900");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst90;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // 12% of 400.00 is 48.00. The ST base is 400.00 × 1.30 = 520.00, whose 18% (93.60) less 48.00
    // gives 45.60. FCP-ST is 2% of 520.00 = 10.40.
    icms.vBC = M("400.00");
    icms.pRedBC = M("5.00");
    icms.pICMS = M("12.00");
    icms.vICMS = M("48.00");
    icms.vBCFCP = M("400.00");
    icms.pFCP = M("1.00");
    icms.vFCP = M("4.00");
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    icms.pMVAST = M("30.00");
    icms.vBCST = M("520.00");
    icms.pICMSST = M("18.00");
    icms.vICMSST = M("45.60");
    icms.vBCFCPST = M("520.00");
    icms.pFCPST = M("2.00");
    icms.vFCPST = M("10.40");
    icms.vICMSDeson = M("8.00");
    icms.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
    icms.vICMSSTDeson = M("3.00");
    icms.motDesICMSST = TnfMotivoDesoneracaoICMS::mdiOutros;
    PisCofinsAliquota(item);
}

// ICMS shared between the states (group ICMSPart, CST 10).
void ItemPartilha(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("MOTOCICLETA 160 CC"), QStringLiteral("6403"),
                                        "1.0000", "15900.00", "87112020");
    TICMS& icms = item.Imposto.ICMS;
    // Own ICMS is 12% of 15900.00 = 1908.00. ST at 18% is 2862.00, less 1908.00, giving 954.00.
    icms.CST = TCSTIcms::cstPart10;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    icms.vBC = M("15900.00");
    icms.pRedBC = M("5.00");
    icms.pICMS = M("12.00");
    icms.vICMS = M("1908.00");
    icms.modBCST = TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado;
    icms.vBCST = M("15900.00");
    icms.pICMSST = M("18.00");
    icms.vICMSST = M("954.00");
    icms.pBCOp = M("50.00");
    icms.UFST = QStringLiteral("SP");
    PisCofinsAliquota(item);
}

// ICMS ST retained before and passed on (CST 41 of the substitution).
void ItemRepasseST(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("REFRIGERANTE PET 2L"), QStringLiteral("6409"),
                                        "12.0000", "7.50", "22021000");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cstRep41;
    // Retained ST is 18% of 120.00 = 21.60 less the substitute's 9.00, giving 12.60. The
    // destination ST repeats 18% of 120.00 = 21.60, and retained FCP is 2% = 2.40.
    icms.vBCSTRet = M("120.00");
    icms.pST = M("18.00");
    icms.vICMSSubstituto = M("9.00");
    icms.vICMSSTRet = M("12.60");
    icms.vBCFCPSTRet = M("120.00");
    icms.pFCPSTRet = M("2.00");
    icms.vFCPSTRet = M("2.40");
    icms.vBCSTDest = M("120.00");
    icms.vICMSSTDest = M("21.60");
    // The effective base is 90.00 (12 × 7.50) reduced by 10% = 81.00, and its 18% is 14.58.
    icms.pRedBCEfet = M("10.00");
    icms.vBCEfet = M("81.00");
    icms.pICMSEfet = M("18.00");
    icms.vICMSEfet = M("14.58");
    PisCofinsAliquota(item);
}

// A service item: ISSQN instead of ICMS.
void ItemServico(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("INSTALACAO E MONTAGEM"), QStringLiteral("6933"),
                                        "1.0000", "350.00", "00");
    // ISSQN is 5% of 350.00 = 17.50, and the same amount is recorded as retained.
    // TotaisServicoERetencoes repeats these amounts by hand.
    TISSQN& iss = item.Imposto.ISSQN;
    iss.vBC = M("350.00");
    iss.vAliq = M("5.00");
    iss.vISSQN = M("17.50");
    iss.cMunFG = 4106902;
    iss.cListServ = QStringLiteral("14.01");
    iss.vDeducao = M("10.00");
    iss.vOutro = M("5.00");
    iss.vDescIncond = M("3.00");
    iss.vDescCond = M("2.00");
    iss.vISSRet = M("17.50");
    iss.indISS = TnfindISS::iiExigivel;
    iss.cServico = QStringLiteral("1401");
    iss.cMun = 4106902;
    iss.cPais = 1058;
    iss.nProcesso = QStringLiteral("PROC-2025-77");
    iss.indIncentivo = TindIncentivo::iiNao;
    // PIS and COFINS still come from the shared helper; this function sets no ICMS field.
    PisCofinsAliquota(item);
}

// ICMS 00 on goods returned: impostoDevol.
void ItemDevolvido(TNFe& NFe)
{
    TDetCollectionItem& item = NovoItem(NFe, QStringLiteral("LIQUIDIFICADOR 600W"), QStringLiteral("6202"),
                                        "1.0000", "199.00", "85094050");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTIcms::cst00;
    icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
    // 12% of 199.00 is 23.88.
    icms.vBC = M("199.00");
    icms.pICMS = M("12.00");
    icms.vICMS = M("23.88");
    PisCofinsAliquota(item);
    // A full (100%) return with returned IPI of 9.95, which is 5% of 199.00.
    // ExigenciasDaAutoridade may rewrite this item's CFOP when the document's purpose is not a
    // return.
    item.pDevol = M("100.00");
    item.vIPIDevol = M("9.95");
}

// Fills the service totals and the federal retentions as fixed amounts instead of summing items,
// so they must be kept in step with ItemServico by hand. The service value, ISS, deduction, other
// and discount amounts repeat that item. The retentions are rates over 350.00: CSLL 1% = 3.50,
// IRRF 1.5% = 5.25 and social security 11% = 38.50.
void TotaisServicoERetencoes(TNFe& NFe)
{
    TISSQNtot& iss = NFe.Total.ISSQNtot;
    iss.vServ = M("350.00");
    iss.vBC = M("350.00");
    iss.vISS = M("17.50");
    iss.vPIS = M("5.78");
    iss.vCOFINS = M("26.60");
    iss.dCompet = Data(2026, 1, 15);
    iss.vDeducao = M("10.00");
    iss.vOutro = M("5.00");
    iss.vDescIncond = M("3.00");
    iss.vDescCond = M("2.00");
    iss.vISSRet = M("17.50");
    iss.cRegTrib = TRegTribISSQN::RTISSMEEPP;

    TretTrib& ret = NFe.Total.retTrib;
    ret.vRetPIS = M("5.78");
    ret.vRetCOFINS = M("26.60");
    ret.vRetCSLL = M("3.50");
    ret.vBCIRRF = M("350.00");
    ret.vIRRF = M("5.25");
    ret.vBCRetPrev = M("350.00");
    ret.vRetPrev = M("38.50");
}

// Splits the document total across the invoice, two duplicates and two payments. It copies
// ICMSTot.vNF once at entry, so it must run after TotalizarICMS, or every amount here follows
// whatever vNF held before.
void CobrancaEPagamentos(TNFe& NFe)
{
    const Currency total = NFe.Total.ICMSTot.vNF;
    // Half the total, rounded to two places by the ABNT rule. The second share is always total −
    // metade, so both shares add up to the total to the cent; for example, 100.00 splits as 50.00
    // + 50.00.
    const Currency metade = (total / 2).arredondarABNT(2);
    TFat& fat = NFe.Cobr.Fat;
    fat.nFat = QStringLiteral("1001");
    // vOrig − vDesc = vLiq: a 10.00 discount on the original amount leaves exactly the total.
    fat.vOrig = total + M("10.00");
    fat.vDesc = M("10.00");
    fat.vLiq = total;
    // Duplicates are numbered 001 and 002 through zero-padded formatting, fall due one month apart
    // on day 15, and mirror the two payment shares.
    for (int d = 1; d <= 2; ++d) {
        TDupCollectionItem& dup = NFe.Cobr.Dup.New();
        dup.nDup = QStringLiteral("%1").arg(d, 3, 10, QLatin1Char('0'));
        dup.dVenc = Data(2026, 1 + d, 15);
        dup.vDup = d == 1 ? metade : total - metade;
    }

    // The term payment takes metade and the card takes the rest, so the payments sum to vNF and no
    // change arises.
    TpagCollectionItem& prazo = NFe.pag.New();
    prazo.indPag = TnfIndicadorPagamento::ipPrazo;
    prazo.tPag = TnfFormaPagamento::fpDuplicataMercantil;
    prazo.vPag = metade;
    prazo.dPag = Data(2026, 1, 15);
    prazo.CNPJPag = QStringLiteral("78393592000146");
    prazo.UFPag = QStringLiteral("PR");

    TpagCollectionItem& cartao = NFe.pag.New();
    cartao.indPag = TnfIndicadorPagamento::ipVista;
    cartao.tPag = TnfFormaPagamento::fpCartaoCredito;
    cartao.vPag = total - metade;
    cartao.tpIntegra = TtpIntegra::tiPagIntegrado;
    cartao.CNPJ = QStringLiteral("01425787000104");
    cartao.tBand = TnfBandeiraCartao::bcVisa;
    cartao.cAut = QStringLiteral("AUT123456");
    cartao.CNPJReceb = QStringLiteral("78393592000146");
    cartao.idTermPag = QStringLiteral("TERM0001");
}

} // namespace

// Builds the full model-55 fixture. It fills the header and recipient, one referenced key and one
// authorized XML reader, then seventeen items covering the tax situations above. Totals are
// computed only after the last item, and before billing, which reads them.
void PreencherNFeSimples(TNFe& NFe)
{
    PreencherCabecalho(NFe, 55, 4.0, 1001);
    PreencherDestinatario(NFe);
    NFe.Ide.NFref.New().refNFe = QStringLiteral("35260111222333000181550010000000501000000059");
    NFe.autXML.New().CNPJCPF = QStringLiteral("45678901000175");

    ItemTributado(NFe);
    ItemCombustivel(NFe);
    ItemSubstituicao(NFe);
    ItemImportado(NFe);
    ItemExportacao(NFe);
    ItemVeiculo(NFe);
    ItemMedicamento(NFe);
    ItemArma(NFe);
    ItemRecopi(NFe);
    ItemRetidoAnteriormente(NFe);
    ItemMonofasicoRetido(NFe);
    ItemReducaoST(NFe);
    ItemOutras(NFe);
    ItemPartilha(NFe);
    ItemRepasseST(NFe);
    ItemServico(NFe);
    ItemDevolvido(NFe);

    TotalizarICMS(NFe);
    TotaisServicoERetencoes(NFe);
    TransporteCompleto(NFe);
    CobrancaEPagamentos(NFe);
    GruposFinais(NFe);
}

// Patches an already filled document in place. Items under substitution get a CEST when they have
// none, and a return CFOP on a non-return document becomes a sale CFOP with the same first digit.
// The Simples flag is true for both the Simples Nacional and MEI regimes and is passed to
// SubstituicaoTributaria.
void ExigenciasDaAutoridade(TNFe& NFe)
{
    const bool simples = NFe.Emit.CRT == TnfCRT::crtSimplesNacional || NFe.Emit.CRT == TnfCRT::crtMEI;
    // Each item is checked on its own. For a return code, left(1) keeps the first digit, so "6202"
    // would become "6102" if CFOPDevolucao accepts it.
    for (int i = 0; i < NFe.Det.Count(); ++i) {
        TProd& prod = NFe.Det[i].Prod;
        // An existing CEST is never overwritten; only empty ones are filled.
        if (prod.CEST.isEmpty() && TNFeValidarRegras::SubstituicaoTributaria(NFe.Det[i].Imposto.ICMS, simples))
            prod.CEST = QStringLiteral("0300700");
        // A return's code on a document that is no return: the item returned as a sale.
        if (NFe.Ide.finNFe != TnfFinalidadeNFe::fnDevolucao && TNFeValidarRegras::CFOPDevolucao(prod.CFOP.toInt()))
            prod.CFOP = prod.CFOP.left(1) + QStringLiteral("102");
    }
    // Only modelo 55 qualifies, and the recipient type and the interstate destination must both
    // match. The recipient then becomes a contributor with a state registration.
    if (NFe.Ide.modelo == 55 && NFe.Dest.indIEDest == TindIEDest::inNaoContribuinte
        && NFe.Ide.idDest == TnfDestinoOperacao::doInterestadual) {
        NFe.Dest.indIEDest = TindIEDest::inContribuinte;
        NFe.Dest.IE = QStringLiteral("110042490114");
    }
}

// An NFC-e without the reform groups, using the default item count declared for MontarNFCe.
void PreencherNFCeSimples(TNFe& NFe)
{
    MontarNFCe(NFe, false);
}

// The same NFC-e with only the table's first row (CSOSN 101).
void PreencherNFCe1Item(TNFe& NFe)
{
    MontarNFCe(NFe, false, 1);
}

// Builds an NFC-e from the first quantidade rows of a four-row table. quantidade must be between 0
// and 4, because std::span::first requires a count no larger than the span. With reforma set,
// extra items are added before totaling, so they count in vNF, and the reform groups are applied
// only after totaling.
void documentos_nfe_teste::MontarNFCe(TNFe& NFe, bool reforma, int quantidade)
{
    PreencherCabecalho(NFe, 65, 4.0, reforma ? 2002 : 2001);
    const struct
    {
        const char* xProd;
        TCSOSNIcms csosn;
        const char* q;
        const char* v;
    } itens[] = {
        {"ARROZ TIPO 1 5KG", TCSOSNIcms::csosn101, "2.0000", "27.90"},
        {"FEIJAO CARIOCA 1KG", TCSOSNIcms::csosn102, "3.0000", "8.49"},
        {"REFRIGERANTE COLA 2L", TCSOSNIcms::csosn500, "1.0000", "9.99"},
        {"SABAO EM PO 1KG", TCSOSNIcms::csosn900, "1.0000", "15.90"},
    };
    for (const auto& dados : std::span(itens).first(static_cast<std::size_t>(quantidade))) {
        TDetCollectionItem& item =
            NovoItem(NFe, QString::fromLatin1(dados.xProd), QStringLiteral("5102"), dados.q, dados.v, "10063021");
        TICMS& icms = item.Imposto.ICMS;
        icms.CSOSN = dados.csosn;
        // Only three CSOSNs need extra fields; 102 takes the default branch and keeps CFOP 5102.
        switch (dados.csosn) {
        case TCSOSNIcms::csosn101:
            // The credit is 1.25% of 2 × 27.90 = 55.80, which is 0.6975, stored as 0.70.
            icms.pCredSN = M("1.25");
            icms.vCredICMSSN = M("0.70");
            break;
        case TCSOSNIcms::csosn500:
            // Retained ST moves the item to a substitution CFOP. 18% of 11.50 is 2.07, less the
            // substitute's 1.20, leaving 0.87.
            item.Prod.CFOP = QStringLiteral("5405");
            icms.vBCSTRet = M("11.50");
            icms.pST = M("18.00");
            icms.vICMSSubstituto = M("1.20");
            icms.vICMSSTRet = M("0.87");
            break;
        case TCSOSNIcms::csosn900:
            icms.modBC = TnfDeterminacaoBaseIcms::dbiValorOperacao;
            // 18% of 15.90 is 2.862, stored as 2.86.
            icms.vBC = M("15.90");
            icms.pICMS = M("18.00");
            icms.vICMS = M("2.86");
            break;
        default:
            break;
        }
        // Every row uses PIS and COFINS CST 99, with no base or value fields.
        item.Imposto.PIS.CST = TCSTPis::pis99;
        item.Imposto.COFINS.CST = TCSTCofins::cof99;
        // The approximate tax burden is 20% of the product value. For the first row, 2 × 27.90 =
        // 55.80 gives 11.16.
        item.Imposto.vTotTrib = (item.Prod.vProd * M("0.20")).arredondarABNT(2);
    }
    if (reforma)
        ItensExtrasReformaNFCe(NFe);
    TotalizarICMS(NFe);
    if (reforma)
        AplicarReformaNFCe(NFe);

    // Cash is a fixed 70.00 and the card pays vNF − 50.00, so the payments always total vNF +
    // 20.00.
    TpagCollectionItem& dinheiro = NFe.pag.New();
    dinheiro.tPag = TnfFormaPagamento::fpDinheiro;
    dinheiro.vPag = M("70.00");
    TpagCollectionItem& cartao = NFe.pag.New();
    cartao.tPag = TnfFormaPagamento::fpCartaoDebito;
    cartao.vPag = NFe.Total.ICMSTot.vNF - M("50.00");
    cartao.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    cartao.tBand = TnfBandeiraCartao::bcMasterCard;
    cartao.cAut = QStringLiteral("DEB98765");
    // Change is 70.00 + (vNF − 50.00) − vNF, which is 20.00 whatever the total or the item count.
    NFe.pag.vTroco = M("70.00") + cartao.vPag - NFe.Total.ICMSTot.vNF;
    NFe.Transp.modFrete = TnfModalidadeFrete::mfSemFrete;

    NFe.InfAdic.infCpl = QStringLiteral("OBRIGADO PELA PREFERENCIA");
    NFe.infRespTec.CNPJ = QStringLiteral("98765432000198");
    NFe.infRespTec.xContato = QStringLiteral("SUPORTE ZAVO");
    NFe.infRespTec.email = QStringLiteral("suporte@zavo.com.br");
    NFe.infRespTec.fone = QStringLiteral("4130001000");
    QrCodeVersao2(NFe);
}

// Writes fixed digest, signature and certificate values so the signature group is present and
// repeatable. Nothing here is computed from the document's content.
void PreencherAssinaturaFicticia(TNFe& NFe)
{
    NFe.signature.DigestValue = QString::fromLatin1(DigestValueFicticio);
    NFe.signature.SignatureValue =
        QStringLiteral("cGxhY2Vob2xkZXItc2lnbmF0dXJlLXZhbHVlLW5vdC1hLXJlYWwtc2lnbmF0dXJlLTAx");
    NFe.signature.X509Certificate = QStringLiteral("cGxhY2Vob2xkZXItY2VydGlmaWNhdGUtbm90LWEtcmVhbC1jZXJ0aWZpY2F0ZS0wMQ==");
}

// The single fixed issue moment, used by TAmbienteDocumentosNFeTeste, so every run sees the same
// time.
TDateTime DataEmissaoDocumentosTeste()
{
    return Data(2026, 1, 15, 10, 30);
}

// A fixed CSRT string; the document table pairs it with IdCSRTDocumentosTeste.
QString CSRTDocumentosTeste()
{
    return QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
}

// A table of named fixtures, built once on first call as a function-local static (its
// initialization is thread-safe) and returned by reference. Only nfe-simples and nfe-reforma carry
// a CSRT id and value; every other entry has id 0 and an empty CSRT.
const QList<TDocumentoNFeTeste>& DocumentosNFeTeste()
{
    static const QList<TDocumentoNFeTeste> documentos = {
        {QStringLiteral("nfe-simples"), PreencherNFeSimples, IdCSRTDocumentosTeste, CSRTDocumentosTeste()},
        {QStringLiteral("nfce-simples"), PreencherNFCeSimples, 0, {}},
        {QStringLiteral("nfe-reforma"), PreencherNFeReforma, IdCSRTDocumentosTeste, CSRTDocumentosTeste()},
        {QStringLiteral("nfce-reforma"), PreencherNFCeReforma, 0, {}},
        {QStringLiteral("nfe-compra-governamental"), PreencherNFeCompraGov, 0, {}},
        {QStringLiteral("nfe-50-itens"), PreencherNFe50Itens, 0, {}},
        {QStringLiteral("nfe-310"), PreencherNFe310, 0, {}},
        {QStringLiteral("nfce-310"), PreencherNFCe310, 0, {}},
    };
    return documentos;
}

// The member initializer saves the installed time-zone setting before the body replaces it with a
// manual -03:00 offset. This keeps results independent of the running machine's zone, and FRelogio
// starts from the fixed issue moment.
TAmbienteDocumentosNFeTeste::TAmbienteDocumentosNFeTeste()
    : FRelogio(DataEmissaoDocumentosTeste().toDateTime()), FFusoAnterior(TimeZoneConfInstalada())
{
    InstalarTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-03:00")});
}

// Reinstalls the setting saved at construction, so the manual offset lasts exactly as long as this
// object.
TAmbienteDocumentosNFeTeste::~TAmbienteDocumentosNFeTeste()
{
    InstalarTimeZoneConf(FFusoAnterior);
}
