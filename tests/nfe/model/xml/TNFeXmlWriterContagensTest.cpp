// Lists longer than their layout limit: written whole, with one count alert raised before or
// after the list as the layout's rule for that list says (after when it says nothing).

#include <functional>

#include <gtest/gtest.h>

#include "tests/nfe/model/xml/GruposTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

// Runs one parameterized test per list that the writer caps by layout. Each case fills one entry
// more than the limit, generates, and checks three things: every entry is still written, the count
// alert appears exactly once, and that alert is the first or last one, as the case's Posicao says.
// The same case is then filled to exactly the limit to show that no count alert appears. Cases sit
// in a static table built once. Each case names the parent path, the counted element, the id and
// tag that form the expected alert text, and the layout version that sets the limit.
enum class Posicao { Antes, Depois };

struct TCasoContagem
{
    // Used as the gtest parameter name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* nome;
    // Layout version handed to TDocumentoGrupos; one list can have a different limit per version,
    // as med has 1 at 4.0 and 500 at 3.1.
    double versao;
    // Largest count written without the count alert; the test fills limite + 1 and then exactly
    // limite.
    int limite;
    // Fills limite + 1 entries, each of which raises at least one alert of its own.
    std::function<void(TDocumentoGrupos&, int)> preencher;
    const char* pai;      // path of the list's parent
    const char* elemento; // the list's element
    // With tag and limite, builds the expected alert text through AlertaOcorrencias.
    const char* id;
    const char* tag;
    // Antes requires the count alert to be the first entry of Alertas(), Depois the last.
    Posicao posicao;
};

// Returns the first item's product and creates an item only when none exists, so every call from a
// fill loop adds to one product. For nve with n = 9, the first call makes det[0] and the next
// eight reuse it, giving nine NVE under one det/prod.
TProd& Produto(TDocumentoGrupos& d)
{
    return d.nfe.Det.Count() > 0 ? d.nfe.Det[0].Prod : d.NovoItem().Prod;
}

