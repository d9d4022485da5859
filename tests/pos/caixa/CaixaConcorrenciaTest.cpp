// The cash-register postings of zavo_pdv_carga killed with SIGKILL between their statements
// (the database holds all of the operation or none, and a new run writes it once), and terminals
// on the Firebird server fixture sharing one safe and one bank account (nothing lost, an
// unbroken chain of balances) and opening the same operator's shift at once (one shift).

#include <memory>
#include <vector>


#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TesteServidor.h"

namespace {

const QString kPrograma = QStringLiteral(ZAVO_PDV_CARGA);

// Company 1, terminals CAIXA-01 and CAIXA-02, users 7 and 8, safe 1 with 1000 and account 4
// with 1000; with `turnos`, each user's open shift on its terminal with 200 in cash.
void preparar(Connection& c, bool turnos)
{
    ExecutarEm(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-01', '10.0.0.1', 'SIM')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (1, 'CAIXA-02', '10.0.0.2', 'SIM')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'ANA', 'ana', 'ADMIN')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (8, 'BIA', 'bia', 'ADMIN')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, SALDO_INICIAL, SALDO_FINAL, VALOR_DINHEIRO)"
                               " VALUES (1, 1, 'ABERTO', 1000, 1000, 1000)"));
    // The safe's money as its opening leaves it: a conferred cash credit.
    ExecutarEm(c, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, ESPECIE, DC, HISTORICO,"
                               " VL_CREDITO, VL_DEBITO, CONFERIDO) VALUES (1, 1, 0, 'DINHEIRO', 'CREDITO',"
                               " 'Saldo Inicial Cofre', 1000, 0, 'SIM')"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDO) VALUES (4, 1, 'LOJA', 1000)"));
    if (!turnos)
        return;
    ExecutarEm(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA)"
                               " VALUES (101, 1, 7, 'CAIXA-01', 'ABERTO', 200)"));
    ExecutarEm(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA)"
                               " VALUES (102, 1, 8, 'CAIXA-02', 'ABERTO', 200)"));
    for (const char* caixa : {"101", "102"})
        ExecutarEm(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO)"
                                   " VALUES (%1, 1, 'ABERTURA', 'DINHEIRO', 'CREDITO', 200)")
                            .arg(QLatin1String(caixa)));
}

struct CasoInterrupcao
{
    const char* nome;
    const char* argumentos;  // after <database>
    const char* passo;
    const char* saida;       // the driver's line when run to the end
    const char* depois;      // shifts|register mov.|safe mov.|bank mov.|safe|account|withdrawn|supplied, after it ran
};

class CaixaInterrompido : public ::testing::TestWithParam<CasoInterrupcao>
{
protected:
    QString estado()
    {
        FBanco.connection().open(FBanco.params());
        const QStringList r = LinhasEm(
            FBanco.connection(),
            QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA), (SELECT COUNT(*) FROM CAIXA_MOVIMENTO),"
                           " (SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_COFRE = 1 AND HISTORICO <> 'Saldo Inicial Cofre'),"
                           " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO),"
                           " (SELECT SALDO_FINAL FROM COFRE), (SELECT SALDO FROM CONTA_CORRENTE),"
                           " (SELECT SUM(VLR_SANGRIA) FROM CAIXA), (SELECT SUM(VLR_SUPRIMENTO) FROM CAIXA)"
                           " FROM RDB$DATABASE"));
        FBanco.connection().close();
        return r.join(u'\n');
    }

    TestDatabase FBanco;
};

TEST_P(CaixaInterrompido, AllOrNothing)
{
    const CasoInterrupcao& c = GetParam();
    const bool abertura = QLatin1String(c.argumentos).startsWith(QLatin1String("abrir"));
    preparar(FBanco.connection(), !abertura);
    FBanco.connection().close();
    const QString antes = estado();
    InterromperERepetir(kPrograma, FBanco.params(), QString::fromLatin1(c.argumentos).split(u' '),
                        QString::fromLatin1(c.passo), [&] { EXPECT_EQ(estado(), antes); }, QString::fromLatin1(c.saida),
                        true);
    EXPECT_EQ(estado(), QString::fromLatin1(c.depois));
}

