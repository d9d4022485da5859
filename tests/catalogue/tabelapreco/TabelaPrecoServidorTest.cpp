// "Gerar Tabela" of a price table on the Firebird server (the ctest fixture), through the stock
// driver's "tabela" mode, which runs the window's logic: killed half-way it leaves the old table
// whole; two terminals generating it at once leave the new table whole, each reference once.

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/catalogue/estoque/ProgramaCarga.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestServer.h"

namespace {

class ServidorCompraComoNotaTabelaPreco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto p = TestServer::templateCopy(QStringLiteral("tabela-preco-") +
                                                QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                                QStringLiteral(".fdb"));
        ASSERT_TRUE(p.has_value()) << TestServer::motivo().toStdString();
        FParams = *p;
        FConexao.open(FParams);
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        for (int i = 1; i <= 5; ++i)
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA) VALUES "
                                    "(%1, 1, 'R%1', 'PRODUTO %1', %2)")
                         .arg(i)
                         .arg(i * 10));
        // The table as the last generation left it, at the old prices.
        executar(QStringLiteral("INSERT INTO TPRECO (CODIGO, EMPRESA, NOME, AJUSTE_TIPO) VALUES (1, 1, 'ATACADO', 'NAO')"));
        for (int i = 1; i <= 5; ++i)
            executar(QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, DESCRICAO, PRC_VENDA) VALUES "
                                    "(1, 'R%1', 'PRODUTO %1', %2)")
                         .arg(i)
                         .arg(i * 10));
        // The prices go up: the next generation writes the new ones.
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET PRC_VENDA = PRC_VENDA + 1"));
    }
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
    // "REF=price" of the table's items, in order (a reference twice shows twice).
    QString tabela()
    {
        Query q(FConexao, QStringLiteral("SELECT REFERENCIA, PRC_VENDA FROM TPRECO_REFERENCIAS WHERE CODIGO = 1 ORDER BY "
                                         "REFERENCIA, ID"));
        QStringList r;
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString() + u'=' + q.field(1).asCurrency().toXml(0);
        return r.join(u' ');
    }
    static QStringList gerar(const char* parada = nullptr)
    {
        QStringList a{QStringLiteral("tabela"), QStringLiteral("1")};
        if (parada)
            a << QStringLiteral("--parar-em") << QString::fromLatin1(parada);
        return a;
    }

    ConnectionParams FParams;
    Connection FConexao;
};

const QString Antiga = QStringLiteral("R1=10 R2=20 R3=30 R4=40 R5=50");
const QString Nova = QStringLiteral("R1=11 R2=21 R3=31 R4=41 R5=51");

// Killed after the old items were deleted and the first new one written, or with every new item
// written before the commit: the old table, whole. Run again: the new one, whole.
TEST_F(ServidorCompraComoNotaTabelaPreco, KilledHalfWayLeavesTheOldTableWhole)
{
    for (const char* passo : {"tabelapreco.item", "tabelapreco.gravar"}) {
        SCOPED_TRACE(passo);
        ProgramaCarga morto(FParams, gerar(passo));
        ASSERT_TRUE(morto.esperarParada(QString::fromLatin1(passo))) << morto.erros().toStdString();
        morto.matar();
        EXPECT_EQ(tabela(), Antiga);
    }
    ProgramaCarga inteiro(FParams, gerar());
    EXPECT_EQ(inteiro.proximaLinha(), QStringLiteral("TABELA 5")) << inteiro.erros().toStdString();
    inteiro.terminar();
    EXPECT_EQ(tabela(), Nova);
}

// Two terminals generate the table at once, the first held with its items written before its
// commit: the second waits for the table's row and replaces the first's table; the table holds
// the new prices, each reference once.
TEST_F(ServidorCompraComoNotaTabelaPreco, TwoAtOnceLeaveOneWholeTable)
{
    ProgramaCarga primeiro(FParams, gerar("tabelapreco.gravar"));
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("tabelapreco.gravar"))) << primeiro.erros().toStdString();
    // The second is seen waiting on the table's row (TPRECO) the first holds, and outlasts its
    // commit.
    ProgramaCarga segundo(FParams, gerar(), EsperaNaTrava::Longa);
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()), QStringLiteral("TPRECO")))
        << "the second never waited on the table's row";
    EXPECT_EQ(tabela(), Antiga);
    primeiro.continuar();
    EXPECT_EQ(primeiro.proximaLinha(), QStringLiteral("TABELA 5")) << primeiro.erros().toStdString();
    EXPECT_EQ(segundo.proximaLinha(), QStringLiteral("TABELA 5")) << segundo.erros().toStdString();
    primeiro.terminar();
    segundo.terminar();
    EXPECT_EQ(tabela(), Nova);
}

} // namespace
