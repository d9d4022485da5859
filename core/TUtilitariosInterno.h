#pragma once

// What the sources of TUtilitarios share: a fresh query on the one connection, and the
// look-up guard that logs a failure under the operation's name and gives the neutral value.
// Not for use outside TUtilitarios.

#include <exception>
#include <memory>

#include <QString>

#include "core/TUtilitarios.h"
#include "platform/db/Query.h"

// A query of its own for one operation, freed with the handle (also when the operation fails).
inline std::unique_ptr<Query> novaConsulta(const QString& sql)
{
    std::unique_ptr<Query> q;
    TUtilitarios::QueryCriar(q);
    q->setSql(sql);
    return q;
}

// Runs `corpo`; any failure is logged through TratarErroSQL under `operacao` and gives `neutro`.
template <typename T, typename F>
T protegido(const QString& operacao, T neutro, F&& corpo)
{
    try {
        return corpo();
    } catch (const std::exception& e) {
        TUtilitarios::TratarErroSQL(operacao, e);
    }
    return neutro;
}
