// "Posição de Estoque" on a past date shows each product's balance at the end of that day, read
// from the movements the stock service wrote, with its value and status; today it shows the
// current balance.

#include <gtest/gtest.h>

#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "tests/catalogue/relatorios/RelatoriosEstoqueTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

using T = TTipoMovimento;
using S = TSubtipoMovimento;

class TodaVendaContadaSaldo : public RelatoriosEstoqueTeste
{
protected:
    TRelatoriosEstoque relatorio{dm.DBConexao, 1};
};

// Arroz: 10 in on the 21st, 3 out on the 26th, 5 in on the 29th. Feijão: 4 in on the 29th.
// Sal: never moved. The clock reads the 31st.
TEST_F(TodaVendaContadaSaldo, PositionOnADateIsTheBalanceAtTheEndOfThatDay)
{
    const int arroz = produto(QStringLiteral("Arroz"), {{"ESTOQUEMINIMO", moeda("8")}, {"PRC_CUSTO", moeda("2")}});
    const int feijao = produto(QStringLiteral("Feijão"), {{"PRC_CUSTO", moeda("3")}});
    produto(QStringLiteral("Sal"));
    movimentar(arroz, T::tmEntrada, "10", "2", QDate(2025, 7, 21), S::stCompra);
    movimentar(arroz, T::tmSaida, "3", "2", QDate(2025, 7, 26), S::stVenda);
    movimentar(arroz, T::tmEntrada, "5", "2", QDate(2025, 7, 29), S::stCompra);
    movimentar(feijao, T::tmEntrada, "4", "3", QDate(2025, 7, 29), S::stCompra);

    struct Caso
    {
        QDate data;
        QStringList estoque;  // Arroz, Feijão, Sal
        QStringList valor;
        QStringList status;
    };
    const Caso casos[] = {
        {QDate(2025, 7, 20), {"0,00", "0,00", "0,00"}, {"0,00", "0,00", "0,00"}, {"ZERADO", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 21), {"10,00", "0,00", "0,00"}, {"20,00", "0,00", "0,00"}, {"NORMAL", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 26), {"7,00", "0,00", "0,00"}, {"14,00", "0,00", "0,00"}, {"CRITICO", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 28), {"7,00", "0,00", "0,00"}, {"14,00", "0,00", "0,00"}, {"CRITICO", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 29), {"12,00", "4,00", "0,00"}, {"24,00", "12,00", "0,00"}, {"NORMAL", "NORMAL", "ZERADO"}},
        {QDate(2025, 7, 31), {"12,00", "4,00", "0,00"}, {"24,00", "12,00", "0,00"}, {"NORMAL", "NORMAL", "ZERADO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        visualizador.clear();
        relatorio.RelatorioPosicaoEstoque(c.data, {}, {}, {}, {}, 2, QStringLiteral("DESCRICAO"));
        ASSERT_EQ(visualizador.shown().size(), 1);
        EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{"Arroz", "Feijão", "Sal"}));
        EXPECT_EQ(coluna(QStringLiteral("Estoque")), c.estoque);
        EXPECT_EQ(coluna(QStringLiteral("Valor Estoque")), c.valor);
        EXPECT_EQ(coluna(QStringLiteral("Status")), c.status);
    }

    // Ordered by stock, the order is the date's.
    relatorio.RelatorioPosicaoEstoque(QDate(2025, 7, 29), {}, {}, {}, {}, 2, QStringLiteral("ESTOQUE"));
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{"Arroz", "Feijão", "Sal"}));
    relatorio.RelatorioPosicaoEstoque(QDate(2025, 7, 21), {}, {}, {}, {}, 2, QStringLiteral("ESTOQUE"));
    EXPECT_EQ(coluna(QStringLiteral("Descrição")).first(), QStringLiteral("Arroz"));
}

} // namespace
