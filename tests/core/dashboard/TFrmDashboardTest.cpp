/*
 * Checks that the dashboard window fills its cards, financial boxes and four charts from the
 * active company's rows only, and gets the rest right. The fixture seeds three companies, builds
 * the window through criar, and reads labels and chart series back by object name through texto,
 * grafico, fatias and pontos. The tests also cover: periods fixed when the window is created,
 * series refreshed in place on a reload and after a reconnect, an empty company drawn empty, one
 * failing query reported while the rest still loads, and the currency format.
 */
#include "core/dashboard/TFrmDashboard.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

#include "core/dashboard/TdmDashboard.h"
#include "tests/support/HistoricoCaixa.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestSessoes.h"

namespace {

// Two companies with purchases, sales, products, receivables, payables and tills in January
// 2026 and December 2025, a third without any row; the clock stands on 15/01/2026.
class Dashboard : public TestSessoes
{
protected:
    void SetUp() override
    {
        // The clock is set before any row or window exists, so the current month is January 2026
        // and the previous one is December 2025 for every test of this fixture.
        relogio.set(QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
        inserirEmpresa(1, QStringLiteral("MERCADO UM"));
        inserirEmpresa(2, QStringLiteral("MERCADO DOIS"));
        inserirEmpresa(3, QStringLiteral("MERCADO VAZIO"));

        // Purchases: the last day's afternoon counts; one not posted to stock does not.
        compra(1, "2026-01-10 08:00", "100.00", "SIM");
        // 31/01 at 15:30 still falls in January, so company 1's current purchases are 100 + 50 =
        // 150; the 999 with "NAO" and company 2's 5000 stay out, and December shows 70.
        compra(1, "2026-01-31 15:30", "50.00", "SIM");
        compra(1, "2026-01-12 10:00", "999.00", "NAO");
        compra(1, "2025-12-20 10:00", "70.00", "SIM");
        compra(2, "2026-01-10 08:00", "5000.00", "SIM");

        // Active company 1 products are ARROZ and FEIJAO, which gives the "2 Produto(s)" card;
        // only ARROZ has a negative balance, which gives "1 Produto(s)" of stock errors. SAL is
        // inactive and CAFE belongs to company 2.
        produto(1, 1, "ARROZ", "SIM", "-2");
        produto(2, 1, "FEIJAO", "SIM", "5");
        produto(3, 1, "SAL", "NAO", "1");
        produto(4, 2, "CAFE", "SIM", "-1");

        // Sales: closed, invoiced and transmitted outgoing ones count.
        venda(1, 1, "2026-01-05", "FATURADO", "SAIDA", "200.00", {{1, "3"}, {2, "1"}});
        // Counted January sales of company 1 are 200 + 300 on day 5 and 40 on day 14, totalling
        // 540. The open 1000, the ENTRADA 700 and company 2's 9999 stay out.
        venda(2, 1, "2026-01-05", "TRANSMITIDO", "SAIDA", "300.00", {{2, "5"}});
        venda(3, 1, "2026-01-14", "FECHADO", "SAIDA", "40.00", {{1, "10"}});
        venda(4, 1, "2026-01-14", "ABERTO", "SAIDA", "1000.00", {{1, "50"}});
        venda(5, 1, "2026-01-14", "FATURADO", "ENTRADA", "700.00", {{1, "60"}});
        venda(6, 1, "2025-12-03", "FATURADO", "SAIDA", "80.00", {{2, "7"}});
        venda(7, 2, "2026-01-05", "FATURADO", "SAIDA", "9999.00", {{4, "100"}});

        // For company 1, due today is 100; the rest of the month is 100 + 200 + 50 = 350; overdue
        // is 50 + 30 = 80. The settled 999 and company 2's 777 never count.
        conta("FIN_CTARECEBER", 1, "2026-01-15", "100.00", "NAO");
        conta("FIN_CTARECEBER", 1, "2026-01-20", "200.00", "NAO");
        conta("FIN_CTARECEBER", 1, "2026-01-10", "50.00", "NAO");
        conta("FIN_CTARECEBER", 1, "2025-12-10", "30.00", "NAO");
        conta("FIN_CTARECEBER", 1, "2026-01-15", "999.00", "SIM");
        conta("FIN_CTARECEBER", 2, "2026-01-15", "777.00", "NAO");
        // Company 1's only payable is due today, so today and the rest of the month both show
        // 1234,56 and nothing is overdue. Company 2's overdue 88 must not appear.
        conta("FIN_CTAPAGAR", 1, "2026-01-15", "1234.56", "NAO");
        conta("FIN_CTAPAGAR", 2, "2026-01-02", "88.00", "NAO");

        // Tills: one open and one closed of company 1, one open of company 2.
        caixa(1, 1, "ABERTO");
        caixa(2, 1, "FECHADO");
        caixa(3, 2, "ABERTO");
        // These credits on open till 1 give the payment-kind slices and sum to 305. Adding the
        // December 11 gives the 316 of the entries half-pie.
        const char* especies[][2] = {{"DINHEIRO", "100"}, {"C-CREDITO", "60"}, {"C-DEBITO", "50"}, {"PRAZO", "40"},
                                     {"CHEQUE", "30"},    {"PIX", "20"},       {"VALE", "5"}};
        for (const auto& [especie, valor] : especies)
            movimento(1, 1, "2026-01-15", especie, "CREDITO", valor);
        // The only debit, so the exits half-pie shows TOTAL=20.
        movimento(1, 1, "2026-01-15", "DINHEIRO", "DEBITO", "20");
        // Reversed, so it is left out of both pies.
        movimento(1, 1, "2026-01-15", "DINHEIRO", "CREDITO", "999", "ATIVO", "SIM");
        movimento(1, 1, "2026-01-15", "DINHEIRO", "CREDITO", "888", "CANCELADO", "NAO");
        // Outside January, so it is missing from the payment kinds but included in the entry
        // total, which covers every date.
        movimento(1, 1, "2025-12-30", "DINHEIRO", "CREDITO", "11");
        // Till 2 is closed and till 3 belongs to company 2, so neither 500 nor 4000 reaches any
        // chart.
        movimento(2, 1, "2026-01-15", "DINHEIRO", "CREDITO", "500");
        movimento(3, 2, "2026-01-15", "DINHEIRO", "CREDITO", "4000");

        // Set after seeding and before any window; a test that wants another company switches it
        // before calling criar.
        empresa.DefinirEmpresaAtiva(1);
    }

    // Dates and amounts travel as text and are cast in SQL to TIMESTAMP and NUMERIC(18,4).
    void compra(int empresaCompra, const char* data, const char* total, const char* atualizado)
    {
        executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ATUALIZADO) VALUES (:E, CAST(:D AS "
                                "TIMESTAMP), CAST(:T AS NUMERIC(18,4)), :A)"),
                 {{"E", empresaCompra}, {"D", QString::fromLatin1(data)}, {"T", QString::fromLatin1(total)},
                  {"A", QString::fromLatin1(atualizado)}});
    }
    void produto(int codigo, int empresaProduto, const char* descricao, const char* ativo, const char* saldo)
    {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ATIVO, "
                                "PERMITE_ESTOQUE_NEGATIVO, ESTOQUESALDO) VALUES (:C, :E, :R, :D, :A, 'SIM', "
                                "CAST(:S AS NUMERIC(18,4)))"),
                 {{"C", codigo}, {"E", empresaProduto}, {"R", QStringLiteral("REF%1").arg(codigo)},
                  {"D", QString::fromLatin1(descricao)}, {"A", QString::fromLatin1(ativo)},
                  {"S", QString::fromLatin1(saldo)}});
    }
    // The sale is inserted as ABERTO, its items are added, then SituacaoDeTeste::Levar moves it to
    // the target state. The state also chooses TIPO_NF: FECHADO gives NFE, TRANSMITIDO gives NFCE,
    // anything else gives PDV. NFE_TRANSMITIDO is "NAO" only for PDV.
    void venda(int codigo, int empresaVenda, const char* emissao, const char* status, const char* operacao,
               const char* total, std::initializer_list<std::pair<int, const char*>> itens)
    {
        // The columns the program writes with each state: a non-fiscal sale invoiced with nothing
        // sent, an NFC-e transmitted, an NF-e closed (authorised).
        const QString estado = QString::fromLatin1(status);
        const QString tipo = estado == u"FECHADO" ? QStringLiteral("NFE")
                             : estado == u"TRANSMITIDO" ? QStringLiteral("NFCE")
                                                        : QStringLiteral("PDV");
        const QString enviado = tipo == u"PDV" ? QStringLiteral("NAO") : QStringLiteral("SIM");
        // Its items are rung up while it is open, then it takes its state.
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, TOTAL_NF, TIPO_NF, "
                                "NFE_TRANSMITIDO) VALUES (:C, :E, CAST(:D AS DATE), 'ABERTO', :O, "
                                "CAST(:T AS NUMERIC(18,4)), :TIPO, :ENVIADO)"),
                 {{"C", codigo}, {"E", empresaVenda}, {"D", QString::fromLatin1(emissao)},
                  {"O", QString::fromLatin1(operacao)},
                  {"T", QString::fromLatin1(total)}, {"TIPO", tipo}, {"ENVIADO", enviado}});
        // Item numbers start at 1 for each sale because of the pre-increment below.
        int item = 0;
        for (const auto& [produtoItem, quantidade] : itens)
            executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE) VALUES "
                                    "(:C, :I, :E, :P, CAST(:Q AS NUMERIC(18,4)))"),
                     {{"C", codigo}, {"I", ++item}, {"E", empresaVenda}, {"P", produtoItem},
                      {"Q", QString::fromLatin1(quantidade)}});
        // Through the program's moves: an NF-e is closed with its authorisation.
        SituacaoDeTeste::TColunas colunas{{QStringLiteral("STATUS"), estado, {}}};
        // Only the NFE case also sets situation code 100 alongside the new STATUS.
        if (tipo == u"NFE")
            colunas.append({QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}});
        SituacaoDeTeste::Levar(dm.DBConexao, codigo, colunas);
    }
    // The table name is spliced into the SQL with arg, so only FIN_CTARECEBER or FIN_CTAPAGAR make
    // sense. VALOR and VALOR_SALDO both take the same amount.
    void conta(const char* tabela, int empresaConta, const char* vencimento, const char* saldo, const char* quitado)
    {
        executar(QStringLiteral("INSERT INTO %1 (EMPRESA, VENCIMENTO, VALOR, VALOR_SALDO, QUITADO) VALUES (:E, "
                                "CAST(:V AS DATE), CAST(:S AS NUMERIC(18,4)), CAST(:S AS NUMERIC(18,4)), :Q)")
                     .arg(QLatin1String(tabela)),
                 {{"E", empresaConta}, {"V", QString::fromLatin1(vencimento)}, {"S", QString::fromLatin1(saldo)},
                  {"Q", QString::fromLatin1(quitado)}});
    }
    void caixa(int id, int empresaCaixa, const char* status)
    {
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, STATUS, NOME_TERMINAL) VALUES (:I, :E, :S, 'CX')"),
                 {{"I", id}, {"E", empresaCaixa}, {"S", QString::fromLatin1(status)}});
    }
    // DC decides which column gets the amount: a "CREDITO" fills VLR_CREDITO and writes 0 in
    // VLR_DEBITO, any other value does the opposite. Every movement is tied to sale 1.
    void movimento(int idCaixa, int empresaMovimento, const char* data, const char* especie, const char* dc,
                   const char* valor, const char* status = "ATIVO", const char* estornado = "NAO")
    {
        const bool credito = QLatin1String(dc) == QLatin1String("CREDITO");
        // A sale's payment, as the sale's posting writes it (with the sale's code), while its
        // register was open.
        GravarComCaixaAberto(dm.DBConexao, idCaixa, [&] {
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, ESPECIE, DC, VLR_CREDITO, "
                                    "VLR_DEBITO, STATUS_MOVIMENTO, ESTORNADO, ID_VENDA) VALUES (:I, :E, CAST(:D AS DATE), "
                                    ":ES, :DC, CAST(:C AS NUMERIC(18,4)), CAST(:B AS NUMERIC(18,4)), :S, :X, 1)"),
                     {{"I", idCaixa}, {"E", empresaMovimento}, {"D", QString::fromLatin1(data)},
                      {"ES", QString::fromLatin1(especie)}, {"DC", QString::fromLatin1(dc)},
                      {"C", credito ? QString::fromLatin1(valor) : QStringLiteral("0")},
                      {"B", credito ? QStringLiteral("0") : QString::fromLatin1(valor)},
                      {"S", QString::fromLatin1(status)}, {"X", QString::fromLatin1(estornado)}});
        });
    }

    // Resetting FJanela destroys any window built earlier in the same test before the new one
    // replaces it. The fixed size makes the grabbed picture always the same dimensions.
    TFrmDashboard& criar()
    {
        FJanela.reset(CriarFormulario<TFrmDashboard>(nullptr));
        FJanela->resize(1280, 820);
        return *FJanela;
    }
    // A missing label yields "<sem name>" instead of crashing, so the failed comparison shows
    // which object name was not found.
    QString texto(const char* nome) const
    {
        auto* rotulo = FJanela->findChild<QLabel*>(QString::fromLatin1(nome));
        return rotulo ? rotulo->text() : QStringLiteral("<sem %1>").arg(QLatin1String(nome));
    }
    // Returns nullptr when no chart view has that object name.
    QChart* grafico(const char* nome) const
    {
        auto* vista = FJanela->findChild<QChartView*>(QString::fromLatin1(nome));
        return vista ? vista->chart() : nullptr;
    }
    // "label=value" of each slice of a pie series.
    static QStringList fatias(QAbstractSeries* serie)
    {
        QStringList r;
        for (QPieSlice* fatia : static_cast<QPieSeries*>(serie)->slices())
            r.append(fatia->label() + QLatin1Char('=') + QString::number(fatia->value()));
        return r;
    }
    // Each point becomes "x:y" via QString::arg on doubles, so day 5 with 500 prints as "5:500".
    // The cast assumes a line series.
    static QStringList pontos(QAbstractSeries* serie)
    {
        QStringList r;
        for (const QPointF& p : static_cast<QLineSeries*>(serie)->points())
            r.append(QStringLiteral("%1:%2").arg(p.x()).arg(p.y()));
        return r;
    }

    // Built on the base fixture's connection. Members are destroyed in reverse order, so FJanela
    // goes before dmDash.
    TdmDashboard dmDash{dm.DBConexao};
    std::unique_ptr<TFrmDashboard> FJanela;
};

