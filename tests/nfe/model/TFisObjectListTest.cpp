/*
 * Checks the ownership rules of TFisObjectList with an item type that counts its live instances,
 * then runs shared checks on each list class of the NFe model. The fixture resets the count before
 * each test and requires it back at zero afterwards, so a leak or double free fails the test that
 * caused it. SetItem takes ownership of the new item and frees the one it replaces. It refuses
 * inputs that would give an item two owners. The typed tests fill lists with the fixture's seeded
 * values and compare them field by field.
 */
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "tests/support/FixtureNFe.h"

namespace {

// An item that counts the live instances, to see which operations free items.
struct Contado
{
    Contado() { ++vivos; }
    Contado(const Contado& outro) : valor(outro.valor) { ++vivos; }
    // Assignment copies the value and leaves the live count as it is.
    Contado& operator=(const Contado&) = default;
    ~Contado() { --vivos; }

    int valor = 0;
    static inline int vivos = 0;
};

class ListaContada : public ::testing::Test
{
protected:
    // Reset because the counter is static and shared by every test.
    void SetUp() override { Contado::vivos = 0; }
    void TearDown() override { EXPECT_EQ(Contado::vivos, 0) << "items leaked or freed twice"; }

    // A list of three items valued 10, 11, 12.
    static void TresItens(TFisObjectList<Contado>& lista)
    {
        for (int i = 0; i < 3; ++i)
            lista.New().valor = 10 + i;
    }
};

// After replacing index 1 the count stays at three, which shows the old item was freed and the new
// one adopted. The unique_ptr overload does the same.
TEST_F(ListaContada, SetItemAdoptsTheItemAndFreesTheOneItReplaces)
{
    TFisObjectList<Contado> lista;
    TresItens(lista);
    auto* novo = new Contado;
    novo->valor = 99;
    lista.SetItem(1, novo);
    EXPECT_EQ(Contado::vivos, 3);
    EXPECT_EQ(&lista[1], novo);
    EXPECT_EQ(lista[0].valor, 10);
    EXPECT_EQ(lista[2].valor, 12);

    lista.SetItem(2, std::make_unique<Contado>());
    EXPECT_EQ(Contado::vivos, 3);
    EXPECT_EQ(lista[2].valor, 0);
}

// Setting an item to the pointer already at that index must neither free nor re-adopt it.
TEST_F(ListaContada, SetItemWithTheItemInPlaceChangesNothing)
{
    TFisObjectList<Contado> lista;
    TresItens(lista);
    Contado& segundo = lista[1];
    lista.SetItem(1, &segundo);
    EXPECT_EQ(Contado::vivos, 3);
    EXPECT_EQ(&lista[1], &segundo);
    EXPECT_EQ(segundo.valor, 11);
}

TEST_F(ListaContada, SetItemRefusesWhatWouldBreakOwnershipAndChangesNothing)
{
    TFisObjectList<Contado> lista;
    TresItens(lista);
    Contado* primeiro = &lista[0];

    // Index 0 already holds this item, so placing it at 2 would give it two owners.
    EXPECT_THROW(lista.SetItem(2, primeiro), std::invalid_argument);
    EXPECT_THROW(lista.SetItem(0, static_cast<Contado*>(nullptr)), std::invalid_argument);
    auto fora = std::make_unique<Contado>();
    // Index 3 is one past the end of a three-item list. The raw pointer stays the caller's, owned
    // by fora.
    EXPECT_THROW(lista.SetItem(3, fora.get()), std::out_of_range);
    EXPECT_THROW(lista.SetItem(-1, std::make_unique<Contado>()), std::out_of_range);
    // Even this refused owning pointer must leave the item alive and in place, as the count of
    // four below shows.
    EXPECT_THROW(lista.SetItem(1, std::unique_ptr<Contado>(primeiro)), std::invalid_argument);

    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(&lista[0], primeiro);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lista[i].valor, 10 + i);
    EXPECT_EQ(Contado::vivos, 4); // the three items and `fora`, still the caller's
}

TEST_F(ListaContada, DeleteClearAndDestructionFreeTheItems)
{
    {
        TFisObjectList<Contado> lista;
        TresItens(lista);
        lista.Delete(1);
        EXPECT_EQ(Contado::vivos, 2);
        ASSERT_EQ(lista.Count(), 2);
        EXPECT_EQ(lista[1].valor, 12);
        // After the delete only indices 0 and 1 exist.
        EXPECT_THROW(lista.Delete(2), std::out_of_range);
        lista.Clear();
        EXPECT_EQ(Contado::vivos, 0);
        EXPECT_EQ(lista.Count(), 0);
        // Refilled so that the destructor at the end of the scope must free three items.
        TresItens(lista);
    }
    EXPECT_EQ(Contado::vivos, 0);
}

