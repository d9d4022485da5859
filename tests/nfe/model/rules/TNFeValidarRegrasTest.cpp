/*
 * Tests TNFeValidarRegras across all its stages: the valid baselines, the report format, reusing
 * one validator, choosing a stage by model, numeric extremes, and the header and document rules.
 * Most cases go through the shared Caso and VerificarCasos helpers or the Validar/ErrosEsperados
 * pair. A validator is built on a document, adjusted by Configurar, and then Validar(Agora())
 * fills Erros. Two table-wide tests run the municipality and registration rules over every entry
 * of the IBGE table and of CasosIE.
 */
#include <limits>

#include <gtest/gtest.h>

#include "nfe/model/rules/TNFeValidarRegras.h"
#include "nfe/model/util/MunicipiosIBGE.h"
#include "nfe/model/util/TFisIBGE.h"
#include "tests/nfe/model/rules/BaseRegrasNFe.h"
#include "tests/nfe/model/util/AmostrasIE.h"
#include "tests/support/TempDataRoot.h"

using namespace BaseRegras;

namespace {

// Seconds per day. For example, 30 * Dia is 2,592,000, the offset that 228 and 569 allow exactly.
constexpr qint64 Dia = 86400;

// Sets a contingency emission type together with a justification, so 557 stays quiet and a case
// tests only dhCont or the procedure.
void Contingencia(TNFe& nfe, TFisTipoEmissao tpEmis)
{
    nfe.Ide.tpEmis = tpEmis;
    nfe.Ide.xJust = QStringLiteral("SEM COMUNICACAO COM A SEFAZ");
}

} // namespace

TEST(TNFeValidarRegras, BaselinesPassWithEmptyReport)
{
    // Every stage case is measured against these two documents, so each must validate to true with
    // an empty report.
    for (const TNFe& nfe : {NFe55(), NFCe65()}) {
        SCOPED_TRACE(nfe.Ide.modelo);
        TNFeValidarRegras validador(nfe);
        // Configurar sets the validator fields that the next test shows are zero or empty on
        // construction, which would otherwise give 226 and 252.
        Configurar(validador);
        EXPECT_TRUE(validador.Validar(Agora()));
        EXPECT_EQ(validador.Erros, QString());
    }
}

TEST(TNFeValidarRegras, NewValidatorStartsEmptyAndKeepsTheDocument)
{
    const TNFe nfe = NFe55();
    const TNFe copia = nfe;
    TNFeValidarRegras validador(nfe);
    // The validator keeps the document's address, so edits to the same object are seen by later
    // Validar calls.
    EXPECT_EQ(validador.NFe, &nfe);
    EXPECT_EQ(validador.tpEmis, 0);
    EXPECT_EQ(validador.CodigoUF, 0);
    EXPECT_TRUE(validador.UF.isEmpty());
    EXPECT_TRUE(validador.Erros.isEmpty());
    // Unconfigured, the document's state and environment differ from the validator's.
    EXPECT_FALSE(validador.Validar(Agora()));
    EXPECT_EQ(validador.Erros, ErrosEsperados(nfe, {{226}, {252}}));
}

TEST(TNFeValidarRegras, TwoFailuresGiveTwoEntriesUnderOneHeading)
{
    TNFe nfe = NFe55();
    // A cNF equal to nNF gives 897, and 987 also shows up as the number in the heading.
    nfe.Ide.nNF = 987;
    nfe.Ide.cNF = 987;
    nfe.Dest.xNome.clear();
    // The heading ends in CRLF, and then comes one "code-Rejeição: text" line per failure, each
    // ended by CRLF, in rule order. The space before the CRLF on 897 is part of that message.
    const QString esperado = QStringLiteral("Erro(s) nas Regras de negócios da NF-e: 987\r\n"
                                            "897-Rejeição: Código numérico em formato inválido \r\n"
                                            "724-Rejeição: NF-e sem o nome do destinatário\r\n");
    EXPECT_EQ(Validar(nfe), esperado);
}

