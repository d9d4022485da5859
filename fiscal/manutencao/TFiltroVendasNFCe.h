#pragma once

// The statement of the office's NFC-e list: the company's NFC-e and non-fiscal sales of a period,
// of one customer or all, split by situation into tabs, searched and sorted by one of the seven
// grid columns. The statement is made of fixed pieces; every typed or chosen value is bound.

#include <QDate>
#include <QString>
#include <QList>
#include <QStringList>

#include "core/TSituacaoVenda.h"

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

// What one tab lists: the sales in its situations (VIEW_VENDAS_SITUACAO), and the sales open at a
// counter ('ABERTA') that carry one of the counter's marks, or none of them.
struct TAbaNFCe
{
    QList<TSituacaoVenda::TSituacao> Situacoes;
    QStringList MarcasDaAberta;   // 'D' (a duplicate it could not resolve), 'G' (its document written ahead)
    bool AbertaSemMarca = false;  // a sale still open at a counter with neither mark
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
    // the period is in exactly one of the first nine, by its situation (TSituacaoVenda), so that
    // each row stands on the tab whose keys it takes:
    // - "Transmitidos": an authorised NFC-e;
    // - "Duplicidade": open at a counter whose attempts ended on a duplicate it could not resolve ('D');
    // - "Inutilizados": voided numbers;
    // - "Gravados": open at a counter with its document written ahead and never authorised ('G'),
    //   given up at the counter while the authority could not be asked, and an NFC-e an older
    //   version sent and never heard back about ("F4 | Recuperar" asks the authority);
    // - "OFF Line": issued in contingency, not yet sent;
    // - "Cancelados": cancelled, before or after the authorisation, its refund waiting or not;
    // - "Denegado": denied;
    // - "Sem Documento Fiscal": concluded without a fiscal document, and marks that hold nothing;
    // - "Em Aberto no Caixa": any other sale still open at a counter (being rung up, or an NFC-e
    //   whose document could not be made: the counter issues it again).
    // The list's total adds up the tab's rows. The last tab lists again the sales of the others
    // whose money waits for a register (VIEW_VENDAS_AGUARDANDO_CAIXA), for the office to post or
    // cancel, and the denied sales whose reversal waits for one (ESTORNOS_AGUARDANDO_CAIXA).
    [[nodiscard]] static const QStringList& Abas();
    // What each of the tabs lists, in the order of Abas (the last lists by its own rule).
    [[nodiscard]] static const QList<TAbaNFCe>& AbasPorSituacao();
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
