#include "tests/support/TestDmConexao.h"

TestDmConexao::TestDmConexao()
{
    FBanco.connection().close();  // one attachment only: the data module's
    FDm.DBConexao.open(FBanco.params());
    FAnterior = dmConexao;
    dmConexao = &FDm;
}

TestDmConexao::~TestDmConexao()
{
    dmConexao = FAnterior;
}