TEST(TNFeValidarRegras, ReusedValidatorIsEmptyAfterTheDocumentIsCorrected)
{
    TNFe nfe = NFe55();
    nfe.Emit.IE = QStringLiteral("110042490115");
    TNFeValidarRegras validador(nfe);
    Configurar(validador);
    EXPECT_FALSE(validador.Validar(Agora()));
    EXPECT_EQ(validador.Erros, ErrosEsperados(nfe, {{209}}));
    // Running Validar again on the same document gives the same single entry, so Erros is rebuilt
    // on each call rather than added to.
    EXPECT_FALSE(validador.Validar(Agora()));
    EXPECT_EQ(validador.Erros, ErrosEsperados(nfe, {{209}})) << "one entry, not two";

    // Fixing the document object itself is enough, because the validator reads it through the
    // stored pointer.
    nfe.Emit.IE = QStringLiteral("110042490114");
    EXPECT_TRUE(validador.Validar(Agora()));
    EXPECT_EQ(validador.Erros, QString());
}

// Each baseline already breaks rules of the other model (the NF-e has an exit date, a portrait
// DANFE, freight, a carrier and an invoice; the NFC-e has no recipient name or address and a
// consumer DANFE), so passing shows that the other model's stage was not run.
TEST(TNFeValidarRegras, EachModelGetsOnlyItsOwnStage)
{
    TNFe nfe55 = NFe55();
    nfe55.Det[0].Prod.CFOP = QStringLiteral("6102"); // NFC-e only
    nfe55.Det[0].Imposto.ICMS.CST = TCSTIcms::cst51; // NFC-e only (528 is not asked for CST 51)
    // An empty report here means the model-65 item rules did not run.
    EXPECT_EQ(Validar(nfe55), QString());

    TNFe nfe65 = NFCe65();
    nfe65.Total.ICMSTot.vFCPST = Currency(1); // 862 is model 55 only
    nfe65.Total.ICMSTot.vIPIDevol = Currency(1); // 863 is model 55 only
    // An empty report means the model-55 totals rules did not run.
    EXPECT_EQ(Validar(nfe65), QString());
}

TEST(TNFeValidarRegras, AnotherModelGetsNeitherModelStage)
{
    // Each loop pass works on its own copy of a baseline, with a model number that is neither 55
    // nor 65.
    for (TNFe nfe : {NFe55(), NFCe65()}) {
        SCOPED_TRACE(nfe.Ide.modelo);
        nfe.Ide.modelo = 99;
        nfe.Ide.tpImp = TFisTipoImpressao::tiRetrato; // 709 of model 65
        nfe.Ide.indPres = TnfPresencaComprador::pcEntregaDomicilio; // 794 of 55, 787 and 786 of 65
        nfe.Det[0].Imposto.ICMS.CST = TCSTIcms::cst51; // 766 and 740 of model 65 items
        // Every model's rules still run.
        nfe.Dest.CNPJCPF = QStringLiteral("44555666000182");
        // Only the common rule 208 is reported, so none of the three model-specific triggers set
        // above ran.
        EXPECT_EQ(Validar(nfe), ErrosEsperados(nfe, {{208}}));
    }
}

TEST(TNFeValidarRegras, AbsurdAmountsFailTheirRulesWithoutRaising)
{
    TNFe nfe = NFe55();
    // The largest raw Currency value, so adding two of them overflows a 64-bit integer.
    const Currency maximo = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    nfe.Det[0].Prod.vProd = maximo;
    nfe.Det[1].Prod.vProd = maximo;
    nfe.Cobr.Dup[0].vDup = maximo;
    nfe.Cobr.Dup[1].vDup = maximo;
    // A negative discount at the same size as the maximum.
    nfe.Cobr.Fat.vDesc = -maximo;
    QString erros;
    // The overflowing sums must end up as rule failures and not as an exception.
    EXPECT_NO_THROW(erros = Validar(nfe));
    EXPECT_EQ(erros, ErrosEsperados(nfe, {{902}, {564}, {610}}));
}

