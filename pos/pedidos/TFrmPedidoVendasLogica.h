#pragma once

// The sales order list without a screen: the active company's orders of one
// status and one period from VIEW_PEDIDOSVENDAS, searched and sorted by one of
// the four grid columns with every value bound, the exact sum of the listed
// totals, the selection kept across a refresh, and the checks and writes behind
// the list's buttons (change and view refusals, the guarded cancel, rights).
// The window and the tests drive it.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;

class TFrmPedidoVendasLogica
{
public:
    // The grid's columns, in order; idx holds one of them.
    enum TColuna { colNumero = 0, colData = 1, colCliente = 2, colTotal = 3 };
    // TabSet1's tabs.
    enum TStatus { stAberto = 0, stFaturado = 1, stCancelado = 2 };

    struct TLinha
    {
        int CODIGO = 0;
        QDate DATA_PEDIDO;
        QString CLIENTE_NOME;
        Currency VLR_TOTAL;
        QString STATUS;
    };

    static constexpr const char* CodigoFormulario = "FrmPedidoVendas";

    // idx 0, " ASC", the period from the first day of the clock's month to today.
    explicit TFrmPedidoVendasLogica(TdmConexao& ADm);

    // The grid's column titles, without the ">> " of the chosen one.
    static QString TituloColuna(int AColuna);
    // The title shown: ">> " + title for the chosen column.
    [[nodiscard]] QString TituloExibido(int AColuna) const;
    // "F6 | Localizar <<" + the chosen column's title + ">> ".
    [[nodiscard]] QString LegendaLocalizar() const;
    // Whether the search box takes AChar with the chosen column (digits only for
    // the number, also the comma for the total, anything for the customer;
    // control keys always).
    [[nodiscard]] bool TeclaAceita(QChar AChar) const;

    // The list query; False (message shown, list as it was) when it did not run.
    bool PesquisarPedidos();
    // A title click: clears the search text, chooses the column and its
    // direction, runs the query.
    void EscolherColuna(int AColuna);
    // F5: runs the query and selects the order selected before when it is still
    // listed.
    bool Atualizar();

    [[nodiscard]] const QList<TLinha>& Linhas() const { return FLinhas; }
    // Index of the selected row; -1 when the list is empty.
    [[nodiscard]] int Selecionado() const { return FSelecionado; }
    void Selecionar(int ALinha);
    // Up and Down in the search box.
    void Anterior();
    void Proximo();
    // The selected order's number; 0 when the list is empty.
    [[nodiscard]] int PedidoSelecionado() const;
    // The sum of the listed totals and Label2's text.
    [[nodiscard]] Currency Total() const { return FTotal; }
    [[nodiscard]] QString LabelTotal() const { return FLabelTotal; }

    // F2: the right to insert (refusal shown).
    bool PodeNovo();
    // F3: a listed order, not 'FATURADO' nor 'CANCELADO', and the right to
    // change.
    bool PodeAlterar();
    // F6: a listed order.
    [[nodiscard]] bool PodeVisualizar() const;
    // F7: a listed order ("Sem dados para imprimir.") and the right to print.
    bool PodeImprimir();
    // F4: the selected order (an empty one too), after the confirmation, set 'CANCELADO'
    // only while it is still 'ABERTO' and held by no open sale; True when it was
    // cancelled (the list is queried again).
    bool Cancelar();

    int idx = colNumero;
    QString vOrdem;
    QString vSql;
    int Status = stAberto;
    // The period boxes' text ("dd/mm/yyyy"; blanks and "_" count as empty) and
    // the search box.
    QString Inicio;
    QString Fim;
    QString Localizar;

private:
    [[nodiscard]] bool TemDireito(const char* ADireito) const;
    // The list with its search text read; False (nothing to list) for a number or
    // total that does not read as one.
    void Ler(const QDate& AInicio, const QDate& AFim);

    TdmConexao& FDm;
    QList<TLinha> FLinhas;
    int FSelecionado = -1;
    Currency FTotal;
    QString FLabelTotal;
};
