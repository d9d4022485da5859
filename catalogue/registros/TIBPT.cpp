/*
 * Looks up one NCM and IPI exception in CAD_IBPT. It copies the state, municipal and federal
 * tax-burden rates into the record, with the federal rate chosen by the goods' origin.
 */
#include "catalogue/registros/TIBPT.h"

#include "core/TdmConexao.h"
#include "platform/db/Query.h"

namespace Registros {

void TIBPT::Limpar() { *this = TIBPT(); }

void TIBPT::GetIBPT(const QString& aNCM, const QString& aExTipi, int aOrigem)
{
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT * FROM CAD_IBPT WHERE CAD_IBPT.ID = :NCM AND COALESCE(CAD_IBPT.EXTIPI, '') = :EXTIPI"));
    q.param(QStringLiteral("NCM")).setString(aNCM);
    q.param(QStringLiteral("EXTIPI")).setString(aExTipi);
    q.open();
    // When TProduto::Carregar calls this right after its own Limpar, a missing row leaves the
    // rates at zero.
    if (q.isEmpty())
        return;
    Limpar();
    NCM = q.field(QStringLiteral("ID")).asString().trimmed();
    EXTIPI = q.field(QStringLiteral("EXTIPI")).asString().trimmed();
    AliquotaEstadual = q.field(QStringLiteral("ALIQ_ESTADUAL")).asCurrency();
    AliquotaMunicipal = q.field(QStringLiteral("ALIQ_MUNICIPAL")).asCurrency();
    const bool nacional = aOrigem == 0 || aOrigem == 3 || aOrigem == 4 || aOrigem == 5;
    // For example, origin 1 or 2 reads ALIQ_IMPORTADO.
    ALiquotaFederal = q.field(nacional ? QStringLiteral("ALIQ_NACIONAL") : QStringLiteral("ALIQ_IMPORTADO")).asCurrency();
}

} // namespace Registros
