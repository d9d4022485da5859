/*
 * Loads a carrier row from CAD_TRANSPORTADORA into the record, either by document or by code. When
 * the key is empty or zero, or no row matches, the record is left as it was; it is cleared only
 * once a row is found.
 */
#include "catalogue/registros/TTransporta.h"

#include "catalogue/registros/CamposRegistro.h"

namespace Registros {

void TTransporta::Limpar() { *this = TTransporta(); }

void TTransporta::GetByCNPJ(const QString& sCNPJ)
{
    if (sCNPJ.trimmed().isEmpty())
        return;
    // The stored CPF_CNPJ has its dots, slash and hyphen removed before the compare, so a
    // formatted stored value such as 12.345.678/0001-90 matches the bare digits 12345678000190.
    const auto q = AbrirPorDocumento(QStringLiteral(
        "SELECT * FROM CAD_TRANSPORTADORA WHERE replace(replace(replace(CPF_CNPJ, '.', ''), '/', ''), '-', '') = :CNPJ"),
        sCNPJ);
    if (q->isEmpty())
        return;
    Limpar();
    IDTransp = q->field(QStringLiteral("CODIGO")).asInteger();
    CNPJCPF = LayoutDocumento(sCNPJ);
    LerColunas(*q);
}

void TTransporta::GetByID(int aIDCliente)
{
    if (aIDCliente == 0)
        return;
    const auto q = AbrirPorCodigo(QStringLiteral("SELECT * FROM CAD_TRANSPORTADORA WHERE CODIGO = :CODIGO"), aIDCliente);
    if (q->isEmpty())
        return;
    Limpar();
    IDTransp = q->field(QStringLiteral("CODIGO")).asInteger();
    CNPJCPF = q->field(QStringLiteral("CPF_CNPJ")).asString();
    LerColunas(*q);
}

} // namespace Registros
