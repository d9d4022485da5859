#pragma once

// The NF-e list's statement: the documents of the active company by state tab, period,
// customer and one search column, ordered by that column. Built from fixed pieces; every typed
// value, date, customer and company is a bound parameter, and the order comes from the fixed
// column list. Also the tabs with their button panels and the column choice with its captions.
//
// A row is listed on the tab of its sale's situation (TSituacaoVenda, read by VIEW_VENDAS_SITUACAO),
// and the keys the list offers come from the same answers: each key accepts a row by what its
// situation says of it (a document that may be printed, an authorised one that may be cancelled,
// a closing still to do, money or a refund that waits for a register), so a tab offers exactly
// the keys some row of its situations accepts, and the selected row enables exactly the keys that
// accept it. Rows older versions left (an NF-e closed with neither protocol nor contingency, a
// cancellation known by its code alone) sit on the tab whose keys serve them.

#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/TSituacaoVenda.h"

class Connection;
class Query;

// The button panels a tab shows ("Novo" and "Sair" always).
enum TPainelNotaFiscal : unsigned {
    painelAlterar = 1u << 0,
    painelCancelar = 1u << 1,
    painelInutilizar = 1u << 2,
    painelImprimir = 1u << 3,
    painelCCe = 1u << 4,
    painelEmail = 1u << 5,
    painelConcluir = 1u << 6,    // an issued NF-e whose sale was not closed, or a send never answered
    painelLancarCaixa = 1u << 7, // an NF-e whose money (or refund) waits for a register
};

// The keys that act on the selected row; "Inutilizar" acts on a range typed in its dialog.
inline constexpr unsigned PaineisDeLinha =
    painelAlterar | painelCancelar | painelImprimir | painelCCe | painelEmail | painelConcluir | painelLancarCaixa;

struct TAbaNotaFiscal
{
    // Among drafts, the rows an older version marked as a duplicate ('4') have a tab of their own.
    enum class TDuplicidade { Indiferente, SemMarca, ComMarca };

    const char* Caption;
    // The situations of the rows the tab lists.
    QList<TSituacaoVenda::TSituacao> Situacoes;
    TDuplicidade Duplicidade = TDuplicidade::Indiferente;
    // The panels the tab shows: every key that accepts some row of its situations
    // (PaineisDaSituacao), and "Inutilizar" where the office voids its ranges.
    unsigned Paineis = 0;
};

// What the list knows of a row: its sale's situation, and what is left of it.
struct TLinhaNotaFiscal
{
    TSituacaoVenda::TSituacao Situacao = TSituacaoVenda::TSituacao::Outra;
    // A key written ahead of a send whose answer never came (TEstadoNFe::ChavePendente).
    bool ChavePendente = false;
    // Its money waits for a register (VIEW_VENDAS_AGUARDANDO_CAIXA).
    bool AguardandoCaixa = false;
};

struct TColunaNotaFiscal
{
    const char* Campo;
    const char* Titulo;
};

struct TFiltroNotaFiscal
{
    int Aba = 0;
    int Idx = 0;
    bool Descendente = false;
    int Cliente = 0; // 0: every customer
    int Empresa = 0;
    QDate Inicio;
    QDate Fim;
    QString Texto; // the search text as typed
};

// The statement with its values; Vazia when the search cannot match anything (a "Total" that is
// no number), in which case the statement lists nothing.
struct TConsultaNotaFiscal
{
    QString Sql;
    QList<QPair<QString, QVariant>> Parametros;
};

namespace NotaFiscalLista {

// The eight state tabs in order: "Aberta" ... "Sem Valor Fiscal". An authorised document is
// listed under "Transmitida" whether authorised in time (100) or late (150, every contingency NF-e
// once sent), closed or with its closing to finish; "Denegada" lists every denial.
[[nodiscard]] const QList<TAbaNotaFiscal>& Abas();

// The row keys that accept ALinha: the panels enabled while it is selected. "Alterar" a sale
// whose document may still be sent or whose closing waits; "Cancelar" and "CCe" an authorised
// document in force; "Imprimir" and "Email" a document (authorised, in contingency, cancelled
// after its authorisation); "Concluir" a closing that waits, or a draft's key sent without an
// answer; "Lançar no Caixa" money or a refund that waits for a register.
[[nodiscard]] unsigned PaineisDaLinha(const TLinhaNotaFiscal& ALinha);
// The row keys that accept some row of situation ASituacao (with a pending key, with its money
// waiting, or not).
[[nodiscard]] unsigned PaineisDaSituacao(TSituacaoVenda::TSituacao ASituacao);
// A row of the list's statement (Montar).
[[nodiscard]] TLinhaNotaFiscal LerLinha(const Query& ALinha);
// Sale AVenda as stored now (no lock): what the keys decide on when pressed.
[[nodiscard]] TLinhaNotaFiscal LerVenda(Connection& AConexao, int AVenda);
// The seven columns of the document grid: field and plain title ("Número" ... "Total").
[[nodiscard]] const QList<TColunaNotaFiscal>& Colunas();
// The item grid's columns.
[[nodiscard]] const QList<TColunaNotaFiscal>& ColunasItens();

[[nodiscard]] TConsultaNotaFiscal Montar(const TFiltroNotaFiscal& AFiltro);
// Sets the query's statement and binds its values.
void Aplicar(Query& AQuery, const TConsultaNotaFiscal& AConsulta);

// The column choice: a click on the current ascending column reverses it; any other click
// sorts ascending. Returns the titles (the clicked one with the ">> " prefix).
[[nodiscard]] QStringList EscolherColuna(TFiltroNotaFiscal& AFiltro, int AColuna);
// The titles with the marker on AIdx.
[[nodiscard]] QStringList Titulos(int AIdx);
// "F5 | Localizar <<title>> "
[[nodiscard]] QString CaptionLocalizar(int AIdx);

// The items of a document.
extern const char* const SqlItens;
// The active customers with the "<Todos os clientes>" row first.
extern const char* const SqlClientes;

} // namespace NotaFiscalLista
