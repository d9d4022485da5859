// The safe on the shop's Firebird server: a closing killed with SIGKILL just before its commit
// leaves the safe as it was, and two terminals opening a safe for one company, or conferring one
// register, at the same moment write one of each.

#include "finance/cofre/TPostagemCofre.h"
#include "finance/cofre/TPostagemMovimentacao.h"
#include "platform/money/Clock.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/ProgramaDriver.h"

namespace {

// Runs against a database prepared per test. SetUp leaves register 4 closed, declaring 300 in cash
// and 20 in cheques, with one 300 cash sale movement.
class ServidorPostagemCofre : public ServidorFinanceiro
{
protected:
    void SetUp() override
    {
        prepararBanco(QStringLiteral("cofre"));
        // When prepararBanco has marked the test skipped, nothing else is written.
        if (IsSkipped())
            return;
        // A shift of 300 in cash sales and 20 in cheques, closed.
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA,"
                                " VLR_CAIXA_DINHEIRO, VLR_CAIXA_CHEQUE) VALUES (4, 1, 'CX01', 'ABERTO', '2025-07-30',"
                                " 300, 20)"));
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO,"
                                " VLR_DEBITO) VALUES (4, 1, 'VENDA', 'DINHEIRO', 'CREDITO', 300, 0)"));
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 4"));
    }
    // Runs the same action twice at once through the base helper, one TPostagemCofre each. Each
    // side of the pair reads "OK" or the message of what that run threw, as the tests below
    // compare.
    std::pair<QString, QString> aoMesmoTempo(const std::function<void(TPostagemCofre&)>& acao)
    {
        return ServidorFinanceiro::aoMesmoTempo<TPostagemCofre>(acao, acao);
    }
};

TEST_F(ServidorPostagemCofre, TwoOpeningsForOneCompanyMakeOneSafe)
{
    // Both runs open a 50 safe for company 1 from terminal CX01. One wins and the other gets the
    // one-open-safe refusal, leaving one safe and one opening credit.
    const auto [a, b] = aoMesmoTempo([](TPostagemCofre& p) {
        TAberturaCofre d;
        d.ID_EMPRESA = 1;
        d.ID_USUARIO = 1;
        d.NOME_TERMINAL = QStringLiteral("CX01");
        d.VALOR = Currency(50);
        p.Abrir(d);
    });
    EXPECT_EQ(a, QStringLiteral("OK"));
    EXPECT_EQ(b, QStringLiteral("Já existe um cofre aberto para esta empresa."));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE")), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO")), QStringLiteral("1"));
}

TEST_F(ServidorPostagemCofre, TwoConferencesOfOneRegisterWriteOneSet)
{
    {
        Connection c;
        c.open(*FParams);
        // Safe 3 is written and committed on a separate connection, which is closed before the
        // runs start, so both runs see it.
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
        c.close();
    }
    const auto [a, b] = aoMesmoTempo(
        [](TPostagemCofre& p) { p.ConferirCaixa(3, 4, 1, 1, QStringLiteral("DONO"), QStringLiteral("CX01")); });
    EXPECT_EQ(a, QStringLiteral("OK"));
    // The second waits on the register's row the first holds and, once the first commits,
    // replaces its conference: one set is left.
    EXPECT_EQ(b, QStringLiteral("OK"));
    // Two rows, cash 300 and cheque 20, totalling 320. Had both conferences kept their rows, there
    // would be four rows and 640. The sum reads with the server's four decimals.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || ':' || SUM(VALOR_CAIXA) FROM COFRE_MOVIMENTO")),
              QStringLiteral("2:320.0000"));
}

TEST_F(ServidorPostagemCofre, KilledClosingLeavesTheSafeOpen)
{
    {
        Connection c;
        c.open(*FParams);
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
        executar(c, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, DC, ESPECIE, VL_CREDITO)"
                                   " VALUES (3, 1, 'CREDITO', 'DINHEIRO', 150)"));
        c.close();
    }
    // The state as one text: each safe's code, status and SALDO_FINAL, then the count of all
    // movements. '3:ABERTO:0.0000/1' means safe 3 is open with its single 150 credit.
    const QString estado = QStringLiteral(
        "SELECT LIST(CODIGO || ':' || STATUS || ':' || SALDO_FINAL) || '/' || (SELECT COUNT(*) FROM COFRE_MOVIMENTO)"
        " FROM COFRE");
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    const QStringList args{QStringLiteral("fechar-cofre"), QStringLiteral("3"), QStringLiteral("CX01")};
    {
        // The program halts at the 'postagem.confirmar' point, which the header places just before
        // the commit. Killing it there must leave nothing of the closing behind.
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar")));
        EXPECT_EQ(valor(estado), QStringLiteral("3:ABERTO:0.0000/1"));
        driver.matar();
    }
    EXPECT_EQ(valor(estado), QStringLiteral("3:ABERTO:0.0000/1"));
    {
        ProgramaDriver driver(programa, *FParams, args);
        // Run again to the end, the closing succeeds. Only the first 24 characters are compared,
        // up to and including the space after 'fechado.', which leaves out the rest of the
        // message.
        EXPECT_EQ(driver.terminar().value(0).left(24), QStringLiteral("COFRE Nº 3 foi fechado. ")) << driver.erros().toStdString();
    }
    // Safe 3 is closed, and the other safe is open with the 150 carried over as SALDO_INICIAL.
    EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT STATUS FROM COFRE WHERE CODIGO = 3) || ':' || SALDO_INICIAL || ':' || STATUS"
                                   " FROM COFRE WHERE CODIGO <> 3")),
              QStringLiteral("FECHADO:150.0000:ABERTO"));
}

