#pragma once

// A throw-away embedded Firebird database for one test: a copy of a template in a temporary
// folder, attached on construction, closed and removed on destruction.
//
// The template. ctest runs every test case as a process of its own, so the template is built
// once per test executable and kept on disk in the build tree (<build>/test-databases/), named
// after the executable and a key made of the executable's path, size and modification time and
// of the registered schema steps. A rebuilt executable (a changed schema) or a different list of
// steps gives a new key and a new template; older templates of that executable are removed. A
// lock file makes parallel test processes build it once: the others wait and then copy it.
// Every test gets a byte copy of the template, so a test stays fast however large the schema.
//
// Plugging in the schema (base schema, numbered upgrades): register a step, a function that
// receives the connection on the new template and creates what it needs. Steps run in
// ascending `ordem` (use 100 for the base schema, 200 for the upgrade runner), each committing
// its own work. Register them before the first TestDatabase is made, with a static registrar in
// a source file that the test executable links as an object (an OBJECT library, or a source of
// the executable itself), since a registrar inside a static library is dropped by the linker
// when nothing else refers to its object file:
//
//     // tests/support/schema/BaseSchemaStep.cpp, in add_library(zavo_test_schema OBJECT ...)
//     static const TestSchemaStep GBase(100, QStringLiteral("base"),
//                                       [](Connection& c) { CriarEsquemaBase(c); });
//
// A test executable that links no step gets an empty database (character set UTF8, dialect 3).

#include <functional>

#include <QString>
#include <QTemporaryDir>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"

class TestDatabase
{
public:
    using Step = std::function<void(Connection&)>;

    // Copies the template (building it first when needed) and attaches `connection()`.
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    [[nodiscard]] Connection& connection() { return FConexao; }
    [[nodiscard]] const QString& path() const { return FCaminho; }
    [[nodiscard]] QString folder() const { return FPasta.path(); }
    // Embedded, user SYSDBA, lock timeout 1 s (so that conflict tests end quickly), forced
    // writes off (the template and its copies do not wait for the disk on each commit; a test
    // that creates a database of its own should set `forcedWrites = false` too).
    [[nodiscard]] ConnectionParams params() const;

    static void registerSchemaStep(int ordem, const QString& nome, Step passo);
    // The template file this executable uses (built when missing).
    [[nodiscard]] static QString templatePath();

private:
    QTemporaryDir FPasta;
    QString FCaminho;
    Connection FConexao;
};

// Registers a schema step from a static object (see above).
struct TestSchemaStep
{
    TestSchemaStep(int ordem, const QString& nome, TestDatabase::Step passo)
    {
        TestDatabase::registerSchemaStep(ordem, nome, std::move(passo));
    }
};
