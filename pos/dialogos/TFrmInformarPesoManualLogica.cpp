/*
 * Filters keystrokes and reads the typed weight for the weight dialog, through the shared
 * typed-amount reader.
 */
#include "pos/dialogos/TFrmInformarPesoManualLogica.h"

#include "platform/money/TypedAmount.h"

bool TFrmInformarPesoManualLogica::TeclaAceita(QChar aTecla)
{
    return aTecla.isDigit() || aTecla == u',' || aTecla == u'.';
}

Currency TFrmInformarPesoManualLogica::Peso(const QString& aTexto)
{
    const std::optional<Currency> peso = TypedAmount::read(aTexto).value;
    return peso && *peso > Currency() ? *peso : Currency();
}

QString TFrmInformarPesoManualLogica::Recusa(const QString& aTexto)
{
    // A blank field is never refused, and Peso then reads it as 0.
    if (aTexto.trimmed().isEmpty())
        return QString();
    return TypedAmount::read(aTexto).error;
}
