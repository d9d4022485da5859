/*
 * Table-driven tests of TNFeValidarRegras covering item rules, the closing-stage sums, how vNF is
 * composed and the payment rules. Each test builds Caso rows whose lambdas edit a copy of the
 * NFe55 or NFCe65 baseline through the small helpers below, and VerificarCasos compares the whole
 * report. A row's expected list must therefore name every rule that fires, in the validator's
 * order. Item entries carry the 1-based item number, and document entries carry none.
 * InvoiceTotalComponents and PaymentBranches build their rows from generators rather than writing
 * each mutation out.
 */
#include <gtest/gtest.h>

#include "tests/nfe/model/rules/BaseRegrasNFe.h"

using namespace BaseRegras;

namespace {

// ANP code of liquefied petroleum gas.
constexpr int GLP = 210203001;

// Takes text with a comma as the decimal separator, as the row names show ("3,62" is 3.62,
// "10,0011" is 10.0011). It is used where a value needs fractional digits that a whole
// Currency(int) cannot give.
Currency Valor(const char16_t* texto)
{
    return Currency::fromText(QStringView(texto));
}

// Items are 1-based, as in Entrada::nItem, so item 1 is Det[0]. The returned reference lets a row
// edit its own copy in place. The item must exist, and the baselines have two.
TProd& Prod(TNFe& nfe, int item)
{
    return nfe.Det[item - 1].Prod;
}

// Same 1-based indexing as Prod, giving the item's taxes.
TImposto& Imposto(TNFe& nfe, int item)
{
    return nfe.Det[item - 1].Imposto;
}

// Item 1 becomes LPG sold by the kilogram with the given shares.
void GLPItem1(TNFe& nfe, const char16_t* pGLP, const char16_t* pGNn, const char16_t* pGNi)
{
    // The kilogram unit together with shares summing to 100 is what clears both 854 and 855. The
    // row that sets only cProdANP keeps the unit and the zero shares, and gets both.
    TProd& prod = Prod(nfe, 1);
    prod.uTrib = QStringLiteral("KG");
    prod.comb.cProdANP = GLP;
    prod.comb.pGLP = Valor(pGLP);
    prod.comb.pGNn = Valor(pGNn);
    prod.comb.pGNi = Valor(pGNi);
}

// Item 1's ICMS 00 and the ICMS totals set to base, rate and value.
void ICMSItem1(TNFe& nfe, const char16_t* vBC, const char16_t* pICMS, const char16_t* vICMS)
{
    // The totals are copied as well, so only item rule 528 can fire and never 531 or 532. The
    // 18.01, 17.99 and 18.02 rows on 100.00 at 18 % show that 528 tolerates 0.01 from base times
    // rate but not 0.02.
    TICMS& icms = Imposto(nfe, 1).ICMS;
    icms.vBC = Valor(vBC);
    icms.pICMS = Valor(pICMS);
    icms.vICMS = Valor(vICMS);
    nfe.Total.ICMSTot.vBC = icms.vBC;
    nfe.Total.ICMSTot.vICMS = icms.vICMS;
}

void Medicamento(TNFe& nfe)
{
    // An ANVISA code alone makes item 1 a medicine. On the baseline's counter sale without a
    // batch, that raises 873.
    Prod(nfe, 1).med.New().cProdANVISA = QStringLiteral("1234567890123");
}

} // namespace

