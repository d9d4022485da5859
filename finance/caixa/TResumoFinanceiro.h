#pragma once

// The financial summary of one cash register as printed on the 61-column receipt printer at the
// end of a shift: the day's sales, the non-fiscal registers (supplies, withdrawals, receipts and
// the reversals of receipts)
// and the drawer's payment kinds, closed by a signature block. Pure text: the figures come from
// the cash book's queries and value boxes, the moment from the caller's clock.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

class Connection;

// The figures the summary prints. Amounts are as the queries give them (four decimals); the
// printed text rounds them to two.
struct TDadosResumoFinanceiro {
    Currency VendaTotal;        // the register's sales in force, sum of TOTAL_NF
    Currency VendaDesconto;     // the same sales, sum of VLR_DESCONTO
    Currency VendaCancelada;    // the register's cancelled sales, sum of TOTAL_NF
    int QtdeReforco = 0;
    Currency ValorReforco;
    int QtdeSangria = 0;
    Currency ValorSangria;      // credit minus debit: negative for withdrawals
    int QtdeRecebimento = 0;    // receipts of titles in cash into this register
    Currency ValorRecebimento;
    int QtdeEstornoRecebimento = 0; // reversals of receipts paid out of this register (of a receipt
    Currency ValorEstornoRecebimento; // here or in an earlier one): negative, as withdrawals
    int QtdePagamento = 0;      // payables paid in cash out of this register: negative
    Currency ValorPagamento;
    int QtdeEstornoPagamento = 0; // reversals of those payments, the cash back into this register
    Currency ValorEstornoPagamento;
    Currency Dinheiro;          // the drawer's money, card and cheque totals
    Currency Cartao;
    Currency Cheque;
};

class TResumoFinanceiro {
public:
    static constexpr int Largura = 61;
    static constexpr int LarguraSecao = 64;

    // Fills the sales and non-fiscal figures of register IdCaixa (any company: the register id
    // is one key) from its sales and its movements in force, each movement on the line of what it
    // is (a receipt reversed counts once as a receipt and once as a reversal, in the register each
    // was made in); the drawer amounts are left as they are. Each
    // query is closed before returning, also when one raises (DbError passes through).
    static void Consultar(Connection& AConexao, int IdCaixa, TDadosResumoFinanceiro& Dados);

    // The summary's lines in print order; "MOVIMENTO DO DIA: " carries Agora as "dd/mm/yyyy
    // hh:nn:ss" (the date alone at exactly midnight).
    [[nodiscard]] static QStringList MontarLinhas(const TDadosResumoFinanceiro& Dados,
                                                  const QDateTime& Agora);

    // The company's header lines from the session, the title ">> RESUMO FINANCEIRO <<" and the
    // summary, on the receipt preview of this terminal's printer.
    static void Imprimir(const QStringList& Linhas);

    // Label left in 50, one blank, amount ("###,##0.00") right in 10.
    [[nodiscard]] static QString LinhaValor(const QString& Rotulo, Currency Valor);
    // Label left in 25, count ("0000") right in 11, 15 blanks, amount right in 10.
    [[nodiscard]] static QString LinhaContada(const QString& Rotulo, int Quantidade, Currency Valor);
    // Titulo centred in 64 between '-' fills: the left fill is half the free width rounded
    // down, the right fill completes 64. A title of 64 or more comes back unchanged.
    [[nodiscard]] static QString Secao(const QString& Titulo);
    // Twelve '-' right-aligned in 61.
    [[nodiscard]] static QString Regua();
    // An amount as "###,##0.00".
    [[nodiscard]] static QString Valor(Currency Valor);
};
