#include "core/ValorDigitado.h"

#include "core/TSistemaMensagens.h"
#include "platform/money/TypedAmount.h"

std::optional<Currency> ValorDigitado::Ler(const QString& aTexto, const QString& aTitulo)
{
    if (aTexto.trimmed().isEmpty())
        return Currency();
    const TypedAmount::Result lido = TypedAmount::read(aTexto);
    if (!lido.value)
        TSistemaMensagens::Atencao(lido.error, aTitulo);
    return lido.value;
}

Currency ValorDigitado::Valor(const QString& aTexto)
{
    return TypedAmount::read(aTexto).value.value_or(Currency());
}
