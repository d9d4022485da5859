// Two terminals on the Firebird server (the ctest fixture) reversing the same closed stock count
// at the same time: one posts, the other is refused, and the stock moves back once.

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/catalogue/estoque/ProgramaCarga.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestServer.h"

namespace {

class ServidorBalanco : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (FConexao.isOpen())
            FConexao.close();
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }
    void executar(const QString& sql)
    {
        Query q(FConexao, sql);
        q.execute();
    }
    QString texto(const QString& sql)
    {
        Query q(FConexao, sql);
        q.open();
        return q.field(0).asString();
    }

    ConnectionParams FParams;
    Connection FConexao;
};

TEST_F(ServidorBalanco, TwoTerminalsReversingOneCountMoveTheStockOnce)
{
    const auto p = TestServer::templateCopy(QStringLiteral("balanco-corrida.fdb"));
    if (!p)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    FParams = *p;
    FConexao.open(FParams);
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (1, 1, 'A', 7)"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (1, 1, 'FECHADO', 'BASICO')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 1, 10, 7)"));

    const QStringList estornar{QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("estornar")};
    // The first holds the header, uncommitted; the second comes while it does.
    ProgramaCarga primeiro(FParams, estornar + QStringList{QStringLiteral("--parar-em"), QStringLiteral("balanco.movimento")});
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("balanco.movimento")));
    ProgramaCarga segundo(FParams, estornar);
    QThread::msleep(300);  // lets the second reach the header's row (the result does not depend on it)
    primeiro.continuar();
    const QString r1 = primeiro.proximaLinha();
    const QString r2 = segundo.proximaLinha();
    primeiro.terminar();
    segundo.terminar();
    EXPECT_EQ(r1, QStringLiteral("BALANCO 1")) << primeiro.erros().toStdString();
    EXPECT_EQ(r2, QStringLiteral("BALANCO 0")) << segundo.erros().toStdString();
    EXPECT_EQ(texto(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), QStringLiteral("1"));
    EXPECT_EQ(texto(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1")), QStringLiteral("10"));
    EXPECT_EQ(texto(QStringLiteral("SELECT STATUS FROM BALANCO_ESTOQUE")), QStringLiteral("ABERTO"));
}

} // namespace