TEST(TNFeValidarRegras, HeaderStage)
{
    const std::vector<Caso> nfe55 = {
        {"226 CodigoUF of another state", [](TNFe&) {}, {{226}}, [](TNFeValidarRegras& v) { v.CodigoUF = 33; }},
        {"228 exactly 30 days passes", [](TNFe& n) { n.Ide.dEmi = AgoraMais(-30 * Dia); }, {}},
        {"228 30 days and one second", [](TNFe& n) { n.Ide.dEmi = AgoraMais(-30 * Dia - 1); }, {{228}}},
        {"701 version 3.10 passes (768 for its payment group)", [](TNFe& n) { n.infNFe.Versao = 3.10; }, {{768}}},
        {"701 version 2.00", [](TNFe& n) { n.infNFe.Versao = 2.00; }, {{701}, {768}}},
        {"897 code equal to the number", [](TNFe& n) { n.Ide.cNF = n.Ide.nNF; }, {{897}}},
        {"897 forbidden code", [](TNFe& n) { n.Ide.cNF = 12345678; }, {{897}}},
    };
    // Runs the header cases against the NFe55 baseline.
    VerificarCasos(NFe55(), nfe55);

    // On the NFC-e, whose exit date cannot trip 506.
    const std::vector<Caso> nfce65 = {
        {"703 299 seconds ahead passes", [](TNFe& n) { n.Ide.dEmi = AgoraMais(299); }, {}},
        {"703 300 seconds ahead passes", [](TNFe& n) { n.Ide.dEmi = AgoraMais(300); }, {}},
        {"703 301 seconds ahead", [](TNFe& n) { n.Ide.dEmi = AgoraMais(301); }, {{703}}},
    };
    // 300 seconds ahead passes and 301 fails, so 703 allows up to 300 seconds inclusive.
    VerificarCasos(NFCe65(), nfce65);
}

