// NF-e numbers on the shop's Firebird server: several terminals (processes of the driver) number
// sales of one company at the same moment, and every sale gets a number of its own.

#include <memory>

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

// Three driver processes number six sales each at the same moment; the test passes only if the 18
// sales end with 18 different numbers, exactly 41 to 58, and the company's sequence stops at the
// last of them.
TEST(ServidorTransmissaoNFe, TerminalsNumberingAtOnceNeverShareANumber)
{
    auto params = TestServer::templateCopy(QStringLiteral("transmissao-nfe.fdb"));
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    // 3 terminals × 6 sales gives 18 sales, coded 1 to 18, all of company 1 and all starting with
    // number 0.
    constexpr int Terminais = 3;
    constexpr int VendasPorTerminal = 6;
    {
        Connection c;
        c.open(*params);
        // The sequence starts at 40, so the first number handed out is expected to be 41.
        Query empresa(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NFE_SEQUENCIA) VALUES "
                                        "(1, 'Loja', 40)"));
        empresa.execute();
        for (int v = 1; v <= Terminais * VendasPorTerminal; ++v) {
            Query q(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NUMERO_NOTAFISCAL) VALUES "
                                      "(:V, 1, 'ABERTO', 0)"));
            q.param(QStringLiteral("V")).setInteger(v);
            q.execute();
        }
        c.close();
    }
    std::vector<std::unique_ptr<ProgramaDriver>> terminais;
    // Terminal t gets sales 1 + t, 4 + t, 7 + t and so on: terminal 0 takes 1, 4, 7, 10, 13, 16,
    // terminal 2 takes 3, 6, …, 18. No sale is given to two terminals, and neighbouring sales sit
    // in different processes.
    for (int t = 0; t < Terminais; ++t) {
        QStringList argumentos{QStringLiteral("numerar"), QStringLiteral("7")};
        // Interleaved: each terminal walks its own sales.
        for (int i = 0; i < VendasPorTerminal; ++i)
            argumentos << QString::number(1 + t + i * Terminais);
        terminais.push_back(std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), *params, argumentos));
    }
    // Each driver must print one line starting with NUMEROS and exit with code 0; its error output
    // is shown if not.
    for (auto& terminal : terminais) {
        const QStringList linhas = terminal->terminar();
        ASSERT_EQ(linhas.size(), 1) << terminal->erros().toStdString();
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("NUMEROS "))) << linhas[0].toStdString();
        EXPECT_EQ(terminal->codigoSaida(), 0) << terminal->erros().toStdString();
    }
    Connection c;
    c.open(*params);
    // A QSet keeps one copy of each value, so a size of 18 means no two sales share a number.
    QSet<int> numeros;
    Query q(c, QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS ORDER BY CODIGO"));
    for (q.open(); !q.eof(); q.next())
        numeros.insert(q.field(0).asInteger());
    q.close();
    EXPECT_EQ(numeros.size(), Terminais * VendasPorTerminal);
    for (int n = 41; n <= 40 + Terminais * VendasPorTerminal; ++n)
        EXPECT_TRUE(numeros.contains(n)) << n;
    Query s(c, QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    s.open();
    // 40 + 18 = 58: the stored sequence must be the last number given, with no number skipped or
    // given twice.
    EXPECT_EQ(s.field(0).asInteger(), 40 + Terminais * VendasPorTerminal);
    s.close();
    c.close();
    QFile::remove(params->database);
}

} // namespace
