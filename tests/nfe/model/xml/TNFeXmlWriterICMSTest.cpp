// The ICMS group of an item: which group element each CST or CSOSN gives under the emitter's
// regime, layout version and the force-the-tag options, and which fields it holds.

#include <functional>

#include <gtest/gtest.h>

#include "tests/nfe/model/xml/GruposTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

// Drives one parameterized test per ICMS case. Each case sets the emitter's regime and layout
// version, fills the item's ICMS (and the whole NFe where needed), and generates. The test then
// checks that ICMS holds exactly one group with the expected name, that its children come in the
// expected order, that the full alert list matches, and that chosen fields carry the expected
// text. A case's name also switches the two force-the-tag options: the test turns on 938 only for
// names containing 938, and 906 only for names containing 906. A separate test on ICMS53 covers
// how pDif's decimals depend on its value.
struct TCasoICMS
{
    const char* nome;
    TnfCRT crt;
    double versao;
    // Receives the document's TNFe as well as the item's ICMS, so a case can change ide fields
    // such as tpAmb, indFinal or cUF.
    std::function<void(TNFe&, TICMS&)> preencher;
    // Name of the single child expected under det/imposto/ICMS.
    const char* grupo;
    // Exact ordered list of the group's children.
    QStringList filhos;
    // The document's whole alert list; an empty list means generation must raise no alert.
    QStringList alertas;
    // Values to check: child name and text.
    QList<std::pair<QString, QString>> valores;
};


const TnfCRT Normal = TnfCRT::crtRegimeNormal;
const TnfCRT Simples = TnfCRT::crtSimplesNacional;

// Builds a QStringList from Latin-1 literals to keep the table short.
QStringList L(std::initializer_list<const char*> nomes)
{
    QStringList lista;
    for (const char* n : nomes)
        lista.append(QString::fromLatin1(n));
    return lista;
}