TEST(TNFeValidarRegras, DocumentStage)
{
    // Document-stage cases against the NFe55 baseline.
    const std::vector<Caso> casos = {
        {"253 no key", [](TNFe& n) { n.infNFe.ID.clear(); }, {{253}}},
        {"253 wrong check digit",
         [](TNFe& n) { n.infNFe.ID[46] = n.infNFe.ID[46] == u'0' ? u'1' : u'0'; },
         {{253}}},
        {"270 wrong check digit", [](TNFe& n) { n.Ide.cMunFG = 3550307; }, {{270}}},
        {"270 foreign code passes 270, not 271", [](TNFe& n) { n.Ide.cMunFG = 9999999; }, {{271}}},
        {"271 municipality of Rio", [](TNFe& n) { n.Ide.cMunFG = 3304557; }, {{271}}},
        {"570 SVC type while sending normally", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSVCAN; }, {{570}}},
        {"570 SCAN type", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSCAN; }, {{570}}},
        {"713 normal type through SVC-AN", [](TNFe&) {}, {{713}}, [](TNFeValidarRegras& v) { v.tpEmis = 6; }},
        {"713 SVC-RS type through SVC-RS passes",
         [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teSVCRS; },
         {},
         [](TNFeValidarRegras& v) { v.tpEmis = 7; }},
        {"252 production service",
         [](TNFe&) {},
         {{252}},
         [](TNFeValidarRegras& v) { v.Ambiente = TFisTipoAmbiente::taProducao; }},
        {"370 loose invoice in contingency",
         [](TNFe& n) {
             n.Ide.procEmi = TFisProcessoEmissao::peAvulsaFisco;
             // A loose invoice issued by the tax authority may not be in contingency, even when a
             // justification is given.
             Contingencia(n, TFisTipoEmissao::teContingencia);
         },
         {{370}}},
        {"556 justification on normal emission",
         [](TNFe& n) { n.Ide.xJust = QStringLiteral("QUEDA DE ENERGIA"); },
         {{556}}},
        {"556 contingency date on normal emission", [](TNFe& n) { n.Ide.dhCont = AgoraMais(-3600); }, {{556}}},
        {"557 contingency without justification",
         [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teContingencia; },
         {{557}}},
        {"557 FS-DA without justification", [](TNFe& n) { n.Ide.tpEmis = TFisTipoEmissao::teFSDA; }, {{557}}},
        {"558 later the same day passes",
         [](TNFe& n) {
             Contingencia(n, TFisTipoEmissao::teContingencia);
             // 23:59:59 passes while midnight of the next day fails, so 558 compares calendar
             // days, not a 24-hour span.
             n.Ide.dhCont = DataHora(2024, 6, 15, 23, 59, 59);
         },
         {}},
        {"558 the next calendar day",
         [](TNFe& n) {
             Contingencia(n, TFisTipoEmissao::teContingencia);
             n.Ide.dhCont = DataHora(2024, 6, 16);
         },
         {{558}}},
        {"569 contingency entered 30 days ago passes",
         [](TNFe& n) {
             Contingencia(n, TFisTipoEmissao::teContingencia);
             // Thirty days back is exactly the limit, and 569 accepts it.
             n.Ide.dhCont = AgoraMais(-30 * Dia);
         },
         {}},
        {"569 contingency entered 31 days ago",
         [](TNFe& n) {
             Contingencia(n, TFisTipoEmissao::teContingencia);
             // Thirty-one days back goes past the limit and gives 569.
             n.Ide.dhCont = AgoraMais(-31 * Dia);
         },
         {{569}}},
        {"207 emitter CNPJ", [](TNFe& n) { n.Emit.CNPJCPF = QStringLiteral("11222333000182"); }, {{207}}},
        {"272 emitter municipality check digit", [](TNFe& n) { n.Emit.EnderEmit.cMun = 3550307; }, {{272}}},
        {"273 emitter municipality of Rio (226 too)",
         [](TNFe& n) { n.Emit.EnderEmit.cMun = 3304557; },
         {{226}, {273}}},
        {"229 and 209 for an empty IE", [](TNFe& n) { n.Emit.IE.clear(); }, {{229}, {209}}},
        {"209 wrong IE", [](TNFe& n) { n.Emit.IE = QStringLiteral("110042490115"); }, {{209}}},
        {"209 ISENTO passes", [](TNFe& n) { n.Emit.IE = QStringLiteral("ISENTO"); }, {}},
        {"208 recipient CNPJ", [](TNFe& n) { n.Dest.CNPJCPF = QStringLiteral("44555666000182"); }, {{208}}},
        {"513 foreign pick-up with a Brazilian code (277 too)",
         [](TNFe& n) { n.Retirada.UF = QStringLiteral("EX"); },
         {{513}, {277}}},
        {"513 lower-case ex is foreign", [](TNFe& n) { n.Retirada.UF = QStringLiteral("ex"); }, {{513}, {277}}},
        {"513 foreign code starting with 99 passes 277",
         [](TNFe& n) {
             n.Retirada.UF = QStringLiteral("EX");
             // A code starting with 99 is enough for 277, but 513 still wants 9999999.
             n.Retirada.cMun = 9900000;
         },
         {{513}}},
        {"513 and 277 pass with 9999999",
         [](TNFe& n) {
             n.Retirada.UF = QStringLiteral("ex");
             n.Retirada.cMun = 9999999;
         },
         {}},
        {"276 pick-up check digit", [](TNFe& n) { n.Retirada.cMun = 3550307; }, {{276}}},
        {"276 not asked without xMun",
         [](TNFe& n) {
             n.Retirada.cMun = 3550307;
             // With no municipality name, 276 does not check the code's check digit.
             n.Retirada.xMun.clear();
         },
         {}},
        {"277 pick-up in another state", [](TNFe& n) { n.Retirada.UF = QStringLiteral("RJ"); }, {{277}}},
        {"515 foreign delivery with a Brazilian code (279 too)",
         [](TNFe& n) { n.Entrega.UF = QStringLiteral("EX"); },
         {{515}, {279}}},
        {"515 needs EX exactly, 279 takes ex", [](TNFe& n) { n.Entrega.UF = QStringLiteral("ex"); }, {{279}}},
        {"278 delivery check digit", [](TNFe& n) { n.Entrega.cMun = 3509501; }, {{278}}},
        {"278 not asked for a foreign place",
         [](TNFe& n) {
             n.Entrega.UF = QStringLiteral("ex");
             // A foreign place skips 278 even with a code other than 9999999.
             n.Entrega.cMun = 9999998;
         },
         {}},
        {"279 delivery in another state", [](TNFe& n) { n.Entrega.UF = QStringLiteral("MG"); }, {{279}}},
        {"542 carrier CNPJ",
         [](TNFe& n) { n.Transp.Transporta.CNPJCPF = QStringLiteral("77888999000182"); },
         {{542}}},
        {"543 carrier CPF", [](TNFe& n) { n.Transp.Transporta.CNPJCPF = QStringLiteral("123.456.789-00"); }, {{543}}},
        {"542 and 543 pass a valid carrier CPF",
         [](TNFe& n) { n.Transp.Transporta.CNPJCPF = QStringLiteral("12345678909"); },
         {}},
        {"542 and 543 pass an empty carrier document", [](TNFe& n) { n.Transp.Transporta.CNPJCPF = QStringLiteral("  "); }, {}},
        {"559 carrier IE without UF (544 too)", [](TNFe& n) { n.Transp.Transporta.UF.clear(); }, {{559}, {544}}},
        {"544 carrier IE", [](TNFe& n) { n.Transp.Transporta.IE = QStringLiteral("110042490115"); }, {{544}}},
        {"544 ISENTO passes", [](TNFe& n) { n.Transp.Transporta.IE = QStringLiteral("ISENTO"); }, {}},
        {"544 not asked for a blank IE",
         [](TNFe& n) {
             n.Transp.Transporta.IE = QStringLiteral(" ");
             // A blank IE is not checked by 544, and with no UF either, 559 does not fire.
             n.Transp.Transporta.UF.clear();
         },
         {}},
        {"325 download CPF", [](TNFe& n) { n.autXML[0].CNPJCPF = QStringLiteral("12345678900"); }, {{325}}},
        {"325 once per entry",
         [](TNFe& n) {
             n.autXML.Clear();
             // Three identical invalid entries give three 325s, so duplicates are not merged.
             for (int i = 0; i < 3; ++i)
                 n.autXML.New().CNPJCPF = QStringLiteral("11111111111");
         },
         {{325}, {325}, {325}}},
        {"323 download CNPJ", [](TNFe& n) { n.autXML[0].CNPJCPF = QStringLiteral("11222333000182"); }, {{323}}},
        {"323 valid CNPJ passes", [](TNFe& n) { n.autXML[0].CNPJCPF = QStringLiteral("11222333000181"); }, {}},
    };
    // Runs the document cases against the NFe55 baseline.
    VerificarCasos(NFe55(), casos);
}

