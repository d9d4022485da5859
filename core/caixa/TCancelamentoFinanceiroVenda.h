#pragma once

// The money side of a cancelled sale, the same whichever list or window cancels it: a settled
// receivable or card receivable stays with its movements (that money was received; reversing it
// is the receivables' own act), the open ones are cancelled, and the sale's own movements leave
// its cash register's force while the register is still open, so that the closing, the
// register's printed summaries and the cash book all stop counting its money at once. A register
// already closed keeps what it counted: the refund of such a sale is no movement of it. The
// sale's PIX leaves the bank account it reached by a reversing debit, and the account's balance
// with it, whether or not its register is still open: the refund is money out of that account.

class TCancelamentoFinanceiroVenda
{
public:
    TCancelamentoFinanceiroVenda() = delete;

    // In the transaction the caller holds on the program's connection (or one of its own when
    // there is none); raises the database's error, wrapped as TUtilitarios' postings do. Running
    // it again changes nothing.
    static void Aplicar(int AIdVenda);
};
