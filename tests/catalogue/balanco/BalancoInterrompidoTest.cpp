// A stock count's posting killed with SIGKILL at its named steps: the database afterwards holds
// none of it (no movement, the header as it was), and a new run posts it once.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/catalogue/estoque/ProgramaCarga.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

namespace {

// One run of the test: nome becomes the instance's name through the lambda at the end, acao is the
// program's third argument ("fechar" or "estornar"), and passo is the step given to --parar-em,
// where the child is stopped and killed.
struct CasoBalanco
{
    const char* nome;
    const char* acao;  // fechar | estornar
    const char* passo;
};

// Each test gets its own TestDatabase FBanco. The helpers run SQL on its connection, read back a
// state string, and start the loading program (ProgramaCarga) against the same parameters.
class BalancoInterrompido : public ::testing::TestWithParam<CasoBalanco>
{
protected:
    void executar(const QString& sql)
    {
        Query q(FBanco.connection(), sql);
        q.execute();
    }
    // "movements|status|balance of A|balance of B".
    QString estado()
    {
        // The four subqueries go into one row from RDB$DATABASE. The STATUS subquery relies on the
        // test holding exactly one BALANCO_ESTOQUE row.
        Query q(FBanco.connection(),
                QStringLiteral("SELECT (SELECT COUNT(*) FROM MOV_ESTOQUE), (SELECT STATUS FROM BALANCO_ESTOQUE),"
                               " (SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1),"
                               " (SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 2) FROM RDB$DATABASE"));
        q.open();
        return QStringLiteral("%1|%2|%3|%4")
            .arg(q.field(0).asInteger())
            .arg(q.field(1).asString(), q.field(2).asCurrency().toXml(0), q.field(3).asCurrency().toXml(0));
    }
    // Without passo, the child must print "BALANCO 1" and is then ended. With passo, it runs with
    // --parar-em passo, the test waits until it stops there, and then kills it.
    void rodar(const QStringList& argumentos, const QString& passo = QString())
    {
        FBanco.connection().close();  // the embedded database has one process at a time
        {
            // The inner block destroys the program before the connection is reopened.
            ProgramaCarga programa(FBanco.params(), passo.isEmpty()
                                                         ? argumentos
                                                         : argumentos + QStringList{QStringLiteral("--parar-em"), passo});
            if (passo.isEmpty()) {
                EXPECT_EQ(programa.proximaLinha(), QStringLiteral("BALANCO 1")) << programa.erros().toStdString();
                programa.terminar();
            } else {
                EXPECT_TRUE(programa.esperarParada(passo));
                programa.matar();
            }
        }
        // Reopened here so that estado() and executar() work again after the child.
        FBanco.connection().open(FBanco.params());
    }

    TestDatabase FBanco;
};

TEST_P(BalancoInterrompido, NothingOrAll)
{
    const CasoBalanco& c = GetParam();
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (1, 1, 'A', 10)"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (2, 1, 'B', 5)"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS, TIPO) VALUES (1, 1, 'ABERTO', 'BASICO')"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 1, 10, 7)"));
    executar(QStringLiteral("INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (1, 2, 5, 8)"));
    const bool estornar = QString::fromLatin1(c.acao) == u"estornar";
    const QStringList fechar{QStringLiteral("balanco"), QStringLiteral("1"), QStringLiteral("fechar")};
    // A reversal needs a closed count, so a full "fechar" runs first: A goes 10→7, B goes 5→8, two
    // movements are written, and the status becomes FECHADO.
    if (estornar)
        rodar(fechar);
    const QString antes = estado();
    EXPECT_EQ(antes, estornar ? QStringLiteral("2|FECHADO|7|8") : QStringLiteral("0|ABERTO|10|5"));

    const QStringList argumentos{QStringLiteral("balanco"), QStringLiteral("1"), QString::fromLatin1(c.acao)};
    rodar(argumentos, QString::fromLatin1(c.passo));
    // The killed run must leave exactly the state read before it.
    EXPECT_EQ(estado(), antes);
    rodar(argumentos);
    // A clean rerun posts once. "fechar" gives 2 movements, FECHADO and 7|8. "estornar" adds two
    // more movements (4 in all) and gives ABERTO with 10|5 back.
    EXPECT_EQ(estado(), estornar ? QStringLiteral("4|ABERTO|10|5") : QStringLiteral("2|FECHADO|7|8"));
}

INSTANTIATE_TEST_SUITE_P(
    Passos, BalancoInterrompido,
    ::testing::Values(CasoBalanco{"FechamentoDepoisDoPrimeiroMovimento", "fechar", "balanco.movimento"},
                      CasoBalanco{"FechamentoComCabecalhoGravado", "fechar", "balanco.cabecalho"},
                      CasoBalanco{"EstornoDepoisDoPrimeiroMovimento", "estornar", "balanco.movimento"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