// Creation fixes both month ranges. A later refresh after the clock moves to February keeps
// January and December and the same 540.
TEST_F(Dashboard, PeriodosFixosNaCriacaoMesmoDepoisDaViradaDoMes)
{
    TFrmDashboard& janela = criar();
    const QStringList esperados{QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"),
                                QStringLiteral("01/12/2025"), QStringLiteral("31/12/2025")};
    const auto periodos = [&] {
        return QStringList{janela.maskInicio, janela.maskFim, janela.MaskInicio2, janela.MaskFim2};
    };
    EXPECT_EQ(periodos(), esperados);
    EXPECT_EQ((QStringList{janela.MaskInicio3, janela.MaskFim3, janela.MaskInicio4, janela.MaskFim4}), esperados);
    EXPECT_EQ(texto("cardVendaAtualValor"), QStringLiteral("R$ 540,00"));

    relogio.set(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    janela.AtualizarGrafico();
    EXPECT_EQ(periodos(), esperados);
    EXPECT_EQ(texto("cardVendaAtualValor"), QStringLiteral("R$ 540,00"));
    // Two loads are expected: the one made while creating the window and this explicit refresh.
    EXPECT_EQ(janela.QuantidadeAtualizacoes(), 2);
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(Dashboard, TodosOsNumerosSaoDaEmpresaAtiva)
{
    criar();
    const QStringList cards{texto("cardCompraAtualValor"),     texto("cardCompraAnteriorValor"),
                            texto("cardVendaAtualValor"),      texto("cardVendaAnteriorValor"),
                            texto("cardItensCadastradosValor"), texto("cardErrosEstoqueValor")};
    // Worked from the seed: 150 and 70 purchases, 540 and 80 sales, 2 active products, 1 with
    // negative stock.
    EXPECT_EQ(cards, (QStringList{QStringLiteral("R$ 150,00"), QStringLiteral("R$ 70,00"), QStringLiteral("R$ 540,00"),
                                  QStringLiteral("R$ 80,00"), QStringLiteral("2 Produto(s)"),
                                  QStringLiteral("1 Produto(s)")}));

    // A receivable due today counts today and in the rest of the month; the overdue ones of
    // this month too. Payables of company 2 never show.
    EXPECT_EQ(texto("boxReceberHojeValor"), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(texto("boxReceberHojeRestante"), QStringLiteral("Restante do mês: R$ 350,00"));
    EXPECT_EQ(texto("boxRecebimentosAtrasoValor"), QStringLiteral("R$ 80,00"));
    EXPECT_EQ(texto("boxPagarHojeValor"), QStringLiteral("R$ 1.234,56"));
    EXPECT_EQ(texto("boxPagarHojeRestante"), QStringLiteral("Restante do mês: R$ 1.234,56"));
    EXPECT_EQ(texto("boxPagamentosAtrasoValor"), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(FJanela->DadosFinanceiros().RestanteReceber, Currency(350));

    QChart* linhas = grafico("GraficoLine");
    ASSERT_NE(linhas, nullptr);
    ASSERT_EQ(linhas->series().size(), 2);
    EXPECT_EQ(linhas->series().at(0)->name(), QStringLiteral("Vendas - Mês Atual"));
    // January points are day 5 with 200 + 300 = 500 and day 14 with 40. The December series has
    // day 3 with 80.
    EXPECT_EQ(pontos(linhas->series().at(0)), (QStringList{QStringLiteral("5:500"), QStringLiteral("14:40")}));
    EXPECT_EQ(linhas->series().at(1)->name(), QStringLiteral("Vendas - Mês Anterior"));
    EXPECT_EQ(pontos(linhas->series().at(1)), QStringList{QStringLiteral("3:80")});

    // Best sellers: the items of this month's sales in force, the closed NF-e's included.
    QChart* barras = grafico("ProdutosMaisVendidos");
    ASSERT_NE(barras, nullptr);
    EXPECT_EQ(barras->title(), QStringLiteral("10 Produto mais Vendidos"));
    auto* serie = static_cast<QHorizontalBarSeries*>(barras->series().constFirst());
    QBarSet* conjunto = serie->barSets().constFirst();
    EXPECT_EQ(conjunto->label(), QStringLiteral("10 Produto mais Vendidos"));
    auto* categorias = static_cast<QBarCategoryAxis*>(barras->axes(Qt::Vertical).constFirst());
    // The best seller on top: the axis lists from the bottom.
    EXPECT_EQ(categorias->categories(), (QStringList{QStringLiteral("FEIJAO"), QStringLiteral("ARROZ")}));
    ASSERT_EQ(conjunto->count(), 2);
    EXPECT_EQ(conjunto->at(0), 6);
    EXPECT_EQ(conjunto->at(1), 13);

    // The open till of the company: movements in force and not reversed, this month's period for
    // the payment kinds, every date for the entries and exits.
    QChart* formas = grafico("FormaPagamento");
    ASSERT_NE(formas, nullptr);
    // The VALE slice has an empty label, so it prints as "=5".
    EXPECT_EQ(fatias(formas->series().constFirst()),
              (QStringList{QStringLiteral("Dinheiro=100"), QStringLiteral("Cartão de Credito=60"),
                           QStringLiteral("Cartão de Debito=50"), QStringLiteral("Prazo=40"), QStringLiteral("Cheque=30"),
                           QStringLiteral("PIX=20"), QStringLiteral("=5")}));
    QChart* semicirculo = grafico("GraficoPie");
    ASSERT_NE(semicirculo, nullptr);
    EXPECT_EQ(semicirculo->title(), QStringLiteral("Caixa em Aberto - Entrada/Saída"));
    EXPECT_EQ(semicirculo->backgroundBrush().color(), QColor(0x11, 0x11, 0x11));
    ASSERT_EQ(semicirculo->series().size(), 2);
    EXPECT_EQ(fatias(semicirculo->series().at(0)), QStringList{QStringLiteral("TOTAL=316")});
    EXPECT_EQ(fatias(semicirculo->series().at(1)), QStringList{QStringLiteral("TOTAL=20")});
    EXPECT_EQ(static_cast<QPieSeries*>(semicirculo->series().at(0))->slices().constFirst()->color(), QColor(82, 115, 233));
    EXPECT_TRUE(tela.messages().isEmpty());

    // The tab as a picture, for a look.
    QDir().mkpath(QStringLiteral(ZAVO_BINARY_DIR "/test-output"));
    EXPECT_TRUE(FJanela->grab().save(QStringLiteral(ZAVO_BINARY_DIR "/test-output/dashboard.png")));
}

// A refresh must update the existing series object rather than create a new one, so the pointer
// kept in antes still shows the new total.
TEST_F(Dashboard, UmaRecargaAtualizaAsSeriesNoLugar)
{
    TFrmDashboard& janela = criar();
    QAbstractSeries* antes = grafico("FormaPagamento")->series().constFirst();
    movimento(1, 1, "2026-01-15", "PIX", "CREDITO", "200");
    janela.AtualizarGrafico();
    ASSERT_EQ(grafico("FormaPagamento")->series().constFirst(), antes);
    // The existing PIX 20 plus the new 200 gives 220.
    EXPECT_EQ(fatias(antes).constFirst(), QStringLiteral("PIX=220"));

    // The connection closed and opened again, as a backup does: the queries prepare again.
    const ConnectionParams params = dm.DBConexao.params();
    dm.DBConexao.close();
    dm.DBConexao.open(params);
    janela.AtualizarGrafico();
    // Unchanged at 220, showing the refresh still works on the reopened connection.
    EXPECT_EQ(fatias(antes).constFirst(), QStringLiteral("PIX=220"));
    EXPECT_EQ(texto("cardVendaAtualValor"), QStringLiteral("R$ 540,00"));
    EXPECT_TRUE(tela.messages().isEmpty());
}

// Company 3 has no rows at all, so every amount shows zero, every series is empty and the bar set
// has no values.
TEST_F(Dashboard, MesVazioDesenhadoVazio)
{
    empresa.DefinirEmpresaAtiva(3);
    criar();
    for (const char* nome : {"cardCompraAtualValor", "cardCompraAnteriorValor", "cardVendaAtualValor",
                             "cardVendaAnteriorValor", "boxReceberHojeValor", "boxPagarHojeValor",
                             "boxRecebimentosAtrasoValor", "boxPagamentosAtrasoValor"})
        EXPECT_EQ(texto(nome), QStringLiteral("R$ 0,00")) << nome;
    EXPECT_EQ(texto("boxReceberHojeRestante"), QStringLiteral("Restante do mês: R$ 0,00"));
    EXPECT_EQ(texto("cardItensCadastradosValor"), QStringLiteral("0 Produto(s)"));
    for (QAbstractSeries* serie : grafico("GraficoLine")->series())
        EXPECT_TRUE(static_cast<QLineSeries*>(serie)->points().isEmpty());
    EXPECT_TRUE(fatias(grafico("FormaPagamento")->series().constFirst()).isEmpty());
    for (QAbstractSeries* serie : grafico("GraficoPie")->series())
        EXPECT_TRUE(fatias(serie).isEmpty());
    EXPECT_EQ(static_cast<QHorizontalBarSeries*>(grafico("ProdutosMaisVendidos")->series().constFirst())
                  ->barSets()
                  .constFirst()
                  ->count(),
              0);
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(Dashboard, ConsultaQueFalhaMostraSeuPassoEAPaginaSaiMesmoAssim)
{
    // The payment-kind query is replaced before the window exists, so the very first load meets a
    // statement the database refuses.
    dmDash.QryFormaPagamento.setSql(QStringLiteral("SELECT NAO_EXISTE FROM CAIXA WHERE EMPRESA = :EMPRESA"));
    criar();
    // Exactly one message is expected, naming the step CarregarDadosGraficos. The cards, boxes and
    // line chart checked below must still come out as in the full scenario.
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().constFirst().text.startsWith(QStringLiteral("Erro no dashboard (CarregarDadosGraficos): ")))
        << tela.messages().constFirst().text.toStdString();
    EXPECT_EQ(tela.messages().constFirst().iconKind, QStringLiteral("information"));
    EXPECT_EQ(texto("cardVendaAtualValor"), QStringLiteral("R$ 540,00"));
    EXPECT_EQ(texto("boxReceberHojeValor"), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(pontos(grafico("GraficoLine")->series().at(0)).size(), 2);
}

TEST(FormatarMoeda, ComMilharEDuasCasas)
{
    // Raw values carry four decimals: 12345600 is 1234,5600 and prints as 1.234,56. Raw 50 is
    // 0,0050, which is expected to round up to 0,01. Dots group thousands and a comma separates
    // two decimals.
    const std::pair<Currency, const char*> casos[] = {
        {Currency::fromRaw(12345600), "R$ 1.234,56"}, {Currency(), "R$ 0,00"}, {Currency::fromRaw(50), "R$ 0,01"},
        {Currency(1000000), "R$ 1.000.000,00"}};
    for (const auto& [valor, texto] : casos)
        EXPECT_EQ(TFrmDashboard::FormatarMoeda(valor), QString::fromUtf8(texto));
}

} // namespace
