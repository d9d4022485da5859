/*
 * Table-driven tests for the model-specific stages of TNFeValidarRegras: one list of cases runs
 * against the NFe55 baseline and another against the NFCe65 baseline. Each Caso holds a label, a
 * lambda that changes the baseline, the rule codes expected in the report and, in some entries, a
 * lambda that changes the validator. VerificarCasos takes a baseline and a list and runs every
 * entry. The helpers in the anonymous namespace put a document into a common state (complementary,
 * referenced, home delivery, carrier) so that several cases can share it.
 */
#include <gtest/gtest.h>

#include "tests/nfe/model/rules/BaseRegrasNFe.h"

using namespace BaseRegras;

namespace {

// Seconds per day. For example, AgoraMais(30 * Dia) is 2,592,000 seconds ahead, so the 504 cases
// test that exact offset and the offset one second past it.
constexpr qint64 Dia = 86400;

// Appends an Ide.NFref entry holding a fixed NF-e key and returns it by reference. Callers can
// then clear the key or fill RefNF/RefNFP to get other kinds of reference. Each call adds one more
// entry, which the two-reference 255 case uses.
TNFrefCollectionItem& Referencia(TNFe& nfe)
{
    TNFrefCollectionItem& ref = nfe.Ide.NFref.New();
    ref.refNFe = QStringLiteral("35240511222333000181550010000001001481516230");
    return ref;
}

void Complementar(TNFe& nfe)
{
    // On its own, a complementary finality gives 254 on model 55 and 715 on model 65.
    nfe.Ide.finNFe = TnfFinalidadeNFe::fnComplementar;
}

// Home delivery with a delivery street and number. The carrier is left to Transportadora, so this
// helper alone still gives 786 on model 65.
void EntregaDomicilio(TNFe& nfe)
{
    nfe.Ide.indPres = TnfPresencaComprador::pcEntregaDomicilio;
    nfe.Entrega.xLgr = QStringLiteral("RUA DO CONSUMIDOR");
    nfe.Entrega.nro = QStringLiteral("5");
}

// Fills the carrier document and name that model 65 asks for on home delivery. Blanking the name
// again (the 786 case) brings the rule back.
void Transportadora(TNFe& nfe)
{
    nfe.Transp.Transporta.CNPJCPF = QStringLiteral("77888999000181");
    nfe.Transp.Transporta.xNome = QStringLiteral("ENTREGAS JA LTDA");
}

} // namespace

