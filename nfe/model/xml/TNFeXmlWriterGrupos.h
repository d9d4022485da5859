#pragma once

// What the group sources of TNFeXmlWriter share: values for EmitirCampo and the texts every
// group uses. Internal to the writer's sources.

#include <cstddef>
#include <string>
#include <string_view>

#include <QString>
#include <QVariant>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace nfe_xml {

// A text of the writer's tables and helpers: a literal's length is taken where it is written, not
// counted at run time.
struct TTextoFixo
{
    std::u16string_view texto;

    constexpr TTextoFixo() = default;
    template <std::size_t N>
    constexpr TTextoFixo(const char16_t (&literal)[N]) : texto(literal, N - 1)
    {
    }
    constexpr TTextoFixo(std::u16string_view t) : texto(t) {}

    [[nodiscard]] constexpr bool Nulo() const { return texto.data() == nullptr; }
};

// A text of the writer's tables as a QString, without copying it: the tables live as long as the
// program. Nothing for a null one.
[[nodiscard]] inline QString Literal(TTextoFixo t)
{
    return t.Nulo() ? QString()
                    : QString(QString::DataPointer::fromRawData(t.texto.data(), static_cast<qsizetype>(t.texto.size())));
}

// A model value for EmitirCampo.
[[nodiscard]] inline QVariant Valor(Currency valor)
{
    return QVariant::fromValue(valor);
}
[[nodiscard]] inline QVariant Valor(TDateTime valor)
{
    return QVariant::fromValue(valor);
}

// Greater than zero, for the "any of the run is above zero" tests.
[[nodiscard]] inline bool Positivo(Currency valor)
{
    return valor > Currency();
}

inline const QString ConteudoInvalido = QStringLiteral("Conteúdo inválido");
inline const QString NumeroDoItem = QStringLiteral("Numero do item");

} // namespace nfe_xml
