#pragma once

// What makes an imported purchase effective, and undoes it: "Gravar" checks that every item is
// matched to a product of the purchase's company and computes the quantity each enters in the product's own unit; "Confirmar Comprar"
// moves the stock in through the stock service and marks the purchase posted; "Estornar" takes
// it out again; "Excluir" removes a purchase never posted with its payables. Each of the last
// three is one transaction: the stock movements of every item and the purchase's flag commit
// together or not at all, and the purchase row is locked first, so two terminals posting one
// purchase enter its stock once. The window asks the questions; the texts to show come back in
// order with the result.

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/compras/TTotalNotaCompras.h"
#include "platform/money/Currency.h"

class Connection;

// A text the window shows as an information box, with its title.
struct TAvisoEntrada
{
    QString Texto;
    QString Titulo;
    bool operator==(const TAvisoEntrada&) const = default;
};

struct TResultadoBaixa
{
    bool Ok = false;
    QList<TAvisoEntrada> Avisos;
};

enum class TAcaoEntrada { Gravar, Baixar, Estornar, Excluir };

class TBaixaEntradaNFe
{
public:
    static constexpr const char* SqlItensEstoque =
        "SELECT CI.*, P.DESCRICAO, P.REFERENCIA FROM COMPRAS_ITENS CI INNER JOIN CAD_PRODUTOS P ON P.CODIGO = "
        "CI.IDPRODUTO WHERE CI.CODIGO = :ID_ENTRADA AND CI.QTD_SALDO > 0 ORDER BY P.DESCRICAO";
    static constexpr const char* MsgConfirmarBaixa = "Baixar Nfe de Entrada\rConfirma o a baixa da compra?";
    static constexpr const char* MsgConfirmarEstorno = "Compra | Entrada\rConfirma o estorno da compra?";
    static constexpr const char* MsgConfirmarExclusao = "Compra | Entrada\rExcluir este registro?";
    static constexpr const char* MsgSemEntradas =
        "Nenhuma entrada de estoque desta compra foi encontrada: o estorno não foi feito.";
    static constexpr const char* MsgParcelasPagas =
        "Existem parcelas pagas desta compra. Estorne os pagamentos antes de excluir.";
    // The caption of the purchase window's key that keeps a cancelled purchase's payables; the
    // refusals name it.
    static constexpr const char* TeclaManterParcelas = TTotalNotaCompras::TeclaManterParcelas;
    static constexpr const char* MsgConfirmarManter =
        "Compra | Entrada\rA NF-e desta compra foi cancelada pelo fornecedor.\rA loja pagou (ou vai pagar) este "
        "fornecedor mesmo assim?\rAs contas a pagar desta compra voltam a poder ser baixadas em Contas a Pagar; a "
        "compra continua cancelada e não é baixada no estoque.";

    // The user's id and name go into the stock movements.
    TBaixaEntradaNFe(Connection& aConexao, int aUsuario, QString aNomeUsuario);

    // A posted purchase with these supplier, number and series exists (any company). A database
    // failure is logged and raised as "Erro ao verificar NF-e: ...".
    [[nodiscard]] bool NotaJaBaixada(int aFornecedor, int aNota, int aSerie);
    // The condition on COMPRAS that reads a row as the invoice ":N" (number) of series ":S",
    // whatever leading zeros or empty series an older version stored.
    [[nodiscard]] static QString MesmaNota();
    // Posted? of the purchase by its header (false when it does not exist).
    [[nodiscard]] bool CompraBaixada(int aCompra);

    // The refusal of the action by the posted test, before the window asks its question:
    // posted for Gravar, Baixar and Excluir, not posted for Estornar. Nothing for a purchase that
    // does not exist or may go on.
    [[nodiscard]] std::optional<TAvisoEntrada> Recusa(int aCompra, TAcaoEntrada aAcao);

    // "Gravar": refused on a posted purchase, on one the supplier cancelled and at the first
    // unmatched item; a manual purchase gets its TOTAL_NF from the items; then every item's
    // QTD_SALDO. Ok: the payables page follows.
    [[nodiscard]] TResultadoBaixa Gravar(int aCompra);
    // "Confirmar Comprar" (after the user's yes): under the purchase's lock, refused when it is
    // posted or cancelled by the supplier; each item's quantity and cost computed again from the
    // item as it is now (its product, quantity and fraction), then entered.
    [[nodiscard]] TResultadoBaixa Confirmar(int aCompra);
    // "Estornar" (after the user's yes): takes out exactly the entries the posting wrote (the
    // stock movements of the last posting), whatever the items' links say now; refused when none
    // is found. The payables stay.
    [[nodiscard]] TResultadoBaixa Estornar(int aCompra);
    // "Excluir" (after the user's yes): the purchase of that company, its payables and items;
    // refused when posted or when a payable is settled or partly paid.
    [[nodiscard]] TResultadoBaixa Excluir(int aCompra, int aEmpresa);