const QList<TCasoICMS>& Casos()
{
    // Built once on the first call; ValuesIn copies from it when the suite is set up.
    static const QList<TCasoICMS> casos = {
        {"cst61_de_emitente_simples", Simples, 4.0,
         [](TNFe&, TICMS& i) {
             // CST and CSOSN are both set under the Simples regime, and ICMS61 is still expected,
             // so CST 61 picks the group here.
             i.CST = TCSTIcms::cst61;
             i.CSOSN = TCSOSNIcms::csosn102;
             // The quantity has four decimals, so 40 gives 40.0000.
             i.qBCMonoRet = Currency(40);
         },
         "ICMS61", L({"orig", "CST", "qBCMonoRet", "adRemICMSRet", "vICMSMonoRet"}), {}, {{"qBCMonoRet", "40.0000"}}},
        {"cst02_de_emitente_mei", TnfCRT::crtMEI, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst02; }, "ICMS02",
         L({"orig", "CST", "qBCMono", "adRemICMS", "vICMSMono"}), {}, {}},
        {"cst41_da_ICMS40", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst41; }, "ICMS40",
         L({"orig", "CST"}), {}, {{"CST", "41"}}},
        {"cst50_com_desoneracao", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             // CST 50 shares ICMS40 with 40 and 41, and the CST text keeps the actual code;
             // mdiOutros and tieNao are written as 9 and 0.
             i.CST = TCSTIcms::cst50;
             i.vICMSDeson = Currency(5);
             i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiOutros;
             i.indDeduzDeson = TIndicadorEx::tieNao;
         },
         "ICMS40", L({"orig", "CST", "vICMSDeson", "motDesICMS", "indDeduzDeson"}), {},
         {{"CST", "50"}, {"motDesICMS", "9"}, {"indDeduzDeson", "0"}}},
        {"indDeduzDeson_nenhum_fica_de_fora", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             // Left at tieNenhum, indDeduzDeson is not written, while motDesICMS still is.
             i.CST = TCSTIcms::cst40;
             i.vICMSDeson = Currency(5);
         },
         "ICMS40", L({"orig", "CST", "vICMSDeson", "motDesICMS"}), {}, {}},
        {"cst40_abaixo_de_310_motivo_de_dois_digitos", Normal, 3.0,
         [](TNFe&, TICMS& i) {
             // At version 3.0, vICMS is written in ICMS40, and a two-digit reason raises a size
             // alert.
             i.CST = TCSTIcms::cst40;
             i.vICMS = Currency(7);
             i.motDesICMS = TnfMotivoDesoneracaoICMS::mdiDeficienteCondutor;
         },
         "ICMS40", L({"orig", "CST", "vICMS", "motDesICMS"}),
         {Alerta("N28", "motDesICMS", "Tamanho maior que o máximo permitido [10]")}, {{"vICMS", "7.00"}}},
        {"part10_sempre_com_pBCOp_e_UFST", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             // ICMSPart always writes pBCOp and UFST; with no UFST, the field is written empty and
             // raises the N24 alert.
             i.CST = TCSTIcms::cstPart10;
             i.pRedBC = Currency(5);
         },
         "ICMSPart",
         L({"orig", "CST", "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST",
            "pBCOp", "UFST"}),
         {Alerta("N24", "UFST", "Nenhum valor informado")}, {{"CST", "10"}, {"pRedBC", "5.00"}, {"UFST", ""}}},
        {"cst10_sem_UFST_nem_pBCOp", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             // Under plain CST 10, pRedBC, pBCOp and UFST are left out when no UFST is given. The
             // next case writes all three once UFST has a value, with pBCOp as 0.0000.
             i.CST = TCSTIcms::cst10;
             i.pRedBC = Currency(5);
         },
         "ICMS10", L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST"}),
         {}, {}},
        {"cst10_com_UFST", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst10;
             i.pRedBC = Currency(5);
             i.UFST = QStringLiteral("SP");
         },
         "ICMS10",
         L({"orig", "CST", "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST",
            "pBCOp", "UFST"}),
         {}, {{"UFST", "SP"}, {"pBCOp", "0.0000"}}},
        {"cst10_com_FCP_FCPST_e_desoneracao_ST", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst10;
             // An FCP rate brings vBCFCP, pFCP and vFCP, and an FCPST value brings the three FCPST
             // fields. An ST exemption value brings vICMSSTDeson together with motDesICMSST.
             i.pFCP = Currency(2);
             i.vFCPST = Currency(1);
             i.vICMSSTDeson = Currency(3);
         },
         "ICMS10",
         L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP", "modBCST", "vBCST", "pICMSST",
            "vICMSST", "vBCFCPST", "pFCPST", "vFCPST", "vICMSSTDeson", "motDesICMSST"}),
         {}, {}},
        {"rep60_em_310_vira_ICMS60", Normal, 3.1, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cstRep60; }, "ICMS60",
         L({"orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCSTDest", "vICMSSTDest"}), {}, {{"CST", "60"}}},
        {"rep60_em_400_forcado_938", Normal, 4.0,
         [](TNFe& n, TICMS& i) {
             // At 3.1 the Rep60 CST gives ICMS60 with CST 60. At 4.0, with 938 forced only in
             // production and tpAmb set to production, it gives ICMSST and adds pST and
             // vICMSSubstituto at zero.
             i.CST = TCSTIcms::cstRep60;
             n.Ide.tpAmb = TFisTipoAmbiente::taProducao;
         },
         "ICMSST", L({"orig", "CST", "vBCSTRet", "pST", "vICMSSubstituto", "vICMSSTRet", "vBCSTDest", "vICMSSTDest"}),
         {}, {{"pST", "0.0000"}, {"vICMSSubstituto", "0.00"}}},
        {"rep41_sem_forcar", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cstRep41; }, "ICMSST",
         L({"orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCSTDest", "vICMSSTDest"}), {}, {{"CST", "41"}}},
        {"rep41_com_FCP_retido_e_efetivo_em_310", Normal, 3.1,
         [](TNFe&, TICMS& i) {
             // At 3.1, ICMSST still takes the retained FCP rate and the effective fields, each set
             // of fields brought by its one value.
             i.CST = TCSTIcms::cstRep41;
             i.pFCPSTRet = Currency(2);
             i.vBCEfet = Currency(9);
         },
         "ICMSST",
         L({"orig", "CST", "vBCSTRet", "vICMSSTRet", "pFCPSTRet", "vBCSTDest", "vICMSSTDest", "pRedBCEfet", "vBCEfet",
            "pICMSEfet", "vICMSEfet"}),
         {}, {}},
        {"cst60_tudo_zero", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst60; }, "ICMS60",
         L({"orig", "CST"}), {}, {}},
        {"cst60_forcado_938", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst60; }, "ICMS60",
         L({"orig", "CST", "vBCSTRet", "pST", "vICMSSubstituto", "vICMSSTRet"}), {},
         {{"vICMSSubstituto", "0.00"}}},
        {"cst60_forcado_906_consumidor_final", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst60; },
         "ICMS60", L({"orig", "CST", "pRedBCEfet", "vBCEfet", "pICMSEfet", "vICMSEfet"}), {}, {{"vBCEfet", "0.00"}}},
        {"cst60_forcado_906_sem_consumidor_final", Normal, 4.0,
         [](TNFe& n, TICMS& i) {
             // 906 is forced always, yet with indFinal set to cfNao the effective fields are left
             // out; the case above, using the document as built, writes them at zero.
             i.CST = TCSTIcms::cst60;
             n.Ide.indFinal = TnfConsumidorFinal::cfNao;
         },
         "ICMS60", L({"orig", "CST"}), {}, {}},
        {"cst60_com_FCP_retido", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst60;
             i.vFCPSTRet = Currency(1);
         },
         "ICMS60", L({"orig", "CST", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet"}), {}, {}},
        {"cst51_do_parana_escreve_tudo", Normal, 4.0,
         [](TNFe& n, TICMS& i) {
             i.CST = TCSTIcms::cst51;
             // With cUF 41, every field of ICMS51 is written, zeros included; the next case, on
             // the document as built, keeps only orig, CST and modBC, with modBC as 0.
             n.Ide.cUF = 41;
         },
         "ICMS51",
         L({"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMSOp", "pDif", "vICMSDif", "vICMS"}), {},
         {{"vICMSDif", "0.00"}}},
        {"cst51_de_sao_paulo_deixa_os_zeros", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst51; },
         "ICMS51", L({"orig", "CST", "modBC"}), {}, {{"modBC", "0"}}},
        {"cst51_sem_modalidade", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst51;
             // dbiNenhum leaves modBC out, and a non-zero vBC is written on its own.
             i.modBC = TnfDeterminacaoBaseIcms::dbiNenhum;
             i.vBC = Currency(10);
         },
         "ICMS51", L({"orig", "CST", "vBC"}), {}, {}},
        {"cst51_com_FCP_diferido", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst51;
             i.modBC = TnfDeterminacaoBaseIcms::dbiNenhum;
             // A deferred FCP value brings both pFCPDif and vFCPDif.
             i.vFCPDif = Currency(1);
         },
         "ICMS51", L({"orig", "CST", "pFCPDif", "vFCPDif"}), {}, {}},
        {"cst15_sem_quantidade_nao_tem_reducao", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst15;
             // pRedAdRem is set but not written while qBCMono is zero. The next case writes
             // pRedAdRem and motRedAdRem once qBCMono is 3, with motOutros written as 9.
             i.pRedAdRem = Currency(10);
         },
         "ICMS15", L({"orig", "CST", "qBCMono", "adRemICMS", "vICMSMono", "qBCMonoReten", "adRemICMSReten",
                      "vICMSMonoReten"}),
         {}, {}},
        {"cst15_com_quantidade", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst15;
             i.qBCMono = Currency(3);
             i.motRedAdRem = TmotRedAdRem::motOutros;
         },
         "ICMS15", L({"orig", "CST", "qBCMono", "adRemICMS", "vICMSMono", "qBCMonoReten", "adRemICMSReten",
                      "vICMSMonoReten", "pRedAdRem", "motRedAdRem"}),
         {}, {{"motRedAdRem", "9"}}},
        {"cst00_fcp_em_400", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst00;
             // vFCP makes pFCP and vFCP written at 4.0 and is ignored at 3.1.
             i.vFCP = Currency(1);
         },
         "ICMS00", L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "pFCP", "vFCP"}), {}, {}},
        {"cst00_sem_fcp_em_310", Normal, 3.1,
         [](TNFe&, TICMS& i) {
             // pICMS has four decimals at 3.1 and two at 3.0, as the case after next shows.
             i.CST = TCSTIcms::cst00;
             i.vFCP = Currency(1);
         },
         "ICMS00", L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"}), {}, {{"pICMS", "0.0000"}}},
        {"cst00_taxa_com_duas_casas_em_300", Normal, 3.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst00; },
         "ICMS00", L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"}), {}, {{"pICMS", "0.00"}}},
        {"cst20_em_300_sem_desoneracao", Normal, 3.0,
         [](TNFe&, TICMS& i) {
             // At 3.0, CST 20 leaves the exemption out, while CST 70 writes vICMSDeson and
             // motDesICMS.
             i.CST = TCSTIcms::cst20;
             i.vICMSDeson = Currency(5);
         },
         "ICMS20", L({"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"}), {}, {}},
        {"cst70_em_300_com_desoneracao", Normal, 3.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst70;
             i.vICMSDeson = Currency(5);
         },
         "ICMS70",
         L({"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST",
            "vICMSDeson", "motDesICMS"}),
         {}, {}},
        {"cst70_fcp_com_ids_de_ST", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cst70;
             // An oversized vFCP is still written and raises a size alert whose id is N23d.
             i.vFCP = Currency::fromInt64(12345678901234);
         },
         "ICMS70",
         L({"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP", "modBCST", "vBCST",
            "pICMSST", "vICMSST"}),
         {Alerta("N23d", "vFCP", "Tamanho maior que o máximo permitido [12345678901234]")}, {}},
        {"cst90_todas_as_partes", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             // Values across every part of ICMS90 bring each part's fields. UFST is written empty
             // with its alert, and pMVAST is written with two decimals as 30.00.
             i.CST = TCSTIcms::cst90;
             i.vBC = Currency(100);
             i.vFCP = Currency(1);
             i.pICMSST = Currency(18);
             i.pMVAST = Currency(30);
             i.vFCPST = Currency(1);
             i.vICMSDeson = Currency(2);
             i.pBCOp = Currency(50);
             i.vICMSSTDeson = Currency(1);
         },
         "ICMS90",
         L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "vFCP", "modBCST", "pMVAST", "vBCST", "pICMSST", "vICMSST",
            "vFCPST", "vICMSDeson", "motDesICMS", "pBCOp", "UFST", "vICMSSTDeson", "motDesICMSST"}),
         {Alerta("N24", "UFST", "Nenhum valor informado")}, {{"pMVAST", "30.00"}}},
        {"part90_sem_FCP", Normal, 4.0,
         [](TNFe&, TICMS& i) {
             i.CST = TCSTIcms::cstPart90;
             // ICMSPart under CST 90 leaves out the FCP value and writes CST as 90.
             i.vICMS = Currency(3);
             i.vFCP = Currency(1);
             i.UFST = QStringLiteral("RJ");
         },
         "ICMSPart", L({"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "pBCOp", "UFST"}), {}, {{"CST", "90"}}},
        {"cst45_da_ICMS_sem_sufixo", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cst45; }, "ICMS",
         L({"orig", "CST"}), {}, {{"CST", "45"}}},
        {"cst_nunca_informado", Normal, 4.0, [](TNFe&, TICMS& i) { i.CST = TCSTIcms::cstVazio; }, "ICMS", L({"orig", "CST"}),
         {Alerta("N12", "CST", "Nenhum valor informado")}, {{"CST", ""}}},
        {"csosn101_origem_vazia_escrita_vazia", Simples, 4.0,
         [](TNFe&, TICMS& i) {
             // An empty origin in ICMSSN101 is written empty with the N11 alert; in ICMSSN102 the
             // next case shows it left out with no alert.
             i.CSOSN = TCSOSNIcms::csosn101;
             i.orig = TOrigemMercadoria::oeVazio;
         },
         "ICMSSN101", L({"orig", "CSOSN", "pCredSN", "vCredICMSSN"}), {Alerta("N11", "orig", "Nenhum valor informado")},
         {{"orig", ""}}},
        {"csosn102_origem_vazia_fica_de_fora", Simples, 4.0,
         [](TNFe&, TICMS& i) {
             i.CSOSN = TCSOSNIcms::csosn102;
             i.orig = TOrigemMercadoria::oeVazio;
         },
         "ICMSSN102", L({"CSOSN"}), {}, {{"CSOSN", "102"}}},
        {"csosn400_no_grupo_102", Simples, 4.0, [](TNFe&, TICMS& i) { i.CSOSN = TCSOSNIcms::csosn400; }, "ICMSSN102",
         L({"orig", "CSOSN"}), {}, {{"CSOSN", "400"}}},
        {"csosn201_com_FCPST", Simples, 4.0,
         [](TNFe&, TICMS& i) {
             // An FCPST rate brings the three FCPST fields, placed before pCredSN.
             i.CSOSN = TCSOSNIcms::csosn201;
             i.pFCPST = Currency(2);
         },
         "ICMSSN201",
         L({"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST", "pFCPST", "vFCPST", "pCredSN",
            "vCredICMSSN"}),
         {}, {}},
        {"csosn203_no_grupo_202", Simples, 4.0, [](TNFe&, TICMS& i) { i.CSOSN = TCSOSNIcms::csosn203; },
         "ICMSSN202", L({"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST"}), {}, {}},
        {"csosn500_retido_fcp_e_efetivo", Simples, 4.0,
         [](TNFe&, TICMS& i) {
             // Retained ST, retained FCP and the effective rate each bring their own fields, pST
             // included.
             i.CSOSN = TCSOSNIcms::csosn500;
             i.vICMSSTRet = Currency(1);
             i.vFCPSTRet = Currency(1);
             i.pICMSEfet = Currency(18);
         },
         "ICMSSN500",
         L({"orig", "CSOSN", "vBCSTRet", "pST", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet", "pRedBCEfet",
            "vBCEfet", "pICMSEfet", "vICMSEfet"}),
         {}, {}},
        {"csosn900_tudo_zero", Simples, 4.0, [](TNFe&, TICMS& i) { i.CSOSN = TCSOSNIcms::csosn900; }, "ICMSSN900",
         L({"orig", "CSOSN"}), {}, {}},
        {"csosn900_completo", Simples, 4.0,
         [](TNFe&, TICMS& i) {
             // With all values zero, CSOSN 900 writes only orig and CSOSN, as the case above
             // shows. Here each value brings its part: vICMS the own-ICMS fields, vBCST the ST
             // fields and pCredSN the credit fields.
             i.CSOSN = TCSOSNIcms::csosn900;
             i.vICMS = Currency(1);
             i.vBCST = Currency(1);
             i.pCredSN = Currency(1);
         },
         "ICMSSN900",
         L({"orig", "CSOSN", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST", "pCredSN",
            "vCredICMSSN"}),
         {}, {}},
        {"csosn_vazio", Simples, 4.0, [](TNFe&, TICMS& i) { i.CSOSN = TCSOSNIcms::csosnVazio; }, "ICMSSN", L({"orig", "CSOSN"}),
         {Alerta("N12a", "CSOSN", "Nenhum valor informado")}, {}},
    };
    return casos;
}