TEST(TNFeValidarRegras, Model55Stage)
{
    // Codes in a label's parentheses are extra rules tripped by the same change, and they are
    // listed in the expected codes as well.
    const std::vector<Caso> casos = {
        {"321 return without reference", [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao; }, {{321}, {871}}},
        {"321 not asked when an item references the returned key",
         [](TNFe& n) {
             // A return whose item carries a referenced key meets 321 with no Ide.NFref entry at
             // all.
             n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
             n.Det[1].DFeReferenciado.chaveAcesso = QStringLiteral("35240511222333000181550010000001001481516230");
             // Without this change the return also gives 871, as the first case shows.
             n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento;
         },
         {}},
        {"321 return with no items at all",
         [](TNFe& n) {
             n.Ide.finNFe = TnfFinalidadeNFe::fnDevolucao;
             // With Det empty, no item can carry a referenced key, so 321 must fire even though
             // nothing else is wrong.
             n.Det.Clear();
             // Totals and payment value are zeroed next so that the empty item list leaves 321 as
             // the only report.
             n.Total = TTotal();
             n.pag[0].tPag = TnfFormaPagamento::fpSemPagamento;
             n.pag[0].vPag = Currency();
         },
         {{321}}},
        {"504 exit 30 days ahead passes", [](TNFe& n) { n.Ide.dSaiEnt = AgoraMais(30 * Dia); }, {}},
        {"504 exit 30 days and one second ahead", [](TNFe& n) { n.Ide.dSaiEnt = AgoraMais(30 * Dia + 1); }, {{504}}},
        {"504 505 506 skip an unset exit date", [](TNFe& n) { n.Ide.dSaiEnt = TDateTime(); }, {}},
        {"505 exit 31 days ago (506 too)", [](TNFe& n) { n.Ide.dSaiEnt = AgoraMais(-31 * Dia); }, {{505}, {506}}},
        {"506 exit a minute before emission",
         [](TNFe& n) { n.Ide.dSaiEnt = DataHora(2024, 6, 15, 9, 29); },
         {{506}}},
        {"710 NFC-e DANFE", [](TNFe& n) { n.Ide.tpImp = TFisTipoImpressao::tiNFCe; }, {{710}}},
        {"710 electronic message", [](TNFe& n) { n.Ide.tpImp = TFisTipoImpressao::tiMsgEletronica; }, {{710}}},
        {"711 off-line contingency (557 too)", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teOffLine; }, {{711}, {557}}},
        {"254 complementary without reference", Complementar, {{254}}},
        {"255 complementary with two references",
         [](TNFe& n) {
             Complementar(n);
             Referencia(n);
             // The second call adds a second reference, which gives 255 on a complementary.
             Referencia(n);
         },
         {{255}}},
        {"269 and 678 pass a referenced NF-e key",
         [](TNFe& n) {
             Complementar(n);
             // A single reference by NF-e key meets both 269 and 678.
             Referencia(n);
         },
         {}},
        {"269 paper invoice of another CNPJ",
         [](TNFe& n) {
             Complementar(n);
             TNFrefCollectionItem& ref = Referencia(n);
             // Clearing the key turns the entry into a paper-invoice reference, and its CNPJ
             // differs from the issuer's.
             ref.refNFe.clear();
             ref.RefNF.CNPJ = QStringLiteral("44555666000181");
         },
         {{269}}},
        {"269 producer invoice of another CPF",
         [](TNFe& n) {
             Complementar(n);
             // The key stays filled here, yet the producer reference's CPF alone is enough for
             // 269.
             Referencia(n).RefNFP.CNPJCPF = QStringLiteral("12345678909");
         },
         {{269}}},
        {"678 paper invoice of another state",
         [](TNFe& n) {
             Complementar(n);
             TNFrefCollectionItem& ref = Referencia(n);
             // The issuer's own CNPJ keeps 269 quiet, so the state code below is the only thing
             // 678 can object to.
             ref.RefNF.CNPJ = n.Emit.CNPJCPF;
             ref.RefNF.nNF = 10;
             // State code 33 gives 678, while 35 in the passing case below does not, so 678
             // compares this code with the baseline's state.
             ref.RefNF.cUF = 33;
         },
         {{678}}},
        {"678 producer invoice of another state",
         [](TNFe& n) {
             Complementar(n);
             TNFrefCollectionItem& ref = Referencia(n);
             ref.RefNFP.nNF = 10;
             // The same check applies to a producer reference, here with code 31.
             ref.RefNFP.cUF = 31;
         },
         {{678}}},
        {"678 paper invoice of the same state passes",
         [](TNFe& n) {
             Complementar(n);
             TNFrefCollectionItem& ref = Referencia(n);
             ref.RefNF.nNF = 10;
             // Code 35 matches the baseline's state, so nothing is reported.
             ref.RefNF.cUF = 35;
         },
         {}},
        {"794 home delivery", [](TNFe& n) { n.Ide.indPres = TnfPresencaComprador::pcEntregaDomicilio; }, {{794}}},
        {"237 recipient CPF", [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("12345678900"); }, {{237}}},
        {"237 valid recipient CPF passes", [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("123.456.789-09"); }, {}},
        {"721 interstate without recipient document (772 too)",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
             // A single space counts as no document, since it gives 721 and 772.
             n.Dest.CNPJCPF = QStringLiteral(" ");
         },
         {{721}, {772}}},
        {"723 domestic foreigner not final consumer",
         [](TNFe& n) { n.Dest.idEstrangeiro = QStringLiteral("AB123456"); },
         {{723}}},
        {"723 passes for a final consumer",
         [](TNFe& n) {
             n.Dest.idEstrangeiro = QStringLiteral("AB123456");
             // Being a final consumer lifts 723 for a domestic foreigner.
             n.Ide.indFinal = TnfConsumidorFinal::cfConsumidorFinal;
         },
         {}},
        {"724 blank recipient name", [](TNFe& n) { n.Dest.xNome = QStringLiteral("  \t"); }, {{724}}},
        {"726 no recipient street", [](TNFe& n) { n.Dest.EnderDest.xLgr.clear(); }, {{726}}},
        {"509 foreign recipient with a Brazilian code", [](TNFe& n) { n.Dest.EnderDest.UF = QStringLiteral("EX"); }, {{509}}},
        {"509 foreign recipient with 9999999 passes",
         [](TNFe& n) {
             // Lower-case "ex" is still taken as foreign. Together with 9999999 this meets 509,
             // while "EX" with the baseline's municipality code does not.
             n.Dest.EnderDest.UF = QStringLiteral("ex");
             n.Dest.EnderDest.cMun = 9999999;
         },
         {}},
        {"727 export to a domestic state (790 too)",
         [](TNFe& n) { n.Ide.idDest = TnfDestinoOperacao::doExterior; },
         {{727}, {790}}},
        {"771 interstate to EX",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
             n.Dest.EnderDest.UF = QStringLiteral("EX");
             // With the foreign address valid for 509, only the interstate-to-EX conflict remains.
             n.Dest.EnderDest.cMun = 9999999;
         },
         {{771}}},
        {"773 domestic to another state, not in person",
         [](TNFe& n) {
             n.Dest.EnderDest.UF = QStringLiteral("RJ");
             // Both a different state and a not-in-person presence are needed for 773; the next
             // case, with RJ alone, passes.
             n.Ide.indPres = TnfPresencaComprador::pcInternet;
         },
         {{773}}},
        {"773 passes in person", [](TNFe& n) { n.Dest.EnderDest.UF = QStringLiteral("RJ"); }, {}},
        {"790 export to an ICMS contributor",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doExterior;
             n.Dest.EnderDest.UF = QStringLiteral("EX");
             // This is the same foreign setup as the 771 case but as an export. The baseline
             // recipient is an ICMS contributor, which the next case clears with
             // inNaoContribuinte.
             n.Dest.EnderDest.cMun = 9999999;
         },
         {{790}}},
        {"790 passes for a non-contributor",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doExterior;
             n.Dest.EnderDest.UF = QStringLiteral("EX");
             n.Dest.EnderDest.cMun = 9999999;
             n.Dest.indIEDest = TindIEDest::inNaoContribuinte;
         },
         {}},
        {"768 version 3.10 with payments skips 864 to 851",
         [](TNFe& n) {
             n.infNFe.Versao = 3.10;
             n.Ide.indPres = TnfPresencaComprador::pcPresencialForaEstabelecimento;
             // On version 4.00 this presence would give 864, and vLiq 1 would clash with the
             // instalments. Only 768 is expected, matching the label's claim that 864 to 851 are
             // skipped.
             n.Cobr.Fat.vLiq = Currency(1);
         },
         {{768}}},
        {"768 version 3.10 without payments passes",
         [](TNFe& n) {
             n.infNFe.Versao = 3.10;
             // An empty payment group is what version 3.10 expects; on 4.00 the same change gives
             // 769.
             n.pag.Clear();
         },
         {}},
        {"769 version 4.00 without payments", [](TNFe& n) { n.pag.Clear(); }, {{769}}},
        {"864 in person outside the shop without reference",
         [](TNFe& n) { n.Ide.indPres = TnfPresencaComprador::pcPresencialForaEstabelecimento; },
         {{864}}},
        {"868 interstate with vehicle and trailer: once",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
             n.Dest.EnderDest.UF = QStringLiteral("RJ");
             n.Transp.veicTransp.placa = QStringLiteral("ABC1D23");
             n.Transp.veicTransp.UF = QStringLiteral("SP");
             // Plate, plate UF and a trailer are all set, yet 868 is expected a single time.
             n.Transp.Reboque.New().placa = QStringLiteral("XYZ9A87");
         },
         {{868}}},
        {"868 trailer alone",
         [](TNFe& n) {
             n.Ide.idDest = TnfDestinoOperacao::doInterestadual;
             n.Dest.EnderDest.UF = QStringLiteral("RJ");
             // An empty trailer entry is enough for 868 on an interstate operation.
             n.Transp.Reboque.New();
         },
         {{868}}},
        {"868 domestic vehicle passes", [](TNFe& n) { n.Transp.veicTransp.RNTC = QStringLiteral("12345678"); }, {}},
        {"895 discount above the original value (902 too)",
         [](TNFe& n) { n.Cobr.Fat.vDesc = Currency(110); },
         {{895}, {902}}},
        {"902 net value", [](TNFe& n) { n.Cobr.Fat.vLiq = Currency(90); }, {{902}}},
        {"857 instalment without number", [](TNFe& n) { n.Cobr.Dup[0].nDup.clear(); }, {{857}}},
        {"894 and 867 first instalment due before the emission day",
         [](TNFe& n) { n.Cobr.Dup[0].dVenc = DataHora(2024, 6, 14, 23, 59, 59); },
         {{894}, {867}}},
        {"894 and 867 instalment without due date",
         [](TNFe& n) { n.Cobr.Dup[1].dVenc = TDateTime(); },
         {{894}, {867}}},
        {"894 and 867 pass a due date earlier on the emission day",
         [](TNFe& n) { n.Cobr.Dup[0].dVenc = DataHora(2024, 6, 15, 0, 0, 0); },
         {}},
        {"867 once, for the second of the 10th, 5th and 20th",
         [](TNFe& n) {
             n.Cobr.Dup[0].dVenc = DataHora(2024, 7, 10);
             // Due on the 10th, then the 5th, then the 20th: only the second breaks the order, so
             // 867 appears once.
             n.Cobr.Dup[1].dVenc = DataHora(2024, 7, 5);
             TDupCollectionItem& terceira = n.Cobr.Dup.New();
             terceira.nDup = QStringLiteral("003");
             terceira.dVenc = DataHora(2024, 7, 20);
             // Amounts of 30 + 30 + 40 = 100 are chosen so that the changed due dates are the only
             // thing reported, with no 851 alongside.
             n.Cobr.Dup[0].vDup = Currency(30);
             n.Cobr.Dup[1].vDup = Currency(30);
             terceira.vDup = Currency(40);
         },
         {{867}}},
        {"851 instalments below the net value", [](TNFe& n) { n.Cobr.Dup[1].vDup = Currency(40); }, {{851}}},
        {"851 instalments above the net value pass", [](TNFe& n) { n.Cobr.Dup[1].vDup = Currency(60); }, {}},
        {"851 below original minus discount without a net value",
         [](TNFe& n) {
             // With no net value, 851 measures the instalments against the original value minus
             // the discount. The expected 902 comes with the cleared net value.
             n.Cobr.Fat.vLiq = Currency();
             n.Cobr.Dup[1].vDup = Currency(40);
         },
         {{902}, {851}}},
        {"invoice rules not asked for an adjustment",
         [](TNFe& n) {
             // The adjustment finality silences the invoice rules, so a discount of 110 (895 and
             // 902) and an instalment with no number (857) report nothing.
             n.Ide.finNFe = TnfFinalidadeNFe::fnAjuste;
             n.Cobr.Fat.vDesc = Currency(110);
             n.Cobr.Dup[0].nDup.clear();
         },
         {}},
    };
    // Runs the model-55 list against the NFe55 baseline.
    VerificarCasos(NFe55(), casos);
}

