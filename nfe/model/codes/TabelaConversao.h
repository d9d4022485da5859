#pragma once

// The two kinds of code table behind every fiscal enumeration, and the look-ups over them.
//
// A strict table has one row per member, in member order: a member's text is found by its
// ordinal, and a text converts back only when it is equal character for character; otherwise
// the conversion raises EFisException naming the enumeration.
//
// A tolerant table is an ordered list of rows that may skip members or list them out of order.
// Both directions scan every row and the LAST matching row wins; a text that no row holds
// gives the FIRST row's value with ok false, a value that no row holds gives ''.
// Texts are compared whole, nothing trimmed, letter case ignored by Unicode simple case
// folding (independent of the user's locale): "Ç" equals "ç", "c" does not equal "ç".

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "nfe/model/codes/EFisException.h"

template <typename T>
struct TParTabela
{
    std::u16string_view texto;
    T valor;
};

namespace TabelaConversao {

inline QStringView vista(std::u16string_view texto)
{
    return QStringView(texto.data(), static_cast<qsizetype>(texto.size()));
}

// The tables' texts are literals that live as long as the program: the string shares them
// instead of copying (a null view gives a null string, an empty one an empty string).
inline QString paraQString(std::u16string_view texto)
{
    if (texto.data() == nullptr)
        return {};
    return QString::fromRawData(reinterpret_cast<const QChar*>(texto.data()), static_cast<qsizetype>(texto.size()));
}

inline bool igualIgnorandoCaixa(QStringView a, QStringView b)
{
    // Qt's case-insensitive compare sets a null string apart from an empty one.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when row i holds member i for every row: the shape of a strict table.
template <typename T, std::size_t N>
constexpr bool emOrdemDeMembro(const TParTabela<T> (&tabela)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(tabela[i].valor) != i)
            return false;
    }
    return true;
}

// A strict table: one row per member from the first to Ultimo, row i holding member i.
template <auto Ultimo, typename T, std::size_t N>
constexpr bool tabelaEstrita(const TParTabela<T> (&tabela)[N])
{
    return N == static_cast<std::size_t>(Ultimo) + 1 && emOrdemDeMembro(tabela);
}

// Strict value to text: the row at the member's ordinal; an ordinal past the table gives ''.
template <typename T, std::size_t N>
QString estritoToStr(T valor, const TParTabela<T> (&tabela)[N])
{
    const auto i = static_cast<std::size_t>(valor);
    return i < N ? paraQString(tabela[i].texto) : QString();
}

// Strict search step: the member of the first row equal to the text, exactly.
template <typename T, std::size_t N>
std::optional<T> estritoBuscar(const QString& s, const TParTabela<T> (&tabela)[N])
{
    for (const auto& linha : tabela) {
        if (vista(linha.texto) == s)
            return linha.valor;
    }
    return std::nullopt;
}

// Strict text to value; raises "Valor string inválido para <nomeTipo>: <s>".
template <typename T, std::size_t N>
T estritoStrTo(const QString& s, const TParTabela<T> (&tabela)[N], QStringView nomeTipo)
{
    if (const auto valor = estritoBuscar(s, tabela))
        return *valor;
    throw EFisException(QStringLiteral("Valor string inválido para %1: %2").arg(nomeTipo, s));
}

} // namespace TabelaConversao

// Tolerant value to text: the text of the last row holding the value; '' when none does.
template <typename T>
QString ValorTabelaToStr(T valor, std::span<const TParTabela<std::type_identity_t<T>>> tabela)
{
    std::u16string_view resultado;
    for (const auto& linha : tabela) {
        if (linha.valor == valor)
            resultado = linha.texto;
    }
    return TabelaConversao::paraQString(resultado);
}

// Tolerant text to value: the value of the last row whose text equals s (case ignored), with
// ok true; when no row does, the first row's value with ok false. Never raises.
template <typename T>
T StrToValorTabela(bool& ok, const QString& s, std::span<const TParTabela<T>> tabela)
{
    const TParTabela<T>* achada = nullptr;
    for (const auto& linha : tabela) {
        if (TabelaConversao::igualIgnorandoCaixa(TabelaConversao::vista(linha.texto), s))
            achada = &linha;
    }
    ok = achada != nullptr;
    if (ok)
        return achada->valor;
    return tabela.empty() ? T{} : tabela.front().valor;
}

template <typename T, std::size_t N>
T StrToValorTabela(bool& ok, const QString& s, const TParTabela<T> (&tabela)[N])
{
    return StrToValorTabela(ok, s, std::span<const TParTabela<T>>(tabela));
}

// For lists the caller brings: the value beside the FIRST text equal to s (case ignored),
// with ok true; otherwise the first value with ok false. Empty lists, or lists of unequal
// length, give ok false and a value-initialised result.
template <typename T>
T StrToValorEnumerado(bool& ok, const QString& s, const QStringList& textos,
                      const QList<T>& valores)
{
    ok = false;
    if (textos.isEmpty() || textos.size() != valores.size())
        return T{};
    for (qsizetype i = 0; i < textos.size(); ++i) {
        if (TabelaConversao::igualIgnorandoCaixa(textos.at(i), s)) {
            ok = true;
            return valores.at(i);
        }
    }
    return valores.front();
}