const QList<TCasoContagem>& Casos()
{
    // Built on the first call and kept afterwards; ValuesIn reads it when the suite is
    // instantiated.
    static const QList<TCasoContagem> casos = {
        {"det", 4.0, 990,
         [](TDocumentoGrupos& d, int n) {
             // Unlike the other cases, each entry here is a det of its own, and clearing cProd is
             // what gives each item an alert of its own.
             for (int i = 0; i < n; ++i)
                 d.NovoItem().Prod.cProd.clear();
         },
         "", "det", "H02", "nItem", Posicao::Depois},
        {"nve", 4.0, 8,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).NVE.New().NVE = QStringLiteral("X");
         },
         "det/prod", "NVE", "I05a", "NVE", Posicao::Depois},
        {"di", 4.0, 100,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).DI.New();
         },
         "det/prod", "DI", "I18", "DI", Posicao::Depois},
        {"adi", 4.0, 999,
         [](TDocumentoGrupos& d, int n) {
             // One DI receives every adi, so all n entries are counted under the single
             // det/prod/DI; its own fields are filled once before the loop.
             TDICollectionItem& di = Produto(d).DI.New();
             di.nDi = QStringLiteral("1");
             di.dDi = di.dDesemb = TDateTime::fromDate(QDate(2024, 1, 1));
             di.xLocDesemb = di.cExportador = QStringLiteral("X");
             di.UFDesemb = QStringLiteral("SP");
             for (int i = 0; i < n; ++i)
                 di.adi.New();
         },
         "det/prod/DI", "adi", "I25", "adi", Posicao::Depois},
        {"detExport", 4.0, 500,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).detExport.New().nDraw = QStringLiteral("1");
         },
         "det/prod", "detExport", "I50", "detExport", Posicao::Depois},
        {"rastro", 4.0, 500,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).rastro.New();
         },
         "det/prod", "rastro", "I80", "rastro", Posicao::Depois},
        {"med_400", 4.0, 1,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).med.New();
         },
         "det/prod", "med", "K01", "med", Posicao::Depois},
        {"med_310", 3.1, 500,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).med.New();
         },
         "det/prod", "med", "K01", "med", Posicao::Depois},
        {"arma", 4.0, 500,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).arma.New();
         },
         "det/prod", "arma", "L01", "arma", Posicao::Depois},
        {"origComb", 4.0, 30,
         [](TDocumentoGrupos& d, int n) {
             // comb's own fields are set once, and each origComb then counts under det/prod/comb
             // of the same product.
             TComb& comb = Produto(d).comb;
             comb.cProdANP = 320102001;
             comb.descANP = QStringLiteral("GASOLINA");
             comb.UFcons = QStringLiteral("SP");
             for (int i = 0; i < n; ++i)
                 comb.origComb.New().cUFOrig = 123;
         },
         "det/prod/comb", "origComb", "LA18", "origComb", Posicao::Depois},
        {"gCred", 4.0, 4,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 Produto(d).CredPresumido.New();
         },
         "det/prod", "gCred", "I05g", "gCred", Posicao::Depois},
        {"dup", 4.0, 120,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 d.nfe.Cobr.Dup.New();
         },
         "cobr", "dup", "Y07", "dup", Posicao::Depois},
        {"pag", 4.0, 100,
         [](TDocumentoGrupos& d, int n) {
             // The counted elements are detPag under pag, while the alert names pag itself, so
             // elemento and tag differ in this case.
             for (int i = 0; i < n; ++i)
                 d.nfe.pag.New().UFPag = QStringLiteral("SPX");
         },
         "pag", "detPag", "YA01", "pag", Posicao::Depois},
        {"reboque", 4.0, 5,
         [](TDocumentoGrupos& d, int n) {
             // reboque, obsCont, obsFisco, forDia and deduc expect the count alert first; every
             // other case expects it last.
             for (int i = 0; i < n; ++i)
                 d.nfe.Transp.Reboque.New();
         },
         "transp", "reboque", "X22", "reboque", Posicao::Antes},
        {"obsCont", 4.0, 10,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 d.nfe.InfAdic.obsCont.New().xTexto = QStringLiteral("T");
         },
         "infAdic", "obsCont", "Z04", "obsCont", Posicao::Antes},
        {"obsFisco", 4.0, 10,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 d.nfe.InfAdic.obsFisco.New().xTexto = QStringLiteral("T");
         },
         "infAdic", "obsFisco", "Z07", "obsFisco", Posicao::Antes},
        {"procRef", 4.0, 100,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 d.nfe.InfAdic.procRef.New();
         },
         "infAdic", "procRef", "Z10", "procRef", Posicao::Depois},
        {"forDia", 4.0, 31,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 d.nfe.cana.fordia.New().qtde = Currency::fromInt64(123456789012LL);
         },
         "cana", "forDia", "ZC04", "forDia", Posicao::Antes},
        {"deduc", 4.0, 10,
         [](TDocumentoGrupos& d, int n) {
             for (int i = 0; i < n; ++i)
                 d.nfe.cana.deduc.New();
         },
         "cana", "deduc", "ZC10", "deduc", Posicao::Antes},
    };
    return casos;
}

class ListaAcimaDoLimite : public ::testing::TestWithParam<TCasoContagem>
{
};

TEST_P(ListaAcimaDoLimite, EscritaInteiraComUmAlerta)
{
    const TCasoContagem& caso = GetParam();
    // Model 55 with the case's version; a fresh document per run keeps entries from earlier cases
    // out.
    TDocumentoGrupos d(55, caso.versao);
    caso.preencher(d, caso.limite + 1);
    d.Gerar();

    // All limite + 1 entries must still be written; going over the limit only raises an alert.
    EXPECT_EQ(d.Elemento(QString::fromLatin1(caso.pai)).Filhos(QString::fromLatin1(caso.elemento)).size(),
              caso.limite + 1);
    const QString alerta = AlertaOcorrencias(QString::fromLatin1(caso.id), QString::fromLatin1(caso.tag), caso.limite);
    const QStringList alertas = d.Alertas();
    // More than one alert is required so first and last can tell the positions apart; with the
    // count alert alone, first and last would be the same line and either Posicao would pass.
    ASSERT_GT(alertas.size(), 1);
    // Exactly one count alert, not one per entry past the limit.
    EXPECT_EQ(alertas.count(alerta), 1);
    EXPECT_EQ(caso.posicao == Posicao::Antes ? alertas.first() : alertas.last(), alerta);

    // A separate document at exactly the limit must give no alert with the count phrase. The
    // entries' own alerts may still be present, so only that phrase is searched in the joined
    // list.
    TDocumentoGrupos noLimite(55, caso.versao);
    caso.preencher(noLimite, caso.limite);
    noLimite.Gerar();
    EXPECT_FALSE(noLimite.Alertas().join(u'\n').contains(u"Número de ocorrências"));
}

// Each case's nome becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Listas, ListaAcimaDoLimite, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<TCasoContagem>& p) { return std::string(p.param.nome); });

} // namespace
