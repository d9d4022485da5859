#pragma once

// The open sale's items read and written as VENDAS_ITENS rows: what the re-discount of an item
// edits until the point of sale installs its own item query.

#include <QHash>
#include <QString>

#include "core/IItensVendaAberta.h"

class TItensVendaBanco final : public IItensVendaAberta
{
public:
    bool Localizar(int aIDVenda, int aItem) override;
    [[nodiscard]] Currency Valor(const QString& aCampo) const override;
    void Editar() override;
    // Only the amount columns of an item may be set (QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO,
    // VLR_DESCONTO, VLR_TOTAL); any other raises InvalidArgumentError.
    void DefinirValor(const QString& aCampo, Currency aValor) override;
    // One UPDATE of the columns set, on the connection's current transaction.
    void Gravar() override;
    void Cancelar() override;
    [[nodiscard]] bool EmEdicao() const override { return FEmEdicao; }

private:
    int FVenda = 0;
    int FItem = 0;
    bool FPosicionado = false;
    bool FEmEdicao = false;
    QHash<QString, Currency> FValores;
    QHash<QString, Currency> FAlterados;
};
