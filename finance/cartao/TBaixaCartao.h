#pragma once

// The card receivables' postings, each one transaction of the connection: the settlement of one
// instalment for the amount received (by default its value net of its fee), the settlement of a
// batch for the amount the bank really received (shared among its rows as each one's amount
// received), and their reversals. Each writes the card rows, one bank movement (TMovimentoContaCorrente)
// and the account's balance together or not at all.
//
// A card row keeps the CODIGO of the movement that credited it (ID_MOVIMENTO_BANCO; a batch's
// rows share one), so a reversal removes exactly that movement and its balance change, whatever
// other rows share the row's document text.
//
// Refusals raise TErroCartao with the text shown to the user; database failures raise as they
// come. A batch posting that waited on an account another terminal then changed is run again
// from the start (Firebird answers that wait with a conflict), so both terminals' amounts land. Test seam: a hook run after every write, just before the commit (none in the program).

#include <functional>
#include <vector>

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"
#include "platform/money/Errors.h"

class Connection;

class TErroCartao : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// A row or sale another terminal held past the lock's wait, named ("Outro terminal está gravando
// a venda 12; tente de novo."): nothing was written, and the windows tell it as it is.
class TConflitoCartao : public TErroCartao
{
public:
    using TErroCartao::TErroCartao;
};

// Who posts: the session's company, the logged-in user and the terminal's name.
struct TOrigemBaixaCartao
{
    int EMPRESA = 0;
    int ID_USUARIO = 0;
    QString NOME_TERMINAL;
};

// What the single-title window settles.
struct TBaixaTituloCartao
{
    int CODIGO = 0;
    QDate DATA_PAGTO;
    Currency DESPESAS_CARTAO_VALOR;
    Currency VALOR_PAGO;
    int CONTACAIXA = 0;
    // Kept as it is when blank.
    QString PLANO_CONTAS;
    QString HISTORICO;
};

struct TBaixaLoteCartao
{
    std::vector<int> Codigos;
    QDate DATA_PAGTO;
    int CONTACAIXA = 0;
    // The amount the bank received, credited whole.
    Currency ValorBanco;
};

struct TResultadoLoteCartao
{
    QString Documento;
    int Movimento = 0;
};

// A settled batch as its reversal finds it.
struct TLoteCartao
{
    int Movimento = 0;
    QString Documento;
    int Quantidade = 0;
    Currency Valor;
};

class TBaixaCartao
{
public:
    TBaixaCartao(Connection& AConexao, TOrigemBaixaCartao AOrigem);

    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // Locks the row's sale, the company's row, then the account (the one order of locks).
    // Refused: "Registro não encontrado!", "Documento já foi baixado" (settled meanwhile), "Outro
    // terminal está gravando a parcela de cartão 7 da venda 12; tente de novo." (a lock conflict
    // on the sale, the row or the account, named by TOrdemTravas::TextoOcupado), "Já existe lançamento bancário para este documento!" (the
    // row already holds a movement), MensagemVendaNaoVigente (the row's sale is not in force:
    // VIEW_FIN_CARTAO_VIGENTE). Writes the row ('SIM', 'APROVADA', net = VALOR - fee, VALOR_PAGO
    // the amount received), one credit of the amount received (VALOR_PAGO, the figure the row
    // keeps) and the balance; returns that amount.
    Currency BaixarTitulo(const TBaixaTituloCartao& ABaixa);
    static const QString MensagemVendaNaoVigente;
    // Removes the row's movement and its credit; refused "Movimento bancário não encontrado!",
    // "Conta corrente não encontrada!", "Saldo insuficiente na conta corrente!" with nothing
    // changed, and refused "Este título faz parte da baixa em lote ..." when the locked row was
    // settled in a batch (its batch document, or a movement other rows share): only the batch's
    // reversal removes a batch's credit. The row goes back to 'NAO', 'PENDENTE' with the
    // settlement's columns emptied (the fee and the net value too, as a new row has them); when its sale left force it is then removed, as the sale's
    // cancellation removes an open row (VendasEncerradas names the sale).
    void EstornarTitulo(int ACodigo);

