#pragma once

// The rules of the statements window ("Demonstrativos"): for a company and a period, the five
// cards of the period's sales, the data of the two charts of the last twelve months and the
// income statement (the DRE procedure's lines and the chart-of-accounts lines). No widget: the
// window gives the company and the dates, asks for a refresh and shows what is kept here.
//
// The window only reads: every query runs in a short read-only transaction of its own, so no
// transaction stays open between refreshes. Every value from outside is a bound parameter.
//
// A refresh catches the failure of each step and shows "Erro nos demonstrativos (<step>): <text>"
// as a plain message box; the loading state ends on every road.

#include <functional>
#include <optional>

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"
#include "platform/print/ReportDocument.h"

class Connection;

enum class TTipoDemonstrativo { tdAnaliseVendas, tdDRE, tdHistorico };

// Kept for the window as the analysis holds it; no card or chart reads it.
struct TDadosVendas
{
    Currency TotalVendas;
    Currency TotalCompras;
    Currency Margem;
    int QuantidadeVendas = 0;
    Currency TicketMedio;

    void Clear() { *this = TDadosVendas{}; }
    [[nodiscard]] bool IsValid() const
    {
        return !TotalVendas.isNegative() && !TotalCompras.isNegative() && QuantidadeVendas >= 0;
    }
};

// The five cards, each 0 when the period has no sale.
struct TCardsVendas
{
    Currency TOTAL_NF;      // "Vendas Líquidas"
    Currency LUCRO_BRUTO;   // "Lucro Bruto"
    Currency MEDIA_DIARIA;  // "Média Diária de Vendas"
    int QTDCLIENTES = 0;    // "Clientes Atendidos": the number of sales
    Currency TICKET_MEDIO;  // "Tickt Médio"
    int DIAS = 0;
};

// A company of the chooser: its number and "(n) NAME (CITY)".
struct TFilial
{
    int ID = 1;
    QString DADOS;
};

// One series of a chart: its name, colour and one value per label of the chart.
struct TSerieGrafico
{
    QString Nome;
    QColor Cor;
    QList<Currency> Valores;
};

// A chart as plain data: "g1" a line, "g2" bars; labels `MES_ANO` in the query's order.
struct TDadosGrafico
{
    enum class TTipo { Linha, Barras };
    QString Nome;
    TTipo Tipo = TTipo::Linha;
    QString Titulo;
    QStringList Rotulos;
    QList<TSerieGrafico> Series;
};

// A line of either DRE grid: SP_DRE's CODIGO/DESCRICAO/VALOR or QryDRE02's ID/NOME/VALOR.
struct TLinhaDRE
{
    int Codigo = 0;
    QString Descricao;
    Currency Valor;
};

class TFrmDemonstrativosLogica
{
public:
    explicit TFrmDemonstrativosLogica(Connection& AConnection);

    // The period and the company the next refresh reads; an invalid date means a cleared one.
    QDate DataInicio;
    QDate DataFim;
    int Empresa = 1;

    // The defaults of creation and showing: the first day of the clock's month, today, the
    // company given (the active one).
    void DefinirPadroes(int AEmpresaAtiva);

    // QryFilial: the companies ordered by number.
    [[nodiscard]] QList<TFilial> Filiais() const;
    // The same list on any connection; with ACidadeSeInformada a blank city leaves out " ()".
    [[nodiscard]] static QList<TFilial> ListarFiliais(Connection& AConnection, bool ACidadeSeInformada = false);

    // Both dates set and the end not before the start.
    [[nodiscard]] bool ValidarPeriodo() const;

    // The refresh of one kind. Ignored while one runs; an invalid period shows "Período inválido.
    // Verifique as datas informadas." and runs no query. AoCarregar is called with true before the
    // queries and with false after them, on failure too. AOrigem names the caller's step for a
    // failure outside the named steps. False when nothing ran.
    bool AtualizarDemonstrativo(TTipoDemonstrativo ATipo, const QString& AOrigem = QStringLiteral("btnAtualizarClick"));
    // Sets both dates and the company, then refreshes the analysis.
    bool ConfigurarPeriodo(const QDate& AInicio, const QDate& AFim, int AEmpresa);

