// The numbered upgrades as the second step of every test database built with the full schema:
// the template ends at the newest version, as a database does after a start.
#include "core/TFrmAtualizaBanco.h"
#include "tests/support/TestDatabase.h"

namespace {
const TestSchemaStep GAtualizacoes(200, QStringLiteral("atualizacoes"), [](Connection& c) {
    // Raises on failure, so a broken script fails the template instead of being shown.
    TFrmAtualizaBanco runner(c);
    runner.ExecutarAtualizacoes();
});
}