    // "LOTE-" + the clock's "yyyyMMddhhmmss".
    [[nodiscard]] static QString DocumentoLote();
    // The bank's amount shared among a batch's rows, in cents, in proportion to each row's net
    // (VALOR less its fee; by VALOR when every net is 0): each share is ATotal x net / sum of the
    // nets rounded once to cents by NBR 5891, and the row of the largest net (the last of them in
    // the batch's order) takes what the rounding left, so the shares add up to ATotal exactly.
    // When the cents rounded up are more than that row's share holds, the shares rounded up the
    // most give a cent back each instead (the last of equals first): no share is below zero.
    // So the difference between the typed amount and the nets lands on the rows in the same
    // proportion. One share per row, in the rows' order.
    [[nodiscard]] static QList<Currency> RepartirValorBanco(const QList<Currency>& ALiquidos,
                                                            const QList<Currency>& AValores, Currency ATotal);
    // Every selected row of the company still open and of a sale in force (or of none), locked
    // in the one order of locks (the rows' sales, the rows by ascending code, the account) and
    // each written with its share of the bank amount as received (VALOR_PAGO,
    // RepartirValorBanco), then one credit of the bank amount and the balance. When fewer rows
    // can be settled than were selected everything rolls back: "Baixa em lote cancelada: N dos M
    // títulos selecionados já estavam baixados ou são de outra empresa. Atualize a lista."; a row
    // whose sale left force meanwhile names it; a row or sale another terminal holds past the
    // lock's wait ends it, told by name ("Outro terminal está gravando a venda 12; ...").
    TResultadoLoteCartao BaixarLote(const TBaixaLoteCartao& ALote);
    // The batch of the company's row ACodigo: its movement, document, rows and amount.
    // "Movimento bancário não encontrado!" when the row holds none or it is gone; "Este título
    // não faz parte de uma baixa em lote. Atualize a lista." when the stored row has no batch.
    [[nodiscard]] TLoteCartao LerLote(int ACodigo);
    // Locks the rows' sales, the rows by ascending code, then the account, as a cancellation of
    // one of its sales takes them; a conflict is told by name, nothing changed.
    // Every row of the company holding the batch's movement back to open (nothing received, no fee
    // nor net value), the
    // movement removed and the balance down by its value, refused as a single reversal is ("Movimento bancário
    // não encontrado!", "Conta corrente não encontrada!", "Saldo insuficiente na conta
    // corrente!") with nothing changed. Returns the rows reversed; those of a sale that left
    // force are then removed, as its cancellation removes open rows (VendasEncerradas).
    int EstornarLote(const TLoteCartao& ALote);
    // The sales that left force whose rows the last reversal removed, ascending.
    [[nodiscard]] const QList<int>& VendasEncerradas() const { return FVendasEncerradas; }
    // What the user is told of them.
    [[nodiscard]] static QString TextoVendasEncerradas(const QList<int>& AVendas);

private:
    Currency baixarTituloUmaVez(const TBaixaTituloCartao& ABaixa);
    void estornarTituloUmaVez(int ACodigo);
    TResultadoLoteCartao baixarLoteUmaVez(const TBaixaLoteCartao& ALote);
    int estornarLoteUmaVez(const TLoteCartao& ALote);
    void antesDeConfirmar() const;
    // Raises MensagemVendaNaoVigente unless the row is one the office may settle.
    void exigirVendaVigente(int ACodigo);
    // SALDO of the account, locked; raises the two refusals of a single reversal.
    void VerificarSaldoConta(int AConta, Currency AValor);
    // The company's movement AMovimento found ("Movimento bancário não encontrado!") and its
    // credit leaving its account's balance at zero or more (VerificarSaldoConta).
    void VerificarEstornoDoMovimento(int AMovimento);

    Connection& FConexao;
    TOrigemBaixaCartao FOrigem;
    QList<int> FVendasEncerradas;
    std::function<void()> FAntesDeConfirmar;
};
