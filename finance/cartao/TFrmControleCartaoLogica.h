#pragma once

// The rules of the card browser ("Controle de Cartão de Credito e Debito"): the open and the
// settled lists over VIEW_FIN_CARTAO (every company's rows, as the lists have always shown), the
// selected rows' totals, which window "Baixar" and "Estornar" lead to, and the batch settlement
// and reversal. The window (TFrmControleCartao) owns the grids and the dialogs.

#include <functional>

#include <QList>
#include <QString>

#include "finance/cartao/TBaixaCartao.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Currency.h"

class Connection;
class TFrmBaixarCartaoLoteLogica;

struct TTotaisCartao
{
    int Quantidade = 0;
    Currency Bruto;
    Currency Taxas;
    [[nodiscard]] Currency Liquido() const { return Bruto - Taxas; }
};

enum class TAcaoCartao { Nenhuma, Titulo, Lote };

class TFrmControleCartaoLogica
{
public:
    TFrmControleCartaoLogica(Connection& AConexao, TOrigemBaixaCartao AOrigem);

    // Closes and reads both lists again, with the standard field formats.
    void AtualizarCartoes();
    [[nodiscard]] QueryModel& Abertos() { return FAbertos; }
    [[nodiscard]] QueryModel& Quitados() { return FQuitados; }

    // Count, gross (VALOR_ORIGINAL) and fees (DESPESAS_CARTAO_VALOR) of those rows of the open list.
    [[nodiscard]] TTotaisCartao CalcularTotaisSelecionados(const QList<int>& ALinhas) const;
    // "Baixar": nothing on an empty list, the single window for fewer than two selected rows,
    // else the batch.
    [[nodiscard]] TAcaoCartao AcaoBaixar(int ASelecionadas) const;
    // "Estornar" on a settled row: its batch when it has a batch document, else the single window.
    [[nodiscard]] TAcaoCartao AcaoEstornar(int ALinha) const;

    // The batch settlement of those rows: the right, the totals, the dialog (ADialogo shows it
    // with the totals loaded and answers whether it closed with OK), the posting, the message
    // and the refresh. True when settled.
    bool BaixarLote(const QList<int>& ALinhas, const std::function<bool(TFrmBaixarCartaoLoteLogica&)>& ADialogo);
    // The batch reversal of the settled row: the right, the batch read, the question, the
    // posting, the message and the refresh. True when reversed.
    bool EstornarLote(int ALinha);

    [[nodiscard]] TBaixaCartao& Postagem() { return FPostagem; }
    [[nodiscard]] const TOrigemBaixaCartao& Origem() const { return FOrigem; }

private:
    Connection& FConexao;
    TOrigemBaixaCartao FOrigem;
    TBaixaCartao FPostagem;
    QueryModel FAbertos;
    QueryModel FQuitados;
};