class GrupoICMS : public ::testing::TestWithParam<TCasoICMS>
{
};

TEST_P(GrupoICMS, GrupoCamposEAlertas)
{
    const TCasoICMS& caso = GetParam();
    TDocumentoGrupos d(55, caso.versao);
    d.nfe.Emit.CRT = caso.crt;
    const QString nome = QString::fromLatin1(caso.nome);
    // Both options are picked from the case name and set on every case, so each stays at fgtNunca
    // unless the name asks for it.
    d.writer.Opcoes().ForcarGerarTagRejeicao938 =
        nome.contains(u"938") ? TForcarGeracaoTag::fgtSomenteProducao : TForcarGeracaoTag::fgtNunca;
    d.writer.Opcoes().ForcarGerarTagRejeicao906 =
        nome.contains(u"906") ? TForcarGeracaoTag::fgtSempre : TForcarGeracaoTag::fgtNunca;
    TDetCollectionItem& item = d.NovoItem();
    // The item is created first, so preencher edits the ICMS that will be written.
    caso.preencher(d.nfe, item.Imposto.ICMS);
    d.Gerar();

    const QString grupo = QStringLiteral("det/imposto/ICMS/") + QString::fromLatin1(caso.grupo);
    // ICMS must hold exactly one child, the expected group.
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/ICMS")), QStringList{QString::fromLatin1(caso.grupo)});
    EXPECT_EQ(d.Filhos(grupo), caso.filhos);
    // Compared as a whole, so alert order matters and any extra alert fails the case.
    EXPECT_EQ(d.Alertas(), caso.alertas);
    for (const auto& [campo, valor] : caso.valores)
        EXPECT_EQ(d.Valor(grupo + u'/' + campo), valor) << campo.toStdString();
}

