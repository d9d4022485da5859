#pragma once

// A TdmConexao connected to a fresh TestDatabase and installed as the global `dmConexao` for one
// test; the previous global comes back afterwards. The database gets the schema steps the test
// executable registered (see TestDatabase.h).

#include "core/TdmConexao.h"
#include "tests/support/TestDatabase.h"

class TestDmConexao
{
public:
    TestDmConexao();
    ~TestDmConexao();
    TestDmConexao(const TestDmConexao&) = delete;
    TestDmConexao& operator=(const TestDmConexao&) = delete;

    [[nodiscard]] TdmConexao& dm() { return FDm; }
    [[nodiscard]] TestDatabase& banco() { return FBanco; }

private:
    TestDatabase FBanco;
    TdmConexao FDm;
    TdmConexao* FAnterior = nullptr;
};
