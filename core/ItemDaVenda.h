#pragma once

// What every reader of a sale item agrees on: the item's own product (found by its code within
// the sale's company, never by a reference that happens to equal the code) and the rule of an
// item's percentages. The builders of both documents, the counter's and the wizard's taxes, the
// wizard's item entry and the counter's item insertion all call these.

#include <QString>

#include "platform/money/Currency.h"

namespace ItemDaVenda {

// A column of the product whose CODIGO is aProduto (the item's ID_PRODUTO) in company aEmpresa,
// as trimmed text; '' when there is none (or on a failure, logged as "ProdutoDoItem").
[[nodiscard]] QString CampoProduto(int aProduto, int aEmpresa, const QString& aCampo);
[[nodiscard]] int CampoProdutoInteiro(int aProduto, int aEmpresa, const QString& aCampo);
// The statement of that look-up (parameters :CODIGO and :EMPRESA), for readers that prepare it.
[[nodiscard]] QString SqlProduto();
// The CODIGO of the product an item's reference (as the user typed it) names in company
// aEmpresa: the one whose REFERENCIA is aReferencia (aProduto, the item's ID_PRODUTO, first when
// two share it), else the one whose CODIGO is aReferencia read as a number. A product of another
// company is never taken. 0 when none (or on a failure, logged as "ProdutoDoItem").
[[nodiscard]] int ProdutoDoItem(int aProduto, const QString& aReferencia, int aEmpresa);

// aPercentual per cent of aQtde × aValorUnit, computed exactly and rounded once to the cent by
// NBR 5891: an item's discount (at the counter and in the NF-e wizard) or tax-burden figure stands
// on its exact gross, not on the gross already rounded.
[[nodiscard]] Currency Percentual(Currency aQtde, Currency aValorUnit, Currency aPercentual);

// The discount an item keeps when its quantity changes from aQtdeAntes to aQtde (a weighed item
// weighed again), at its unit price aValorUnit: the discount agreed on it stays what it was made
// of. aPercentual (the item's DESCONTO: a Shift+D percentage, an order's) gives its share of the
// new gross; the rest of aDescontoAntes (the item's VLR_DESCONTO) is the promotion it took, again
// the product's aPromocao per cent when that is what it was, else the same share of the gross as
// before. An item that had no discount keeps none, whatever promotion came since.
[[nodiscard]] Currency DescontoNaQuantidade(Currency aQtdeAntes, Currency aQtde, Currency aValorUnit,
                                            Currency aPercentual, Currency aDescontoAntes, Currency aPromocao);

} // namespace ItemDaVenda
