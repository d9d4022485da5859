#pragma once

// The rules of the back-office cash book ("Caixa"): for a company and one cash register, its
// movements in the four cash kinds with the six totals, its sales with their items, and the
// printed financial summary. From here the logged-in user also opens and closes his own register
// and draws or supplies money through the point of sale's dialogs (DialogosCaixa()); those
// dialogs make every posting with their own transactions: this class only reads.
//
// No widget: the window gives the choosers' keys, calls the handlers and shows the models and the
// texts kept here. Focus requests and page changes come back through AoFocar and AoMudarPagina.
// Every value from outside reaches the statements as a bound parameter.

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "finance/caixa/TTotaisCaixa.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"

class Connection;
class QueryModel;

class TFrmCaixaLogica
{
public:
    enum class TCampo { LbEmpresa, LbCaixa };
    enum class TPagina { Valores, Vendas };

    explicit TFrmCaixaLogica(Connection& AConexao);
    ~TFrmCaixaLogica();

    // The creation's own steps: TipoCaixa True, the companies, the active company, the user's
    // register and the chooser, which selects it. A failure is shown under "Erro ao inicializar o
    // caixa" and logged ("ERRO_FORM_CREATE").
    void FormCreate();
    // CaixaAbertoFechado and, when the user has an open register, AtualizarValoresCaixa. A
    // failure is shown under "Erro ao verificar status do caixa".
    void FormShow();

    // Opens the chooser and the user's register again; the panels follow and the chooser
    // selects the user's register (0 without one). Raises the database's failure.
    void CaixaAbertoFechado();
    // The movements and the totals again, each on its own: a failing one is shown under "Erro ao
    // atualizar valores do caixa", logged ("ERRO_ATUALIZAR_VALORES") and left closed.
    void AtualizarValoresCaixa();
    // The sales again, then the items of the sale at ALinhaVenda (the first when out of range).
    // A failure is shown under "Erro ao atualizar vendas realizadas".
    void AtualizarVendasRealizada(int ALinhaVenda = 0);
    // The items follow the sale at that row of the sales (none for -1 or out of range).
    void SelecionarVenda(int ALinha);
    // True when the user's register, as last read, exists; no new query.
    [[nodiscard]] bool PossuiCaixaAberto() const;

    // The handlers. The four dialogs need the insert right, the summary the print right; a
    // refusal shows the register windows' refusal text and opens nothing.
    void btnAbreCaixaClick(bool APodeIncluir);
    void btnFecharCaixaClick(bool APodeIncluir);
    void btnSangriaClick(bool APodeIncluir);
    void btnSuprimentoClick(bool APodeIncluir);
    // The open/closed toggle of the chooser; its text stays replaced for the window's life.
    void btnCaixaAbreFechaClick();
    void BtnImprimirCaixaClick(bool APodeImprimir);

    // The summary's lines for the chooser's register at that moment, the drawer's amounts from
    // the totals shown. Raises the database's failure; its queries are closed on every road.
    [[nodiscard]] QStringList GerarResumoFinanceiro(const QDateTime& AAgora) const;

    // The choosers' keys: LbEmpresa's (a company number) and LbCaixa's (a register id); empty
    // for no key. The window writes them when the user picks an entry.
    std::optional<int> Empresa;
    std::optional<int> Caixa;
    // True while the chooser lists open registers.
    bool TipoCaixa = true;

    [[nodiscard]] const QList<TFilial>& Filiais() const { return FFiliais; }
    [[nodiscard]] QString LegendaTipoCaixa() const;
    // "Abre Caixa" shown; "Fecha Caixa" shown exactly when this is False.
    [[nodiscard]] bool MostrarAbreCaixa() const { return FMostrarAbreCaixa; }
    // The six boxes: all "0,00" until totals are read.
    [[nodiscard]] const TTextosTotaisCaixa& TextosTotais() const { return FTextos; }
    [[nodiscard]] const TTotaisCaixa& Totais() const { return FTotais; }

    // The queries as the window shows them (never null). Tests may replace a text to make one
    // fail.
    [[nodiscard]] QueryModel& QryCaixa() const { return *FQryCaixa; }
    [[nodiscard]] QueryModel& QryCaixaUsuario() const { return *FQryCaixaUsuario; }
    [[nodiscard]] QueryModel& QryValoresCaixa() const { return *FQryValoresCaixa; }
    [[nodiscard]] QueryModel& QryTotaisValoresCaixa() const { return *FQryTotaisValoresCaixa; }
    [[nodiscard]] QueryModel& QryVendasRealizadas() const { return *FQryVendasRealizadas; }
    [[nodiscard]] QueryModel& QryItensVendasRealizadas() const { return *FQryItensVendasRealizadas; }

    // Called when a step wants a chooser focused, and when a handler turns to a page.
    std::function<void(TCampo)> AoFocar;
    std::function<void(TPagina)> AoMudarPagina;

private:
    void AbrirQryCaixa();
    void AbrirQryCaixaUsuario();
    // The before-open steps: False when a chooser lacks its key (it is focused then).
    bool ParametrosValores(QueryModel& AModelo, const QString& ACampoCaixa, const QString& AContexto);
    bool ParametrosTotais();
    void ExibirTotaisCaixa();
    bool AbrirCaixaPeloPDV();
    // Withdrawal or supply: the right, the user's register, the dialog, the values on True.
    void MovimentarCaixa(bool APodeIncluir, const std::function<bool()>& ADialogo, const QString& AContexto);
    void Pagina(TPagina APagina);
    void Focar(TCampo ACampo);
    [[nodiscard]] int IdCaixaUsuario() const;
    void FalhaLogada(const std::exception& AErro, const QString& AContexto, const QString& AAcao,
                     const QString& ADetalhes) const;

    Connection& FConexao;
    QList<TFilial> FFiliais;
    std::unique_ptr<QueryModel> FQryCaixa;
    std::unique_ptr<QueryModel> FQryCaixaUsuario;
    std::unique_ptr<QueryModel> FQryValoresCaixa;
    std::unique_ptr<QueryModel> FQryTotaisValoresCaixa;
    std::unique_ptr<QueryModel> FQryVendasRealizadas;
    std::unique_ptr<QueryModel> FQryItensVendasRealizadas;
    // The toggle's status of the chooser; empty while the chooser keeps its first text.
    QString FStatusCaixa;
    bool FMostrarAbreCaixa = true;
    TTotaisCaixa FTotais;
    TTextosTotaisCaixa FTextos;
};
