#pragma once

// The statement of the office's NFC-e list: the company's NFC-e and non-fiscal sales of a period,
// of one customer or all, split by situation into tabs, searched and sorted by one of the seven
// grid columns. The statement is made of fixed pieces; every typed or chosen value is bound.

#include <QDate>
#include <QString>
#include <QStringList>

class Query;
class QueryModel;

struct TFiltroNFCe
{
    int Empresa = 0;
    // 0 lists every customer.
    int Cliente = 0;
    QDate Inicio;
    QDate Fim;
    // The search and sort column (0 to 6, the grid's order); the search text as typed.
    int Idx = 0;
    QString Busca;
    // " ASC" or " DESC".
    QString vOrdem = QStringLiteral(" ASC");
    // The tab (0 "Transmitidos" to 6 "Denegado").
    int Aba = 0;
};

class TFiltroVendasNFCe
{
public:
    static constexpr int QuantidadeColunas = 7;
    static constexpr int AbaOffLine = 4;
    static constexpr int AbaCancelados = 5;

    // "Transmitidos", "Duplicidade", "Inutilizados", "Gravados", "OFF Line", "Cancelados",
    // "Denegado".
    [[nodiscard]] static const QStringList& Abas();
    // The situation code each tab lists ('100', 'D', 'I', 'G', '0', '3', '301').
    [[nodiscard]] static QString CodigoDaAba(int AAba);
    // The grid's fields and titles ("Número" ... "Total"), in column order.
    [[nodiscard]] static const QStringList& Campos();
    [[nodiscard]] static const QStringList& Titulos();

    // The statement for the filter; the value parameters are those Ligar binds.
    [[nodiscard]] static QString Sql(const TFiltroNFCe& AFiltro);
    // Sets the statement on the query and binds every value. False when the "Total" search text
    // is no amount: the list then shows nothing (the query is left closed).
    [[nodiscard]] static bool Preparar(Query& AQuery, const TFiltroNFCe& AFiltro);
    // The same for a grid's model (refresh() reads the rows).
    [[nodiscard]] static bool Preparar(QueryModel& AModelo, const TFiltroNFCe& AFiltro);

    // A click on a column title: the chosen column clicked again while ascending turns to
    // descending; any other click sorts ascending by the clicked column.
    static void ClicarTitulo(int AColuna, TFiltroNFCe& AFiltro);
    // The search box caption for the chosen column: "F5 | Localizar <<" + title + ">> ".
    [[nodiscard]] static QString CaptionBusca(int AColuna);
};