// Case names become test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(CSTeCSOSN, GrupoICMS, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<TCasoICMS>& parametro) {
                             return std::string(parametro.param.nome);
                         });

TEST(GrupoICMS53, TaxaDeDiferimentoComDuasCasasSoParaCemPorCento)
{
    TDocumentoGrupos d;
    d.nfe.Emit.CRT = Normal;
    // Two items on one document, one with a rate of 100 and one with 12.5.
    const char* taxas[] = {"100", "12.5"};
    for (const char* taxa : taxas) {
        TICMS& icms = d.NovoItem().Imposto.ICMS;
        icms.CST = TCSTIcms::cst53;
        // fromXml's result is dereferenced without a check, so each literal here must parse.
        icms.pDif = *Currency::fromXml(QString::fromLatin1(taxa));
    }
    d.Gerar();
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/ICMS/ICMS53")), L({"orig", "CST", "qBCMono", "pDif"}));
    // 100 is written with two decimals and 12.5 with four, the second raising the size alert
    // below.
    EXPECT_EQ(d.Valor(QStringLiteral("det[0]/imposto/ICMS/ICMS53/pDif")), QStringLiteral("100.00"));
    EXPECT_EQ(d.Valor(QStringLiteral("det[1]/imposto/ICMS/ICMS53/pDif")), QStringLiteral("12.5000"));
    // Size 1-5 lets only one integer digit through with four decimals.
    EXPECT_EQ(d.Alertas(), QStringList{Alerta("N15", "pDif", "Tamanho maior que o máximo permitido [12.5]")});
    // After generation, the writer's format is tcDe4, matching the four-decimal pDif of the second
    // item.
    EXPECT_EQ(d.writer.FormatoAliq4ou2, TFisTipoCampo::tcDe4);
}

} // namespace
