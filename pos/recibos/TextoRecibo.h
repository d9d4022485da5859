#pragma once

// Fixed-width pieces of the counter's 64-column texts (the sale receipt and the cash summary):
// amounts in "###,##0.00", a label followed by its amount, columns that never cut an amount.
// Widths are in characters.

#include <QChar>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

namespace TextoRecibo {

// "###,##0.00": 1.234,56.
[[nodiscard]] QString Valor(Currency aValor);

// An item's quantity as it is stored: a weighed product's with its three decimals ("1,500"), any
// other with the decimals it holds ("2", "1,5", "0,125").
[[nodiscard]] QString Quantidade(Currency aQuantidade, bool aBalanca);

// Blanks in front up to the width; a longer text stays whole (an amount is never cut).
[[nodiscard]] QString Direita(const QString& aTexto, int aLargura);

// The label left-aligned in aLarguraRotulo (cut on the right when longer) and the amount
// right-aligned in aLarguraValor. An amount wider than its column keeps every digit and takes
// the room from the label's side, so the line keeps its width of aLarguraRotulo + aLarguraValor.
[[nodiscard]] QString RotuloValor(const QString& aRotulo, int aLarguraRotulo, const QString& aValor,
                                  int aLarguraValor);

// The text centred in aLargura: (width - length) div 2 blanks in front, none behind; a longer
// text is kept whole.
[[nodiscard]] QString Centralizar(const QString& aTexto, int aLargura);

// The text centred between two runs of aPreenchimento that fill the line to aLargura (the
// right run takes the odd character).
[[nodiscard]] QString Titulo(const QString& aTexto, int aLargura, QChar aPreenchimento = u'-');

// The amounts a sale was paid with at the counter, as its row keeps them: the cash net of the
// change (VALORDINHEIRO), the PIX, the two cards and the change.
struct TPagamentosRecibo
{
    Currency Dinheiro;
    Currency PIX;
    Currency Debito;
    Currency Credito;
    Currency Troco;
    Currency Entrada; // the store credit's down payment, handed over in cash with the sale
};

// The payment lines of a 64-column sale receipt, the counter's and its reprint from the office's
// list alike: when cash, PIX, a card or change is above 0, a line of 64 "-" and the heading
// " FORMA PAGAMENTO:" / "VALOR PAGO:"; then each amount above 0 as its label (54 columns) and
// the amount (8): " Dinheiro" (the cash handed over: kept plus change plus the store credit's down
// payment, as the DANFCe prints it),
// " PIX", " Cartão Débito", " Cartão Crédito", " Troco R$:". With the instalments and cheques
// printed below them, the paid lines less the change add up to the sale's total.
[[nodiscard]] QStringList LinhasPagamento(const TPagamentosRecibo& aPagamentos);

} // namespace TextoRecibo
