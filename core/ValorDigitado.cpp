/*
 * Every reading goes through TypedAmount::read. The money and rate readings first pass through
 * lerNaoNegativo, which also refuses negatives. contar turns a refusal into an attention box,
 * while the Recusa functions return the same refusal text without showing it.
 */
#include "core/ValorDigitado.h"

#include "core/TSistemaMensagens.h"
#include "platform/money/TypedAmount.h"

namespace {

constexpr int kCasasDinheiro = 2;

// The reading of a non-negative amount of at most ACasas decimals: the amount, or why not.
TypedAmount::Result lerNaoNegativo(const QString& ATexto, int ACasas)
{
    // A blank text reads as zero with an empty error before TypedAmount sees it, so an empty field
    // never shows a message and its refusal text is empty.
    if (ATexto.trimmed().isEmpty())
        return {Currency(), QString()};
    TypedAmount::Result lido = TypedAmount::read(ATexto, ACasas);
    if (lido.value && lido.value->isNegative())
        return {std::nullopt,
                QStringLiteral("Valor \"%1\" inválido: o valor não pode ser negativo.").arg(ATexto.trimmed())};
    return lido;
}

std::optional<Currency> contar(const TypedAmount::Result& ALido, const QString& ATitulo)
{
    // Only an unread amount shows the reader's error; a read one passes through silently.
    if (!ALido.value)
        TSistemaMensagens::Atencao(ALido.error, ATitulo);
    return ALido.value;
}

} // namespace

std::optional<Currency> ValorDigitado::Ler(const QString& aTexto, const QString& aTitulo)
{
    if (aTexto.trimmed().isEmpty())
        return Currency();
    return contar(TypedAmount::read(aTexto), aTitulo);
}

Currency ValorDigitado::Valor(const QString& aTexto)
{
    // A refused text and an empty one both give a default-constructed Currency, so the caller
    // cannot tell them apart from a typed zero.
    return TypedAmount::read(aTexto).value.value_or(Currency());
}

std::optional<Currency> ValorDigitado::LerDinheiro(const QString& aTexto, const QString& aTitulo)
{
    return contar(lerNaoNegativo(aTexto, kCasasDinheiro), aTitulo);
}

std::optional<Currency> ValorDigitado::LerTaxa(const QString& aTexto, const QString& aTitulo)
{
    return contar(lerNaoNegativo(aTexto, Currency::CasasDecimais), aTitulo);
}

QString ValorDigitado::RecusaDinheiro(const QString& aTexto)
{
    return lerNaoNegativo(aTexto, kCasasDinheiro).error;
}

QString ValorDigitado::RecusaTaxa(const QString& aTexto)
{
    return lerNaoNegativo(aTexto, Currency::CasasDecimais).error;
}
