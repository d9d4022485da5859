// The base schema as the first step of every test database built with the full schema.
#include "core/CriarEsquemaBase.h"
#include "tests/support/TestDatabase.h"

namespace {
const TestSchemaStep GBase(100, QStringLiteral("base"), [](Connection& c) { CriarEsquemaBase(c); });
}
