// Measures single-row INSERT plus SELECT by key round trips on an embedded database: each
// statement committed on its own, then all inside one transaction. Figures from a run by hand
// (ctest runs it once at a tiny size):
//
//     build/tests/platform/db/zavo_db_benchmark [rows]

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace {

// Runs linhas insert-then-select round trips on VENDA with IDs starting at inicio, reusing two
// prepared queries. It returns round trips per second: for example, 5000 rows in 2.5 s give 2000.
// Each select must find the row just inserted, otherwise a DbError stops the run.
double medir(Connection& c, int inicio, int linhas)
{
    Query ins(c, QStringLiteral("insert into VENDA (ID, DESCRICAO, TOTAL) values (:ID, :DESCRICAO, :TOTAL)"));
    Query sel(c, QStringLiteral("select ID, DESCRICAO, TOTAL from VENDA where ID = :ID"));
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = inicio; i < inicio + linhas; ++i) {
        ins.param(QStringLiteral("ID")).setInteger(i);
        ins.param(QStringLiteral("DESCRICAO")).setString(QStringLiteral("Venda número %1").arg(i));
        // The raw currency value grows with the ID, so each row carries a different total.
        ins.param(QStringLiteral("TOTAL")).setCurrency(Currency::fromRaw(i * 125));
        ins.execute();
        sel.param(QStringLiteral("ID")).setInteger(i);
        sel.open();
        if (sel.eof() || sel.field(QStringLiteral("ID")).asInteger() != i)
            throw DbError(QStringLiteral("linha %1 não encontrada").arg(i));
        sel.close();
    }
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
    return linhas / s.count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Rows per measured pass: 5000 when no argument is given, while a non-numeric argument gives 0
    // through atoi.
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir pasta;
    try {
        ConnectionParams p;
        p.database = pasta.filePath(QStringLiteral("bench.fdb"));
        Connection c;
        c.createDatabase(p);
        Query(c, QStringLiteral("create table VENDA (ID integer not null primary key, DESCRICAO varchar(60), "
                                "TOTAL numeric(18,4))"))
            .execute();

        // IDs from 1000000 stay clear of the measured IDs 0 to 2·linhas−1 as long as linhas is at
        // most 500000, so the primary key never collides.
        medir(c, 1000000, 200);  // warm-up: page cache, prepared statements
        const double avulsas = medir(c, 0, linhas);
        // The second pass wraps every statement in one explicit transaction and commits once at
        // the end; its IDs continue where the first pass stopped.
        c.defaultTransaction().start();
        const double transacao = medir(c, linhas, linhas);
        c.defaultTransaction().commit();
        c.close();

        std::printf("Firebird embutido, %d linhas (INSERT de uma linha + SELECT pela chave):\n", linhas);
        std::printf("  cada comando confirmado sozinho: %.0f idas e voltas/s\n", avulsas);
        std::printf("  tudo numa transação:             %.0f idas e voltas/s\n", transacao);
    } catch (const DbError& e) {
        // Any DbError, including a row the select did not find, ends the program with status 1.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
