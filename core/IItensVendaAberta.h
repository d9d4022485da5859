#pragma once

// The items of the sale open at the counter, as the re-discount of an item edits them. The point
// of sale implements it over its item query, whose post also recomputes the item's taxes; until
// one is installed, TUtilitarios edits the VENDAS_ITENS rows themselves.

#include <QString>

#include "platform/money/Currency.h"

class IItensVendaAberta
{
public:
    virtual ~IItensVendaAberta() = default;

    // Stands on the item with that ITEM (of sale aIDVenda where the implementation needs it);
    // false when there is none.
    virtual bool Localizar(int aIDVenda, int aItem) = 0;
    // A numeric column of the current item (QUANTIDADE, DESCONTO, VLR_DESCONTO, VLR_TOTAL ...).
    [[nodiscard]] virtual Currency Valor(const QString& aCampo) const = 0;
    // Puts the current item in edit state.
    virtual void Editar() = 0;
    virtual void DefinirValor(const QString& aCampo, Currency aValor) = 0;
    // Writes the edit; raises on failure (the item stays in edit state).
    virtual void Gravar() = 0;
    // Drops the edit.
    virtual void Cancelar() = 0;
    [[nodiscard]] virtual bool EmEdicao() const = 0;
};