// Items are held by pointer, so a reference from New stays valid after a thousand appends.
TEST_F(ListaContada, AHandleFromNewStaysValidAfterManyAppends)
{
    TFisObjectList<Contado> lista;
    Contado& primeiro = lista.New();
    primeiro.valor = 7;
    for (int i = 0; i < 1000; ++i)
        lista.Add();
    EXPECT_EQ(&lista[0], &primeiro);
    EXPECT_EQ(primeiro.valor, 7);
    EXPECT_EQ(lista.Count(), 1001);
}

TEST_F(ListaContada, SelfAssignmentKeepsTheItemsInPlace)
{
    TFisObjectList<Contado> lista;
    TresItens(lista);
    Contado* segundo = &lista[1];
    // Both Assign and operator= with the list itself must keep the same item objects.
    lista.Assign(lista);
    auto& mesma = lista;
    lista = mesma;
    EXPECT_EQ(&lista[1], segundo);
    EXPECT_EQ(segundo->valor, 11);
    EXPECT_EQ(Contado::vivos, 3);
}

// The convention holds for every list class of the document.
template <class L>
class ListasDoDocumento : public ::testing::Test
{
};

using Listas = ::testing::Types<TNFrefCollection, TgPagAntecipadoCollection, TautXMLCollection,
                                TdefensivoCollection, TDetCollection, TNVECollection, TDICollection,
                                TAdiCollection, TdetExportCollection, TRastroCollection, TMedCollection,
                                TArmaCollection, TorigCombCollection, TCredPresumidoCollection,
                                TVolCollection, TLacresCollection, TReboqueCollection, TDupCollection,
                                TpagCollection, TobsContCollection, TobsFiscoCollection,
                                TprocRefCollection, TForDiaCollection, TDeducCollection>;
// Each class in Listas must expose ItemType, New, Add, Items, GetItem, Delete, Count and Assign,
// and work with the fixture's filler.
TYPED_TEST_SUITE(ListasDoDocumento, Listas);

TYPED_TEST(ListasDoDocumento, NewAndAddAppendAnItemWithItsDefaults)
{
    using Item = typename TypeParam::ItemType;
    TypeParam lista;
    // Three seeded items first, so the defaults are checked on a list that is not empty.
    for (int semente = 1; semente <= 3; ++semente)
        PreencherModelo(lista.New(), semente);
    const Item padrao;

    Item& quarto = lista.New();
    ASSERT_EQ(lista.Count(), 4);
    EXPECT_EQ(&lista.Items(3), &quarto);
    EXPECT_TRUE(CompararModelo(quarto, padrao).isEmpty());
    Item& quinto = lista.Add();
    ASSERT_EQ(lista.Count(), 5);
    EXPECT_EQ(&lista.GetItem(4), &quinto);
    EXPECT_TRUE(CompararModelo(quinto, padrao).isEmpty());

    Item esperado;
    PreencherModelo(esperado, 3);
    // Index 2 holds the seed-3 item, which shows that appending kept the earlier items in order.
    EXPECT_TRUE(CompararModelo(lista.Items(2), esperado).isEmpty()) << "insertion order kept";
}

TYPED_TEST(ListasDoDocumento, AnIndexOutsideTheListRaisesAndChangesNothing)
{
    TypeParam lista;
    // Items throws even on an empty list.
    EXPECT_THROW((void)lista.Items(0), std::out_of_range);
    PreencherModelo(lista, 1);
    // A copy taken before the failing calls lets the test show that none of them changed the list.
    const TypeParam antes = lista;
    const int count = lista.Count();
    EXPECT_THROW((void)lista.Items(-1), std::out_of_range);
    EXPECT_THROW((void)lista.Items(count), std::out_of_range);
    // The const overload GetItem checks bounds as well.
    EXPECT_THROW((void)std::as_const(lista).GetItem(count), std::out_of_range);
    EXPECT_THROW(lista.Delete(count), std::out_of_range);
    EXPECT_EQ(lista.Count(), count);
    EXPECT_TRUE(CompararModelo(lista, antes).isEmpty());
    EXPECT_NO_THROW((void)lista.Items(count - 1));
}

TYPED_TEST(ListasDoDocumento, AssignReplacesTheContentWithIndependentCopies)
{
    auto origem = std::make_unique<TypeParam>();
    PreencherModelo(*origem, 1); // three items
    TypeParam destino;
    PreencherModelo(destino, 3); // five items
    destino.Assign(*origem);
    ASSERT_EQ(destino.Count(), origem->Count());
    // Different addresses show that the items were copied, not shared.
    EXPECT_NE(&destino.Items(0), &origem->Items(0));

    TypeParam esperado;
    PreencherModelo(esperado, 1);
    // Refilling and then destroying the source must not affect the destination.
    PreencherModelo(*origem, 2);
    origem.reset();
    EXPECT_TRUE(CompararModelo(destino, esperado).isEmpty());
}

} // namespace