// Rows run on the NF-e baseline. Also covered: 20.00 at 18 % gives 3.60, so a vICMS of 3.62 is off
// by 0.02 (528), and the ICMS total of 3.60 no longer matches the item (532).
TEST(TNFeValidarRegras, ItemRulesOfEveryModel)
{
    const std::vector<Caso> casos = {
        {"777 seven-digit NCM", [](TNFe& n) { Prod(n, 1).NCM = QStringLiteral("1234567"); }, {{777, 1}}},
        {"777 trims blanks", [](TNFe& n) { Prod(n, 2).NCM = QStringLiteral(" 39241000 "); }, {}},
        {"777 not asked for a service list code (ISSQN rules and sums follow)",
         [](TNFe& n) {
             // A service list code moves item 2 to ISSQN, so 777 is not checked for it. The
             // emitter has no IM (530), and every product and PIS/COFINS sum, including vNF, now
             // disagrees.
             Prod(n, 2).NCM = QStringLiteral("00");
             Imposto(n, 2).ISSQN.cListServ = QStringLiteral("14.01");
         },
         {{530, 2}, {564}, {602}, {603}, {608}, {609}, {610}}},
        {"model 65 item rules not asked on an NF-e",
         [](TNFe& n) {
             // Each edit trips a rule in the model-65 table (725, 383, 742, 348). The empty
             // expectation shows those rules stay off on an NF-e.
             Prod(n, 1).CFOP = QStringLiteral("6102");
             Imposto(n, 2).ICMS.CSOSN = TCSOSNIcms::csosn101;
             Imposto(n, 2).IPI.cEnq = QStringLiteral("999");
             Prod(n, 2).nRECOPI = QStringLiteral("20130000000000000001");
         },
         {}},
        {"528 ICMS off its base and rate (532 too)",
         [](TNFe& n) { Imposto(n, 1).ICMS.vICMS = Valor(u"3,62"); },
         {{528, 1}, {532}}},
        {"528 18.01 on 100.00 at 18 % passes", [](TNFe& n) { ICMSItem1(n, u"100", u"18", u"18,01"); }, {}},
        {"528 17.99 on 100.00 at 18 % passes", [](TNFe& n) { ICMSItem1(n, u"100", u"18", u"17,99"); }, {}},
        {"528 18.02 on 100.00 at 18 %", [](TNFe& n) { ICMSItem1(n, u"100", u"18", u"18,02"); }, {{528, 1}}},
        {"528 CST 20", [](TNFe& n) {
             // At 12 % on 100.00 the tax would be 12.00, not 18.00, so 528 also covers CST 20.
             Imposto(n, 1).ICMS.CST = TCSTIcms::cst20;
             ICMSItem1(n, u"100", u"12", u"18");
         },
         {{528, 1}}},
        {"528 not asked for CST 40",
         [](TNFe& n) {
             // The base total becomes 20 + 10 = 30 with no 531. So item 2's CST 40 base still
             // enters the sum even though 528 ignores it.
             Imposto(n, 2).ICMS.vBC = Currency(10);
             Imposto(n, 2).ICMS.pICMS = Currency(18);
             n.Total.ICMSTot.vBC = Currency(30);
         },
         {}},
        {"528 not asked for a complementary NF-e",
         [](TNFe& n) {
             // A complementary NF-e needs a referenced key. A vICMS of 0 on 100.00 at 18 % would
             // otherwise raise 528.
             n.Ide.finNFe = TnfFinalidadeNFe::fnComplementar;
             n.Ide.NFref.New().refNFe = QStringLiteral("35240511222333000181550010000001001481516230");
             ICMSItem1(n, u"100", u"18", u"0");
         },
         {}},
        {"625 SUFRAMA exemption without registration",
         [](TNFe& n) { Imposto(n, 2).ICMS.motDesICMS = TnfMotivoDesoneracaoICMS::mdiSuframa; },
         {{625, 2}}},
        {"625 passes with the recipient's registration",
         [](TNFe& n) {
             // Any ISUF on the recipient clears 625 for the SUFRAMA exemption.
             Imposto(n, 2).ICMS.motDesICMS = TnfMotivoDesoneracaoICMS::mdiSuframa;
             n.Dest.ISUF = QStringLiteral("101234562");
         },
         {}},
        {"530 ISSQN without municipal registration",
         [](TNFe& n) { Imposto(n, 2).ISSQN.cMunFG = 3550308; },
         {{530, 2}}},
        {"530 passes with the municipal registration",
         [](TNFe& n) {
             // With the emitter's IM set, an ISSQN value on item 2 raises nothing, so 530 hinges
             // on IM.
             Imposto(n, 2).ISSQN.vISSQN = Currency(4);
             n.Emit.IM = QStringLiteral("12345");
         },
         {}},
        {"287 ISSQN municipality check digit",
         [](TNFe& n) {
             // This differs from the 3550308 accepted in the 530 row only in its last digit. With
             // IM present, only 287 remains.
             Imposto(n, 2).ISSQN.cMunFG = 3550307;
             n.Emit.IM = QStringLiteral("12345");
         },
         {{287, 2}}},
        {"611 cEAN check digit", [](TNFe& n) { Prod(n, 1).cEAN = QStringLiteral("7891000100104"); }, {{611, 1}}},
        {"611 and 882 malformed cEAN", [](TNFe& n) { Prod(n, 1).cEAN = QStringLiteral("789100010010X"); }, {{611, 1}, {882, 1}}},
        {"885 cEAN without cEANTrib", [](TNFe& n) { Prod(n, 1).cEANTrib.clear(); }, {{885, 1}}},
        {"885 cEAN with cEANTrib SEM GTIN", [](TNFe& n) { Prod(n, 1).cEANTrib = QStringLiteral("sem gtin"); }, {{885, 1}}},
        {"a padded SEM GTIN is a GTIN for 612 and 884, not for 885",
         [](TNFe& n) { Prod(n, 1).cEANTrib = QStringLiteral(" SEM GTIN "); },
         {{885, 1}, {612, 1}, {884, 1}}},
        {"612 cEANTrib check digit", [](TNFe& n) { Prod(n, 1).cEANTrib = QStringLiteral("7891000100104"); }, {{612, 1}}},
        {"612 and 884 malformed cEANTrib", [](TNFe& n) { Prod(n, 1).cEANTrib = QStringLiteral("78910"); }, {{612, 1}, {884, 1}}},
        {"886 cEANTrib without cEAN (889 too)", [](TNFe& n) { Prod(n, 1).cEAN = QStringLiteral(" "); }, {{886, 1}, {889, 1}}},
        {"886 cEANTrib with cEAN SEM GTIN",
         [](TNFe& n) { Prod(n, 2).cEANTrib = QStringLiteral("7892000200206"); },
         {{886, 2}}},
        {"889 blank cEAN", [](TNFe& n) { Prod(n, 2).cEAN.clear(); }, {{889, 2}}},
        {"879 relevant scale without manufacturer",
         [](TNFe& n) { Prod(n, 1).indEscala = TnfIndEscala::ieNaoRelevante; },
         {{879, 1}}},
        {"879 passes with the manufacturer's CNPJ",
         [](TNFe& n) {
             // A manufacturer's CNPJ clears 879. The 489 row shows that a CNPJ one digit off fails
             // its check digits.
             Prod(n, 1).indEscala = TnfIndEscala::ieNaoRelevante;
             Prod(n, 1).CNPJFab = QStringLiteral("44555666000181");
         },
         {}},
        {"489 manufacturer CNPJ", [](TNFe& n) { Prod(n, 1).CNPJFab = QStringLiteral("44555666000182"); }, {{489, 1}}},
        {"854 and 855 LPG by the unit", [](TNFe& n) { Prod(n, 1).comb.cProdANP = GLP; }, {{854, 1}, {855, 1}}},
        {"855 LPG 60 + 30 + 10 passes", [](TNFe& n) { GLPItem1(n, u"60", u"30", u"10"); }, {}},
        {"855 LPG 60 + 30 + 9.9999", [](TNFe& n) { GLPItem1(n, u"60", u"30", u"9,9999"); }, {{855, 1}}},
        {"855 LPG 60 + 30 + 10.0001", [](TNFe& n) { GLPItem1(n, u"60", u"30", u"10,0001"); }, {{855, 1}}},
        {"461 LPG share on another product", [](TNFe& n) { Prod(n, 2).comb.pGNi = Valor(u"0,0001"); }, {{461, 2}}},
        {"877 batch made after the emission",
         [](TNFe& n) {
             // The batch is made at 09:31, one minute after the 09:30 emission, so 877 compares
             // the time of day too.
             TRastroCollectionItem& lote = Prod(n, 1).rastro.New();
             lote.dFab = DataHora(2024, 6, 15, 9, 31);
             lote.dVal = DataHora(2025, 6, 15);
         },
         {{877, 1}}},
        {"870 batch valid before it was made",
         [](TNFe& n) {
             // Valid one day before it was made gives 870. It was made before the emission, so no
             // 877.
             TRastroCollectionItem& lote = Prod(n, 1).rastro.New();
             lote.dFab = DataHora(2024, 6, 1);
             lote.dVal = DataHora(2024, 5, 31);
         },
         {{870, 1}}},
        {"877 and 870 once per batch",
         [](TNFe& n) {
             // Two identical batches on item 2 are checked separately. Each reports 877 then 870,
             // giving four entries.
             for (int i = 0; i < 2; ++i) {
                 TRastroCollectionItem& lote = Prod(n, 2).rastro.New();
                 lote.dFab = DataHora(2024, 6, 20);
                 lote.dVal = DataHora(2024, 6, 19);
             }
         },
         {{877, 2}, {870, 2}, {877, 2}, {870, 2}}},
        {"873 medicine at the counter without batch", Medicamento, {{873, 1}}},
        {"873 medicine sold over the internet passes",
         [](TNFe& n) {
             // Internet presence lifts the batch requirement of 873.
             Medicamento(n);
             n.Ide.indPres = TnfPresencaComprador::pcInternet;
         },
         {}},
        {"873 medicine with a batch passes",
         [](TNFe& n) {
             Medicamento(n);
             // Made before the emission and valid after it, so neither 877 nor 870 fires.
             TRastroCollectionItem& lote = Prod(n, 1).rastro.New();
             lote.dFab = DataHora(2024, 1, 10);
             lote.dVal = DataHora(2026, 1, 10);
         },
         {}},
        {"873 medicine with a listed CFOP passes",
         [](TNFe& n) {
             Medicamento(n);
             // CFOP 5922 is one the rule accepts in place of a batch.
             Prod(n, 1).CFOP = QStringLiteral("5922");
         },
         {}},
        {"873 compares the CFOP untrimmed",
         [](TNFe& n) {
             Medicamento(n);
             // The trailing blank makes the CFOP miss the list, so 873 returns.
             Prod(n, 1).CFOP = QStringLiteral("5922 ");
         },
         {{873, 1}}},
        {"873 not asked for an entry",
         [](TNFe& n) {
             Medicamento(n);
             // An entry note is outside 873.
             n.Ide.tpNF = TTipoNFe::tnEntrada;
         },
         {}},
        {"version 3.10 skips the barcode, fuel and batch rules",
         [](TNFe& n) {
             // Payments are removed because a 3.10 NF-e with payments raises 768 (see
             // PaymentBranches). Each edit below would raise 611, 854/855 or 873 on layout 4.00.
             n.infNFe.Versao = 3.10;
             n.pag.Clear();
             Prod(n, 1).cEAN = QStringLiteral("7891000100104");
             Prod(n, 1).comb.cProdANP = GLP;
             Medicamento(n);
         },
         {}},
    };
    // Every row gets its own copy of the NF-e baseline.
    VerificarCasos(NFe55(), casos);
}