TEST_F(ServidorPostagemCofre, TwoMovesOutOfOneSafeKeepItsTotals)
{
    {
        Connection c;
        c.open(*FParams);
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
        executar(c, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, DC, ESPECIE, VL_CREDITO)"
                                   " VALUES (3, 1, 'CREDITO', 'DINHEIRO', 500)"));
        executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, NOME_TERMINAL, STATUS) VALUES (7, 1, 'CX02', 'ABERTO')"));
        c.close();
    }
    // One move of 100 in cash from safe 3 to register 7 (CX02), dated by Clock::today() and
    // described as a withdrawal from the safe to that register.
    TDadosMovimentacao d;
    d.TipoOrigem = TTipoOrigem::toCofre;
    d.IdOrigem = 3;
    d.Destino = {TTipoOrigem::toCaixa, 7, QStringLiteral("Caixa: CX02")};
    d.IdEmpresa = 1;
    d.IdUsuario = 1;
    d.Valor = Currency(100);
    d.Especie = QStringLiteral("DINHEIRO");
    d.Data = Clock::today();
    d.Documento = QStringLiteral("D1");
    d.Historico = QStringLiteral("SANGRIA DE COFRE #3 PARA Caixa: CX02");
    // Both runs share the same TDadosMovimentacao by reference, so they post identical moves,
    // document D1 included.
    const std::function<void(TPostagemMovimentacao&)> mover = [&d](TPostagemMovimentacao& p) { p.Executar(d); };
    // Each side must add up both moves. Safe 3's TOTAL_SAIDAS and TOTAL_SUPRIMENTOS and register
    // 7's VLR_SUPRIMENTO all equal the 200 in movements, with 2 supplies counted and no
    // withdrawal. A lost update would leave 100 or a count of 1.
    const auto [primeiro, segundo] = ServidorFinanceiro::aoMesmoTempo<TPostagemMovimentacao>(mover, mover);
    EXPECT_EQ(primeiro, QStringLiteral("OK"));
    // The second waits on the safe's row the first holds and moves once the first committed.
    EXPECT_EQ(segundo, QStringLiteral("OK"));
    // The totals are both movements: each is a supply the safe gave register 7, as the counter
    // counts it.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT TRIM(IIF(C.TOTAL_SAIDAS = (SELECT SUM(VL_DEBITO) FROM COFRE_MOVIMENTO WHERE ID_COFRE = 3)"
                  " AND C.QTD_SUPRIMENTOS = (SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_CAIXA = 7 AND DC = 'DEBITO')"
                  " AND X.VLR_SUPRIMENTO = (SELECT SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 7)"
                  " AND X.VLR_SUPRIMENTO = C.TOTAL_SAIDAS AND C.TOTAL_SUPRIMENTOS = C.TOTAL_SAIDAS"
                  " AND C.QTD_SANGRIAS = 0, 'IGUAL', 'DIFERENTE')) || ':' || C.QTD_SUPRIMENTOS"
                  " FROM COFRE C, CAIXA X WHERE C.CODIGO = 3 AND X.ID = 7")),
              QStringLiteral("IGUAL:2"));
}

TEST_F(ServidorPostagemCofre, KilledMoveLeavesBothSidesAsBefore)
{
    {
        Connection c;
        c.open(*FParams);
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
        executar(c, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, DC, ESPECIE, VL_CREDITO)"
                                   " VALUES (3, 1, 'CREDITO', 'DINHEIRO', 500)"));
        executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, NOME_TERMINAL, STATUS) VALUES (7, 1, 'CX02', 'ABERTO')"));
        c.close();
    }
    // Register 7's movements only: the set-up's closed shift has its own.
    const QString estado = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM COFRE_MOVIMENTO) || ':' || (SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 7)"
        " || ':' ||"
        " COALESCE(C.TOTAL_SAIDAS, 0) || ':' || COALESCE(X.VLR_SUPRIMENTO, 0)"
        " FROM COFRE C, CAIXA X WHERE C.CODIGO = 3 AND X.ID = 7");
    // Taken before any run, so the killed move is checked against exactly what the set-up left;
    // COALESCE reads unset totals as 0.
    const QString antes = valor(estado);
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    // Moves 120 from safe 3 to register 7.
    const QStringList args{QStringLiteral("mover"), QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("120")};
    {
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar")));
        // Killed at the commit point: neither the safe's debit nor the register's supply may
        // remain, so the state must equal antes.
        driver.matar();
    }
    EXPECT_EQ(valor(estado), antes);
    {
        ProgramaDriver driver(programa, *FParams, args);
        EXPECT_EQ(driver.terminar().value(0), QStringLiteral("MOVIDO")) << driver.erros().toStdString();
    }
    // After a full run: two safe movements (the 500 credit and the 120 debit), one movement on
    // register 7, and 120 in both totals.
    EXPECT_EQ(valor(estado), QStringLiteral("2:1:120.0000:120.0000"));
}

} // namespace
