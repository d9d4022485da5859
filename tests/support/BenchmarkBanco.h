// What the database benchmarks share: a new embedded database with the whole schema (forced
// writes on, as a shop's is), operations per second of a step, and the data layer's single-row
// round trip (INSERT plus SELECT by key, each committed) that every figure is divided by.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "core/CriarEsquemaBase.h"
#include "core/TFrmAtualizaBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"

namespace benchmark_banco {

inline void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

inline void criarBanco(Connection& c, const QString& arquivo)
{
    ConnectionParams p;
    p.database = arquivo;
    c.createDatabase(p);
    CriarEsquemaBase(c);
    TFrmAtualizaBanco(c).ExecutarAtualizacoes();
}

// Operations per second of `passo` called `vezes` times (1, 2, 3 ...).
inline double porSegundo(int vezes, const std::function<void(int)>& passo)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= vezes; ++i)
        passo(i);
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
    return vezes / s.count();
}

// The median of `vezes` runs of `passo`, in milliseconds, after one warm-up run.
inline double mediana(int vezes, const std::function<void()>& passo)
{
    passo();
    std::vector<double> tempos;
    for (int i = 0; i < vezes; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        passo();
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

// The reference step: one row written and read back by its key, on a table of its own.
class IdaEVolta
{
public:
    explicit IdaEVolta(Connection& c)
        : m_tabela((executar(c, QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, "
                                               "DESCRICAO VARCHAR(60), TOTAL NUMERIC(18,4))")),
                    true)),
          m_insercao(c, QStringLiteral("INSERT INTO BENCH (ID, DESCRICAO, TOTAL) VALUES (:ID, :DESCRICAO, :TOTAL)")),
          m_leitura(c, QStringLiteral("SELECT ID, DESCRICAO, TOTAL FROM BENCH WHERE ID = :ID"))
    {
    }

    void operator()(int i)
    {
        m_insercao.param(QStringLiteral("ID")).setInteger(i);
        m_insercao.param(QStringLiteral("DESCRICAO")).setString(QStringLiteral("Venda número %1").arg(i));
        m_insercao.param(QStringLiteral("TOTAL")).setCurrency(Currency::fromRaw(i * 125));
        m_insercao.execute();
        m_leitura.param(QStringLiteral("ID")).setInteger(i);
        m_leitura.open();
        if (m_leitura.eof())
            throw DbError(QStringLiteral("linha %1 não encontrada").arg(i));
        m_leitura.close();
    }

private:
    bool m_tabela;
    Query m_insercao;
    Query m_leitura;
};

} // namespace benchmark_banco
