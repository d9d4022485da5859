// A sale's PIX payment killed with SIGKILL at the named steps of the bank posting, alone and
// inside the payment's transaction: the database afterwards holds the whole payment (movements
// and the account's balance) or nothing of it, and a new run writes it once.

#include <gtest/gtest.h>

#include "tests/core/ConsultaTeste.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestDatabase.h"

namespace {

struct CasoInterrupcao
{
    const char* nome;
    bool naTransacao;
    const char* passo;
    const char* depois;   // cash-register rows | bank movements | balance, after the killed run
    const char* repetido; // the same after a run to the end
};

class LancamentosInterrompidos : public ::testing::TestWithParam<CasoInterrupcao>
{
protected:
    QStringList argumentos(const CasoInterrupcao& c) const
    {
        QStringList a{QStringLiteral("pix"), QStringLiteral("55"), QStringLiteral("4"), QStringLiteral("30,25")};
        if (c.naTransacao)
            a << QStringLiteral("--transacao");
        return a;
    }
    // Reads the database while the driver is not attached (the embedded one is one process's).
    QString estado()
    {
        FBanco.connection().open(FBanco.params());
        const QStringList linhas = ConsultaTeste::Linhas(
            FBanco.connection(), QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO),"
                                                " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO), SALDO"
                                                " FROM CONTA_CORRENTE WHERE CODIGO = 4"));
        FBanco.connection().close();
        return linhas.join(u'\n');
    }

    TestDatabase FBanco;
};

TEST_P(LancamentosInterrompidos, AllOrNothing)
{
    const CasoInterrupcao& c = GetParam();
    ConsultaTeste::Executar(FBanco.connection(),
                            QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    ConsultaTeste::Executar(FBanco.connection(),
                            QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (4, 1, 100)"));
    // The register the payment's record goes into, opened at the counter by the operator.
    ConsultaTeste::Executar(FBanco.connection(),
                            QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, NOME_TERMINAL,"
                                           " DATA_ABRE_CAIXA) VALUES (1, 1, 1, 'ABERTO', 'CAIXA01', CURRENT_DATE)"));
    FBanco.connection().close();

    const QString programa = QStringLiteral(ZAVO_CARGA_LANCAMENTOS);
    {
        ProgramaDriver driver(programa, FBanco.params(),
                              argumentos(c) + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(c.passo)});
        ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(c.passo)));
        driver.matar();
    }
    EXPECT_EQ(estado(), QString::fromLatin1(c.depois));

    {
        ProgramaDriver driver(programa, FBanco.params(), argumentos(c));
        EXPECT_EQ(driver.terminar(), QStringList{QStringLiteral("PIX 55")}) << driver.erros().toStdString();
        EXPECT_EQ(driver.codigoSaida(), 0);
    }
    EXPECT_EQ(estado(), QString::fromLatin1(c.repetido));
}

INSTANTIATE_TEST_SUITE_P(
    Passos, LancamentosInterrompidos,
    ::testing::Values(CasoInterrupcao{"MovimentoSemSaldo", false, "banco.movimento", "0|0|100", "0|1|130,25"},
                      CasoInterrupcao{"SaldoSemConfirmar", false, "banco.saldo", "0|0|100", "0|1|130,25"},
                      CasoInterrupcao{"NaTransacaoDoPagamento", true, "banco.movimento", "0|0|100", "1|1|130,25"},
                      CasoInterrupcao{"SaldoNaTransacaoDoPagamento", true, "banco.saldo", "0|0|100", "1|1|130,25"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
