// The store-credit instalments of zavo_pdv_carga killed with SIGKILL after the first row (the
// sale keeps no instalment, and the next run writes the whole set), and two terminals on the
// Firebird server fixture generating the same sale's instalments at once (one set, not two).

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestServer.h"

namespace {

const QString kPrograma = QStringLiteral(ZAVO_PDV_CARGA);
const QString kPasso = QStringLiteral("pagamento.parcela.gravada");

// Company 1, terminal CAIXA-01, user 7, customer 50, method 1 (store credit at 0/30/60 days) and
// sale 1 of that customer and method issued on 31/07/2025.
void preparar(Connection& c)
{
    for (const char* sql :
         {"INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')",
          "INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-01', '10.0.0.1', 'SIM')",
          "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'OP7', 'op7', 'ADMIN')",
          "INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ) VALUES (50, 1, 'MARIA', '52998224725')",
          "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'CREDIARIO 3X', 'FPCREDITOLOJA')",
          "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (1, 0)",
          "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (1, 30)",
          "INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (1, 60)",
          "INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NOME_TERMINAL, EMISSAO, TOTAL_NF, ID_CLIENTE, ID_FORMAPAGTO) "
          "VALUES (1, 1, 'ABERTO', 'CAIXA-01', '2025-07-31', 100, 50, 1)"})
        ExecutarEm(c, QString::fromLatin1(sql));
}

const QStringList kArgumentos{QStringLiteral("parcelas"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                              QStringLiteral("1"), QStringLiteral("100,00")};

QString parcelas(Connection& c)
{
    return LinhasEm(c, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE IDVENDA = 1"))
        .join(u'\n');
}

TEST(PagamentoInterrompido, KilledAfterTheFirstInstalmentLeavesNone)
{
    TestDatabase banco;
    preparar(banco.connection());
    banco.connection().close();
    InterromperERepetir(
        kPrograma, banco.params(), kArgumentos, kPasso,
        [&banco] {
            banco.connection().open(banco.params());
            EXPECT_EQ(parcelas(banco.connection()), QStringLiteral("0|0"));
            banco.connection().close();
        },
        QStringLiteral("PARCELAS 1 100,00"));
    banco.connection().open(banco.params());
    EXPECT_EQ(parcelas(banco.connection()), QStringLiteral("3|100"));
}

TEST(ServidorParcelas, TwoTerminalsOnOneSaleWriteOneSet)
{
    const auto params = TestServer::templateCopy(QStringLiteral("parcelas-corrida.fdb"));
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    {
        Connection c;
        c.open(*params);
        preparar(c);
        c.close();
    }
    {
        // The first holds its rows uncommitted; the second is seen waiting on the sale's row
        // before the first is let go.
        ProgramaDriver primeiro(kPrograma, *params, kArgumentos + QStringList{QStringLiteral("--parar-em"), kPasso});
        ASSERT_TRUE(primeiro.esperarParada(kPasso));
        ProgramaDriver segundo(kPrograma, *params, kArgumentos, EsperaNaTrava::Longa);
        {
            Connection monitor;
            monitor.open(*params);
            ASSERT_TRUE(EsperaNaTrava::EsperarNaVenda(monitor, EsperaNaTrava::DoProcesso(segundo.pid())))
                << segundo.erros().toStdString();
        }
        primeiro.continuar();
        primeiro.continuar();
        primeiro.continuar();
        const QStringList saida = primeiro.terminar().filter(QStringLiteral("PARCELAS"));
        EXPECT_EQ(saida, QStringList{QStringLiteral("PARCELAS 1 100,00")}) << primeiro.erros().toStdString();
        // The second finds the set written and writes none of its own.
        EXPECT_EQ(segundo.terminar(), QStringList{QStringLiteral("PARCELAS 1 100,00")}) << segundo.erros().toStdString();
        EXPECT_EQ(segundo.codigoSaida(), 0);
    }
    Connection c;
    c.open(*params);
    EXPECT_EQ(parcelas(c), QStringLiteral("3|100"));
    c.close();
    QFile::remove(params->database);
}

} // namespace
