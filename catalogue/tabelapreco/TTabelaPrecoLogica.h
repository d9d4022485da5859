#pragma once

// The price tables' rules apart from their window: the table price of an item, and the runs
// over a table's items (TPRECO_REFERENCIAS): generation from the products, recalculation from
// their current prices, deletion of all items, and the cancel of a running one. A generation
// replaces the whole table in one transaction holding the table's row (a kill, a failure or a
// cancel leaves the old table; two terminals at once leave one of theirs, each reference once,
// which the unique key UNQ_TPRECO_REFERENCIA also holds); a recalculation writes item by item.
// A product without a sale price is left out of a generation and keeps its table price in a
// recalculation, and the user is told which. Every run ends in the same closing step (the
// revision date stamped, the list read again) and then tells how it went.

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

class Connection;
class EditBuffer;

enum class TOperacaoTabela { Geracao, Recalculo };

// The price of a table's item. 'NAO' (or any other type) gives the base. 'DESCONTO' and
// 'ACRECIMO' with a percentage above 0 give the base less or plus that percentage (four
// decimals, never below 0), for a base above 0; a base not above 0 gives 0 in a generation and
// the base in a recalculation; an empty percentage, 0 or below leaves the base unchanged.
[[nodiscard]] Currency PrecoTabela(const QString& AAjusteTipo, std::optional<Currency> APercentual, Currency ABase,
                                   TOperacaoTabela AOperacao);

// What the runs ask of the window (tests script it).
class ITabelaPrecoJanela
{
public:
    virtual ~ITabelaPrecoJanela() = default;
    // A run starts (true) or ended (false): the operation buttons, "Cancelar Processo" and
    // every other action of the window follow it.
    virtual void Executando(bool AExecutando) = 0;
    virtual void Progresso(int AValor, int AMaximo) = 0;
    // The window processes its pending events (where "Cancelar Processo" is noticed).
    virtual void ProcessarMensagens() = 0;
};

class TTabelaPrecoLogica
{
public:
    // ATabela: the register's buffer over TPRECO; AItens: the item list of its current table.
    TTabelaPrecoLogica(Connection& AConexao, EditBuffer& ATabela, EditBuffer& AItens, ITabelaPrecoJanela& AJanela);

    // "Gerar Tabela": the products of the table's company with a reference, all or those of the
    // table's group and subgroup when those choices are "Selecionar".
    void GerarTabela(bool AGrupoSelecionado, bool ASubgrupoSelecionado);
    // "Recalcular Preço": each item's price from the product of its reference in the table's
    // company.
    void RecalcularPreco();
    // "Excluir Tudo"; refused while a run goes on.
    void ExcluirTudo();
    // "Cancelar Processo".
    void CancelarProcesso();

    [[nodiscard]] bool bParar() const { return FParar; }
    [[nodiscard]] bool bImportando() const { return FImportando; }
    // The current table's CODIGO (0 when none).
    [[nodiscard]] int CodigoTabela() const;
    // What the user is told of the products left out for having no sale price, by reference.
    [[nodiscard]] static QString MensagemSemPreco(const QStringList& AReferencias);
    // What the user is told of the references two or more products of the company share (each
    // enters the table once, priced from the product of the lowest code).
    [[nodiscard]] static QString MensagemReferenciaRepetida(const QStringList& AReferencias);

private:
    // The company the current table belongs to (TPRECO.EMPRESA).
    [[nodiscard]] int EmpresaTabela() const;
    // Posts a table being inserted or edited; its CODIGO.
    int GravarTabela();
    void ApagarItens(int ACodigo);
    // Step 7 and the closing message (empty: the run failed).
    // ARevisar: the revision date is stamped here (a generation stamps it in its transaction).
    void Encerrar(int ACodigo, const QString& AMensagemSucesso, const QString& AErro, bool ARevisar);

    Connection& FConexao;
    EditBuffer& FTabela;
    EditBuffer& FItens;
    ITabelaPrecoJanela& FJanela;
    bool FParar = false;
    bool FImportando = false;
};
