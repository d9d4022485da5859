// The seven stock reports on a real database whose stock was written through the stock service.

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "tests/catalogue/relatorios/RelatoriosEstoqueTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"

namespace {

using T = TTipoMovimento;
using S = TSubtipoMovimento;

// Adds to the shared fixture a report object bound to the test connection and company 1, plus
// today's date taken from the fixture clock.
class TRelatoriosEstoqueTest : public RelatoriosEstoqueTeste
{
protected:
    TRelatoriosEstoque relatorio{dm.DBConexao, 1};
    // Read once at construction from relogio, so a test that later sets the clock passes its own
    // dates instead of hoje.
    const QDate hoje = relogio.now().date();
};

// Each product gets minimum 10 and one balance. By the expected statuses, 10 (equal to the
// minimum) is CRITICO, 11 and 12 are ATENCAO, 13 is NORMAL, and 0 or below is ZERADO.
TEST_F(TRelatoriosEstoqueTest, PositionStatusFollowsStockAgainstTheMinimum)
{
    struct Caso
    {
        const char* saldo;
        const char* status;
    };
    const Caso casos[] = {{"11", "ATENCAO"}, {"13", "NORMAL"}, {"10", "CRITICO"}, {"12", "ATENCAO"},
                          {"0", "ZERADO"},  {"-1", "ZERADO"}};
    for (int i = 0; i < std::ssize(casos); ++i) {
        const int p = produto(QStringLiteral("Produto %1").arg(i), {{"ESTOQUEMINIMO", moeda("10")}});
        // An adjustment sets the balance outright. A negative balance is therefore reached by
        // adjusting to 0 and then selling 1, which the fixture's movement service accepts: 0 - 1 =
        // -1.
        if (QByteArray(casos[i].saldo).startsWith('-')) {
            ajustar(p, "0");
            movimentar(p, T::tmSaida, "1", "0", QDate(), S::stVenda);
        } else {
            ajustar(p, casos[i].saldo);
        }
    }
    // Active filter 2 with ordering by DESCRICAO yields the rows in creation order, because the
    // names "Produto 0" to "Produto 5" sort that way.
    relatorio.RelatorioPosicaoEstoque(hoje, {}, {}, {}, {}, 2, QStringLiteral("DESCRICAO"));
    const auto rows = linhas();
    ASSERT_EQ(rows.size(), std::ssize(casos));
    for (int i = 0; i < std::ssize(casos); ++i) {
        SCOPED_TRACE(casos[i].saldo);
        EXPECT_EQ(rows.at(i).value(QStringLiteral("Descrição")).toString(), QStringLiteral("Produto %1").arg(i));
        // The Estoque cell is compared as a Currency value, not as text.
        EXPECT_EQ(rows.at(i).value(QStringLiteral("Estoque")).value<Currency>(), dinheiro(casos[i].saldo));
        EXPECT_EQ(rows.at(i).value(QStringLiteral("Status")).toString(), QString::fromLatin1(casos[i].status));
    }
}

// Two stocked products differ in active flag, group and place. A third, with CONTROLA_ESTOQUE
// 'NAO', is never expected in any row.
TEST_F(TRelatoriosEstoqueTest, PositionActiveFilterAndBoundTextFilters)
{
    const int ativo = produto(QStringLiteral("Ativo"), {{"LOCAL_ESTOQUE", QStringLiteral("D'Ávila")}});
    const int inativo = produto(QStringLiteral("Inativo"), {{"ATIVO", QStringLiteral("NAO")}, {"GRUPO", 3}});
    ajustar(ativo, "5");
    ajustar(inativo, "5");
    produto(QStringLiteral("Sem controle"), {{"CONTROLA_ESTOQUE", QStringLiteral("NAO")}});

    struct Caso
    {
        int ativo;
        QString grupo;
        QString local;
        QStringList esperadas;
    };
    // ativo 2 lists both products, 1 only the active one and 0 only the inactive one. Group "3"
    // and the place with an apostrophe each pick one product. A place text shaped like an
    // always-true condition is matched literally and finds nothing.
    const QList<Caso> casos{
        {2, {}, {}, {QStringLiteral("Ativo"), QStringLiteral("Inativo")}},
        {1, {}, {}, {QStringLiteral("Ativo")}},
        {0, {}, {}, {QStringLiteral("Inativo")}},
        {2, QStringLiteral("3"), {}, {QStringLiteral("Inativo")}},
        {2, {}, QStringLiteral("D'Ávila"), {QStringLiteral("Ativo")}},
        {2, {}, QStringLiteral("' OR '1'='1"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.local.toStdString() + " " + std::to_string(c.ativo));
        // Both recorders are cleared for each case, so an empty result is not hidden by an earlier
        // case's report or message.
        visualizador.clear();
        tela.clear();
        relatorio.RelatorioPosicaoEstoque(hoje, c.grupo, {}, {}, c.local, c.ativo, QStringLiteral("DESCRICAO"));
        // With no rows, the report shows no preview and only the not-found message.
        if (c.esperadas.isEmpty()) {
            EXPECT_TRUE(visualizador.shown().isEmpty());
            EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Nenhum registro encontrado para os filtros informados!")});
        } else {
            EXPECT_EQ(coluna(QStringLiteral("Descrição")), c.esperadas);
        }
    }
}

TEST_F(TRelatoriosEstoqueTest, PositionReportPdfAndSpreadsheetHoldItsRows)
{
    // The clock is fixed so that the printed issue stamp can be matched exactly.
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30)));
    const int a = produto(QStringLiteral("Arroz 5kg"), {{"ESTOQUEMINIMO", moeda("10")}, {"PRC_CUSTO", moeda("21.5")}});
    const int b = produto(QStringLiteral("Feijão 1kg"), {{"ESTOQUEMINIMO", moeda("2")}, {"PRC_CUSTO", moeda("8.9")}});
    // A weighed product: its three decimals shown.
    const int queijo = produto(QStringLiteral("Queijo kg"), {{"ESTOQUEMINIMO", moeda("0.5")}, {"PRC_CUSTO", moeda("40")}});
    // Stock value is balance times cost: 1234.5 × 21.5 = 26541.75, 3 × 8.9 = 26.70 and 0.735 × 40
    // = 29.40. These figures are matched below in both exports.
    ajustar(a, "1234.5");
    ajustar(b, "3");
    ajustar(queijo, "0.735");
    relatorio.RelatorioPosicaoEstoque(QDate(2025, 7, 31), {}, {}, {}, {}, 2, QStringLiteral("DESCRICAO"));
    // Exports work on the last generated report, so one must exist before ExportarPDF is called.
    ASSERT_NE(relatorio.RelatorioAtual(), nullptr);

    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("posicao.pdf"));
    relatorio.ExportarPDF(pdf);
    EXPECT_EQ(mensagens().last(), QStringLiteral("PDF gerado com sucesso em: ") + pdf);
    // pdftotext with -layout keeps each report row on one line, which the row patterns below rely
    // on; the test stops if the tool does not run.
    const ToolResult texto = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.ok());
    const QString t = QString::fromUtf8(texto.output);
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório - Posição de Estoque em 31/07/2025"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Data: 31/07/2025 - 10:20:30")));
    for (const char* legenda : {"Código", "Referência", "Descrição", "UN", "Estoque", "Mínimo", "Valor Estoque", "Status"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(legenda))) << legenda;
    // The PDF uses Brazilian formatting: a dot as thousands separator, a comma for decimals and an
    // R$ prefix on the value column.
    const QRegularExpression arroz(QStringLiteral("Arroz 5kg.*1\\.234,50\\s+10,00\\s+R\\$ 26\\.541,75\\s+NORMAL"));
    EXPECT_TRUE(arroz.match(t).hasMatch()) << t.toStdString();
    const QRegularExpression feijao(QStringLiteral("Feijão 1kg.*3,00\\s+2,00\\s+R\\$ 26,70\\s+NORMAL"));
    EXPECT_TRUE(feijao.match(t).hasMatch());
    // The weighed product's balance keeps three decimals, while its minimum shows two.
    const QRegularExpression queijoKg(QStringLiteral("Queijo kg.*0,735\\s+0,50\\s+R\\$ 29,40\\s+NORMAL"));
    EXPECT_TRUE(queijoKg.match(t).hasMatch()) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total de Produtos: 3")));

    const QString xlsx = pasta.filePath(QStringLiteral("posicao.xlsx"));
    relatorio.ExportarExcel(xlsx);
    EXPECT_EQ(mensagens().last(), QStringLiteral("Excel gerado com sucesso em: ") + xlsx);
    // xlsx2csv turns the workbook into comma-separated text. The cells hold plain numbers, so
    // 1234.5 and 26.7 appear without grouping or trailing zeros.
    const ToolResult csv = runTool(QStringLiteral("xlsx2csv"), {xlsx});
    ASSERT_TRUE(csv.ok());
    const QString c = QString::fromUtf8(csv.output);
    EXPECT_TRUE(c.contains(QStringLiteral("Relatório - Posição de Estoque em 31/07/2025")));
    EXPECT_TRUE(c.contains(QStringLiteral("Código,Referência,Descrição,UN,Estoque,Mínimo,Valor Estoque,Status")));
    // The reference cell is matched only by pattern, since its value comes from the product
    // insert.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n%1,REF\\d+,Arroz 5kg,UN,1234.5,10,26541.75,NORMAL").arg(a))
                    .match(c).hasMatch())
        << c.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n%1,REF\\d+,Feijão 1kg,UN,3,2,26.7,NORMAL").arg(b)).match(c).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n%1,REF\\d+,Queijo kg,UN,0.735,0.5,29.4,NORMAL").arg(queijo))
                    .match(c)
                    .hasMatch())
        << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Total de Produtos:,3")));
}