// What an NF-e item says of its operation: a return's CFOP only on a return (328), the CEST of a
// substitution (806), the destination state's share of an interstate sale to a final consumer who
// pays no ICMS (694).
TEST(TNFeValidarRegras, ItemOperationRules)
{
    // The recipient becomes a non-contributor in Rio de Janeiro. The delivery place is reset,
    // since 772 fires for an interstate note delivering inside the emitter's state. Both items get
    // interstate CFOP 6102.
    const auto consumidorDeOutroEstado = [](TNFe& n) {
        n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
        n.Ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
        n.Dest.indIEDest = TindIEDest::inNaoContribuinte;
        n.Dest.IE.clear();
        n.Dest.EnderDest.UF = QStringLiteral("RJ");
        n.Dest.EnderDest.cMun = 3304557;
        n.Entrega = TEntrega();
        Prod(n, 1).CFOP = QStringLiteral("6102");
        Prod(n, 2).CFOP = QStringLiteral("6102");
    };
    const std::vector<Caso> casos = {
        {"328 a return's CFOP on a sale", [](TNFe& n) { Prod(n, 2).CFOP = QStringLiteral("5202"); }, {{328, 2}}},
        {"806 CST 60 without CEST", [](TNFe& n) { Imposto(n, 2).ICMS.CST = TCSTIcms::cst60; }, {{806, 2}}},
        {"806 CST 60 with its CEST passes",
         [](TNFe& n) {
             // The CEST clears 806 for CST 60. CST 90 passes without one, so 806 asks only where
             // substitution is present.
             Imposto(n, 2).ICMS.CST = TCSTIcms::cst60;
             Prod(n, 2).CEST = QStringLiteral("0300700");
         },
         {}},
        {"806 CST 90 only with ST", [](TNFe& n) { Imposto(n, 2).ICMS.CST = TCSTIcms::cst90; }, {}},
        {"694 interstate final consumer without the share", consumidorDeOutroEstado, {{694, 1}, {694, 2}}},
        {"694 not asked of the Simples Nacional",
         [consumidorDeOutroEstado](TNFe& n) {
             // With the Simples Nacional regime, 694 is not asked.
             consumidorDeOutroEstado(n);
             n.Emit.CRT = TnfCRT::crtSimplesNacional;
         },
         {}},
        {"694 passes with the share",
         [consumidorDeOutroEstado](TNFe& n) {
             consumidorDeOutroEstado(n);
             // The share is needed on each item; without it, 694 is reported once per item.
             for (int i = 1; i <= 2; ++i)
                 Imposto(n, i).ICMSUFDest.pICMSInterPart = Currency(100);
         },
         {}},
    };
    VerificarCasos(NFe55(), casos);
}

