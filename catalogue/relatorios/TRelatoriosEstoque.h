#pragma once

// The seven stock reports the shop prints: stock position, movements, products below their
// minimum, the inventory counting list, the ABC curve of sales, products with zero stock and one
// product's history. Each operation reads the products and movements of one company, lays the
// rows out as a banded report, shows its preview and keeps it as the current report, which the
// exports then write as PDF or spreadsheet. Every filter reaches the SQL as a bound parameter.
// The movement reports show every movement, returns included: a cancelled sale shows its exit
// and the entry that returned it, a reversed purchase its entry and the exit that took it back.
//
// Messages are plain message boxes. A failure shows "Erro ao gerar relatório: " (or the export's
// prefix) with its text and is raised again for the caller's own handling.

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

#include "platform/db/QueryModel.h"
#include "platform/print/ReportDocument.h"

class Connection;

class TRelatoriosEstoque
{
public:
    // Called with 10, 30, 60, 80 and 100 as a report is built; the window moves its progress
    // bar and lets itself repaint.
    using TProgresso = std::function<void(int APosicao)>;

    // The reports of the company AEmpresa (the session's).
    TRelatoriosEstoque(Connection& AConnection, int AEmpresa, TProgresso AProgresso = {});
    TRelatoriosEstoque(const TRelatoriosEstoque&) = delete;
    TRelatoriosEstoque& operator=(const TRelatoriosEstoque&) = delete;

    // Text filters: empty for none. Group, subgroup and supplier are codes ("12"); AAtivo 0
    // inactive only, 1 active only, anything else both; AOrdenacao 'DESCRICAO', 'REFERENCIA' or
    // 'ESTOQUE' (anything else: the database's order). Stock, its value and status are each
    // product's balance at the end of AData, read from the movements (today: the current one).
    void RelatorioPosicaoEstoque(const QDate& AData, const QString& AGrupo, const QString& ASubGrupo,
                                 const QString& AFornecedor, const QString& ALocal, int AAtivo,
                                 const QString& AOrdenacao);
    // AProduto and AUsuario 0 or less: no filter; ATipo 'E', 'S', 'A', 'T' or empty.
    void RelatorioMovimentacaoEstoque(const QDate& ADataIni, const QDate& ADataFim, int AProduto,
                                      const QString& ATipo, const QString& ASubTipo, int AUsuario,
                                      const QString& ALocal);
    // AOrdenacao 'STATUS', 'DESCRICAO' or anything else (by stock).
    void RelatorioEstoqueMinimo(const QString& AGrupo, const QString& ASubGrupo, bool AIncluirZerados,
                                const QString& AOrdenacao);
    void RelatorioInventario(const QString& AGrupo, const QString& ASubGrupo, const QString& ALocal, bool AComEstoque);
    // ATipoAnalise 'VALOR' ranks by the value sold, anything else by the quantity. Sales only,
    // less what their cancellations returned.
    void RelatorioCurvaABC(const QDate& ADataIni, const QDate& ADataFim, const QString& AGrupo,
                           const QString& ATipoAnalise);
    // ADiasSemMov above 0: only products without movement for at least that many days (by the
    // program's clock).
    void RelatorioProdutosZerados(const QString& AGrupo, const QString& ASubGrupo, bool AIncluirInativos,
                                  int ADiasSemMov);
    void RelatorioHistoricoProduto(int AProduto, const QDate& ADataIni, const QDate& ADataFim,
                                   const QString& ATipoMov);

    void ExportarPDF(const QString& ANomeArquivo);
    // An XLSX data sheet.
    void ExportarExcel(const QString& ANomeArquivo);

    // The report of the last operation that found rows; nothing before it.
    [[nodiscard]] const ReportDocument* RelatorioAtual() const { return FRLReport ? &*FRLReport : nullptr; }

private:
    // The common run: the SQL with its parameters bound by AVincular, the plain message when
    // nothing is found, else the report AMontar describes over the rows, shown and kept.
    void Executar(const QString& ASql, const QString& AMensagemVazio, const std::function<void(QueryModel&)>& AVincular,
                  const std::function<ReportDefinition()>& AMontar);
    void Progresso(int APosicao) const;
    void Exportar(const QString& ANomeArquivo, bool APdf);

    int FEmpresa;
    TProgresso FProgresso;
    QueryModel FQuery;
    std::optional<ReportDocument> FRLReport;
};