    [[nodiscard]] bool IsLoading() const { return FIsLoading; }
    [[nodiscard]] const TDadosVendas& DadosVendas() const { return FDadosVendas; }
    [[nodiscard]] const TCardsVendas& Cards() const { return FCards; }
    [[nodiscard]] const TDadosGrafico& Faturamento() const { return FFaturamento; }
    [[nodiscard]] const TDadosGrafico& CompraVenda() const { return FCompraVenda; }
    [[nodiscard]] const QList<TLinhaDRE>& LinhasDRE() const { return FLinhasDRE; }
    [[nodiscard]] const QList<TLinhaDRE>& LinhasContas() const { return FLinhasContas; }
    // The money of the last DRE refresh that reaches no line (a title without an analytic entry,
    // an entry without a DRE line, a company without an entry for a charge), and how many of the
    // company's titles wait for an entry (VIEW_TITULOS_SEM_CONTA); the window's sentence for both,
    // empty when there is nothing to tell.
    [[nodiscard]] Currency SemLinha() const { return FSemLinha; }
    [[nodiscard]] int TitulosSemConta() const { return FTitulosSemConta; }
    [[nodiscard]] QString TextoSemLinha() const;

    // The printout of both DRE grids of the last DRE refresh through the report previewer; kept
    // for the exports. Without the print right it shows "Você não tem permissão para imprimir."
    // and builds nothing. False when nothing was shown.
    bool ImprimirDRE(bool APodeImprimir);
    [[nodiscard]] const ReportDocument* RelatorioDRE() const { return FRelatorio ? &*FRelatorio : nullptr; }
    // The printout (built first when there is none) as PDF or XLSX; raises on failure.
    void ExportarDRE(const QString& AArquivo, bool APdf, bool APodeImprimir);

    // Called with true when a refresh starts and false when it ends.
    std::function<void(bool ACarregando)> AoCarregar;
    // Called after each query of a refresh with its name ("QryVendas", "QryVendasUtimos12Meses",
    // "QryComprasVendas", "SP_DRE", "QryDRE02"): the seam tests use to look inside a refresh.
    std::function<void(const QString& AConsulta)> AposConsulta;

    // What each DRE grid shows, as the window says it above the grid: the two share their money,
    // line by line, but not their rows.
    [[nodiscard]] static QString ExplicacaoDRE();
    [[nodiscard]] static QString ExplicacaoContas();

    // "Erro nos demonstrativos (<step>): <text>" as a plain message box.
    static void TratarErroDemonstrativo(const QString& APasso, const QString& ATexto);

    // The amount over the divisor rounded once to two decimals by NBR 5891; 0 for a divisor of 0.
    [[nodiscard]] static Currency Media(Currency ATotal, int ADivisor);

private:
    void AtualizarCards();
    void GerarGraficos();
    void AtualizaGridDRE();
    // Runs AStep; a failure is shown under APasso and the step's data stays cleared.
    void Passo(const QString& APasso, const std::function<void()>& AStep);
    void Consultou(const QString& AConsulta) const;
    [[nodiscard]] ReportDocument MontarRelatorioDRE() const;

    Connection& FConnection;
    bool FIsLoading = false;
    TDadosVendas FDadosVendas;
    TCardsVendas FCards;
    TDadosGrafico FFaturamento;
    TDadosGrafico FCompraVenda;
    QList<TLinhaDRE> FLinhasDRE;
    QList<TLinhaDRE> FLinhasContas;
    Currency FSemLinha;
    int FTitulosSemConta = 0;
    QDate FInicioDRE;
    QDate FFimDRE;
    std::optional<ReportDocument> FRelatorio;
};