// Rows run on the NFC-e baseline. 725 accepts only a whole listed CFOP: 5102 written with a dot
// passes and so does 5949, but fragments, joined codes, empty text and placeholders fail.
TEST(TNFeValidarRegras, ItemRulesOfModel65)
{
    const std::vector<Caso> casos = {
        {"383 CSOSN 101", [](TNFe& n) { Imposto(n, 2).ICMS.CSOSN = TCSOSNIcms::csosn101; }, {{383, 2}}},
        {"383 CSOSN 203", [](TNFe& n) { Imposto(n, 2).ICMS.CSOSN = TCSOSNIcms::csosn203; }, {{383, 2}}},
        {"383 CSOSN 102 passes", [](TNFe& n) { Imposto(n, 2).ICMS.CSOSN = TCSOSNIcms::csosn102; }, {}},
        {"766 CST 10 (and 806: no CEST)", [](TNFe& n) { Imposto(n, 1).ICMS.CST = TCSTIcms::cst10; }, {{766, 1}, {806, 1}}},
        {"806 CSOSN 500 without CEST",
         [](TNFe& n) {
             // The Simples regime makes CSOSN apply, and item 2 takes 102, which 383 accepts. That
             // leaves item 1's missing CEST as the only entry.
             n.Emit.CRT = TnfCRT::crtSimplesNacional;
             Imposto(n, 1).ICMS.CSOSN = TCSOSNIcms::csosn500;
             Imposto(n, 2).ICMS.CSOSN = TCSOSNIcms::csosn102;
         },
         {{806, 1}}},
        {"806 CSOSN 500 with its CEST passes",
         [](TNFe& n) {
             // Adding the CEST to item 1 leaves the document clean.
             n.Emit.CRT = TnfCRT::crtSimplesNacional;
             Imposto(n, 1).ICMS.CSOSN = TCSOSNIcms::csosn500;
             Imposto(n, 2).ICMS.CSOSN = TCSOSNIcms::csosn102;
             Prod(n, 1).CEST = QStringLiteral("0300700");
         },
         {}},
        {"766 and 740 CST 51", [](TNFe& n) { Imposto(n, 2).ICMS.CST = TCSTIcms::cst51; }, {{766, 2}, {740, 2}}},
        {"725 CFOP 6102", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("6102"); }, {{725, 1}}},
        {"725 CFOP 5.102 passes", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("5.102"); }, {}},
        {"725 CFOP 5949 passes", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("5949"); }, {}},
        {"725 part of a CFOP: 510", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("510"); }, {{725, 1}}},
        {"725 part of a CFOP: 49", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("49"); }, {{725, 1}}},
        {"725 two CFOPs run together", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("5101,5102"); }, {{725, 1}}},
        {"725 empty CFOP", [](TNFe& n) { Prod(n, 1).CFOP.clear(); }, {{725, 1}}},
        {"725 placeholder XXXX", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("XXXX"); }, {{725, 1}}},
        {"774 item outside the total (564 and 610 follow)",
         [](TNFe& n) { Prod(n, 2).IndTot = TnfIndicadorTotal::itNaoSomaTotalNFe; },
         {{774, 2}, {564}, {610}}},
        {"736 new vehicle", [](TNFe& n) { Prod(n, 1).veicProd.chassi = QStringLiteral("9BWZZZ377VT004251"); }, {{736, 1}}},
        {"738 weapon", [](TNFe& n) { Prod(n, 1).arma.New(); }, {{738, 1}}},
        {"348 RECOPI", [](TNFe& n) { Prod(n, 1).nRECOPI = QStringLiteral("20130000000000000001"); }, {{348, 1}}},
        {"741 interstate sharing 10", [](TNFe& n) { Imposto(n, 2).ICMS.CST = TCSTIcms::cstPart10; }, {{741, 2}}},
        {"741 interstate sharing 90", [](TNFe& n) { Imposto(n, 2).ICMS.CST = TCSTIcms::cstPart90; }, {{741, 2}}},
        {"742 IPI framing code", [](TNFe& n) { Imposto(n, 1).IPI.cEnq = QStringLiteral("999"); }, {{742, 1}}},
        {"742 negative IPI rate", [](TNFe& n) { Imposto(n, 1).IPI.pIPI = Currency(-1); }, {{742, 1}}},
        {"743 import tax base", [](TNFe& n) { Imposto(n, 1).II.vBc = Currency(100); }, {{743, 1}}},
        {"743 negative import tax base passes", [](TNFe& n) { Imposto(n, 1).II.vBc = Currency(-100); }, {}},
        {"725 and 743 import CFOP", [](TNFe& n) { Prod(n, 1).CFOP = QStringLiteral("3102"); }, {{725, 1}, {743, 1}}},
        {"746 PIS-ST base", [](TNFe& n) { Imposto(n, 1).PISST.vBc = Currency(10); }, {{746, 1}}},
        {"749 COFINS-ST base", [](TNFe& n) { Imposto(n, 1).COFINSST.vBC = Currency(10); }, {{749, 1}}},
        {"item entries in item order, after the document entries",
         [](TNFe& n) {
             // Item 2's weapon is added first, yet the report lists item 1 before item 2. The
             // portrait print type adds document entry 709, which precedes all item entries.
             Prod(n, 2).arma.New();
             Prod(n, 1).arma.New();
             n.Ide.tpImp = TFisTipoImpressao::tiRetrato;
         },
         {{709}, {738, 1}, {738, 2}}},
    };
    // A negative import-tax base passes 743, while import CFOP 3102 raises both 725 and 743.
    VerificarCasos(NFCe65(), casos);
}

