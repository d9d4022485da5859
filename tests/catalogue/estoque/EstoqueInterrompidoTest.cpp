// Stock postings killed with SIGKILL at their named steps: the database afterwards holds the
// whole posting or nothing of it, and a new run writes it once.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/catalogue/estoque/ProgramaCarga.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestDatabase.h"

namespace {

struct CasoInterrupcao
{
    const char* nome;
    const char* argumentos;  // after the database; %1 the product, %2 the sale
    const char* passo;
    int linhasDepois;        // MOV_ESTOQUE rows left by the killed run
    const char* saldoDepois; // of the first product
    int linhasRepetido;      // after running it again to the end
};

class EstoqueInterrompido : public ::testing::TestWithParam<CasoInterrupcao>
{
protected:
    void executar(const QString& sql)
    {
        Query q(FBanco.connection(), sql);
        q.execute();
    }
    int inteiro(const QString& sql)
    {
        Query q(FBanco.connection(), sql);
        q.open();
        return q.field(0).asInteger();
    }
    QString texto(const QString& sql)
    {
        Query q(FBanco.connection(), sql);
        q.open();
        return q.field(0).asCurrency().toXml(4);
    }

    TestDatabase FBanco;
};

TEST_P(EstoqueInterrompido, AllOrNothing)
{
    const CasoInterrupcao& c = GetParam();
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (1, 1, 'A', 10)"));
    executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, ESTOQUESALDO) VALUES (2, 1, 'B', 5)"));
    // The sale's items were rung up while it was open; then it was cancelled.
    executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (30, 1, 'ABERTO')"));
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT) VALUES (30, 1, 1, 2, 4)"));
    executar(QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT) VALUES (30, 2, 2, 1, 3)"));
    SituacaoDeTeste::Levar(FBanco.connection(), 30, {{QStringLiteral("STATUS"), QStringLiteral("CANCELADO"), {}}});
    FBanco.connection().close();  // the embedded database has one process at a time

    const QStringList argumentos = QString::fromLatin1(c.argumentos)
                                       .replace(QStringLiteral("%1"), QStringLiteral("1"))
                                       .replace(QStringLiteral("%2"), QStringLiteral("30"))
                                       .split(u' ');
    {
        ProgramaCarga programa(FBanco.params(), argumentos + QStringList{QStringLiteral("--parar-em"),
                                                                         QString::fromLatin1(c.passo)});
        ASSERT_TRUE(programa.esperarParada(QString::fromLatin1(c.passo)));
        programa.matar();
    }
    FBanco.connection().open(FBanco.params());
    EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), c.linhasDepois);
    EXPECT_EQ(texto(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = 1")),
              QString::fromLatin1(c.saldoDepois));
    FBanco.connection().close();

    {
        ProgramaCarga programa(FBanco.params(), argumentos);
        programa.terminar();
        EXPECT_EQ(programa.codigoSaida(), 0) << programa.erros().toStdString();
    }
    FBanco.connection().open(FBanco.params());
    EXPECT_EQ(inteiro(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), c.linhasRepetido);
    // Each product's balance is the last balance its rows carry.
    EXPECT_EQ(inteiro(QStringLiteral(
                  "SELECT COUNT(*) FROM CAD_PRODUTOS P WHERE P.ESTOQUESALDO <> COALESCE((SELECT FIRST 1 M.SALDO_ATUAL "
                  "FROM MOV_ESTOQUE M WHERE M.PRODUTO_CODIGO = P.CODIGO ORDER BY M.ID DESC), P.ESTOQUESALDO)")),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Passos, EstoqueInterrompido,
    ::testing::Values(
        CasoInterrupcao{"SaidaAntesDeGravar", "movimento %1 S 3", "estoque.bloqueado", 0, "10.0000", 1},
        CasoInterrupcao{"SaidaGravadaSemConfirmar", "movimento %1 S 3", "estoque.inserido", 0, "10.0000", 1},
        CasoInterrupcao{"SaidaConfirmada", "movimento %1 S 3", "estoque.confirmado", 1, "7.0000", 2},
        CasoInterrupcao{"SaidaNaTransacaoDoChamador", "movimento %1 S 3 --transacao", "estoque.inserido", 0,
                        "10.0000", 1},
        CasoInterrupcao{"CancelamentoNoPrimeiroItem", "cancelar-venda %2 PDV", "cancelamento.item", 0, "10.0000", 2}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
