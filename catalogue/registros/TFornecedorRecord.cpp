/*
 * Loads a supplier from CAD_FORNECEDOR by document or by code. It sets the code and the laid-out
 * document, then fills the shared party fields through LerColunas.
 */
#include "catalogue/registros/TFornecedorRecord.h"

#include "catalogue/registros/CamposRegistro.h"

namespace Registros {

void TFornecedorRecord::Limpar() { *this = TFornecedorRecord(); }

void TFornecedorRecord::GetByCNPJ(const QString& sCNPJ)
{
    if (sCNPJ.trimmed().isEmpty())
        return;
    Limpar();
    // Dots, slashes and hyphens are stripped from the stored column before the comparison with the
    // digits of sCNPJ. So "12.345.678/0001-90" and "12345678000190" find the same row.
    const auto q = AbrirPorDocumento(QStringLiteral(
        "SELECT * FROM CAD_FORNECEDOR WHERE replace(replace(replace(CPF_CNPJ, '.', ''), '/', ''), '-', '') = :CNPJ"),
        sCNPJ);
    if (q->isEmpty())
        return;
    IDFornec = q->field(QStringLiteral("CODIGO")).asInteger();
    // The layout comes from the argument, not from the stored column.
    CNPJCPF = LayoutDocumento(sCNPJ);
    LerColunas(*q);
}

void TFornecedorRecord::GetByID(int aIDFornecedor)
{
    if (aIDFornecedor == 0)
        return;
    Limpar();
    const auto q = AbrirPorCodigo(QStringLiteral("SELECT * FROM CAD_FORNECEDOR WHERE CODIGO = :CODIGO"), aIDFornecedor);
    if (q->isEmpty())
        return;
    IDFornec = q->field(QStringLiteral("CODIGO")).asInteger();
    CNPJCPF = LayoutDocumento(q->field(QStringLiteral("CPF_CNPJ")).asString());
    LerColunas(*q);
}

} // namespace Registros