// Sum rules compare each total with the items on the NF-e baseline. Freight tolerates 0.0005 but
// not 0.0011. vNF tolerates 0.009 but not 0.01, both ways. Raising item 2's vProd to 81 makes the
// item sum 101 against vProd 100 (564) and shifts the expected vNF (610).
TEST(TNFeValidarRegras, ClosingStage)
{
    const std::vector<Caso> casos = {
        {"772 interstate inside the emitter's state",
         [](TNFe& n) { n.Ide.idDest = TnfDestinoOperacao::doInterestadual; },
         {{772}}},
        {"772 passes without a delivery place",
         [](TNFe& n) {
             // Without a delivery place, an interstate operation inside São Paulo passes 772.
             n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
             n.Entrega = TEntrega();
         },
         {}},
        {"772 not asked for fuel consumed in another state",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
             // Fuel consumed in another state lifts 772.
             Prod(n, 2).comb.UFcons = QStringLiteral("MG");
         },
         {}},
        {"531 ICMS base total", [](TNFe& n) { n.Total.ICMSTot.vBC = Currency(21); }, {{531}}},
        {"532 ICMS total", [](TNFe& n) { n.Total.ICMSTot.vICMS = Currency(4); }, {{532}}},
        {"795 desonerated ICMS total", [](TNFe& n) { n.Total.ICMSTot.vICMSDeson = Currency(1); }, {{795}}},
        {"533 ST base total", [](TNFe& n) { n.Total.ICMSTot.vBCST = Currency(1); }, {{533}}},
        {"534 ST total", [](TNFe& n) { n.Total.ICMSTot.vST = Currency(1); }, {{534}}},
        {"564 products total", [](TNFe& n) { n.Total.ICMSTot.vProd = Currency(101); }, {{564}}},
        {"564 and 610 from an item's vProd", [](TNFe& n) { Prod(n, 2).vProd = Currency(81); }, {{564}, {610}}},
        {"535 freight total", [](TNFe& n) { n.Total.ICMSTot.vFrete = Valor(u"10,0011"); }, {{535}}},
        {"535 10.0005 against 10.0000 is equal", [](TNFe& n) { n.Total.ICMSTot.vFrete = Valor(u"10,0005"); }, {}},
        {"536 insurance total", [](TNFe& n) { n.Total.ICMSTot.vSeg = Currency(1); }, {{536}}},
        {"537 discount total", [](TNFe& n) { n.Total.ICMSTot.vDesc = Currency(9); }, {{537}}},
        {"601 import tax total", [](TNFe& n) { n.Total.ICMSTot.vII = Currency(1); }, {{601}}},
        {"538 IPI total", [](TNFe& n) { n.Total.ICMSTot.vIPI = Currency(1); }, {{538}}},
        {"602 PIS total", [](TNFe& n) { n.Total.ICMSTot.vPIS = Currency(2); }, {{602}}},
        {"603 COFINS total", [](TNFe& n) { n.Total.ICMSTot.vCOFINS = Currency(8); }, {{603}}},
        {"604 other expenses total", [](TNFe& n) { n.Total.ICMSTot.vOutro = Currency(1); }, {{604}}},
        {"608 ISSQN PIS total", [](TNFe& n) { n.Total.ISSQNtot.vPIS = Currency(1); }, {{608}}},
        {"609 ISSQN COFINS total", [](TNFe& n) { n.Total.ISSQNtot.vCOFINS = Currency(1); }, {{609}}},
        {"861 FCP total", [](TNFe& n) { n.Total.ICMSTot.vFCP = Currency(1); }, {{861}}},
        {"862 FCP-ST total", [](TNFe& n) { n.Total.ICMSTot.vFCPST = Currency(1); }, {{862}}},
        {"859 retained FCP-ST total", [](TNFe& n) { n.Total.ICMSTot.vFCPSTRet = Currency(1); }, {{859}}},
        {"863 returned IPI total", [](TNFe& n) { n.Total.ICMSTot.vIPIDevol = Currency(1); }, {{863}}},
        {"610 invoice total", [](TNFe& n) { DefinirVNF(n, Valor(u"100,01")); }, {{610}}},
        {"610 100.009 against 100.00 passes", [](TNFe& n) { DefinirVNF(n, Valor(u"100,009")); }, {}},
        {"610 99.991 against 100.00 passes", [](TNFe& n) { DefinirVNF(n, Valor(u"99,991")); }, {}},
        {"610 not asked for an import", [](TNFe& n) {
             // With an import CFOP on an item, vNF is not compared at all, so 500.00 passes.
             Prod(n, 1).CFOP = QStringLiteral("3102");
             DefinirVNF(n, Currency(500));
         },
         {}},
        {"685 tax approximation total", [](TNFe& n) { n.Total.ICMSTot.vTotTrib = Currency(31); }, {{685}}},
        {"items outside the total still count for the other sums",
         [](TNFe& n) {
             // Item 2 leaves the total. vNF is item 1's 20.00 minus its 10.00 discount plus item
             // 2's 10.00 freight, which is 20.00. Cobr is emptied because its 100.00 no longer
             // matches.
             Prod(n, 2).IndTot = TnfIndicadorTotal::itNaoSomaTotalNFe;
             n.Total.ICMSTot.vProd = Currency(20);
             DefinirVNF(n, Currency(20));
             n.Cobr = TCobr();
         },
         {}},
        {"items outside the total: their freight stays in vFrete",
         [](TNFe& n) {
             Prod(n, 2).IndTot = TnfIndicadorTotal::itNaoSomaTotalNFe;
             n.Total.ICMSTot.vProd = Currency(20);
             // Dropping vFrete to zero raises 535, so an item outside the total still counts for
             // freight.
             n.Total.ICMSTot.vFrete = Currency();
             DefinirVNF(n, Currency(20));
             n.Cobr = TCobr();
         },
         {{535}}},
        {"items outside the total: their ICMS leaves the ICMS totals",
         [](TNFe& n) {
             // With item 1 out, vNF is 80.00 minus 10.00 discount plus 10.00 freight, which is
             // 80.00, and passes. But item 1's base 20.00 and ICMS 3.60 leave the expected totals,
             // so 531 and 532 fire.
             Prod(n, 1).IndTot = TnfIndicadorTotal::itNaoSomaTotalNFe;
             n.Total.ICMSTot.vProd = Currency(80);
             DefinirVNF(n, Currency(80));
             n.Cobr = TCobr();
         },
         {{531}, {532}}},
    };
    VerificarCasos(NFe55(), casos);
}