// One ABC case: for each product, the quantity and price of a single concluded sale, then the
// analysis type and the expected accumulated-share and class columns in report order.
struct CasoABC
{
    const char* nome;
    QList<std::pair<const char*, const char*>> saidas;  // quantity, unit price of each product's sale
    const char* tipo;
    QStringList acumulados;
    QStringList classes;
};

// Runs the same scenario once for each CasoABC, named by its nome field.
class CurvaABCTest : public TRelatoriosEstoqueTest, public ::testing::WithParamInterface<CasoABC>
{
};

TEST_P(CurvaABCTest, ClassesOnTheAccumulatedShare)
{
    const CasoABC& c = GetParam();
    for (int i = 0; i < c.saidas.size(); ++i) {
        const int p = produto(QStringLiteral("P%1").arg(i));
        // Stock of 1000 is set first, so each sale's exit, at most 80 here, leaves a positive
        // balance.
        ajustar(p, "1000");
        // Each sale is issued two days back, inside the 30-day window the report is asked for.
        vendaConcluida({{p, c.saidas.at(i).first, c.saidas.at(i).second}}, hoje.addDays(-2));
    }
    const int semSaida = produto(QStringLiteral("Sem saída"));
    // A purchase entry is a movement but not an exit, so this product must not reach the curve.
    movimentar(semSaida, T::tmEntrada, "5", "10", hoje.addDays(-2), S::stCompra);
    // An exit that is no sale in force sells nothing: a sale still open at the counter.
    const int aberta = inserirVenda();
    // The open sale's item carries quantity and value but has neither an exit nor a conclusion,
    // and it is expected to be left out as well.
    inserirItem(aberta, 1, semSaida, {{"QUANTIDADE", moeda("5")}, {"VLR_UNIT", moeda("10")}, {"VLR_TOTAL", moeda("50")}});

    // The window runs from 30 days back to today, and the type string selects value or quantity
    // analysis.
    relatorio.RelatorioCurvaABC(hoje.addDays(-30), hoje, {}, QString::fromLatin1(c.tipo));
    ASSERT_FALSE(visualizador.shown().isEmpty()) << mensagens().join(u'|').toStdString();
    EXPECT_EQ(visualizador.shown().last().title,
              QStringLiteral("Relatório - Curva ABC (%1) - %2 a %3")
                  .arg(QString::fromLatin1(c.tipo), hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")),
                       hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    // PorValor sells 700, 200 and 100 of 1000, accumulating 70, 90 and 100. Fronteiras puts 80 and
    // 95 exactly on the limits and still gets A and B. Empate's two 400s both show 80 and both are
    // A. PorQuantidade ranks the quantities 6, 3 and 1 of 10 as 60, 90 and 100, even though the
    // quantity-1 sale is worth the most (700).
    EXPECT_EQ(coluna(QStringLiteral("% Acum.")), c.acumulados);
    EXPECT_EQ(coluna(QStringLiteral("Classe")), c.classes);
    EXPECT_FALSE(coluna(QStringLiteral("Produto")).contains(QStringLiteral("Sem saída")));
}

// The lambda names each instantiation after the case's nome, which must be a valid test-name
// string.
INSTANTIATE_TEST_SUITE_P(
    Casos, CurvaABCTest,
    ::testing::Values(
        CasoABC{"PorValor", {{"7", "100"}, {"2", "100"}, {"1", "100"}}, "VALOR", {"70,00", "90,00", "100,00"}, {"A", "B", "C"}},
        CasoABC{"Empate", {{"4", "100"}, {"4", "100"}, {"2", "100"}}, "VALOR", {"80,00", "80,00", "100,00"}, {"A", "A", "C"}},
        CasoABC{"Fronteiras", {{"80", "1"}, {"15", "1"}, {"5", "1"}}, "VALOR", {"80,00", "95,00", "100,00"}, {"A", "B", "C"}},
        CasoABC{"PorQuantidade", {{"1", "700"}, {"3", "10"}, {"6", "1"}}, "QUANTIDADE", {"60,00", "90,00", "100,00"},
                {"A", "B", "C"}}),
    [](const ::testing::TestParamInfo<CasoABC>& caso) { return std::string(caso.param.nome); });

// Four products have minimum 5 and balances 0, 2, 5 and 9. Only those at or below the minimum are
// expected, ordered by ESTOQUE.
TEST_F(TRelatoriosEstoqueTest, BelowMinimumWithAndWithoutZeros)
{
    const int zerado = produto(QStringLiteral("Zerado"), {{"ESTOQUEMINIMO", moeda("5")}});
    const int baixo = produto(QStringLiteral("Baixo"), {{"ESTOQUEMINIMO", moeda("5")}});
    const int igual = produto(QStringLiteral("Igual"), {{"ESTOQUEMINIMO", moeda("5")}});
    const int folgado = produto(QStringLiteral("Folgado"), {{"ESTOQUEMINIMO", moeda("5")}});
    ajustar(zerado, "0");
    ajustar(baixo, "2");
    ajustar(igual, "5");
    ajustar(folgado, "9");

    relatorio.RelatorioEstoqueMinimo({}, {}, true, QStringLiteral("ESTOQUE"));
    EXPECT_EQ(coluna(QStringLiteral("Descrição")),
              (QStringList{QStringLiteral("Zerado"), QStringLiteral("Baixo"), QStringLiteral("Igual")}));
    EXPECT_EQ(coluna(QStringLiteral("Status")),
              (QStringList{QStringLiteral("ZERADO"), QStringLiteral("CRITICO"), QStringLiteral("ATENCAO")}));
    // Comprar is the minimum minus the balance: 5 - 0 = 5, 5 - 2 = 3 and 5 - 5 = 0.
    EXPECT_EQ(coluna(QStringLiteral("Comprar")), (QStringList{QStringLiteral("5,00"), QStringLiteral("3,00"), QStringLiteral("0,00")}));

    // With zeros excluded, the expected rows shrink to Baixo alone: both Zerado and Igual drop
    // out.
    relatorio.RelatorioEstoqueMinimo({}, {}, false, QStringLiteral("ESTOQUE"));
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), QStringList{QStringLiteral("Baixo")});
}

