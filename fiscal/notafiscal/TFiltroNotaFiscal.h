#pragma once

// The NF-e list's statement: the documents of the active company by state tab, period,
// customer and one search column, ordered by that column. Built from fixed pieces; every typed
// value, date, customer and company is a bound parameter, and the order comes from the fixed
// column list. Also the tabs with their button panels and the column choice with its captions.

#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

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
    painelLancarCaixa = 1u << 7, // an NF-e whose money waits for a register
};

struct TAbaNotaFiscal
{
    const char* Caption;
    // The NFE_SITUACAOCODIGO values the tab lists (the first is the tab's own code).
    QList<const char*> Codigos;
    unsigned Paineis;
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

// The eight state tabs in order: "Aberta" '1' ... "Sem Valor Fiscal" '0'. An authorised document
// is listed under "Transmitida" whether authorised in time (100) or late (150, every contingency
// NF-e once sent); "Denegada" lists the three denials (110, 301, 302).
[[nodiscard]] const QList<TAbaNotaFiscal>& Abas();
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