// vNF may or may not deduct the desonerated ICMS.
TEST(TNFeValidarRegras, InvoiceTotalWithDesoneratedICMS)
{
    // The item and total each carry 10.00 of desonerated ICMS. vNF may be 90.00 (deducted) or
    // 100.00 (kept); 95.00 matches neither and gets 610.
    const auto desonerado = [](const char16_t* vNF) {
        return [vNF](TNFe& n) {
            Imposto(n, 1).ICMS.vICMSDeson = Currency(10);
            n.Total.ICMSTot.vICMSDeson = Currency(10);
            DefinirVNF(n, Valor(vNF));
        };
    };
    const std::vector<Caso> casos = {
        {"vNF 90.00 deducts it", desonerado(u"90"), {}},
        {"vNF 100.00 leaves it in", desonerado(u"100"), {}},
        {"vNF 95.00 is neither", desonerado(u"95"), {{610}}},
    };
    VerificarCasos(NFe55(), casos);
}

// Each component of the expected vNF, with and without direct billing of a vehicle: ST, FCP-ST,
// retained single-phase ICMS and returned IPI stay out under direct billing.
TEST(TNFeValidarRegras, InvoiceTotalComponents)
{
    // Each row adds 10.00 of one component and states whether vNF must include it under normal
    // billing and under direct billing of a vehicle.
    const struct
    {
        const char* nome;
        std::function<void(TNFe&)> acrescentar; // adds 10.00 to the item and to its total
        // True when the 10.00 must appear in vNF on a normal sale.
        bool entraNormal;
        bool entraFaturamentoDireto;
    } componentes[] = {
        {"ICMS-ST",
         [](TNFe& n) {
             Imposto(n, 1).ICMS.vICMSST = Currency(10);
             n.Total.ICMSTot.vST = Currency(10);
         },
         true, false},
        {"FCP-ST",
         [](TNFe& n) {
             Imposto(n, 1).ICMS.vFCPST = Currency(10);
             n.Total.ICMSTot.vFCPST = Currency(10);
         },
         true, false},
        {"vICMSMonoReten", [](TNFe& n) { Imposto(n, 1).ICMS.vICMSMonoReten = Currency(10); }, true, false},
        {"vIPIDevol",
         [](TNFe& n) {
             // Returned IPI is set on the item itself (Det[0] is item 1), not in its taxes.
             n.Det[0].vIPIDevol = Currency(10);
             n.Total.ICMSTot.vIPIDevol = Currency(10);
         },
         true, false},
        {"ISSQNtot.vServ", [](TNFe& n) { n.Total.ISSQNtot.vServ = Currency(10); }, true, true},
        {"PIS-ST that composes the total",
         [](TNFe& n) {
             // PIS-ST enters vNF only with the composing indicator. The same 10.00 without it, or
             // COFINS-ST with no indicator, must stay out.
             Imposto(n, 1).PISST.vPIS = Currency(10);
             Imposto(n, 1).PISST.indSomaPISST = TIndSomaPISST::ispPISSTCompoe;
         },
         true, true},
        {"PIS-ST that does not compose the total",
         [](TNFe& n) {
             Imposto(n, 1).PISST.vPIS = Currency(10);
             Imposto(n, 1).PISST.indSomaPISST = TIndSomaPISST::ispPISSTNaoCompoe;
         },
         false, false},
        {"COFINS-ST that composes the total",
         [](TNFe& n) {
             Imposto(n, 1).COFINSST.vCOFINS = Currency(10);
             Imposto(n, 1).COFINSST.indSomaCOFINSST = TIndSomaCOFINSST::iscCOFINSSTCompoe;
         },
         true, true},
        {"COFINS-ST without indicator", [](TNFe& n) { Imposto(n, 1).COFINSST.vCOFINS = Currency(10); }, false, false},
        {"insurance", [](TNFe& n) {
             // Insurance counts in vNF under both billing modes.
             Prod(n, 1).vSeg = Currency(10);
             n.Total.ICMSTot.vSeg = Currency(10);
         },
         true, true},
        {"IPI",
         [](TNFe& n) {
             Imposto(n, 1).IPI.vIPI = Currency(10);
             n.Total.ICMSTot.vIPI = Currency(10);
         },
         true, true},
    };
    // For every component and billing mode, two rows are built: vNF 100.00 and 110.00. Exactly one
    // passes. For example, ICMS-ST on a normal sale passes at 110.00 and gets 610 at 100.00, and
    // the reverse holds under direct billing.
    for (const auto& componente : componentes) {
        for (const bool direto : {false, true}) {
            const bool entra = direto ? componente.entraFaturamentoDireto : componente.entraNormal;
            std::vector<Caso> casos;
            for (const bool comComponente : {false, true}) {
                // The component is captured by reference. That holds because VerificarCasos runs
                // the rows before the loop moves on.
                const auto mutar = [&componente, direto, comComponente](TNFe& n) {
                    componente.acrescentar(n);
                    if (direto)
                        Prod(n, 1).veicProd.tpOP = TnfTipoOperacao::toFaturamentoDireto;
                    DefinirVNF(n, comComponente ? Currency(110) : Currency(100));
                    // Billing is emptied alongside the changed vNF.
                    n.Cobr = TCobr();
                };
                // The row passes when the 10.00 is in vNF exactly when it belongs there.
                const bool passa = comComponente == entra;
                casos.push_back({passa ? "vNF right" : "vNF wrong", mutar, passa ? std::vector<Entrada>{}
                                                                                : std::vector<Entrada>{{610}}});
            }
            // Row names repeat across iterations, so the trace names the component and mode of a
            // failure.
            SCOPED_TRACE(std::string(componente.nome) + (direto ? " with direct billing" : ""));
            VerificarCasos(NFe55(), casos);
        }
    }
}