// Zero-balance products last moved 40, 30, 10 and 50 days ago, the last of them inactive, plus one
// product with stock 4 that moved 90 days ago.
TEST_F(TRelatoriosEstoqueTest, ZeroStockByDaysWithoutMovement)
{
    const int antigo = produto(QStringLiteral("Parado há 40 dias"));
    const int limite = produto(QStringLiteral("Parado há 30 dias"));
    const int recente = produto(QStringLiteral("Parado há 10 dias"));
    const int inativo = produto(QStringLiteral("Inativo parado"), {{"ATIVO", QStringLiteral("NAO")}});
    const int comEstoque = produto(QStringLiteral("Com estoque"));
    movimentar(antigo, T::tmAjuste, "0", "0", hoje.addDays(-40));
    movimentar(limite, T::tmAjuste, "0", "0", hoje.addDays(-30));
    movimentar(recente, T::tmAjuste, "0", "0", hoje.addDays(-10));
    movimentar(inativo, T::tmAjuste, "0", "0", hoje.addDays(-50));
    movimentar(comEstoque, T::tmAjuste, "4", "0", hoje.addDays(-90));

    // The 30-day limit is inclusive: 40 and 30 days qualify and 10 does not. The inactive product
    // is left out because inactive products are not included.
    relatorio.RelatorioProdutosZerados({}, {}, false, 30);
    EXPECT_EQ(coluna(QStringLiteral("Descrição")),
              (QStringList{QStringLiteral("Parado há 40 dias"), QStringLiteral("Parado há 30 dias")}));
    EXPECT_EQ(coluna(QStringLiteral("Status")), (QStringList{QStringLiteral("ZERADO"), QStringLiteral("ZERADO")}));

    // Including inactive products with 0 days lists every zero product, expected from the oldest
    // last movement to the newest; the stocked product stays out.
    relatorio.RelatorioProdutosZerados({}, {}, true, 0);
    EXPECT_EQ(coluna(QStringLiteral("Descrição")),
              (QStringList{QStringLiteral("Inativo parado"), QStringLiteral("Parado há 40 dias"),
                           QStringLiteral("Parado há 30 dias"), QStringLiteral("Parado há 10 dias")}));
}

