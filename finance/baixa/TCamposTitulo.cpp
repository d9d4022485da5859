#include "finance/baixa/TCamposTitulo.h"

#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"

QDate DataDoCampo(const Field& AField)
{
    return AField.isNull() ? QDate() : AField.asDateTime().toDateTime().date();
}

void LigarData(Query& AConsulta, const QString& ANome, const QDate& AData)
{
    if (AData.isValid())
        AConsulta.param(ANome).setDate(TDateTime::fromDate(AData));
    else
        AConsulta.param(ANome).setNull();
}

void LigarCodigo(Query& AConsulta, const QString& ANome, const QString& ATexto)
{
    bool ok = false;
    const int v = ATexto.trimmed().toInt(&ok);
    if (ok && v > 0)
        AConsulta.param(ANome).setInteger(v);
    else
        AConsulta.param(ANome).setNull();
}
