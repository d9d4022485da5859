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
    // The tab (0 "Transmitidos" to 9 "Aguardando Caixa").
    int Aba = 0;
};

class TFiltroVendasNFCe
{
public:
    static constexpr int QuantidadeColunas = 7;
    static constexpr int AbaDuplicidade = 1;
    static constexpr int AbaInutilizados = 2;
    static constexpr int AbaGravados = 3;
    static constexpr int AbaOffLine = 4;
    static constexpr int AbaCancelados = 5;
    static constexpr int AbaDenegado = 6;
    static constexpr int AbaSemDocumento = 7;
    static constexpr int AbaEmAberto = 8;
    static constexpr int AbaAguardandoCaixa = 9;

    // "Transmitidos", "Duplicidade", "Inutilizados", "Gravados", "OFF Line", "Cancelados",
    // "Denegado", "Sem Documento Fiscal", "Em Aberto no Caixa", "Aguardando Caixa". Every sale of
    // the period is in exactly one of the first nine:
    // - "Transmitidos": authorised (100, or 150 when late) and not cancelled;
    // - "Duplicidade" 'D': the counter's attempts ended on a duplicate it could not resolve;
    // - "Inutilizados" 'I': voided numbers;
    // - "Gravados" 'G': a document written ahead and never authorised (a failed issue, to resend);
    // - "OFF Line" '0': issued in contingency, not yet sent;
    // - "Cancelados": code '3', or any sale whose OPERACAO is 'CANCELADO' (also a cancellation
    //   made at the counter, which keeps the authorisation code);
    // - "Denegado": the denials 110, 301 and 302;
    // - "Sem Documento Fiscal" 'A': the concluded sales without a fiscal document (non-fiscal
    //   sales in force, as VIEW_VENDAS_VIGENTES has them);
    // - "Em Aberto no Caixa" 'A': the sales with no document that are no sale yet, still open at
    //   a counter (being rung up, or an NFC-e whose document could not be made: the counter
    //   issues it again).
    // The list's total adds up the tab's rows, so neither of those two mixes the other's. The last
    // tab lists again the sales of the others whose money waits for a register
    // (VIEW_VENDAS_AGUARDANDO_CAIXA), for the office to post or cancel, and the denied sales whose
    // reversal waits for one (ESTORNOS_AGUARDANDO_CAIXA), for the office to post.
    [[nodiscard]] static const QStringList& Abas();
    // The situation codes each tab lists ('100' and '150', 'D', 'I', 'G', '0', '3', '110', '301'
    // and '302', 'A', 'A', and none for "Aguardando Caixa"); the first is the tab's own code.
    [[nodiscard]] static QStringList CodigosDaAba(int AAba);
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