// Five movements on consecutive days: 10 in, 3 out, an adjustment to 6, a transfer of 1 and a
// return of 2.
TEST_F(TRelatoriosEstoqueTest, MovementsAndHistoryNameTheTypesAndShowReturns)
{
    const int p = produto(QStringLiteral("Café"));
    movimentar(p, T::tmEntrada, "10", "5", hoje.addDays(-5), S::stCompra, QStringLiteral("LOJA"));
    movimentar(p, T::tmSaida, "3", "7", hoje.addDays(-4), S::stVenda, QStringLiteral("LOJA"));
    movimentar(p, T::tmAjuste, "6", "0", hoje.addDays(-3), S::stInventario);
    movimentar(p, T::tmTransferencia, "1", "0", hoje.addDays(-2), S::stTransferencia);
    // A return is stored marked cancelled; it moved the stock, and the reports show it.
    movimentar(p, T::tmEntrada, "2", "7", hoje.addDays(-1), S::stDevolucao);

    // 0 and empty strings mean no filter on product, type, subtype, user and place.
    relatorio.RelatorioMovimentacaoEstoque(hoje.addDays(-30), hoje, 0, {}, {}, 0, {});
    EXPECT_EQ(visualizador.shown().last().title,
              QStringLiteral("Movimentação de Estoque - %1 a %2")
                  .arg(hoje.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")), hoje.toString(QStringLiteral("dd/MM/yyyy"))));
    // The list is newest first, so the return leads and the first purchase entry comes last.
    const QStringList tipos{QStringLiteral("ENTRADA"), QStringLiteral("TRANSFERENCIA"), QStringLiteral("AJUSTE"),
                            QStringLiteral("SAIDA"), QStringLiteral("ENTRADA")};
    EXPECT_EQ(coluna(QStringLiteral("Tipo")), tipos);
    // Saldo Atual is the balance after each movement: 10, then 10 - 3 = 7, then the adjustment to
    // 6, then 6 - 1 = 5, then 5 + 2 = 7, shown here in the same newest-first order.
    EXPECT_EQ(coluna(QStringLiteral("Saldo Atual")),
              (QStringList{QStringLiteral("7,00"), QStringLiteral("5,00"), QStringLiteral("6,00"), QStringLiteral("7,00"),
                           QStringLiteral("10,00")}));

    // Product, type S, subtype VENDA, user 7 and place LOJA together leave only the sale exit.
    relatorio.RelatorioMovimentacaoEstoque(hoje.addDays(-30), hoje, p, QStringLiteral("S"), QStringLiteral("VENDA"), 7,
                                           QStringLiteral("LOJA"));
    EXPECT_EQ(coluna(QStringLiteral("Tipo")), QStringList{QStringLiteral("SAIDA")});
    // A range from 4 days back to 3 days back includes both end days.
    relatorio.RelatorioMovimentacaoEstoque(hoje.addDays(-4), hoje.addDays(-3), 0, {}, {}, 0, {});
    EXPECT_EQ(coluna(QStringLiteral("Tipo")), (QStringList{QStringLiteral("AJUSTE"), QStringLiteral("SAIDA")}));

    // The history lists the same five movements for the one product, and its title carries the
    // product's description.
    relatorio.RelatorioHistoricoProduto(p, hoje.addDays(-30), hoje, {});
    EXPECT_EQ(visualizador.shown().last().title, QStringLiteral("Histórico do Produto: Café"));
    EXPECT_EQ(coluna(QStringLiteral("Tipo")), tipos);
    // Type filter A keeps only the adjustment.
    relatorio.RelatorioHistoricoProduto(p, hoje.addDays(-30), hoje, QStringLiteral("A"));
    EXPECT_EQ(coluna(QStringLiteral("Tipo")), QStringList{QStringLiteral("AJUSTE")});
}

// The physical count and difference columns are printed for filling in by hand; the test checks
// only the system balance's value.
TEST_F(TRelatoriosEstoqueTest, InventoryPrintsTheCountingColumnsBlank)
{
    const int p = produto(QStringLiteral("Sabão"), {{"LOCAL_ESTOQUE", QStringLiteral("A1")}, {"LOTE", QStringLiteral("L-77")},
                                                    {"DT_VALIDADE", QVariant::fromValue(TDateTime::fromDate(QDate(2026, 1, 31)))}});
    const int zero = produto(QStringLiteral("Sem estoque"));
    ajustar(p, "8");
    ajustar(zero, "0");
    // The last argument, true, keeps only products with stock, so the zero one is dropped.
    relatorio.RelatorioInventario({}, {}, {}, true);
    ASSERT_EQ(linhas().size(), 1);
    const auto linha = linhas().first();
    EXPECT_EQ(linha.value(QStringLiteral("Lote")).toString(), QStringLiteral("L-77"));
    EXPECT_EQ(linha.value(QStringLiteral("Validade")).toDate(), QDate(2026, 1, 31));
    EXPECT_EQ(linha.value(QStringLiteral("Sistema")).value<Currency>(), dinheiro("8"));
    // Captions are checked on the first rendered page's text, where the counting columns appear
    // even though no value is read from them.
    const QStringList pagina = visualizador.shown().last().pages.first();
    for (const char* legenda : {"Código", "Referência", "Descrição", "UN", "Local", "Lote", "Validade", "Sistema",
                                "Físico", "Diferença"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(legenda))) << legenda;

    // With false, the zero-stock product is listed again alongside Sabão.
    relatorio.RelatorioInventario({}, {}, {}, false);
    // By place, then description: a product without a place comes first.
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{QStringLiteral("Sem estoque"), QStringLiteral("Sabão")}));
}

