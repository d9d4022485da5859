#pragma once

// Enumerations in the engine's INI file are stored as their ordinal numbers. A number outside
// the enumeration leaves the current value.

#include <type_traits>

#include <QString>

#include "platform/ini/IniFile.h"

template <class E>
[[nodiscard]] E lerOrdinalIni(const IniFile& ini, const QString& secao, const QString& chave, E atual, int quantidade)
{
    const int v = ini.readInteger(secao, chave, static_cast<int>(atual));
    return v >= 0 && v < quantidade ? static_cast<E>(v) : atual;
}

template <class E>
void gravarOrdinalIni(IniFile& ini, const QString& secao, const QString& chave, E valor)
{
    ini.writeInteger(secao, chave, static_cast<int>(static_cast<std::underlying_type_t<E>>(valor)));
}
