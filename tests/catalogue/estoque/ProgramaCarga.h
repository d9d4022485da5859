#pragma once

// The load and interruption driver of the stock postings (CargaEstoque.cpp) run by the tests.

#include "tests/support/ProgramaDriver.h"

class ProgramaCarga : public ProgramaDriver
{
public:
    ProgramaCarga(const ConnectionParams& banco, const QStringList& argumentos, int esperaTrava = 0)
        : ProgramaDriver(QStringLiteral(ZAVO_CARGA_ESTOQUE), banco, argumentos, esperaTrava)
    {
    }
};