// With no products or movements, each report shows exactly its own message and leaves no current
// report. This includes the history with an unknown product and with product 0.
TEST_F(TRelatoriosEstoqueTest, EachReportSaysWhenItFindsNothing)
{
    const QDate inicio = hoje.addDays(-30);
    const std::pair<std::function<void()>, const char*> casos[] = {
        {[&] { relatorio.RelatorioPosicaoEstoque(hoje, {}, {}, {}, {}, 2, {}); },
         "Nenhum registro encontrado para os filtros informados!"},
        {[&] { relatorio.RelatorioMovimentacaoEstoque(inicio, hoje, 0, {}, {}, 0, {}); },
         "Nenhuma movimentação encontrada para os filtros informados!"},
        {[&] { relatorio.RelatorioEstoqueMinimo({}, {}, true, {}); }, "Nenhum produto abaixo do estoque mínimo!"},
        {[&] { relatorio.RelatorioInventario({}, {}, {}, false); }, "Nenhum produto encontrado para inventário!"},
        {[&] { relatorio.RelatorioCurvaABC(inicio, hoje, {}, QStringLiteral("VALOR")); },
         "Nenhuma movimentação encontrada para análise de Curva ABC!"},
        {[&] { relatorio.RelatorioProdutosZerados({}, {}, true, 0); }, "Nenhum produto zerado encontrado!"},
        {[&] { relatorio.RelatorioHistoricoProduto(99, inicio, hoje, {}); },
         "Nenhuma movimentação encontrada para este produto!"},
        {[&] { relatorio.RelatorioHistoricoProduto(0, inicio, hoje, {}); }, "Informe o código do produto!"},
    };
    // tela is cleared for each case, so each message is compared on its own.
    for (const auto& [executar, texto] : casos) {
        SCOPED_TRACE(texto);
        tela.clear();
        executar();
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(texto)});
        EXPECT_EQ(relatorio.RelatorioAtual(), nullptr);
    }
    // No report reached the previewer in any case.
    EXPECT_TRUE(visualizador.shown().isEmpty());

    tela.clear();
    // Exporting without a current report only shows a message and writes nothing; the PDF path is
    // then checked to be absent.
    relatorio.ExportarPDF(QDir::temp().filePath(QStringLiteral("nada.pdf")));
    relatorio.ExportarExcel(QDir::temp().filePath(QStringLiteral("nada.xlsx")));
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Nenhum relatório foi gerado ainda!"),
                                        QStringLiteral("Nenhum relatório foi gerado ainda!")}));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(QStringLiteral("nada.pdf"))));
}

