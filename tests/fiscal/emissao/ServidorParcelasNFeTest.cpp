// NF-e instalments on the shop's Firebird server: two terminals generating the receivables of one
// sale at once write one set.

#include <future>

#include <QFile>

#include <gtest/gtest.h>

#include "fiscal/emissao/TParcelasNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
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
    auto terminal = [&params]() {
        Connection c;
        c.open(*params);
        QString r;
        try {
            TParcelasNFe parcelas(c, 1);
            const TResultadoGeracao g = parcelas.GerarContasReceber(77);
            r = g.Gerou ? QStringLiteral("OK") : g.Mensagem;
        } catch (const std::exception& e) {
            r = QStringLiteral("ERRO");
        }
        c.close();
        return r;
    };
    std::future<QString> a = std::async(std::launch::async, terminal);
    std::future<QString> b = std::async(std::launch::async, terminal);
    QStringList resultados{a.get(), b.get()};
    resultados.sort();
    // One set; the other terminal found it, or met the lock and wrote nothing.
    EXPECT_EQ(resultados.count(QStringLiteral("OK")), 1) << resultados.join(u',').toStdString();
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
