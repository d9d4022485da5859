/*
 * Holds the six amount columns of one VENDAS_ITENS row in memory. Localizar reads them into
 * FValores. Editar opens an edit, DefinirValor stages changes in FAlterados, and Gravar writes all
 * six back in one UPDATE and folds the staged values into FValores; Cancelar drops them instead.
 * Valor prefers a staged value to the read one, so a change is visible before it is saved. Editar
 * raises before a row is found, and DefinirValor and Gravar raise outside an edit.
 */
#include "catalogue/TItensVendaBanco.h"

#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

namespace {

// The six amount columns in upper case: the set Localizar reads, DefinirValor accepts and Gravar
// writes. It is a function-local static, so it is built once on first use.
const QStringList& colunasValor()
{
    static const QStringList colunas = {QStringLiteral("QUANTIDADE"), QStringLiteral("VLR_UNIT"),
                                        QStringLiteral("VLR_BRUTO"),  QStringLiteral("DESCONTO"),
                                        QStringLiteral("VLR_DESCONTO"), QStringLiteral("VLR_TOTAL")};
    return colunas;
}

} // namespace

// Every piece of state is reset first, so a failed lookup leaves nothing positioned and drops any
// unsaved edit of the previous item. It returns false when the sale has no such item.
bool TItensVendaBanco::Localizar(int aIDVenda, int aItem)
{
    FPosicionado = false;
    FEmEdicao = false;
    FValores.clear();
    FAlterados.clear();
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT QUANTIDADE, VLR_UNIT, VLR_BRUTO, DESCONTO, VLR_DESCONTO, VLR_TOTAL FROM VENDAS_ITENS "
        "WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
    q.param(QStringLiteral("CODIGO")).setInteger(aIDVenda);
    q.param(QStringLiteral("ITEM")).setInteger(aItem);
    q.open();
    if (q.isEmpty())
        return false;
    for (const QString& coluna : colunasValor())
        FValores.insert(coluna, q.field(coluna).asCurrency());
    FVenda = aIDVenda;
    FItem = aItem;
    FPosicionado = true;
    return true;
}

Currency TItensVendaBanco::Valor(const QString& aCampo) const
{
    // Names are matched upper-cased, so 'vlr_total' finds VLR_TOTAL. Only the columns read by
    // Localizar exist, so before a successful Localizar every name raises DbError.
    const QString nome = aCampo.toUpper();
    if (!FValores.contains(nome))
        throw DbError(QStringLiteral("Campo %1 não encontrado no item da venda").arg(aCampo));
    return FAlterados.value(nome, FValores.value(nome));
}

void TItensVendaBanco::Editar()
{
    if (!FPosicionado)
        throw InvalidOperationError(QStringLiteral("Nenhum item da venda selecionado"));
    FEmEdicao = true;
}

void TItensVendaBanco::DefinirValor(const QString& aCampo, Currency aValor)
{
    const QString nome = aCampo.toUpper();
    if (!FEmEdicao)
        throw InvalidOperationError(QStringLiteral("O item da venda não está em edição"));
    if (!colunasValor().contains(nome))
        throw InvalidArgumentError(QStringLiteral("Campo %1 não pode ser alterado no item da venda").arg(aCampo));
    FAlterados.insert(nome, aValor);
}

void TItensVendaBanco::Gravar()
{
    if (!FEmEdicao)
        throw InvalidOperationError(QStringLiteral("O item da venda não está em edição"));
    // With nothing staged no statement runs, but the edit still ends below.
    if (!FAlterados.isEmpty()) {
        // Every amount column is written: the unchanged ones with the values read.
        Query q(ConexaoDoPrograma(), QStringLiteral(
            "UPDATE VENDAS_ITENS SET QUANTIDADE = :QUANTIDADE, VLR_UNIT = :VLR_UNIT, VLR_BRUTO = :VLR_BRUTO, "
            "DESCONTO = :DESCONTO, VLR_DESCONTO = :VLR_DESCONTO, VLR_TOTAL = :VLR_TOTAL "
            "WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
        for (const QString& coluna : colunasValor())
            q.param(coluna).setCurrency(Valor(coluna));
        q.param(QStringLiteral("CODIGO")).setInteger(FVenda);
        q.param(QStringLiteral("ITEM")).setInteger(FItem);
        q.execute();
        // Staged values become the read ones only after the UPDATE succeeds. If execute throws,
        // FAlterados and FEmEdicao are left as they were, so the caller can still Cancelar.
        for (auto it = FAlterados.cbegin(); it != FAlterados.cend(); ++it)
            FValores.insert(it.key(), it.value());
    }
    FAlterados.clear();
    FEmEdicao = false;
}

void TItensVendaBanco::Cancelar()
{
    FAlterados.clear();
    FEmEdicao = false;
}