// A non-numeric group makes the report fail: the error is shown with its prefix, and the exception
// still reaches the caller.
TEST_F(TRelatoriosEstoqueTest, AFailureIsShownAndRaisedAgain)
{
    ajustar(produto(QStringLiteral("Um")), "1");
    EXPECT_THROW(relatorio.RelatorioPosicaoEstoque(hoje, QStringLiteral("abc"), {}, {}, {}, 2, {}), std::exception);
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Erro ao gerar relatório: Grupo inválido: abc")});

    relatorio.RelatorioPosicaoEstoque(hoje, {}, {}, {}, {}, 2, {});
    tela.clear();
    // A folder that does not exist makes the PDF export fail the same way, with one message under
    // the PDF prefix.
    EXPECT_THROW(relatorio.ExportarPDF(QStringLiteral("/pasta-que-nao-existe/x.pdf")), std::exception);
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().first().startsWith(QStringLiteral("Erro ao exportar PDF: "))) << mensagens().first().toStdString();
}

// The progress callback given to the constructor receives these steps, in order, for an inventory
// report that finds a row.
TEST_F(TRelatoriosEstoqueTest, ProgressStepsInOrder)
{
    ajustar(produto(QStringLiteral("Um")), "1");
    QList<int> passos;
    TRelatoriosEstoque comProgresso(dm.DBConexao, 1, [&](int p) { passos.append(p); });
    comProgresso.RelatorioInventario({}, {}, {}, true);
    EXPECT_EQ(passos, (QList<int>{10, 30, 60, 80, 100}));
}

