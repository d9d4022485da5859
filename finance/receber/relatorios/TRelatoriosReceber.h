#pragma once

// The two receivables reports: the statement of every title ("Extrato de Contas a Receber") and
// the list of open titles ("Contas a Receber"), over VIEW_FIN_CTARECEBER. The statement's SQL is
// built by a pure function from the filters; every value reaches it as a bound parameter.
// Titles cancelled with their sale ('CENCELADO') are left out of both. Totals are exact sums of
// the rows printed.

#include <utility>

#include <QDate>
#include <QString>

#include "platform/money/Currency.h"
#include "platform/print/ReportDefinition.h"

class Connection;
class QObject;
class QueryModel;

// The filter dialog's state.
struct TFiltrosRelReceber
{
    QDate DataIni;
    QDate DataFim;
    // Empty, 'SIM' or 'NAO'.
    QString RestricaoCredito;
    QString Cliente;
    QString Vendedor;
    QString ContaCaixa;
    QString Carteira;
    QString ContaCorrente;
    QString FormaPagamento;
    QString OrdemDados;
    // 0 due date, 1 issue date, 2 payment date.
    int AgruparIndex = 0;
    bool ChkClientes = true;
    bool ChkRepres = true;
    bool ChkContaCaixa = true;
    bool ChkCarteira = true;
    bool ChkContaBancaria = true;
    bool ChkFormaPagto = true;
};

enum class TTipoRelReceber { Extrato, Receber };

// The ORDER BY list of the "Ordem:" choice.
[[nodiscard]] QString OrdemDadosReceber(int AAgruparIndex);
// The restriction of "Restrições de Crédito:" (0 all, 1 blocked, 2 not blocked).
[[nodiscard]] QString RestricaoCreditoReceber(int AIndice);
// The report's statement.
[[nodiscard]] QString SqlRelatorioReceber(const TFiltrosRelReceber& AFiltros, TTipoRelReceber ATipo);
// Binds the statement's parameters (a code that is not a number binds 0).
void VincularRelatorioReceber(QueryModel& AConsulta, const TFiltrosRelReceber& AFiltros, int AEmpresa);

// The totals of the rows: "A Receber" (VALOR_A_RECEBER, what each title accounts for: what it
// took in plus what it still owes), "Valor Pago:" (VALOR_PAGO) and "Saldo a Receber:", what is
// still owed (VALOR_SALDO, the view's one rule: an open title's open amount, nothing for a
// settled or cancelled one); so "A Receber" is "Valor Pago:" plus "Saldo a Receber:". A partly
// settled title's rest is owed once, by its complementary title, never again as part of the
// settled title.
struct TTotaisRelReceber
{
    Currency AReceber;
    Currency Pago;
    Currency Saldo;
};
[[nodiscard]] TTotaisRelReceber TotaisRelReceber(const QueryModel& AConsulta);

[[nodiscard]] ReportDefinition LayoutExtratoReceber(const TTotaisRelReceber& ATotais);
[[nodiscard]] ReportDefinition LayoutContasReceber(const TTotaisRelReceber& ATotais, const QString& ARazaoSocial);

// The report windows: CreateReport keeps the filters in the F... fields, builds vSelect, opens
// it on the program's connection for the session's company, shows the preview and closes (the
// object lives only for it). A failure is told ("Erro ao gerar relatório: ", the open list
// adding the statement) under "Erro" and nothing is shown.
class TRelReceber
{
public:
    virtual ~TRelReceber() = default;

    // Opens the statement, lays it out and previews it; False when it failed (told).
    bool Executar();

    QDate FDataIni;
    QDate FDataFim;
    QString FRestricaoCredito;
    QString FCliente;
    QString FVendedor;
    QString FContaCaixa;
    QString FCarteira;
    QString FContaCorrente;
    QString FFormaPagamento;
    QString FOrdemDados;
    int FAgruparIndex = 0;
    bool FChkClientes = true;
    bool FChkRepres = true;
    bool FChkContaCaixa = true;
    bool FChkCarteira = true;
    bool FChkContaBancaria = true;
    bool FChkFormaPagto = true;
    QString vSelect;

protected:
    TRelReceber(TTipoRelReceber ATipo, QObject* AOwner, const QDate& ADataIni, const QDate& ADataFim,
                const QString& ARestricaoCredito, const QString& ACliente, const QString& AVendedor,
                const QString& AContaCaixa, const QString& ACarteira, const QString& AContaCorrente,
                const QString& AFormaPagamento, const QString& AOrdemDados, int AAgruparIndex, bool AChkClientes,
                bool AChkRepres, bool AChkContaCaixa, bool AChkCarteira, bool AChkContaBancaria,
                bool AChkFormaPagto);

    [[nodiscard]] TFiltrosRelReceber Filtros() const;

private:
    TTipoRelReceber FTipo;
};

// "Extrato de Contas a Receber": every title of the period, open and settled.
class TFrmRelReceb_Extrato : public TRelReceber
{
public:
    // The Part's arguments in order, from AOwner to AChkFormaPagto.
    template <typename... A>
    explicit TFrmRelReceb_Extrato(A&&... AArgumentos)
        : TRelReceber(TTipoRelReceber::Extrato, std::forward<A>(AArgumentos)...)
    {
    }
    template <typename... A>
    static bool CreateReport(A&&... AArgumentos)
    {
        return TFrmRelReceb_Extrato(std::forward<A>(AArgumentos)...).Executar();
    }
};

// "Contas a Receber": the open titles of the period.
class TFrmRelReceb_Receber : public TRelReceber
{
public:
    template <typename... A>
    explicit TFrmRelReceb_Receber(A&&... AArgumentos)
        : TRelReceber(TTipoRelReceber::Receber, std::forward<A>(AArgumentos)...)
    {
    }
    template <typename... A>
    static bool CreateReport(A&&... AArgumentos)
    {
        return TFrmRelReceb_Receber(std::forward<A>(AArgumentos)...).Executar();
    }
};
