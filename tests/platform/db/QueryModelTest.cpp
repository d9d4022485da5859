/*
 * Tests QueryModel over a three-row table in which one row has a null price and a null date. SetUp
 * gives the model a parameterized query, the key column ID and the only columns it may sort by,
 * NOME and PRECO; refresh then loads the rows. The tests read display text, typed edit values and
 * alignment, keep the current row by key across a refresh, and check which sort requests are
 * refused.
 */
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "tests/support/TestDatabase.h"

namespace {

class ModeloDeConsulta : public ::testing::Test
{
protected:
    void SetUp() override
    {
        executar(QStringLiteral("create table P (ID integer primary key, NOME varchar(30), PRECO numeric(18,4), "
                                "CADASTRO date)"));
        executar(QStringLiteral("insert into P values (1, 'Pão', 0.75, '2024-01-10')"));
        executar(QStringLiteral("insert into P values (2, 'açúcar', 1234.5, '2024-01-09')"));
        executar(QStringLiteral("insert into P values (3, 'Café', null, null)"));
        modelo.setQuery(QStringLiteral("select ID, NOME, PRECO, CADASTRO from P where ID >= :MINIMO order by ID"));
        modelo.param(QStringLiteral("MINIMO")).setInteger(1);
        modelo.setKeyColumn(QStringLiteral("ID"));
        modelo.setSortableColumns({QStringLiteral("NOME"), QStringLiteral("PRECO")});
    }

    void executar(const QString& sql)
    {
        Query q(c, sql);
        q.execute();
    }

    TestDatabase FBanco;
    Connection& c = FBanco.connection();
    QueryModel modelo{c};
};

TEST_F(ModeloDeConsulta, LinhasComTextoEValoresTipados)
{
    modelo.refresh();
    ASSERT_EQ(modelo.rowCount(), 3);
    ASSERT_EQ(modelo.columnCount(), 4);
    EXPECT_EQ(modelo.headerData(2, Qt::Horizontal).toString(), QStringLiteral("PRECO"));
    // 1234.5 displays with a dot for thousands and a comma before two decimals. EditRole gives the
    // Currency whose raw value 12345000 holds four decimals, matching numeric(18,4).
    EXPECT_EQ(modelo.data(modelo.index(1, 2)).toString(), QStringLiteral("1.234,50"));
    EXPECT_EQ(modelo.data(modelo.index(1, 2), Qt::EditRole).value<Currency>(), Currency::fromRaw(12345000));
    EXPECT_EQ(modelo.data(modelo.index(1, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(modelo.data(modelo.index(0, 3)).toString(), QStringLiteral("10/01/2024"));
    EXPECT_EQ(modelo.data(modelo.index(0, 3), Qt::EditRole).toDate(), QDate(2024, 1, 10));
    // Null shows as empty text. field returns a default Currency for it, with isNull telling it
    // apart from a real value, and it matches preco in any case.
    EXPECT_EQ(modelo.data(modelo.index(2, 2)).toString(), QString());
    EXPECT_EQ(modelo.field(2, QStringLiteral("preco")).asCurrency(), Currency());
    EXPECT_TRUE(modelo.field(2, QStringLiteral("PRECO")).isNull());
}

TEST_F(ModeloDeConsulta, AtualizarMantemALinhaAtualPelaChave)
{
    modelo.refresh();
    modelo.sortBy(QStringLiteral("NOME"));
    const int linhaCafe = modelo.rowOfKey(3);
    ASSERT_GE(linhaCafe, 0);
    executar(QStringLiteral("insert into P values (4, 'Abacaxi', 5, null)"));
    // refresh takes the current row and returns where the row with the same key ended up after
    // reloading. Here that is Café's new index, now that Abacaxi sorts ahead of it.
    const int nova = modelo.refresh(linhaCafe);
    EXPECT_EQ(modelo.rowCount(), 4);
    EXPECT_EQ(modelo.keyAt(nova), QVariant(3));
    EXPECT_EQ(modelo.field(0, QStringLiteral("NOME")).asString(), QStringLiteral("Abacaxi"));  // sort kept

    executar(QStringLiteral("delete from P where ID = 3"));
    // With the key deleted, the returned row only has to be a valid index.
    const int depois = modelo.refresh(nova);
    EXPECT_GE(depois, 0);
    EXPECT_LT(depois, modelo.rowCount());
}

TEST_F(ModeloDeConsulta, OrdenaSoPorColunaDaLista)
{
    modelo.refresh();
    // Sorting by price descending puts 1234.5 (ID 2) first, and the lower-case preco is accepted.
    modelo.sortBy(QStringLiteral("preco"), Qt::DescendingOrder);
    EXPECT_EQ(modelo.keyAt(0), QVariant(2));
    EXPECT_EQ(modelo.keyAt(2), QVariant(3));  // NULL last when descending
    EXPECT_THROW(modelo.sortBy(QStringLiteral("CADASTRO")), DbError);
    // Any name that is not on the sortable list throws, whatever its text.
    EXPECT_THROW(modelo.sortBy(QStringLiteral("1; drop table P")), DbError);
    // Column 3 is CADASTRO, which is not on the list, so the previous order stays.
    modelo.sort(3, Qt::AscendingOrder);  // a header click on a refused column does nothing
    EXPECT_EQ(modelo.keyAt(0), QVariant(2));
    modelo.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(modelo.field(0, QStringLiteral("NOME")).asString(), QStringLiteral("açúcar"));
}

} // namespace