    // "Manter Parcelas" (after the user's yes): the open payables of a purchase its supplier
    // cancelled, which the shop did pay (or will), made payable again (FIN_CTAPAGAR.
    // CANCELADA_FORNECEDOR 'NAO'), under the purchase's lock and each payable's, by ascending
    // code. The purchase stays marked and never posted. Refused for a purchase not cancelled, or
    // with no payable held.
    [[nodiscard]] TResultadoBaixa ManterParcelas(int aCompra);

    // "Excluir Frete em Dobro" (after the user's yes): the purchase's freight payables an older
    // import doubled (TTotalNotaCompras::FretesDobrados, read again under the purchase's lock and
    // theirs) deleted; nothing paid, nothing counted. Refused when the purchase has none.
    [[nodiscard]] TResultadoBaixa ExcluirFretesDobrados(int aCompra);

    // "ENTRADA-FECHA-12", "ENTRADA-ESTORNO-12", "ENTRADA-<action>-12".
    [[nodiscard]] static QString DocumentoMovimento(const QString& aAcao, int aCompra);
    // The cost of one unit as it enters: the invoice's unit value divided by the fraction when
    // the fraction is above 0 (four decimals, NBR 5891), else the unit value.
    [[nodiscard]] static Currency CustoUnitario(Currency aVlUnitario, Currency aFracao);
    // The quantity an item enters in the product's own unit: the invoice's quantity times the
    // fraction when the fraction is above 0, else the invoice's quantity.
    [[nodiscard]] static Currency QuantidadeEntrada(Currency aQuantidade, Currency aFracao);
    // What the user is told of a purchase whose NF-e the supplier cancelled, naming the key that
    // takes it out: "Excluir" when it is not posted, "Estornar" first when it is.
    [[nodiscard]] static QString MensagemCancelada(const QString& aNota, const QString& aChave, bool aBaixada);
    // What "Manter Parcelas" tells: the payables (their DOCUMENTO) payable again.
    [[nodiscard]] static QString MensagemParcelasMantidas(const QString& aNota, const QStringList& aDocumentos);

    // Called with (done, total) while the items are moved: the window's progress bar.
    std::function<void(int, int)> Progresso;

    // The purchase row locked on the caller's open transaction: whether it is posted (nothing when
    // it does not exist). Every write to a purchase's items takes this lock first, so a posting
    // and a change of its items never overlap.
    [[nodiscard]] static std::optional<bool> TravarCompra(Connection& aConexao, int aCompra);

    // The purchase's columns the checks read.
    struct TCabecalho
    {
        int FORNECEDOR = 0;
        QString NOTAFISCAL;
        QString SERIE;
        QString ORIGEM;
        QString CHAVE_NFE;
        bool Cancelada = false; // CANCELADA_FORNECEDOR
        // ATUALIZADO, the purchase's own mark: never judged by another row of the same supplier,
        // number and series (an older row's number may read "000123" or its series be empty).
        bool Baixada = false;
    };

private:
    // Posted, for aAcao: the purchase's own ATUALIZADO; for any action but a reversal, also
    // another posted row of the same supplier, number and series.
    [[nodiscard]] bool BaixadaPara(const TCabecalho& aCabecalho, TAcaoEntrada aAcao);
    // The header of a purchase that exists and whose posted test lets the action go on (else the
    // refusal is added to the texts).
    std::optional<TCabecalho> Liberada(int aCompra, TAcaoEntrada aAcao, QList<TAvisoEntrada>& aAvisos);
    // Inside the transaction: the purchase row locked and the test made again on it.
    bool TravadaLiberada(int aCompra, const TCabecalho& aCabecalho, TAcaoEntrada aAcao, QList<TAvisoEntrada>& aAvisos);
    // The purchase's stock movements on the caller's open transaction; false with the texts
    // when there is nothing to move or a movement fails.
    bool MovimentarEstoqueEntrada(int aCompra, const QString& aAcao, const QString& aDescricao,
                                  QList<TAvisoEntrada>& aAvisos);
    // The first item not matched to a product of the purchase's company, as the text to show.
    std::optional<TAvisoEntrada> ItemNaoVinculado(int aCompra);
    // Every item's QTD_SALDO from its quantity and fraction as they are now, on the caller's
    // transaction holding the purchase's lock.
    void CalcularSaldos(int aCompra);
    TResultadoBaixa Movimentar(int aCompra, bool aBaixar);
    // One run of the posting (or reversal) and of the deletion from the purchase's lock to the
    // commit, their texts and Ok in r; a lock conflict raises, for the caller to run it again.
    void MovimentarTravada(int aCompra, const TCabecalho& aCabecalho, bool aBaixar, TResultadoBaixa& r);
    void ExcluirTravada(int aCompra, const TCabecalho& aCabecalho, int aEmpresa, TResultadoBaixa& r);

    Connection& FConexao;
    int FUsuario = 0;
    QString FNomeUsuario;
};
