// NF-e instalments on the shop's Firebird server: two terminals generating the receivables of one
// sale at once write one set. The first is held with its first row written; the second is seen
// waiting on the NF-e's send row (NFE_ENVIO_EM_CURSO, the first row a write of the draft locks)
// before the first is let go, and then finds the set written.

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

TEST(ServidorParcelasNFe, TwoTerminalsMakeOneSet)
{
    auto params = TestServer::templateCopy(QStringLiteral("parcelas-nfe.fdb"));
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    params->forcedWrites = false;
    {
        Connection c;
        c.open(*params);
        for (const char* sql :
             {"INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')",
              "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'OP7', 'op7', 'ADMIN')",
              "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (900, 'PRAZO', 'FPCREDITOLOJA')",
              "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (900, 0)",
              "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (900, 30)",
              "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, ID_CLIENTE, ID_FORMAPAGTO, EMISSAO, TOTAL_NF) VALUES "
              "(77, 1, 'ABERTO', 5, 900, DATE '2025-07-31', 100)"}) {
            Query q(c, QString::fromLatin1(sql));
            q.execute();
        }
        c.close();
    }
    const QStringList gerar{QStringLiteral("receber"), QStringLiteral("7"), QStringLiteral("77")};
    const QString passo = QStringLiteral("parcelasnfe.receber.linha");
    {
        ProgramaDriver primeiro(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                                gerar + QStringList{QStringLiteral("--parar-em"), passo});
        ASSERT_TRUE(primeiro.esperarParada(passo));
        ProgramaDriver segundo(QStringLiteral(ZAVO_FISCAL_CARGA), *params, gerar, EsperaNaTrava::Longa);
        {
            Connection monitor;
            monitor.open(*params);
            ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(segundo.pid()),
                                                      QStringLiteral("NFE_ENVIO_EM_CURSO")))
                << segundo.erros().toStdString();
        }
        // Held again at its second row, then to its commit.
        primeiro.continuar();
        primeiro.continuar();
        EXPECT_EQ(primeiro.terminar().filter(QStringLiteral("GERADAS")), QStringList{QStringLiteral("GERADAS 2 100.00")})
            << primeiro.erros().toStdString();
        EXPECT_EQ(segundo.terminar(), QStringList{QStringLiteral("RECUSADO Fatura já existe")}) << segundo.erros().toStdString();
    }
    Connection c;
    c.open(*params);
    Query q(c, QStringLiteral("SELECT COUNT(*), SUM(VALOR) FROM FIN_CTARECEBER WHERE IDVENDA = 77"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    EXPECT_EQ(q.field(1).asCurrency(), Currency(100));
    q.close();
    c.close();
    QFile::remove(params->database);
}

} // namespace
