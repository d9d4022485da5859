#pragma once

// The rules of the bank-movements browser: the company's movements of a period with filters,
// the period's entries, exits and balance, and what each action does with the chosen row. The
// window (TFrmMovimentacoesBancarias) wires its widgets to it; every message is a plain message
// box.

#include <memory>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "finance/banco/TContasBancarias.h"
#include "platform/money/Currency.h"

class Connection;
class QueryModel;

struct TFiltrosMovimentacao
{
    QDate DataInicial;
    QDate DataFinal;
    // The account's CODIGO; 0 for every account.
    int Conta = 0;
    // The lists' texts: "TODOS", "CREDITO", "DEBITO"; "TODOS", "ENTRADA", "SAÍDA", "TRANSFERÊNCIA".
    QString TipoMovimentacao = QStringLiteral("TODOS");
    QString TipoOperacao = QStringLiteral("TODOS");
    bool ApenasConciliados = false;
    bool ApenasEstornados = false;
};

class TFrmMovimentacoesBancariasLogica
{
public:
    enum class TResultado { Atualizado, DataInvalida, SemContas, Falhou };

    TFrmMovimentacoesBancariasLogica(Connection& AConexao, int AIdEmpresa, int AIdUsuario);
    ~TFrmMovimentacoesBancariasLogica();

    [[nodiscard]] static QStringList TiposMovimentacao();
    [[nodiscard]] static QStringList TiposOperacao();
    // Today minus 30 days to today (the clock's), every account, first items, boxes clear.
    [[nodiscard]] static TFiltrosMovimentacao FiltrosPadrao();

    // The account list; a failure is only logged ("Erro ao carregar contas: " + message) and
    // leaves the list empty.
    void CarregarContas();
    [[nodiscard]] const std::vector<TContaBancaria>& Contas() const { return FContas; }

    // The refresh: a final date before the initial one and an empty account list are told and
    // change nothing; else the movements and the totals. A loading failure is told and keeps
    // the previous rows.
    TResultado Atualizar();
    // Raises the database's failure; the previous rows stay then.
    void CarregarMovimentacoes();
    // The conditions after the period, in order; values appear as :CONTA and :DC, bound by
    // CarregarMovimentacoes. Only texts of this class's fixed lists reach the statement.
    [[nodiscard]] QString MontarFiltros() const;
    void CalcularTotais();

    // The rows shown (twelve columns and ID_MOVIMENTACAO); never null.
    [[nodiscard]] QueryModel& Modelo() const { return *FModelo; }

    // The actions on a row of the model (-1: none). Conciliar and Estornar only tell.
    void Conciliar(int ALinha) const;
    void Estornar(int ALinha) const;
    // The movement to show in the detail window; empty (and told) without a row.
    [[nodiscard]] std::optional<int> MovimentoDoDetalhe(int ALinha) const;

    TFiltrosMovimentacao Filtros;
    [[nodiscard]] int IdEmpresa() const { return FIdEmpresa; }
    [[nodiscard]] int IdUsuario() const { return FIdUsuario; }
    [[nodiscard]] Currency TotalEntradas() const { return FTotalEntradas; }
    [[nodiscard]] Currency TotalSaidas() const { return FTotalSaidas; }
    [[nodiscard]] Currency SaldoPeriodo() const { return FSaldoPeriodo; }

private:
    [[nodiscard]] QString valorDaLinha(int ALinha, const QString& AColuna) const;
    void configurarModelo(QueryModel& AModelo) const;

    Connection& FConexao;
    int FIdEmpresa = 0;
    int FIdUsuario = 0;
    std::vector<TContaBancaria> FContas;
    std::unique_ptr<QueryModel> FModelo;
    Currency FTotalEntradas;
    Currency FTotalSaidas;
    Currency FSaldoPeriodo;
};
