#pragma once

// The money side of a cancelled sale, the same whichever list or window cancels it: a
// receivable or card receivable settled in the office stays with its own movements (that money
// was received; reversing it is the receivables' own act, which takes back what those movements
// moved), the open ones are cancelled and so is the down payment, whose money was the sale's own
// (CancelarTitulos): this is the only way a down payment's money goes back, since the
// receivables' reversal refuses it while the sale stands. The sale's own movements leave its cash
// register's force while the register is still open, so that the closing, the register's printed
// summaries and the cash book all stop counting its money at once. A register already closed
// keeps what it counted: the cash handed back for such a sale leaves the register it really
// leaves, the cancelling user's open one, as a debit there ('ESTORNO VENDA'); with none open
// nothing of it is written (TCaixaFechado): a non-fiscal sale's cancellation is then refused, and
// the refund of a sale the authority cancelled or denied waits for a register
// (TVendasAguardandoCaixa::Estornar) while its record stands. The sale's PIX leaves the bank
// account it reached by a reversing debit, and the account's balance with it, whether or not its
// register is still open: the refund is money out of that account.

#include <QString>

#include "platform/money/Currency.h"

class Connection;

class TCancelamentoFinanceiroVenda
{
public:
    TCancelamentoFinanceiroVenda() = delete;

    // In the transaction the caller holds on the program's connection (or one of its own when
    // there is none); raises the database's error, wrapped as TUtilitarios' postings do, and
    // TCaixaFechado (MensagemSemCaixa) when cash must be handed back and the user has no register
    // open. The cash leaves register AIDCaixa when it is open, else the user's open register.
    // Running it again changes nothing.
    static void Aplicar(int AIdVenda, int AIDCaixa = 0);

    // The cash the cancellation hands back out of the user's open register: what the sale's cash
    // movements in force still credit to registers already closed, plus an older sale's down
    // payment whose register closed (EntradaAntiga), less what was handed back.
    [[nodiscard]] static Currency EstornoEmDinheiro(int AIdVenda);
    // The store credit's down payment of a sale an older version posted (its store credit whole in
    // one 'PRAZO' movement, no "ENTRADA A PRAZO"): cash handed over at the counter and kept in
    // the drawer of the register of that movement. Valor 0 for any other sale, and once the
    // cancellation wrote it into its register still open (Aplicar); once handed back from
    // another register, EstornoEmDinheiro nets it against that refund.
    struct TEntradaAntiga
    {
        Currency Valor;
        int Caixa = 0;
        bool CaixaAberto = false;
    };
    [[nodiscard]] static TEntradaAntiga EntradaAntiga(int AIdVenda);
    // What the user hands the customer after the cancellation committed, one line each, empty
    // for none: "O estorno de R$ %1 em dinheiro, recebidos num caixa já fechado, saiu do caixa
    // %2." and "A entrada de R$ %1, paga em dinheiro com a venda, está na gaveta do caixa %2:
    // devolva-a ao cliente."
    [[nodiscard]] static QString AvisoDevolucao(int AIdVenda);
    // The older sale's cash down payment written into its register still open, to hand back;
    // empty when there is none.
    [[nodiscard]] static QString AvisoEntradaAntiga(int AIdVenda);
    // The start of the history of an older down payment written into its register by Aplicar.
    [[nodiscard]] static QString HistoricoEntradaAntiga();
    // Before anything of a cancellation is written or sent to the authority: the refusal's text
    // when cash must be handed back and the user (session) has no register open now; empty when
    // the cancellation may go on without waiting. A fiscal cancellation asks instead (its refund
    // will wait); a non-fiscal one is refused.
    [[nodiscard]] static QString RecusaSemCaixa(int AIdVenda);
    // What a sale out of force (cancelled, or denied) does to its titles, in the transaction the
    // caller holds on AConexao: its open titles are cancelled, and so is its down payment (settled
    // with the sale, no settlement of its own), its amount received with it, since its money was
    // the sale's and left with it (reversed, handed back, or never posted), whatever else paid
    // the rest of the sale; a title received in the office keeps its money. Each note says what
    // happened to the sale ("CANCELADO VENDA ID:", "CANCELADO: VENDA DENEGADA ID:"). The
    // database's one rule (SP_TITULOS_VENDA_ENCERRADA), which the upgrades call as well; a sale
    // still in force is left as it is, and a second call changes nothing.
    static void CancelarTitulos(Connection& AConexao, int AIdVenda);
    // The sale's card instalments still open, in the transaction the caller holds on AConexao
    // (their rows locked already, TOrdemTravas::TravarDaVenda): the card company will never pay
    // them; a settled one was paid and stays. A second call changes nothing.
    static void DescartarCartoesAbertos(Connection& AConexao, int AIdVenda);
    // "A venda %1 recebeu R$ %2 em dinheiro num caixa já fechado..."
    [[nodiscard]] static QString MensagemSemCaixa(int AIdVenda, Currency AValor);
};
