/*
 * Checks the fixture's comparator CompararNFe. Each case fills a TNFe, changes a few leaves in a
 * copy, and expects each difference to be reported as a dotted path with list indices. Paths
 * covered by the given ignore list are left out.
 */
#include <gtest/gtest.h>

#include "tests/support/FixtureNFe.h"

using namespace Qt::StringLiterals;

namespace {

// One row of the ignore table: a label for the failure message, the paths to ignore, and the
// differences expected to remain.
struct CasoIgnorar
{
    const char* nome;
    QStringList ignorar;
    QStringList restam;
};

// The comparator names each differing field by its path and skips the paths it is told to ignore.
TEST(FixtureNFe, TheComparatorNamesDifferencesByPathAndIgnoresWhatItIsTold)
{
    TNFe a;
    PreencherNFe(a, 1);
    TNFe b = a;
    b.Ide.cNF = -1;
    b.Det.Items(0).Prod.vUnCom = 0.5;
    b.Det.Items(1).Prod.DI.Items(0).adi.Items(2).nDraw = u"outro"_s;
    b.pag.vTroco = Currency(1);
    // A new default volume on one side shows up only as Transp.Vol.Count, since the added item
    // matches a new item.
    b.Transp.Vol.New();

    // Listed in the order the comparator reports them, which follows the tree (Transp before pag),
    // not the order of the changes above.
    const QStringList todas = {u"Ide.cNF"_s, u"Det[0].Prod.vUnCom"_s, u"Det[1].Prod.DI[0].adi[2].nDraw"_s,
                               u"Transp.Vol.Count"_s, u"pag.vTroco"_s};
    // Ignore entries match whole segments only. One without indices covers every item of a list,
    // [*] covers any index, and a group name covers everything below it.
    const CasoIgnorar casos[] = {
        {"nothing ignored", {}, todas},
        {"a leaf", {u"Ide.cNF"_s}, {todas[1], todas[2], todas[3], todas[4]}},
        {"a group", {u"Ide"_s}, {todas[1], todas[2], todas[3], todas[4]}},
        {"only whole names", {u"Ide.cN"_s, u"pag.vTro"_s}, todas},
        {"a path without indices", {u"Det.Prod"_s}, {todas[0], todas[3], todas[4]}},
        {"another item", {u"Det[1].Prod.vUnCom"_s}, todas},
        {"wildcards", {u"Det[*].Prod.DI[*].adi[*].nDraw"_s}, {todas[0], todas[1], todas[3], todas[4]}},
        {"a list count", {u"Transp.Vol.Count"_s, u"pag"_s}, {todas[0], todas[1], todas[2]}},
    };
    for (const CasoIgnorar& caso : casos) {
        EXPECT_EQ(CompararNFe(a, b, caso.ignorar).join(u' ').toStdString(), caso.restam.join(u' ').toStdString())
            << caso.nome;
    }
}

// Extra items on one side are compared with a default item. The empty second autXML therefore adds
// nothing beyond the count, and the result is the same both ways round.
TEST(FixtureNFe, ItemsOnlyOneSideHasAreComparedWithANewItem)
{
    TNFe a;
    TNFe b;
    b.autXML.New().CNPJCPF = u"12345678000195"_s;
    b.autXML.New();
    EXPECT_EQ(CompararNFe(a, b).join(u' ').toStdString(), "autXML.Count autXML[0].CNPJCPF");
    EXPECT_EQ(CompararNFe(b, a).join(u' ').toStdString(), "autXML.Count autXML[0].CNPJCPF");
}

} // namespace
