#pragma once

// A schema pattern (the regular expressions of xs:pattern) compiled once into a deterministic
// automaton over classes of characters, so that checking a value costs one table step per
// character. Only what the fiscal schemas write is compiled: characters, escapes of single
// characters, "\d", ".", classes with ranges and negation, groups, alternatives and the
// quantifiers ?, *, +, {n}, {n,}, {n,m}. Anything else (other multi-character escapes, class
// subtraction, Unicode categories, an automaton too large) makes `Compilar` give nothing, and the
// caller leaves the value to libxml2.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TExpressaoXsd
{
public:
    // The pattern as the schema writes it (UTF-8), or nothing where it is not covered.
    [[nodiscard]] static std::unique_ptr<TExpressaoXsd> Compilar(std::string_view padrao);

    // True only when the whole UTF-8 value is shown to match. False when it does not, and also
    // where this automaton cannot judge (bad UTF-8, or a character outside ASCII where the pattern
    // used "\d", whose meaning there is Unicode's).
    [[nodiscard]] bool Casa(std::string_view valor) const;

private:
    TExpressaoXsd() = default;

    [[nodiscard]] int Classe(std::uint32_t c) const { return c < 256 ? FClasseLatin1[c] : ClasseAcima(c); }
    [[nodiscard]] int ClasseAcima(std::uint32_t c) const;

    bool FSoAscii = false;                // "\d" was used: only ASCII values are judged
    std::uint8_t FClasseLatin1[256] {};    // class of each code point below 256
    std::vector<std::uint32_t> FLimites;   // start of each class interval above 255 (sorted)
    std::vector<std::uint16_t> FClasseLimite; // the class of each of those intervals
    int FClasses = 0;
    std::vector<std::int32_t> FTransicoes; // state * FClasses + class -> state, -1 dead
    std::vector<std::uint8_t> FFinal;
};