// "Posição de Estoque" on a past date shows each product's balance at the end of that day, read
// from the movements the stock service wrote, with its value and status; today it shows the
// current balance.
class TodaVendaContadaSaldo : public TRelatoriosEstoqueTest
{
};

// Arroz: 10 in on the 21st, 3 out on the 26th, 5 in on the 29th. Feijão: 4 in on the 29th.
// Sal: never moved. The clock reads the 31st.
TEST_F(TodaVendaContadaSaldo, PositionOnADateIsTheBalanceAtTheEndOfThatDay)
{
    // Arroz has minimum 8 and cost 2, Feijão has cost 3, and Sal never moves.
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
    // Before any movement, every balance is 0 and ZERADO. After the exit, Arroz is 10 - 3 = 7,
    // worth 7 × 2 = 14, and below its minimum of 8, so CRITICO. A day without movement repeats the
    // previous balance. After the last entries, Arroz is 12, worth 24, and Feijão is 4, worth 4 ×
    // 3 = 12. The clock's own day matches the current balance.
    const Caso casos[] = {
        {QDate(2025, 7, 20), {"0,00", "0,00", "0,00"}, {"0,00", "0,00", "0,00"}, {"ZERADO", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 21), {"10,00", "0,00", "0,00"}, {"20,00", "0,00", "0,00"}, {"NORMAL", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 26), {"7,00", "0,00", "0,00"}, {"14,00", "0,00", "0,00"}, {"CRITICO", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 28), {"7,00", "0,00", "0,00"}, {"14,00", "0,00", "0,00"}, {"CRITICO", "ZERADO", "ZERADO"}},
        {QDate(2025, 7, 29), {"12,00", "4,00", "0,00"}, {"24,00", "12,00", "0,00"}, {"NORMAL", "NORMAL", "ZERADO"}},
        {QDate(2025, 7, 31), {"12,00", "4,00", "0,00"}, {"24,00", "12,00", "0,00"}, {"NORMAL", "NORMAL", "ZERADO"}},
    };
    // The previewer is cleared for each date, so exactly one report is read each time.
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
    // On a day when the balances are 12, 4 and 0, the expected order is Arroz, Feijão, Sal.
    EXPECT_EQ(coluna(QStringLiteral("Descrição")), (QStringList{"Arroz", "Feijão", "Sal"}));
    relatorio.RelatorioPosicaoEstoque(QDate(2025, 7, 21), {}, {}, {}, {}, 2, QStringLiteral("ESTOQUE"));
    // With balances 10, 0 and 0, Arroz is expected first; the order of the two zeros is left
    // unchecked.
    EXPECT_EQ(coluna(QStringLiteral("Descrição")).first(), QStringLiteral("Arroz"));
}

} // namespace