TEST(TNFeValidarRegras, Model65Stage)
{
    // Model-65 cases against the NFCe65 baseline. An entry with a fourth lambda changes the
    // validator, as tpEmis = 7 does for SVC-RS.
    const std::vector<Caso> casos = {
        {"789 contributor recipient", [](TNFe& n) { n.Dest.indIEDest = TindIEDest::inContribuinte; }, {{789}}},
        {"704 nine minutes late passes",
         [](TNFe& n) { n.Ide.dEmi = AgoraMais(-9 * 60); },
         {}},
        {"704 eleven minutes late", [](TNFe& n) { n.Ide.dEmi = AgoraMais(-11 * 60); }, {{704}}},
        {"704 ten minutes exactly passes", [](TNFe& n) { n.Ide.dEmi = AgoraMais(-10 * 60); }, {}},
        {"704 not asked off-line",
         [](TNFe& n) {
             // Eleven minutes late is 660 seconds, past the 600 that passes, so without the
             // off-line type below this case would give 704.
             n.Ide.dEmi = AgoraMais(-11 * 60);
             n.Ide.tpEmis = TFisTipoEmissao::teOffLine;
             n.Ide.xJust = QStringLiteral("SEM CONEXAO COM A INTERNET");
             // The justification and contingency time are filled so that the off-line emission
             // breaks none of its own rules and any report would have to come from 704.
             n.Ide.dhCont = n.Ide.dEmi;
         },
         {}},
        {"705 exit date", [](TNFe& n) { n.Ide.dSaiEnt = n.Ide.dEmi; }, {{705}}},
        {"706 entry", [](TNFe& n) { n.Ide.tpNF = TTipoNFe::tnEntrada; }, {{706}}},
        {"707 interstate", [](TNFe& n) { n.Ide.idDest = TnfDestinoOperacao::doInterestadual; }, {{707}}},
        {"707 abroad", [](TNFe& n) { n.Ide.idDest = TnfDestinoOperacao::doExterior; }, {{707}}},
        {"709 portrait DANFE", [](TNFe& n) { n.Ide.tpImp = TFisTipoImpressao::tiRetrato; }, {{709}}},
        {"709 electronic message passes", [](TNFe& n) { n.Ide.tpImp = TFisTipoImpressao::tiMsgEletronica; }, {}},
        {"782 SCAN (570 too)", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSCAN; }, {{782}, {570}}},
        {"783 SVC-AN (570 too)", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSVCAN; }, {{783}, {570}}},
        {"783 SVC-RS through SVC-RS",
         [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSVCRS; },
         {{783}},
         [](TNFeValidarRegras& v) { v.tpEmis = 7; }},
        {"715 complementary", Complementar, {{715}}},
        {"715 credit (no payment rule)", [](TNFe& n) { n.Ide.finNFe = TnfFinalidadeNFe::fnCredito; }, {{715}}},
        {"716 not a final consumer", [](TNFe& n) { n.Ide.indFinal = TnfConsumidorFinal::cfNao; }, {{716}}},
        {"717 over the internet", [](TNFe& n) { n.Ide.indPres = TnfPresencaComprador::pcInternet; }, {{717}}},
        {"785 never fires: home delivery in São Paulo",
         [](TNFe& n) {
             EntregaDomicilio(n);
             // A home delivery with both delivery address and carrier reports nothing, which the
             // label states for 785.
             Transportadora(n);
         },
         {}},
        {"708 referenced document", [](TNFe& n) { Referencia(n); }, {{708}}},
        {"718 substitute IE", [](TNFe& n) { n.Emit.IEST = QStringLiteral("110042490114"); }, {{718}}},
        {"787 and 786 home delivery without address or carrier",
         [](TNFe& n) { n.Ide.indPres = TnfPresencaComprador::pcEntregaDomicilio; },
         {{787}, {786}}},
        {"787 passes with the recipient's address",
         [](TNFe& n) {
             n.Ide.indPres = TnfPresencaComprador::pcEntregaDomicilio;
             // The recipient's street alone meets 787, with no Entrega address.
             n.Dest.EnderDest.xLgr = QStringLiteral("RUA DO CONSUMIDOR");
             Transportadora(n);
         },
         {}},
        {"729 recipient IE", [](TNFe& n) { n.Dest.IE = QStringLiteral("110042490114"); }, {{729}}},
        {"730 SUFRAMA registration", [](TNFe& n) { n.Dest.ISUF = QStringLiteral("101234562"); }, {{730}}},
        {"753 freight at the counter",
         [](TNFe& n) { n.Transp.modFrete = TnfModalidadeFrete::mfContaEmitente; },
         {{753}}},
        {"753 freight on home delivery passes, 786 without carrier",
         [](TNFe& n) {
             EntregaDomicilio(n);
             // Issuer-paid freight is allowed on home delivery. 786 still fires because
             // Transportadora is not called here.
             n.Transp.modFrete = TnfModalidadeFrete::mfContaEmitente;
         },
         {{786}}},
        {"754 carrier name at the counter",
         [](TNFe& n) { n.Transp.Transporta.xNome = QStringLiteral("TRANSPORTADORA"); },
         {{754}}},
        {"754 carrier UF at the counter", [](TNFe& n) { n.Transp.Transporta.UF = QStringLiteral("SP"); }, {{754}}},
        {"754 blank carrier name passes", [](TNFe& n) { n.Transp.Transporta.xNome = QStringLiteral("   "); }, {}},
        {"786 home delivery with a blank carrier name",
         [](TNFe& n) {
             EntregaDomicilio(n);
             Transportadora(n);
             // A name made only of spaces counts as no carrier name, both here and in the 754
             // case.
             n.Transp.Transporta.xNome = QStringLiteral("   ");
         },
         {{786}}},
        {"755 retained transport ICMS", [](TNFe& n) { n.Transp.retTransp.vServ = Currency(10); }, {{755}}},
        {"755 retention CFOP", [](TNFe& n) { n.Transp.retTransp.CFOP = QStringLiteral("5353"); }, {{755}}},
        {"755 tiny retention within tolerance passes",
         [](TNFe& n) { n.Transp.retTransp.vICMSRet = Currency::fromRaw(10); },
         {}},
        {"756 vehicle plate", [](TNFe& n) { n.Transp.veicTransp.placa = QStringLiteral("ABC1D23"); }, {{756}}},
        {"757 trailer", [](TNFe& n) { n.Transp.Reboque.New(); }, {{757}}},
        {"758 wagon", [](TNFe& n) { n.Transp.vagao = QStringLiteral("V-01"); }, {{758}}},
        {"759 ferry", [](TNFe& n) { n.Transp.balsa = QStringLiteral("B-01"); }, {{759}}},
        {"760 invoice number", [](TNFe& n) { n.Cobr.Fat.nFat = QStringLiteral("1"); }, {{760}}},
        {"760 instalment", [](TNFe& n) { n.Cobr.Dup.New(); }, {{760}}},
        {"760 invoice value", [](TNFe& n) { n.Cobr.Fat.vLiq = Currency(100); }, {{760}}},
        {"769 without payments (865 and 869 for the change)", [](TNFe& n) { n.pag.Clear(); }, {{769}, {865}, {869}}},
        {"762 purchase order", [](TNFe& n) { n.compra.xPed = QStringLiteral("PED-1"); }, {{762}}},
        {"762 blank purchase texts pass",
         [](TNFe& n) {
             n.compra.xNEmp = QStringLiteral(" ");
             n.compra.xPed = QStringLiteral("  ");
             // Texts made only of spaces or tabs count as empty, so 762 stays quiet.
             n.compra.xCont = QStringLiteral("\t");
         },
         {}},
        {"763 sugar-cane harvest", [](TNFe& n) { n.cana.safra = QStringLiteral("2024/2025"); }, {{763}}},
        {"763 daily supply", [](TNFe& n) { n.cana.fordia.New(); }, {{763}}},
    };
    // Runs the model-65 list against the NFCe65 baseline.
    VerificarCasos(NFCe65(), casos);
}
