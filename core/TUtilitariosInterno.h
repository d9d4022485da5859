#pragma once

// What the sources of TUtilitarios share: a fresh query on the one connection, the active
// company, the look-up guard that logs a failure under the operation's name and gives the
// neutral value, and the posting guard that logs it and raises its text.
// Not for use outside TUtilitarios.

#include <exception>
#include <memory>

#include <QString>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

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

// The failure of a raising posting: logged by TratarErroSQL under `operacao` and raised again
// with the logged text ("Erro em <operacao>: <message>"), a database failure as a DbError that
// keeps its codes (a caller can still tell a lock conflict), any other as a PlatformError.
[[noreturn]] inline void relancarLancamento(const QString& operacao, const std::exception& erro)
{
    const QString texto = TUtilitarios::TratarErroSQL(operacao, erro);
    if (const auto* db = dynamic_cast<const DbError*>(&erro))
        throw DbError(texto, *db);
    throw PlatformError(texto);
}

// Runs the posting `corpo`; a failure goes through relancarLancamento.
template <typename F>
void lancamento(const QString& operacao, F&& corpo)
{
    try {
        corpo();
    } catch (const std::exception& e) {
        relancarLancamento(operacao, e);
    }
}

// The active company's settings; raises when no company is active, so that a look-up logs it
// and gives its neutral value and a posting refuses.
inline const TDadosEmpresa& empresaAtiva()
{
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw PlatformError(QStringLiteral("Nenhuma empresa ativa."));
    return SessaoEmpresa->DadosEmpresa();
}