TEST(TNFeValidarRegras, PaymentBranches)
{
    const auto pagamentos = [](std::initializer_list<int> valores, int troco) {
        return [valores, troco](TNFe& n) {
            // The first payment is copied before Clear, which would otherwise discard it. Each new
            // entry repeats its fields with a new amount, and the change is set last.
            const TpagCollectionItem modelo = n.pag[0];
            n.pag.Clear();
            for (const int valor : valores) {
                TpagCollectionItem& pagamento = n.pag.New();
                pagamento = modelo;
                pagamento.vPag = Currency(valor);
            }
            n.pag.vTroco = Currency(troco);
        };
    };
    // Sets layout 3.10 before the wrapped mutation runs.
    const auto versao310 = [](std::function<void(TNFe&)> outra) {
        return [outra](TNFe& n) {
            n.infNFe.Versao = 3.10;
            outra(n);
        };
    };

    // The NFC-e baseline is vNF 100.00 paid 50 + 60 with change 10. An excess without change gives
    // 866, change that differs from the excess gives 869, and payments below vNF give 865. On
    // 3.10, 767 compares the payment sum with vNF ignoring change, so the baseline's 110.00 fails.
    const std::vector<Caso> nfce = {
        {"866 50 + 60 without change", pagamentos({50, 60}, 0), {{866}}},
        {"869 50 + 60 with change 5.00", pagamentos({50, 60}, 5), {{869}}},
        {"50 + 60 with change 10.00 passes", pagamentos({50, 60}, 10), {}},
        {"865 payments below vNF", pagamentos({90}, 0), {{865}}},
        {"899 once for two entries without payment",
         [](TNFe& n) {
             // Both entries are without payment, yet 899 appears once. A return NFC-e instead gets
             // 715 once and 871 for each of its two entries.
             n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento;
             n.pag[1].tPag = TnfFormaPagamento::fpSemPagamento;
         },
         {{899}}},
        {"767 version 3.10 with payments equal to vNF passes", versao310(pagamentos({40, 60}, 0)), {}},
        {"767 version 3.10 10.00 off", versao310(pagamentos({40, 50}, 0)), {{767}}},
        {"767 version 3.10 counts no change", versao310([](TNFe&) {}), {{767}}},
        {"return NFC-e gets 715 and 871 per entry",
         [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao; },
         {{715}, {871}, {871}}},
    };
    VerificarCasos(NFCe65(), nfce);

    // A return needs a referenced document on the item, here set on item 1.
    const auto devolucao = [](TNFe& n) {
        n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
        n.Det[0].DFeReferenciado.chaveAcesso = QStringLiteral("35240511222333000181550010000001001481516230");
    };
    const std::vector<Caso> nfe = {
        {"865 not asked: NF-e paid 90.00 of 100.00", pagamentos({90}, 0), {}},
        {"899 not asked on an NF-e", [](TNFe& n) { n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento; }, {}},
        {"866 NF-e paid above vNF without change", pagamentos({110}, 0), {{866}}},
        {"869 NF-e change off", pagamentos({110}, 5), {{869}}},
        {"869 complementary NF-e",
         [](TNFe& n) {
             // The payment equals vNF, so a change of 5.00 has nothing to match and gets 869 even
             // on a complementary note.
             n.Ide.finNFe = TnfFinalidadeNFe::fnComplementar;
             n.Ide.NFref.New().refNFe = QStringLiteral("35240511222333000181550010000001001481516230");
             n.pag.vTroco = Currency(5);
         },
         {{869}}},
        {"871 twice for a return paid in cash twice",
         [&](TNFe& n) {
             // Two payments copied from the baseline's entry give one 871 each.
             devolucao(n);
             pagamentos({50, 50}, 0)(n);
         },
         {{871}, {871}}},
        {"871 passes a return without payment",
         [&](TNFe& n) {
             devolucao(n);
             // A return without payment passes 871.
             n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento;
         },
         {}},
        {"no payment rule for an adjustment",
         [](TNFe& n) {
             // An adjustment ignores change that matches nothing.
             n.Ide.finNFe = TnfFinalidadeNFe::fnAjuste;
             n.pag.vTroco = Currency(5);
         },
         {}},
        {"no payment rule for a debit note",
         [&](TNFe& n) {
             // A debit note paid above vNF without change raises nothing.
             n.Ide.finNFe = TnfFinalidadeNFe::fnDebito;
             pagamentos({110}, 0)(n);
         },
         {}},
        {"no payment rule for a 3.10 NF-e (768 only)", versao310(pagamentos({50}, 5)), {{768}}},
    };
    // On the NF-e, shortfalls (865) and entries without payment (899) pass, while an excess
    // without change or a wrong change is still caught. A 3.10 NF-e with payments gets 768 alone,
    // whatever the amounts.
    VerificarCasos(NFe55(), nfe);
}
