/*
 * Small conversions the title windows use between fields and queries. A NULL date column reads as
 * an invalid QDate, and an invalid date binds as NULL. A typed code that is not a positive integer
 * also binds as NULL. A typed amount of zero or less is refused with a message box.
 */
#include "finance/baixa/TCamposTitulo.h"

#include "core/ValorDigitado.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/MessagePresenter.h"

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
    // Surrounding blanks are ignored: " 12 " binds 12, while "0", "-3" and "abc" bind NULL.
    const int v = ATexto.trimmed().toInt(&ok);
    if (ok && v > 0)
        AConsulta.param(ANome).setInteger(v);
    else
        AConsulta.param(ANome).setNull();
}

std::optional<Currency> ValorDoTitulo(const QString& ATexto)
{
    const std::optional<Currency> valor = ValorDigitado::LerDinheiro(ATexto);
    // An empty result from the reader is returned as it came. Only a read amount of 0 or less gets
    // this box and the empty return.
    if (valor && *valor <= Currency(0)) {
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("É Obrigatorio inserir o valor!"), StandardButtons::Ok);
        return std::nullopt;
    }
    return valor;
}
