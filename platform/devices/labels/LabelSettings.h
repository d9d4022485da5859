#pragma once

// The label printer's settings as enumerations whose names are the texts the layouts store, in
// the order the designer's combo boxes list them, with their conversions to and from names
// (exact match) and list positions.

#include <array>
#include <optional>

#include <QString>
#include <QStringList>

enum class TFisETQModelo { etqNenhum, etqPpla, etqPplb, etqZPLII, etqEpl2, etqEscLabel, etqTSPL };
enum class TFisETQDPI { dpi203, dpi300, dpi600 };
enum class TFisETQBackFeed { bfNone, bfOn, bfOff };
enum class TFisETQOrigem { ogNone, ogTop, ogBottom };
enum class TFisETQPaginaCodigo { pceNone, pce437, pce850, pce852, pce860, pce1250, pce1252 };
enum class TFisETQUnidade { etqMilimetros, etqDots };
enum class TFisETQOrientacao { orNormal, or90, or180, or270 };

template <typename E> struct TFisETQNomes;

template <> struct TFisETQNomes<TFisETQModelo>
{
    static constexpr std::array<const char*, 7> nomes{"etqNenhum", "etqPpla",     "etqPplb", "etqZPLII",
                                                      "etqEpl2",   "etqEscLabel", "etqTSPL"};
};
template <> struct TFisETQNomes<TFisETQDPI>
{
    static constexpr std::array<const char*, 3> nomes{"dpi203", "dpi300", "dpi600"};
};
template <> struct TFisETQNomes<TFisETQBackFeed>
{
    static constexpr std::array<const char*, 3> nomes{"bfNone", "bfOn", "bfOff"};
};
template <> struct TFisETQNomes<TFisETQOrigem>
{
    static constexpr std::array<const char*, 3> nomes{"ogNone", "ogTop", "ogBottom"};
};
template <> struct TFisETQNomes<TFisETQPaginaCodigo>
{
    static constexpr std::array<const char*, 7> nomes{"pceNone", "pce437",  "pce850", "pce852",
                                                      "pce860",  "pce1250", "pce1252"};
};

// Every name, in list order.
template <typename E> [[nodiscard]] QStringList NomesETQ()
{
    QStringList lista;
    for (const char* n : TFisETQNomes<E>::nomes)
        lista.append(QString::fromLatin1(n));
    return lista;
}

template <typename E> [[nodiscard]] QString NomeETQ(E valor)
{
    return QString::fromLatin1(TFisETQNomes<E>::nomes.at(static_cast<std::size_t>(valor)));
}

// The value whose name is exactly the text; empty for any other text.
template <typename E> [[nodiscard]] std::optional<E> ETQDoNome(const QString& texto)
{
    const auto& nomes = TFisETQNomes<E>::nomes;
    for (std::size_t i = 0; i < nomes.size(); ++i)
        if (texto == QLatin1String(nomes[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

// The value at that list position; empty outside the list.
template <typename E> [[nodiscard]] std::optional<E> ETQDaPosicao(int posicao)
{
    if (posicao < 0 || posicao >= static_cast<int>(TFisETQNomes<E>::nomes.size()))
        return std::nullopt;
    return static_cast<E>(posicao);
}

template <typename E> [[nodiscard]] int PosicaoETQ(E valor) { return static_cast<int>(valor); }

// Dots per inch of a resolution.
[[nodiscard]] int dotsPerInch(TFisETQDPI dpi);
// round(mm × dpi / 25.4).
[[nodiscard]] int millimetresToDots(double mm, int dpi);
