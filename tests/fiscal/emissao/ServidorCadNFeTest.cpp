// The NF-e wizard's items on the shop's Firebird server: two terminals add products to one NF-e
// at once. The second is seen waiting on the NF-e's send row (NFE_ENVIO_EM_CURSO, the first row a
// write of the draft locks) the first holds with its item written; let go, the second adds its
// item after the first's, every item has its own number and the sale's total is their sum.

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

QString consultar(const ConnectionParams& params, const char* sql)
{
    Connection c;
    c.open(params);
    Query q(c, QString::fromLatin1(sql));
    q.open();
    const QString r = q.field(0).asString();
    q.close();
    c.close();
    return r;
}

TEST(ServidorCadNFe, TwoTerminalsAddItemsToOneSale)
{
    auto params = TestServer::templateCopy(QStringLiteral("cadnfe-itens.fdb"));
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    params->forcedWrites = false;
    {
        Connection c;
        c.open(*params);
        for (const char* sql :
             {"INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_UF, REGIME_TRIB) VALUES (1, 'Loja', 'SP', 3)",
              "INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJAS')",
              "INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_NCM, ATIVO) VALUES "
              "(1, 'A1', 'CERVEJA', 5, '22030000', 'SIM')",
              "INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ID_NCM, ATIVO) VALUES "
              "(1, 'A2', 'CHOPE', 7, '22030000', 'SIM')",
              "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, TIPO_NF, EMISSAO, OPERACAO) VALUES "
              "(77, 1, 'ABERTO', 'NFE', DATE '2025-07-31', 'SAIDA')"}) {
            Query q(c, QString::fromLatin1(sql));
            q.execute();
        }
        c.close();
    }
    const QString programa = QStringLiteral(ZAVO_FISCAL_CARGA);
    const auto argumentos = [](const char* referencia) {
        return QStringList{QStringLiteral("item"), QStringLiteral("7"), QStringLiteral("77"), QString::fromLatin1(referencia)};
    };
    {
        // The first terminal holds the send row and the sale row with its item written; the
        // second is seen waiting on the send row before the first is let go.
        ProgramaDriver primeira(programa, *params, argumentos("A1") + QStringList{QStringLiteral("--parar-em"),
                                                                                  QStringLiteral("cadnfe.item.gravado")});
        ASSERT_TRUE(primeira.esperarParada(QStringLiteral("cadnfe.item.gravado")));
        ProgramaDriver outra(programa, *params, argumentos("A2"), EsperaNaTrava::Longa);
        Connection monitor;
        monitor.open(*params);
        ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(outra.pid()),
                                                  QStringLiteral("NFE_ENVIO_EM_CURSO")))
            << outra.erros().toStdString();
        monitor.close();
        primeira.continuar();
        EXPECT_EQ(primeira.terminar(), QStringList{QStringLiteral("ITENS 1 5.00")}) << primeira.erros().toStdString();
        EXPECT_EQ(outra.terminar(), QStringList{QStringLiteral("ITENS 2 12.00")}) << outra.erros().toStdString();
    }
    EXPECT_EQ(consultar(*params, "SELECT COUNT(DISTINCT ITEM) - COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 77"),
              QStringLiteral("0"));
    EXPECT_EQ(consultar(*params, "SELECT MAX(ITEM) - COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = 77"), QStringLiteral("0"));
    EXPECT_EQ(consultar(*params, "SELECT V.TOTAL_NF - (SELECT SUM(VLR_TOTAL) FROM VENDAS_ITENS I WHERE I.CODIGO = 77) "
                                 "FROM VENDAS V WHERE V.CODIGO = 77"),
              QStringLiteral("0"));
    EXPECT_EQ(consultar(*params, "SELECT LIST(REFERENCIA_PRODUTO, ',') FROM (SELECT REFERENCIA_PRODUTO FROM VENDAS_ITENS "
                                 "WHERE CODIGO = 77 ORDER BY ITEM)"),
              QStringLiteral("A1,A2"));
    QFile::remove(params->database);
}

} // namespace