INSTANTIATE_TEST_SUITE_P(
    Passos, CaixaInterrompido,
    ::testing::Values(
        CasoInterrupcao{"AberturaSoOTurno", "abrir 7 CAIXA-01 cofre 1 150,00", "abertura.caixa", "ABERTO",
                        "1|1|1|0|850|1000|0|0"},
        CasoInterrupcao{"AberturaComOCofre", "abrir 7 CAIXA-01 cofre 1 150,00", "abertura.origem", "ABERTO",
                        "1|1|1|0|850|1000|0|0"},
        CasoInterrupcao{"AberturaDoBancoInteira", "abrir 7 CAIXA-01 banco 4 150,00", "abertura.movimento", "ABERTO",
                        "1|1|0|1|1000|850|0|0"},
        CasoInterrupcao{"SangriaSoOCaixa", "sangria 7 CAIXA-01 cofre 1 80,00", "sangria.caixa", "SANGRIA 80,00",
                        "2|3|1|0|1080|1000|80|0"},
        CasoInterrupcao{"SangriaComOBanco", "sangria 7 CAIXA-01 banco 4 80,00", "sangria.destino", "SANGRIA 80,00",
                        "2|3|0|1|1000|1080|80|0"},
        CasoInterrupcao{"SuprimentoSoOBanco", "suprimento 8 CAIXA-02 banco 4 30,00", "suprimento.origem",
                        "SUPRIMENTO 30,00", "2|3|0|1|1000|970|0|30"},
        CasoInterrupcao{"SuprimentoInteiro", "suprimento 8 CAIXA-02 cofre 1 30,00", "suprimento.caixa",
                        "SUPRIMENTO 30,00", "2|3|1|0|970|1000|0|30"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A few trials here; a longer run sets the size: ZAVO_CARGA_CAIXA=500 ctest -R ServidorCaixa
int tamanho()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZAVO_CARGA_CAIXA", &ok);
    return ok && n > 0 ? n : 40;
}

using ServidorCaixa = TesteServidor;

TEST_F(ServidorCaixa, TwoTerminalsOnOneSafeAndOneAccountLoseNothing)
{
    preparar(FConexao, true);
    const int n = tamanho();
    std::vector<std::unique_ptr<ProgramaDriver>> programas;
    programas.push_back(std::make_unique<ProgramaDriver>(
        kPrograma, FParams,
        QStringList{QStringLiteral("movimentos"), QStringLiteral("7"), QStringLiteral("CAIXA-01"), QStringLiteral("1"),
                    QStringLiteral("4"), QString::number(n), QStringLiteral("--semente"), QStringLiteral("1")},
        EsperaNaTrava::Longa));
    programas.push_back(std::make_unique<ProgramaDriver>(
        kPrograma, FParams,
        QStringList{QStringLiteral("movimentos"), QStringLiteral("8"), QStringLiteral("CAIXA-02"), QStringLiteral("1"),
                    QStringLiteral("4"), QString::number(n), QStringLiteral("--semente"), QStringLiteral("2")},
        EsperaNaTrava::Longa));
    int cofre = 1000;
    int conta = 1000;
    int cofreLinhas = 0;
    int contaLinhas = 0;
    for (auto& programa : programas) {
        for (const QString& l : programa->terminar()) {
            const QStringList p = l.split(u' ');
            ASSERT_EQ(p.size(), 3) << l.toStdString();
            // A withdrawal credits the safe or account, a supply debits it.
            const int v = p.at(0) == u"SANGRIA" ? p.at(2).toInt() : -p.at(2).toInt();
            if (p.at(1) == u"COFRE") {
                cofre += v;
                ++cofreLinhas;
            } else {
                conta += v;
                ++contaLinhas;
            }
        }
        EXPECT_EQ(programa->codigoSaida(), 0) << programa->erros().toStdString();
    }
    EXPECT_GT(cofreLinhas + contaLinhas, n);
    EXPECT_EQ(LinhasEm(FConexao, QStringLiteral("SELECT SALDO_FINAL, (SELECT COUNT(*) - 1 FROM COFRE_MOVIMENTO),"
                                              " (SELECT COALESCE(SUM(VL_CREDITO - VL_DEBITO), 0) FROM COFRE_MOVIMENTO)"
                                              " FROM COFRE")),
              QStringList{QStringLiteral("%1|%2|%1").arg(cofre).arg(cofreLinhas)});
    EXPECT_EQ(LinhasEm(FConexao, QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE")), QStringList{QString::number(conta)});

    // Each bank movement starts from the balance the one before it left.
    Query q(FConexao, QStringLiteral("SELECT VLR_CREDITO, VLR_DEBITO, SALDO_ANTERIOR, SALDO_ATUAL FROM CONTA_CORRENTE_MOVIMENTO"
                                     " ORDER BY CODIGO"));
    Currency saldo(1000);
    int contadas = 0;
    for (q.open(); !q.eof(); q.next(), ++contadas) {
        ASSERT_EQ(q.field(2).asCurrency(), saldo) << contadas;
        saldo = saldo + q.field(0).asCurrency() - q.field(1).asCurrency();
        EXPECT_EQ(q.field(3).asCurrency(), saldo) << contadas;
    }
    EXPECT_EQ(contadas, contaLinhas);
    EXPECT_EQ(saldo, Currency(conta));
    // Each register's cash: opening, supplies and withdrawals; never below zero.
    EXPECT_EQ(LinhasEm(FConexao, QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE 200 + VLR_SUPRIMENTO - VLR_SANGRIA < 0"
                                              " OR QTD_SANGRIAS + QTD_SUPRIMENTOS = 0")),
              QStringList{QStringLiteral("0")});
}

TEST_F(ServidorCaixa, TwoAttachmentsOpeningTheSameShiftEndWithOne)
{
    preparar(FConexao, false);
    const QStringList argumentos{QStringLiteral("abrir"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                                 QStringLiteral("cofre"), QStringLiteral("1"), QStringLiteral("100,00")};
    // The first is held with its shift written, not committed, while the second tries.
    ProgramaDriver primeiro(kPrograma, FParams, argumentos + QStringList{QStringLiteral("--parar-em"), QStringLiteral("abertura.caixa")});
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("abertura.caixa")));
    // The second is seen waiting on the operator's row the first holds (the opening's first lock,
    // before the safe and the register it inserts), and outlasts the first's commit.
    ProgramaDriver segundo(kPrograma, FParams, argumentos, EsperaNaTrava::Longa);
    ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(FConexao, EsperaNaTrava::DoProcesso(segundo.pid()), QStringLiteral("CAD_USUARIO")))
        << "the second opening never waited on the first's rows";
    primeiro.continuar();
    // The first's end first (the order of the two operands of a sum is the compiler's).
    const QStringList primeiras = primeiro.terminar();
    const QStringList saidas = primeiras + segundo.terminar();
    ASSERT_EQ(saidas.size(), 2) << primeiro.erros().toStdString() << segundo.erros().toStdString();
    EXPECT_TRUE(saidas.at(0).startsWith(QStringLiteral("ABERTO "))) << saidas.at(0).toStdString();
    EXPECT_TRUE(saidas.at(1).startsWith(QStringLiteral("RECUSADO "))) << saidas.at(1).toStdString();
    EXPECT_EQ(LinhasEm(FConexao, QStringLiteral("SELECT COUNT(*), (SELECT SALDO_FINAL FROM COFRE),"
                                              " (SELECT COUNT(*) FROM COFRE_MOVIMENTO) FROM CAIXA WHERE STATUS = 'ABERTO'")),
              QStringList{QStringLiteral("1|900|2")});
}

} // namespace