// Every municipality of the built-in IBGE table, as the issuer's municipality and place of the
// taxable event with its own state, passes the state and municipality rules.
TEST(TNFeValidarRegras, EveryIbgeMunicipalityPassesTheMunicipalityRules)
{
    TempDataRoot raiz;
    const QList<TFisIBGECidade>& cidades = ObterIBGE(QString()).Cidades();
    // Requiring over 5500 cities stops an empty or cut-short table from passing without checking
    // anything.
    ASSERT_GT(cidades.size(), 5500);

    const TNFe base = NFe55();
    TNFe nfe = base;
    // One validator serves every city. It reads nfe through its pointer and rebuilds Erros on each
    // call, so each pass sees only that city.
    TNFeValidarRegras validador(nfe);
    Configurar(validador);
    QStringList textos;
    for (const int regra : {226, 270, 271, 272, 273})
        textos << ErrosEsperados(nfe, {{regra}}).section(QStringLiteral("\r\n"), 1, 1);
    int falhas = 0;
    for (const TFisIBGECidade& cidade : cidades) {
        nfe.Emit.EnderEmit.cMun = cidade.CodMunicipio;
        nfe.Emit.EnderEmit.UF = cidade.UF;
        nfe.Ide.cMunFG = cidade.CodMunicipio;
        // CodigoUF follows the city's state, so 226 compares the validator's state with the
        // issuer's state for each city.
        validador.CodigoUF = cidade.CodUF;
        (void)validador.Validar(Agora());
        for (const QString& texto : textos) {
            // Every hit is counted, but only the first ten are printed, to keep the output short
            // for a wide failure.
            if (validador.Erros.contains(texto) && ++falhas <= 10)
                ADD_FAILURE() << cidade.CodMunicipio << " " << cidade.UF.toStdString() << ": " << texto.toStdString();
        }
    }
    EXPECT_EQ(falhas, 0);
}

// A valid registration of every state passes 209 in its state; the same with a changed check digit
// fails.
TEST(TNFeValidarRegras, IssuerRegistrationOfEveryState)
{
    QStringList estados;
    for (const CasoIE& caso : CasosIE) {
        SCOPED_TRACE(QString::fromUtf16(caso.valida).toStdString());
        TNFe nfe = NFe55();
        nfe.Emit.EnderEmit.UF = QString::fromUtf16(caso.uf);
        // The 209 text is taken with the state set and before any IE is written.
        const QString texto209 = ErrosEsperados(nfe, {{209}}).section(QStringLiteral("\r\n"), 1, 1);
        nfe.Emit.IE = QString::fromUtf16(caso.valida);
        EXPECT_FALSE(Validar(nfe).contains(texto209));
        nfe.Emit.IE = QString::fromUtf16(caso.alterada);
        // The changed check digit must bring back the 209 text.
        EXPECT_TRUE(Validar(nfe).contains(texto209));
        if (!estados.contains(nfe.Emit.EnderEmit.UF))
            estados << nfe.Emit.EnderEmit.UF;
    }
    EXPECT_EQ(estados.size(), 27);
}
