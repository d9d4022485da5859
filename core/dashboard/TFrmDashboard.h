#pragma once

// The first tab of the main window: the active company's purchases and sales of this month and
// the month before, its product counts, receivables and payables due, its open tills, payment
// kinds, best sellers and daily sales. Six cards and a financial block on a 12-column grid, and
// four charts; a refresh reads every figure again for the periods fixed at creation and updates
// the widgets and series in place.

#include <vector>

#include <QDate>

#include "core/TfrmUniversal.h"
#include "platform/money/Currency.h"

class QChart;
class QChartView;
class QFrame;
class QGridLayout;
class QLabel;

// The financial block's figures; all zero before each load.
struct TDadosFinanceiros
{
    Currency ReceberHoje;
    Currency PagarHoje;
    Currency RestanteReceber;
    Currency RestantePagar;
    Currency RecebimentosAtraso;
    Currency PagamentosAtraso;
};

// The cards' figures.
struct TDadosCards
{
    Currency CompraAtual;
    Currency CompraAnterior;
    Currency VendaAtual;
    Currency VendaAnterior;
    int ItensCadastrados = 0;
    int ItensNegativos = 0;
};

// What the charts draw, read from their queries.
struct TDadosGraficos
{
    struct Dia
    {
        int DATA = 0;
        Currency VALOR;
    };
    struct Produto
    {
        int ID_PRODUTO = 0;
        QString NOME_PRODUTO;
        Currency QTD_VENDIDO;
    };
    struct Forma
    {
        QString MOVIMENTO;
        Currency ENTRADA;
    };
    std::vector<Dia> VendasMesAtual;
    std::vector<Dia> VendasMesAnterior;
    std::vector<Produto> ProdutosMaisVendidos;
    std::vector<Forma> FormasPagamento;
    QString MovimentoEntrada;
    Currency EntradaCaixa;
    QString MovimentoSaida;
    Currency SaidaCaixa;
};

class TFrmDashboard : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmDashboard(QWidget* AOwner);

    // The base window's creation, then the periods and the first load. Shadows the base's (the
    // factory creates the window by its own type).
    void FormCreate();

    // Reloads all figures (GeraDados) and shows them; never raises.
    void AtualizarGrafico();
    // Cards, chart data and financial figures, in that order; a failing step ends this step.
    void GeraDados();
    void CarregarCards();
    // A failure shows its own message and ends only this step.
    void CarregarDadosGraficos();
    void CarregarFinanceiro();
    // The six financial totals from their queries, each 0 when its query is closed or null.
    void AtualizarValores();
    // The four periods from today: this month and the month before (first and last day).
    void PreencherPeriodos();
    // Writes the financial figures into the financial block.
    void MontarFinanceiro();
    // "R$ #,##0.00": "R$ 1.234,56".
    [[nodiscard]] static QString FormatarMoeda(Currency AValor);

    [[nodiscard]] const TDadosFinanceiros& DadosFinanceiros() const { return FDadosFinanceiros; }
    [[nodiscard]] const TDadosCards& DadosCards() const { return FCards; }
    [[nodiscard]] const TDadosGraficos& DadosGraficos() const { return FGraficos; }
    [[nodiscard]] int QuantidadeAtualizacoes() const { return FAtualizacoes; }

    // The periods as the regional date text (dd/mm/yyyy): purchases of this month and of the
    // month before, sales of this month and of the month before.
    QString maskInicio;
    QString maskFim;
    QString MaskInicio2;
    QString MaskFim2;
    QString MaskInicio3;
    QString MaskFim3;
    QString MaskInicio4;
    QString MaskFim4;

protected:
    void AposConfigurar() override;

private:
    void CriarInterface();
    QFrame* CriarCard(const QString& ANome, const QString& ATitulo, const QString& ARodape, bool APrimario,
                      QLabel*& AValor);
    QFrame* CriarFinanceiro();
    QChartView* CriarGrafico(const QString& ANome, QChart* AGrafico);
    void CriarGraficos();
    void MostrarCards();
    void MostrarGraficos();
    void ExibirErro(const QString& ALocal, const std::exception& AErro) const;
    [[nodiscard]] int Empresa() const;

    TDadosFinanceiros FDadosFinanceiros;
    TDadosCards FCards;
    TDadosGraficos FGraficos;
    int FAtualizacoes = 0;

    QGridLayout* FGrade = nullptr;
    QLabel* FCompraAtual = nullptr;
    QLabel* FCompraAnterior = nullptr;
    QLabel* FVendaAtual = nullptr;
    QLabel* FVendaAnterior = nullptr;
    QLabel* FItensCadastrados = nullptr;
    QLabel* FItensNegativos = nullptr;
    QLabel* FReceberHoje = nullptr;
    QLabel* FRestanteReceber = nullptr;
    QLabel* FPagarHoje = nullptr;
    QLabel* FRestantePagar = nullptr;
    QLabel* FRecebimentosAtraso = nullptr;
    QLabel* FPagamentosAtraso = nullptr;
    QChartView* FProdutosMaisVendidos = nullptr;
    QChartView* FFormaPagamento = nullptr;
    QChartView* FGraficoPie = nullptr;
    QChartView* FGraficoLine = nullptr;
};
