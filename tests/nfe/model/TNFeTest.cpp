/*
 * Checks the TNFe document model as a whole: the initial value of every field, that the fixture
 * gives every leaf a distinct value, and that copy construction, Assign and assignment make deep,
 * independent copies. Documents come from Documento with a seed and are compared with CompararNFe,
 * whose path lists Texto prints one per line. UmItemEmCadaLista walks the field tree so that list
 * items, which a new document lacks, also have their defaults checked.
 */
#include <algorithm>
#include <memory>
#include <set>

#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "tests/support/FixtureNFe.h"

using namespace Qt::StringLiterals;

namespace {

// Seed A gives every list two items, seed B five.
constexpr int SementeA = 4;
constexpr int SementeB = 3;

// One path per line, so long difference lists stay readable in a failure.
std::string Texto(const QStringList& lista)
{
    return lista.join(u'\n').toStdString();
}

std::unique_ptr<TNFe> Documento(int semente)
{
    auto doc = std::make_unique<TNFe>();
    PreencherNFe(*doc, semente);
    return doc;
}

// Formats an enumeration the way DescreverNFe describes it, as "enum:" followed by its integer
// value.
template <class E>
QString Enum(E valor)
{
    return QStringLiteral("enum:%1").arg(static_cast<int>(valor));
}

// Appends one new item to every list of the tree, nested lists included.
template <class T>
void UmItemEmCadaLista(T& objeto)
{
    // Types with a field table are walked field by field, and only non-leaf members are descended
    // into. A list also gets one new item, which is then walked the same way, so nested lists
    // inside items get their item too.
    if constexpr (fixture_nfe::TemCampos<T>) {
        T::Campos([&](const char*, auto campo) {
            using M = std::remove_reference_t<decltype(objeto.*campo)>;
            if constexpr (!fixture_nfe::Folha<M>)
                UmItemEmCadaLista(objeto.*campo);
        });
    }
    if constexpr (fixture_nfe::Lista<T>)
        UmItemEmCadaLista(objeto.New());
}

TEST(TNFe, ANewDocumentHasEveryListEmpty)
{
    const TNFe doc;
    int listas = 0;
    for (const auto& [caminho, valor] : DescreverNFe(doc)) {
        if (caminho.endsWith(u".Count")) {
            ++listas;
            EXPECT_EQ(valor.toStdString(), "int:0") << caminho.toStdString();
        }
    }
    // Guards against the loop passing vacuously when no list paths are described.
    EXPECT_GT(listas, 0);
}

// Every field of a new document and of a new item of each list starts at 0, empty text, no date or
// the enumeration's first member, except the ones in this table.
TEST(TNFe, InitialValues)
{
    const QHash<QString, QString> iniciais = {
        {u"Ide.indPag"_s, Enum(TnfIndicadorPagamento::ipVista)},
        {u"Ide.tpNF"_s, Enum(TTipoNFe::tnEntrada)},
        {u"Ide.idDest"_s, Enum(TnfDestinoOperacao::doInterna)},
        {u"Ide.tpImp"_s, Enum(TFisTipoImpressao::tiSemGeracao)},
        {u"Ide.tpEmis"_s, Enum(TFisTipoEmissao::teNormal)},
        {u"Ide.tpAmb"_s, Enum(TFisTipoAmbiente::taProducao)},
        {u"Ide.finNFe"_s, Enum(TnfFinalidadeNFe::fnNormal)},
        {u"Ide.indFinal"_s, Enum(TnfConsumidorFinal::cfNao)},
        {u"Ide.indPres"_s, Enum(TnfPresencaComprador::pcNao)},
        {u"Ide.indIntermed"_s, Enum(TindIntermed::iiSemOperacao)},
        {u"Ide.procEmi"_s, Enum(TFisProcessoEmissao::peAplicativoContribuinte)},
        {u"Ide.tpNFDebito"_s, Enum(TtpNFDebito::tdNenhum)},
        {u"Ide.tpNFCredito"_s, Enum(TtpNFCredito::tcNenhum)},
        {u"Ide.NFref.RefECF.modelo"_s, Enum(TnfECFModRef::ECFModRefVazio)},
        {u"Ide.gCompraGov.tpEnteGov"_s, Enum(TtpEnteGov::tcgNenhum)},
        {u"Ide.gCompraGov.tpOperGov"_s, Enum(TtpOperGov::togNenhum)},
        {u"Emit.EnderEmit.cPais"_s, u"int:1058"_s},
        {u"Emit.EnderEmit.xPais"_s, u"texto:BRASIL"_s},
        {u"Emit.CRT"_s, Enum(TnfCRT::crtRegimeNormal)},
        {u"Dest.EnderDest.cPais"_s, u"int:1058"_s},
        {u"Dest.EnderDest.xPais"_s, u"texto:BRASIL"_s},
        {u"Dest.indIEDest"_s, Enum(TindIEDest::inContribuinte)},
        {u"Det.Prod.IndTot"_s, Enum(TnfIndicadorTotal::itSomaTotalNFe)},
        {u"Det.Prod.indEscala"_s, Enum(TnfIndEscala::ieNenhum)},
        {u"Det.Prod.indBemMovelUsado"_s, Enum(TIndicadorEx::tieNenhum)},
        {u"Det.Prod.tpCredPresIBSZFM"_s, Enum(TTpCredPresIBSZFM::tcpNenhum)},
        {u"Det.Imposto.ICMS.orig"_s, Enum(TOrigemMercadoria::oeNacional)},
        {u"Det.Imposto.ICMS.CST"_s, Enum(TCSTIcms::cstVazio)},
        {u"Det.Imposto.ICMS.CSOSN"_s, Enum(TCSOSNIcms::csosnVazio)},
        {u"Det.Imposto.ICMS.modBC"_s, Enum(TnfDeterminacaoBaseIcms::dbiMargemValorAgregado)},
        {u"Det.Imposto.ICMS.modBCST"_s, Enum(TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado)},
        {u"Det.Imposto.ICMS.motDesICMS"_s, Enum(TnfMotivoDesoneracaoICMS::mdiTaxi)},
        {u"Det.Imposto.ICMS.motDesICMSST"_s, Enum(TnfMotivoDesoneracaoICMS::mdiTaxi)},
        {u"Det.Imposto.ICMS.motRedAdRem"_s, Enum(TmotRedAdRem::motTranspColetivo)},
        {u"Det.Imposto.ICMS.indDeduzDeson"_s, Enum(TIndicadorEx::tieNenhum)},
        {u"Det.Imposto.IPI.CST"_s, Enum(TnfCstIpi::ipi00)},
        {u"Det.Imposto.PIS.CST"_s, Enum(TCSTPis::pis01)},
        {u"Det.Imposto.PISST.indSomaPISST"_s, Enum(TIndSomaPISST::ispNenhum)},
        {u"Det.Imposto.COFINS.CST"_s, Enum(TCSTCofins::cof01)},
        {u"Det.Imposto.COFINSST.indSomaCOFINSST"_s, Enum(TIndSomaCOFINSST::iscNenhum)},
        {u"Det.Imposto.ISSQN.cSitTrib"_s, Enum(TnfISSQNcSitTrib::ISSQNcSitTribVazio)},
        {u"Det.Imposto.ISSQN.indISSRet"_s, Enum(TnfindISSRet::iirSim)},
        {u"Det.Imposto.ISSQN.indISS"_s, Enum(TnfindISS::iiExigivel)},
        {u"Det.Imposto.ISSQN.indIncentivo"_s, Enum(TindIncentivo::iiSim)},
        {u"Det.Imposto.ISel.CSTIS"_s, Enum(TCSTIS::cstisNenhum)},
        {u"Det.Imposto.IBSCBS.CST"_s, Enum(TCSTIBSCBS::cstNenhum)},
        {u"Det.Imposto.IBSCBS.indDoacao"_s, Enum(TIndicadorEx::tieNenhum)},
        {u"Det.Imposto.IBSCBS.gIBSCBS.gTribRegular.CSTReg"_s, Enum(TCSTIBSCBS::cstNenhum)},
        {u"Det.Imposto.IBSCBS.gCredPresOper.cCredPres"_s, Enum(TcCredPres::cpNenhum)},
        {u"Det.Imposto.IBSCBS.gCredPresIBSZFM.tpCredPresIBSZFM"_s, Enum(TTpCredPresIBSZFM::tcpNenhum)},
        {u"Total.ISSQNtot.cRegTrib"_s, Enum(TRegTribISSQN::RTISSMicroempresaMunicipal)},
        {u"Transp.modFrete"_s, Enum(TnfModalidadeFrete::mfContaEmitente)},
        {u"pag.indPag"_s, Enum(TnfIndicadorPagamento::ipNenhum)},
        {u"pag.tPag"_s, Enum(TnfFormaPagamento::fpDinheiro)},
        {u"pag.tpIntegra"_s, Enum(TtpIntegra::tiNaoInformado)},
        {u"pag.tBand"_s, u"enum:255"_s},
        {u"InfAdic.procRef.indProc"_s, Enum(TnfIndicadorProcesso::ipSEFAZ)},
        {u"InfAdic.procRef.tpAto"_s, Enum(TtpAto::taNenhum)},
        {u"agropecuario.guiaTransito.tpGuia"_s, Enum(TtpGuia::tpgNenhum)},
    };
    // The expected value for any field not in the table, keyed by the type prefix of its
    // description.
    const QHash<QString, QString> zeros = {{u"texto"_s, u"texto:"_s},       {u"int"_s, u"int:0"_s},
                                           {u"double"_s, u"double:0"_s},     {u"Currency"_s, u"Currency:0.0000"_s},
                                           {u"TDateTime"_s, u"TDateTime:0"_s}, {u"enum"_s, u"enum:0"_s}};

    TNFe doc;
    // Without items, none of the fields inside list items would appear in the description.
    UmItemEmCadaLista(doc);
    // Removing "[0]" turns item paths such as pag[0].tBand into the table's keys.
    static const QRegularExpression indice(QStringLiteral("\\[0\\]"));
    QSet<QString> vistos;
    for (const auto& [caminho, valor] : DescreverNFe(doc)) {
        const QString semIndice = QString(caminho).remove(indice);
        QString esperado;
        // UmItemEmCadaLista left exactly one item in every list.
        if (caminho.endsWith(u".Count"))
            esperado = u"int:1"_s;
        else if (iniciais.contains(semIndice))
            esperado = iniciais.value(semIndice);
        else
            esperado = zeros.value(valor.section(u':', 0, 0));
        vistos.insert(semIndice);
        EXPECT_EQ(valor.toStdString(), esperado.toStdString()) << caminho.toStdString();
    }
    // Each table entry must appear among the described paths, so a renamed or removed field fails
    // here instead of going unchecked.
    for (auto it = iniciais.cbegin(); it != iniciais.cend(); ++it)
        EXPECT_TRUE(vistos.contains(it.key())) << it.key().toStdString();

    // The tolerant table's fallback is a different member.
    EXPECT_NE(doc.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSNenhum);
    // Together with the pag.tBand entry above, this pins the default item's tBand to
    // bcNaoInformado.
    EXPECT_EQ(doc.pag.Items(0).tBand, bcNaoInformado);
}

// Sorted, the differences from a new document must equal the full path list, so every leaf is
// filled.
TEST(TNFe, AFilledDocumentDiffersFromANewOneAtEveryLeaf)
{
    const auto cheio = Documento(SementeA);
    QStringList diferencas = CompararNFe(TNFe(), *cheio);
    QStringList caminhos = CaminhosNFe(*cheio);
    // Paths with index [1] show that seed A puts two items into nested lists.
    EXPECT_TRUE(caminhos.contains(u"Det[1].Prod.DI[0].adi[1].nDraw"_s));
    EXPECT_TRUE(caminhos.contains(u"Transp.Vol[1].Lacres[1].nLacre"_s));
    EXPECT_TRUE(caminhos.contains(u"Det[0].Prod.comb.origComb[1].pOrig"_s));
    EXPECT_TRUE(caminhos.contains(u"cana.deduc[1].vDed"_s));
    diferencas.sort();
    caminhos.sort();
    EXPECT_EQ(Texto(diferencas), Texto(caminhos));
}

TEST(TNFe, TheFillerGivesEveryLeafItsOwnValue)
{
    const auto cheio = Documento(SementeA);
    QHash<QString, QString> donos;
    for (const auto& [caminho, valor] : DescreverNFe(*cheio)) {
        // Enumerations and counts repeat small values, so only the other leaves are required to be
        // unique.
        if (valor.startsWith(u"enum:") || caminho.endsWith(u".Count"))
            continue;
        // Everything after the first colon, so values of different types are compared by their
        // number alone.
        const QString numero = valor.section(u':', 1);
        EXPECT_FALSE(donos.contains(numero)) << caminho.toStdString() << " repeats "
                                             << donos.value(numero).toStdString();
        donos.insert(numero, caminho);
    }
    // hSaiEnt holds a time of day only; other dates carry a date and a time.
    EXPECT_EQ(cheio->Ide.hSaiEnt.datePart().value(), 0.0);
    EXPECT_NE(cheio->Ide.hSaiEnt.value(), 0.0);
    EXPECT_NE(cheio->Ide.dEmi.datePart().value(), 0.0);
    EXPECT_NE(cheio->Ide.dEmi.timePart().value(), 0.0);
}

// The source is refilled, has one nested list cleared and is then destroyed. Both copies must
// still equal a fresh seed-A document.
TEST(TNFe, ACopyOutlivesItsSourceUnchanged)
{
    auto origem = Documento(SementeA);
    TNFe copia(*origem);
    TNFe atribuida;
    atribuida.Assign(*origem);
    PreencherNFe(*origem, SementeB);
    origem->Det.Items(0).Prod.DI.Clear();
    origem.reset();

    const auto esperado = Documento(SementeA);
    EXPECT_EQ(Texto(CompararNFe(copia, *esperado)), "");
    EXPECT_EQ(Texto(CompararNFe(atribuida, *esperado)), "");
}

// Assign must keep the destination's own Det list object and shrink it from five items to two
// fresh copies.
TEST(TNFe, AssignFromADocumentWithFewerItemsLeavesExactlyTheSourceItems)
{
    const auto origem = Documento(SementeA);
    auto destino = Documento(SementeB);
    ASSERT_EQ(origem->Det.Count(), 2);
    ASSERT_EQ(destino->Det.Count(), 5);
    TDetCollection* listaDoDestino = &destino->Det;

    destino->Assign(*origem);
    EXPECT_EQ(&destino->Det, listaDoDestino);
    ASSERT_EQ(destino->Det.Count(), 2);
    EXPECT_NE(&destino->Det.Items(0), &origem->Det.Items(0));
    EXPECT_EQ(Texto(CompararNFe(*destino, *Documento(SementeA))), "");
}

// Self-assignment at document, list, item and nested-list level must keep every existing item
// object and its values.
TEST(TNFe, SelfAssignmentChangesNothing)
{
    auto doc = Documento(SementeA);
    TDetCollectionItem& item = doc->Det.Items(1);
    TDICollectionItem& di = item.Prod.DI.Items(0);

    doc->Assign(*doc);
    doc->Det.Assign(doc->Det);
    doc->pag.Assign(doc->pag);
    item.Assign(item);
    di.adi.Assign(di.adi);

    EXPECT_EQ(&doc->Det.Items(1), &item);
    EXPECT_EQ(&item.Prod.DI.Items(0), &di);
    EXPECT_EQ(Texto(CompararNFe(*doc, *Documento(SementeA))), "");
}

// Assigning a list property copies into the owner's existing list instead of replacing it.
TEST(TNFe, AssigningAListPropertyCopiesTheItemsIntoTheOwnersList)
{
    auto doc = Documento(SementeB);
    auto outro = Documento(SementeA);
    TDetCollection* propria = &doc->Det;

    doc->Det = outro->Det;
    EXPECT_EQ(&doc->Det, propria);
    EXPECT_EQ(Texto(CompararModelo(doc->Det, outro->Det)), "");

    // Snapshot taken before the source is changed, to show that later changes do not reach doc.
    const TDetCollection esperado = outro->Det;
    outro->Det.Items(0).Prod.xProd = u"alterado"_s;
    outro->Det.Items(1).Prod.rastro.Clear();
    outro->Det.New();
    EXPECT_EQ(Texto(CompararModelo(doc->Det, esperado)), "");
    outro.reset();
    EXPECT_EQ(doc->Det.Count(), 2);

    // The reverse direction: changing doc must not reach the snapshot either.
    doc->Det.Items(0).Imposto.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif = 1.5;
    EXPECT_NE(esperado.Items(0).Imposto.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif, 1.5);
}

// vTroco lives on the list itself, not on an item. Assign on the document, Assign on the list, and
// property assignment must each carry it along with the items.
TEST(TNFe, PaymentsAreCopiedWithTheChange)
{
    TNFe origem;
    origem.pag.vTroco = Currency::fromRaw(55000);
    origem.pag.New().tPag = TnfFormaPagamento::fpCartaoCredito;
    origem.pag.New().vPag = Currency(20);
    origem.pag.Items(0).tBand = bcNaoInformado;

    TNFe copia;
    copia.Assign(origem);
    TpagCollection lista;
    lista.Assign(origem.pag);
    TNFe propriedade;
    propriedade.pag = origem.pag;
    for (const TpagCollection* pag : {&copia.pag, &lista, &propriedade.pag}) {
        EXPECT_EQ(pag->vTroco, Currency::fromRaw(55000));
        ASSERT_EQ(pag->Count(), 2);
        EXPECT_NE(&pag->Items(0), &origem.pag.Items(0));
        EXPECT_EQ(pag->Items(0).tPag, TnfFormaPagamento::fpCartaoCredito);
        EXPECT_EQ(pag->Items(0).tBand, bcNaoInformado);
        EXPECT_EQ(pag->Items(1).vPag, Currency(20));
    }
}

// A copied volume gets its own Lacres list, so adding or changing seals in the copy leaves the
// source's single seal as it was.
TEST(TNFe, ASealAddedToACopiedVolumeLeavesTheSourceAlone)
{
    TNFe doc;
    TVolCollectionItem& volume = doc.Transp.Vol.New();
    volume.Lacres.New().nLacre = u"L1"_s;
    TVolCollectionItem copia = volume;
    copia.Lacres.New().nLacre = u"L2"_s;
    copia.Lacres.Items(0).nLacre = u"X"_s;
    ASSERT_EQ(volume.Lacres.Count(), 1);
    EXPECT_EQ(volume.Lacres.Items(0).nLacre, u"L1"_s);
}

// Filling again appends to the lists, so Det holds 2 + 5 = 7 items. Index 6 is the last seed-B
// item, with five DI entries.
TEST(TNFe, FillingADocumentThatHoldsOneAppendsToItsLists)
{
    auto doc = Documento(SementeA);
    PreencherNFe(*doc, SementeB);
    EXPECT_EQ(doc->Det.Count(), 7);
    EXPECT_EQ(doc->Det.Items(6).Prod.DI.Count(), 5);
}

} // namespace
