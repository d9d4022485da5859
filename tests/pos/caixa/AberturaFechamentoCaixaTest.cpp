// Opening and closing a cashier's shift on a real database, through the logic the windows drive:
// the origin's movement and balance, the refusals, the locked re-check against a second
// attachment, one open shift per operator and terminal, and the closing totals.

#include <QDateTime>

#include <gtest/gtest.h>

#include "core/usuarios/TGuardaAdministradores.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "pos/caixa/ConsultasCaixa.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

using TTipo = TfrmAberturaCaixaLogica::TTipo;

class AberturaCaixa : public CaixaTeste
{
protected:
    // The window's steps up to "Abrir Caixa" with the origin and amount given; the confirmation
    // is answered Yes when `confirma`.
    bool abrir(TTipo tipo, int origem, const QString& saldo, bool responder = true)
    {
        // The same steps the window runs, in its order: create, show, pick the kind of origin,
        // then fill the origin and the typed balance before pressing the button.
        TfrmAberturaCaixaLogica logica(dm);
        logica.AoCriar();
        logica.AoExibir();
        logica.SelecionarTipo(tipo);
        logica.OrigemID = origem;
        logica.SaldoInicialTexto = saldo;
        // The Yes answer is queued before AbrirCaixa, so it is there when the confirmation is
        // asked; cases that expect a refusal queue none.
        if (responder)
            tela.answer(true);
        const bool abriu = logica.AbrirCaixa();
        // The ID and the focused field are read even after a refusal, so FCaixa and FFoco always
        // describe the last attempt.
        FCaixa = logica.IDCaixa();
        FFoco = logica.CampoEmFoco();
        return abriu;
    }
    // Counts every row of CAIXA, open or closed, so a refused opening must leave the count where
    // it was.
    int caixas() { return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA")); }

    // The ID of the shift the last abrir wrote; the expected history and log texts embed it.
    int FCaixa = 0;
    // The field the logic focused after the last attempt; CasoAbertura::foco compares against its
    // integer value.
    TfrmAberturaCaixaLogica::TCampo FFoco = TfrmAberturaCaixaLogica::TCampo::Nenhum;
};

// A safe-funded opening writes the shift, one debit on the safe, the safe's new totals and one
// credit on the register, all in one call.
TEST_F(AberturaCaixa, FromASafeDebitsItAndCreditsTheRegisterInOneGo)
{
    // Safe 5 starts with 500, so after 100 leaves it, the expected SALDO_FINAL is 500 − 100 = 400.
    cofre(5, "500");
    // On failure, the last message the logic showed is printed, which says why it refused.
    ASSERT_TRUE(abrir(TTipo::Cofre, 5, QStringLiteral("100,00"))) << ultimaMensagem().toStdString();
    // Exactly two messages are expected: the confirmation question with the formatted amount, then
    // the success notice.
    EXPECT_EQ(textosMensagens(), (QStringList{QStringLiteral("Confirma a abertura do caixa com saldo inicial de R$ 100,00?"),
                                             QStringLiteral("Caixa aberto com sucesso!")}));
    // One shift row for operator 7 on CAIXA-01, with the typed 100,00 as VLR_ABRE_CAIXA and the
    // origin written into OBS_ABERTURA.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_USUARIO, ID_VENDEDOR, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, HORA_ABRE_CAIXA,"
                                    " VLR_ABRE_CAIXA, EMPRESA, OBS_ABERTURA FROM CAIXA")),
              QStringList{QStringLiteral("7|7|CAIXA-01|ABERTO|31/07/2025|10:20:30|100|1|ORIGEM: COFRE (ID: 5)\r\n")});
    // The safe's history names the new shift's ID, which links the debit to the shift it funded.
    const QString historico = QStringLiteral("TRANSFERÊNCIA PARA ABERTURA DE CAIXA ID: %1").arg(FCaixa);
    // movimentosPostados() narrows COFRE_MOVIMENTO to the rows this test compares; the opening
    // must post exactly one DEBITO of 100 in cash.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_COFRE, ID_USUARIO, DATA_LANCAMENTO, HISTORICO, DC, VL_DEBITO, VL_CREDITO,"
                                    " ESPECIE, TIPO_MOVIMENTO, STATUS_MOVIMENTO, CONFERIDO FROM COFRE_MOVIMENTO WHERE ") +
                     movimentosPostados()),
              QStringList{QStringLiteral("5|7|31/07/2025|%1|DEBITO|100|0|DINHEIRO|TRANSFERENCIA|ATIVO|SIM").arg(historico)});
    // SALDO_FINAL 400, TOTAL_SAIDAS 100 and VALOR_DINHEIRO 400, which is 500 minus the 100 taken
    // out.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL, TOTAL_SAIDAS, VALOR_DINHEIRO FROM COFRE")),
              QStringList{QStringLiteral("400|100|400")});
    // The register side is a single ABERTURA credit of 100, already effective and active, owned by
    // operator 7.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, TIPO_MOVIMENTO, HISTORICO, DC, VLR_CREDITO, VLR_DEBITO, ESPECIE,"
                                    " EFETIVADO, STATUS_MOVIMENTO, ESTORNADO, ID_USUARIO FROM CAIXA_MOVIMENTO")),
              QStringList{QStringLiteral("%1|ABERTURA|SALDO INICIAL - ORIGEM: COFRE (COFRE Nº: 5 - DATA: 01/07/2025)|CREDITO|"
                                         "100|0|DINHEIRO|SIM|ATIVO|NAO|7")
                              .arg(FCaixa)});
    // The opening also writes a line to the system log file with the shift ID and the formatted
    // balance.
    EXPECT_TRUE(linhasArquivoSistema().join(u'\n').contains(
        QStringLiteral("Caixa aberto - ID: %1, Saldo Inicial: R$ 100,00").arg(FCaixa)));
}

// A bank-funded opening records the account movement with the balance before and after it.
TEST_F(AberturaCaixa, FromABankWritesThePreviousAndNewBalance)
{
    // Account 3 starts at 2000, so debiting 1.234,56 leaves 2000 − 1234,56 = 765,44.
    conta(3, "2000");
    ASSERT_TRUE(abrir(TTipo::Banco, 3, QStringLiteral("1.234,56"))) << ultimaMensagem().toStdString();
    // SALDO_ANTERIOR 2000 and SALDO_ATUAL 765,44 are written on the movement itself, besides the
    // account row.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, CTA_CORRENTE, DATA, DC, VLR_DEBITO, VLR_CREDITO, EFETIVADO, ID_USUARIO,"
                                    " SALDO_ANTERIOR, SALDO_ATUAL, HISTORICO FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList{QStringLiteral("1|3|31/07/2025|DEBITO|1234,56|0|SIM|7|2000|765,44|"
                                         "TRANSFERÊNCIA PARA ABERTURA DE CAIXA ID: %1")
                              .arg(FCaixa)});
    // The account's balance and its update stamp change in the same opening.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO, DATA_ATUALIZACAO FROM CONTA_CORRENTE")),
              QStringList{QStringLiteral("765,44|31/07/2025 10:20:30")});
    // "1.234,56" is read with the dot as a thousands separator and the comma as the decimal mark,
    // giving 1234,56.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_ABRE_CAIXA FROM CAIXA")), QStringList{QStringLiteral("1234,56")});
    // The register's history spells out the bank, agency, account and holder of the origin.
    EXPECT_EQ(linhas(QStringLiteral("SELECT HISTORICO FROM CAIXA_MOVIMENTO")),
              QStringList{QStringLiteral("SALDO INICIAL - ORIGEM: BANCO (BANCO: 341 -  / AGENCIA: 0001 / CONTA CORRENTE:"
                                         " 12345-6 / CORRENTISTA: LOJA)")});
}

// One row of the refusal table: the inputs of abrir and what the window must show and leave
// behind.
struct CasoAbertura
{
    // Becomes the test's name through the instantiation's name generator.
    const char* nome;
    TTipo tipo;
    int origem;
    const char* saldo;
    // Whether the opening must succeed; it is also passed as the confirmation answer, so refused
    // cases answer nothing.
    bool abre;
    const char* mensagem;       // the last message (its start) when refused
    const char* saldoCofre;     // safe 5 afterwards
    int foco;                   // 0 none, 1 balance, 2 origin
};

// Runs the AberturaCaixa fixture once per CasoAbertura value.
class CasosAbertura : public AberturaCaixa, public ::testing::WithParamInterface<CasoAbertura>
{
};

TEST_P(CasosAbertura, RefusesOrOpens)
{
    const CasoAbertura& c = GetParam();
    // One open safe per company: the negative safe 8 is the open one only in its own case.
    const bool negativo = c.origem == 8;
    cofre(5, "100", negativo ? "FECHADO" : "ABERTO");
    // Safe 6 is always closed, which the CofreFechado case targets.
    cofre(6, "900", "FECHADO");
    cofre(8, "-10", negativo ? "ABERTO" : "FECHADO");
    // The saldo text is UTF-8 so values such as "1.234,56" reach the parser as typed.
    const bool abriu = abrir(c.tipo, c.origem, QString::fromUtf8(c.saldo), c.abre);
    EXPECT_EQ(abriu, c.abre) << ultimaMensagem().toStdString();
    if (!c.abre) {
        // Only the start of the message is compared, so a case can list just the first part of a
        // long text.
        EXPECT_TRUE(ultimaMensagem().startsWith(QString::fromUtf8(c.mensagem))) << ultimaMensagem().toStdString();
        EXPECT_EQ(caixas(), 0);
        // The refusal must also focus the field to fix: 1 for a bad or too large balance, 2 for a
        // missing or unavailable origin.
        EXPECT_EQ(static_cast<int>(FFoco), c.foco);
    } else {
        EXPECT_EQ(caixas(), 1);
    }
    // Safe 5 ends at "0" only after the exact 100,00 opening; every other case leaves its 100
    // untouched.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = 5")),
              QStringList{QString::fromLatin1(c.saldoCofre)});
}

// Worked edges: 100,00 from 100 opens and empties the safe; 100,01 falls short by 0,01; "abc" with
// no origin is refused on the balance first, so the balance is checked before the origin.
INSTANTIATE_TEST_SUITE_P(
    Abertura, CasosAbertura,
    ::testing::Values(
        CasoAbertura{"ExatamenteODisponivel", TTipo::Cofre, 5, "100,00", true, "", "0", 0},
        CasoAbertura{"UmCentavoAMais", TTipo::Cofre, 5, "100,01", false,
                     "SALDO INSUFICIENTE no COFRE selecionado!\r\n\r\n📊 Saldo Disponível: R$ 100,00\r\n"
                     "❌ Valor Necessário: R$ 100,01\r\n⚠️  Falta: R$ 0,01\r\n\r\n"
                     "Por favor, selecione outra origem ou reduza o saldo inicial.",
                     "100", 1},
        CasoAbertura{"CofreFechado", TTipo::Cofre, 6, "10,00", false,
                     "COFRE não encontrado ou não está disponível!\r\n\r\nPor favor, selecione outro COFRE.", "100", 2},
        CasoAbertura{"BancoInexistente", TTipo::Banco, 77, "10,00", false,
                     "BANCO não encontrado ou não está disponível!\r\n\r\nPor favor, selecione outro BANCO.", "100", 2},
        CasoAbertura{"CofreNegativo", TTipo::Cofre, 8, "5,00", false, "SALDO INSUFICIENTE no COFRE selecionado!", "100", 1},
        CasoAbertura{"SemOrigem", TTipo::Banco, 0, "10,00", false, "Selecione a origem do saldo (Banco ou Cofre)!", "100", 2},
        CasoAbertura{"SaldoNegativo", TTipo::Cofre, 5, "-5,00", false, "Saldo inicial inválido!", "100", 1},
        CasoAbertura{"BalcaoExatoLetrasRecusadas", TTipo::Cofre, 0, "abc", false, "Valor \"abc\" inválido", "100", 1},
        CasoAbertura{"BalcaoExatoMilharAmbiguoRecusado", TTipo::Cofre, 5, "1.234", false, "Valor \"1.234\" inválido",
                     "100", 1},
        CasoAbertura{"MilharEDecimal", TTipo::Cofre, 5, "1.234,56", false, "SALDO INSUFICIENTE", "100", 1}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A zero opening balance needs no transfer, so only the shift row is written.
TEST_F(AberturaCaixa, ZeroBalanceWritesTheShiftOnly)
{
    cofre(5, "100");
    ASSERT_TRUE(abrir(TTipo::Cofre, 5, QStringLiteral("0,00")));
    EXPECT_EQ(caixas(), 1);
    // Sums three counts in a single row read from RDB$DATABASE: register movements, the safe's
    // compared movements and bank movements must all be zero.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) + (SELECT COUNT(*) FROM"
                                          " COFRE_MOVIMENTO WHERE %1) + (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO)"
                                          " FROM RDB$DATABASE")
                               .arg(movimentosPostados())),
              0);
    // The safe keeps its 100 because nothing was taken from it.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("100")});
}

// Another attachment holds the safe's row with an uncommitted update; the opening cannot lock it
// in time and must write nothing.
TEST_F(AberturaCaixa, ASafeHeldByAnotherTerminalPastTheLockTimeoutOpensNothing)
{
    cofre(5, "500");
    Connection outro;
    outro.open(banco.banco().params());
    // The transaction stays open through abrir, so the row lock is held for the whole attempt.
    Transaction segura(outro);
    segura.start();
    Query q(outro, QStringLiteral("UPDATE COFRE SET OBS_ABERTURA = 'contando' WHERE CODIGO = 5"));
    q.setTransaction(&segura);
    q.execute();

    // The failure is reported as an error, not as a business refusal.
    EXPECT_FALSE(abrir(TTipo::Cofre, 5, QStringLiteral("100,00")));
    EXPECT_EQ(tela.messages().last().iconKind, QStringLiteral("ERRO")) << ultimaMensagem().toStdString();
    // Rolled back only after the assertions, so the lock is held while the opening runs and
    // nothing of the other attachment's change remains.
    segura.rollback();
    outro.close();
    EXPECT_EQ(caixas(), 0);
    // Neither a shift nor a safe movement survives the failed opening.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ") + movimentosPostados()), 0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("500")});
}

// The safe is closed by another attachment after the window's checks and before the write.
TEST_F(AberturaCaixa, ASafeClosedBeforeTheWriteOpensNothing)
{
    cofre(5, "500");
    Connection outro;
    outro.open(banco.banco().params());
    // The handler runs at the "abertura.confirmada" checkpoint, which comes after the user
    // confirmed and before anything is written.
    Checkpoint::setHandler([&outro](const QString& passo) {
        if (passo == u"abertura.confirmada") {
            // This query runs on the second attachment, not on the opening's own connection.
            Query q(outro, QStringLiteral("UPDATE COFRE SET STATUS = 'FECHADO' WHERE CODIGO = 5"));
            q.execute();
        }
    });
    EXPECT_FALSE(abrir(TTipo::Cofre, 5, QStringLiteral("100,00")));
    // The handler is cleared so later tests do not run it at their checkpoints.
    Checkpoint::setHandler({});
    outro.close();
    // Refused under the safe's lock, as a safe gone from the list is.
    EXPECT_EQ(ultimaMensagem(), ConsultasCaixa::TextoIndisponivel(ConsultasCaixa::TTipoCaixaBanco::Cofre));
    EXPECT_EQ(caixas(), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ") + movimentosPostados()), 0);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("500")});
}

// The safe's balance drops after the window's check; the shortfall is computed from the value read
// under the lock.
TEST_F(AberturaCaixa, ASafeEmptiedAfterTheCheckIsRefusedWithTheShortfallOfTheLockedReading)
{
    cofre(5, "500");
    Connection outro;
    outro.open(banco.banco().params());
    Checkpoint::setHandler([&outro](const QString& passo) {
        if (passo == u"abertura.confirmada") {
            // Another terminal's supply of 450 out of the safe, as the counter writes it.
            Query q(outro, QStringLiteral("UPDATE COFRE SET SALDO_FINAL = 50 WHERE CODIGO = 5"));
            // The safe is left at 50 by this update, not by the movement inserted next.
            q.execute();
            Query m(outro, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, ESPECIE, DC,"
                                          " VL_CREDITO, VL_DEBITO, TIPO_MOVIMENTO, CONFERIDO) VALUES (5, 1, 9, 'DINHEIRO',"
                                          " 'DEBITO', 0, 450, 'SUPRIMENTO', 'SIM')"));
            m.execute();
        }
    });
    EXPECT_FALSE(abrir(TTipo::Cofre, 5, QStringLiteral("100,00")));
    Checkpoint::setHandler({});
    outro.close();
    // Required 100 minus the locked reading of 50 gives a shortfall of R$ 50,00, not one based on
    // the earlier 500.
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Falta: R$ 50,00"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(caixas(), 0);
    // The other terminal's 50 stands; the refused opening adds no change of its own.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("50")});
}

TEST_F(AberturaCaixa, ASecondOpenShiftIsWarnedAtShowAndRefused)
{
    // An open shift of operator 7 on this terminal, dated 29/07, with 80 as opening balance.
    const int aberto = turno("80", QStringLiteral("CAIXA-01"), QStringLiteral("2025-07-29"));
    TfrmAberturaCaixaLogica logica(dm);
    logica.AoCriar();
    // AoExibir returns false and shows the existing shift's code, terminal, date and balance.
    EXPECT_FALSE(logica.AoExibir());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Você já possui um caixa aberto:\r\n\r\n\r\nCódigo: %1\r\nTerminal: CAIXA-01\r\n"
                                               "Data: 29/07/2025 às 08:00:00\r\nSaldo Inicial: R$ 80,00\r\n\r\n"
                                               "Feche o caixa antes de abrir outro!")
                                   .arg(aberto));
    // AbrirCaixa refuses on its own, even if the window were used after the warning.
    EXPECT_FALSE(logica.AbrirCaixa());
    EXPECT_EQ(caixas(), 1);

    // The same operator on another terminal, and a closed shift here, do not count.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    turno("10", QStringLiteral("CAIXA-02"));
    TfrmAberturaCaixaLogica outra(dm);
    outra.AoCriar();
    // Showing the window is allowed again: a shift on another terminal does not block this one.
    EXPECT_TRUE(outra.AoExibir());
}

// The other attachment opens a shift for the same operator and terminal between the confirmation
// and the write; the database's unique key rejects the second one.
TEST_F(AberturaCaixa, TheDatabaseRefusesAShiftOpenedMeanwhileByAnotherAttachment)
{
    cofre(5, "500");
    Connection outro;
    outro.open(banco.banco().params());
    // Captured by reference, so the refusal's expected text can name the ID the other attachment
    // received.
    int doOutro = 0;
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo == u"abertura.confirmada") {
            // RETURNING ID gives back the generated key of the competing shift.
            Query q(outro, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA,"
                                          " HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, 'CAIXA-01', 'ABERTO', '2025-07-31',"
                                          " '10:20:00', 0) RETURNING ID"));
            q.execute();
            doOutro = q.field(0).asInteger();
        }
    });
    EXPECT_FALSE(abrir(TTipo::Cofre, 5, QStringLiteral("100,00")));
    Checkpoint::setHandler({});
    outro.close();
    // The refusal names the other attachment's shift, which the opening found after the write was
    // rejected.
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Você já possui um caixa aberto:\r\n\r\n\r\nCódigo: %1\r\n").arg(doOutro)))
        << ultimaMensagem().toStdString();
    // Only the competing shift is open; the opening left no row of its own.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID FROM CAIXA WHERE STATUS = 'ABERTO'")), QStringList{QString::number(doOutro)});
    // The safe keeps 500 because the rejected opening took nothing from it.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("500")});

    // Closed shifts never collide.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    turno("0");
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    turno("0");
    try {
        turno("0");
        ADD_FAILURE() << "a second open shift was stored";
    } catch (const DbError& e) {
        // The second open shift must fail as a unique-key violation, not as any other database
        // error.
        EXPECT_TRUE(e.isUniqueKeyViolation()) << e.what();
    }
}

// The operator deleted, deactivated or blocked at another terminal between the window's checks
// and the opening's write: the opening locks his row and reads it again, and opens nothing. A
// deletion still uncommitted holds his row: the opening waits for it and, past its wait, opens
// nothing either.
struct CasoAberturaDoUsuario
{
    const char* nome;
    // The SQL the other attachment runs against operator 7.
    const char* outro;     // what the other terminal does at the opening's confirmation
    bool confirma;         // and whether it commits
    const char* mensagem;  // the opening's last message; "" when only an error is expected
};

class NucleoSemPontaSoltaAbertura : public AberturaCaixa, public ::testing::WithParamInterface<CasoAberturaDoUsuario>
{};

// Covers deletion, deactivation and blocking, each committed, and one deletion left uncommitted.
TEST_P(NucleoSemPontaSoltaAbertura, OOperadorLidoSobATravaDaSuaLinha)
{
    const CasoAberturaDoUsuario& c = GetParam();
    cofre(5, "500");
    Connection outro;
    outro.open(banco.banco().params());
    Transaction transacao(outro);
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != u"abertura.confirmada")
            return;
        // The transaction starts inside the handler, so the operator's row changes only after the
        // window's checks passed.
        transacao.start();
        Query q(outro, QString::fromLatin1(c.outro));
        q.setTransaction(&transacao);
        q.execute();
        // When not committed, the other attachment keeps its lock on operator 7 while the opening
        // waits.
        if (c.confirma)
            transacao.commit();
    });
    EXPECT_FALSE(abrir(TTipo::Cofre, 5, QStringLiteral("100,00")));
    Checkpoint::setHandler({});
    // The uncommitted case is still active here and is rolled back, which releases the row.
    if (transacao.isActive())
        transacao.rollback();
    outro.close();
    // An empty message means the lock wait is the outcome, so only the error icon is checked.
    if (*c.mensagem != '\0')
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
    else
        EXPECT_EQ(tela.messages().last().iconKind, QStringLiteral("ERRO")) << ultimaMensagem().toStdString();
    EXPECT_EQ(caixas(), 0);
    // Each case ends with no shift and the safe at its 500.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("500")});
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NucleoSemPontaSoltaAbertura,
    ::testing::Values(
        CasoAberturaDoUsuario{"Excluido", "DELETE FROM CAD_USUARIO WHERE CODIGO = 7", true,
                              "Seu usuário foi excluído em outro terminal; o caixa não foi aberto."},
        CasoAberturaDoUsuario{"Desativado", "UPDATE CAD_USUARIO SET ATIVO = 'NAO' WHERE CODIGO = 7", true,
                              "Seu usuário foi desativado em outro terminal; o caixa não foi aberto."},
        CasoAberturaDoUsuario{"Bloqueado", "UPDATE CAD_USUARIO SET BLOQUEADO = 'SIM' WHERE CODIGO = 7", true,
                              "Seu usuário foi bloqueado em outro terminal; o caixa não foi aberto."},
        CasoAberturaDoUsuario{"ExclusaoPorConfirmar", "DELETE FROM CAD_USUARIO WHERE CODIGO = 7", false, ""}),
    [](const testing::TestParamInfo<CasoAberturaDoUsuario>& p) { return std::string(p.param.nome); });

// The other order: the opening holds the operator's row (its register written, not committed)
// while another terminal deletes him. The deletion meets the row and, past its wait, deletes
// nothing; once the opening committed, it is refused naming the register.
TEST_F(AberturaCaixa, NucleoSemPontaSoltaExclusaoEsperaPelaAbertura)
{
    // User 1 is added as a second, administrator user, alongside operator 7.
    inserirUsuario(1, QStringLiteral("ADMINISTRADOR"), QStringLiteral("ADMIN"), 1);
    Connection outro;
    outro.open(banco.banco().params());
    QString durante;
    bool esperou = false;
    // The "abertura.caixa" checkpoint fires with the shift written but not committed, so operator
    // 7's row is held by the opening.
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != u"abertura.caixa")
            return;
        // The administrators guard works on the other attachment and runs the given deletion
        // itself.
        TGuardaAdministradores guarda(outro);
        try {
            // Excluir returns a refusal text, or throws when the deletion meets the held row.
            durante = guarda.Excluir(7, [&outro] {
                Query q(outro, QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 7"));
                q.execute();
            });
        } catch (const DbError& e) {
            // True only if the deletion failed on the lock, that is, it waited for the opening.
            esperou = e.isLockConflict();
        }
    });
    // Origin 0 with 0,00 opens, since a zero balance needs no transfer; with 10,00 the same origin
    // is refused.
    ASSERT_TRUE(abrir(TTipo::Banco, 0, QStringLiteral("0,00"))) << ultimaMensagem().toStdString();
    Checkpoint::setHandler({});
    // If no lock conflict was seen, the guard's returned text is printed to show what happened
    // instead.
    EXPECT_TRUE(esperou) << durante.toStdString();
    // The deletion that timed out removed nothing.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = 7")), 1);

    TGuardaAdministradores guarda(outro);
    // After the opening committed, the guard checks for open shifts and refuses with a text naming
    // the register.
    const QString recusa = guarda.Excluir(7, [&outro] {
        Query q(outro, QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 7"));
        q.execute();
    });
    outro.close();
    // The refusal names the shift, company 1 and terminal CAIXA-01, with FCaixa taken from the
    // opening.
    EXPECT_EQ(recusa, QStringLiteral("Não é possível excluir o usuário: o caixa %1 da empresa 1 (terminal CAIXA-01) ainda "
                                     "está aberto em nome dele.\r\nFeche esse caixa antes de excluir o usuário.")
                          .arg(FCaixa));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_USUARIO WHERE CODIGO = 7")), 1);
}

class FechamentoCaixa : public CaixaTeste
{
protected:
    // Opening 100,00; cash sale 50,00; debit card 30,00; term 20,00; supply 10,00; withdrawal
    // 40,00; one reversed and one inactive movement that do not count.
    int turnoComVendas()
    {
        // turno("100") opens the shift whose movements follow.
        const int c = turno("100");
        movimento(c, "A VISTA", "DINHEIRO", "CREDITO", "50");
        movimento(c, "CARTÃO DÉBITO", "C-DEBITO", "CREDITO", "30");
        movimento(c, "A PRAZO", "PRAZO", "CREDITO", "20");
        movimento(c, "SUPRIMENTO", "DINHEIRO", "CREDITO", "10");
        movimento(c, "SANGRIA", "DINHEIRO", "DEBITO", "40");
        // The sixth argument marks this 999 sale as reversed, so it must not reach any total.
        movimento(c, "A VISTA", "DINHEIRO", "CREDITO", "999", "SIM");
        // An inactive 777 PIX movement; PIX must stay 0 because of it.
        movimento(c, "A VISTA", "PIX", "CREDITO", "777", "NAO", "INATIVO");
        return c;
    }
};

// The closing window's totals, its refusal when a difference has no reason, the stored closing and
// that a shift closes only once.
TEST_F(FechamentoCaixa, TotalsByKindAndTheStoredClosing)
{
    const int c = turnoComVendas();
    TFrmFechamentoCaixaLogica logica(dm);
    logica.AoCriar();
    // ASSERT because every later check reads this shift.
    ASSERT_EQ(logica.FIdCaixa, c);
    // The header text shows the shift ID, terminal and opening date and time.
    EXPECT_EQ(logica.DadosCaixa, QStringLiteral("CAIXA %1 - CAIXA-01 (ABERTO EM 30/07/2025 08:00:00)").arg(c));
    // The closing date is the shift's opening date, 30/07/2025, and not the current day.
    EXPECT_EQ(logica.DataFechamento, QDate(2025, 7, 30));
    // The fields are cleared before loading, so every value below comes from CarregarDados.
    logica.LimparCampos();
    logica.CarregarDados();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Dados carregados com sucesso!"));
    const QList<Currency> valores{logica.Dinheiro, logica.Cheques, logica.CartaoDebito, logica.CartaoCredito, logica.PIX,
                                  logica.Outros, logica.SaldoInicial, logica.TotalEntradas, logica.TotalSaidas,
                                  logica.SaldoCalculado, logica.Diferenca};
    // The drawer holds the opening and the cash in less the cash out: the debit card and the
    // term sale are shown apart and are no drawer money. The count is typed, never offered.
    const QList<Currency> esperados{Currency(60),  Currency(0),  Currency(30), Currency(0),   Currency(0),  Currency(20),
                                    Currency(100), Currency(60), Currency(40), Currency(120), Currency(-120)};
    EXPECT_EQ(valores, esperados);
    // The counted balance starts empty, so the operator has to type it.
    EXPECT_TRUE(logica.SaldoInformadoTexto.isEmpty());

    // A difference needs its justification, however blank.
    logica.SaldoInformadoTexto = QStringLiteral("115,50");
    // Only spaces, which counts as no justification.
    logica.Justificativa = QStringLiteral("   ");
    // The difference 115,50 − 120 is not zero, so the closing stops before asking any
    // confirmation.
    EXPECT_FALSE(logica.FecharCaixa());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Há diferença no caixa! Informe a justificativa."));
    EXPECT_EQ(logica.CampoEmFoco(), TFrmFechamentoCaixaLogica::TCampo::Justificativa);
    // The refused closing leaves the shift open.
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS FROM CAIXA")), QStringList{QStringLiteral("ABERTO")});

    logica.Justificativa = QStringLiteral("Troco dado a mais");
    logica.ObsFechamento = QStringLiteral("Fim do dia");
    // The Yes answer for the closing confirmation.
    tela.answer(true);
    ASSERT_TRUE(logica.FecharCaixa()) << ultimaMensagem().toStdString();
    // Only the last two messages are compared, because earlier ones came from loading and the
    // refusal.
    EXPECT_EQ(textosMensagens().mid(textosMensagens().size() - 2),
              (QStringList{QStringLiteral("Confirma o fechamento do caixa com saldo de R$ 115,50?"),
                           QStringLiteral("Caixa fechado com sucesso!")}));
    // VLR_TOTAL_RECEBIDO 110 = 60 + 30 + 20; VLR_DIFERENCA −4,5 = 115,50 − 120; the stored closing
    // user is the logged-in ANA.
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, DATA_FECHA_CAIXA, HORA_FECHA_CAIXA, VLR_CAIXA_DINHEIRO, VLR_CAIXA_CHEQUE,"
                                    " VLR_CAIXA_DEBITO, VLR_CAIXA_CREDITO, VLR_CAIXA_PIX, VLR_CAIXA_OUTROS,"
                                    " VLR_TOTAL_RECEBIDO, VLR_DIFERENCA, OBS_FECHAMENTO, MOTIVO_DIFERENCA,"
                                    " USUARIO_ALTERACAO FROM CAIXA")),
              QStringList{QStringLiteral("FECHADO|30/07/2025|10:20:30|60|0|30|0|0|20|110|-4,5|Fim do dia|Troco dado a mais|ANA")});
    // The closing also writes a log line with the shift ID and the counted balance.
    EXPECT_TRUE(linhasArquivoSistema().join(u'\n').contains(
        QStringLiteral("Caixa %1 fechado com saldo R$ 115,50").arg(c)));

    // Closed once: a second closing of the same shift finds none.
    TFrmFechamentoCaixaLogica outra(dm);
    outra.AoCriar();
    EXPECT_EQ(outra.FIdCaixa, 0);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Nenhum caixa aberto encontrado para o usuário atual."));
}

// A concluded cash sale with no register movements gets its movement posted during loading, before
// the totals are summed.
TEST_F(FechamentoCaixa, AConcludedSaleWithoutMovementsIsPostedBeforeTheSums)
{
    // A crash between an NFC-e's outcome and its postings left the sale without movements.
    const int c = turno("100");
    const int venda = inserirVenda();
    // The sale is marked as a transmitted NFC-e outflow of this shift, with 25 received in cash.
    SituacaoDeTeste::Levar(dm.DBConexao, venda,
                           {{QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}},
                            {QStringLiteral("TIPO_NF"), QStringLiteral("NFCE"), {}},
                            {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}},
                            {QStringLiteral("ID_CAIXA"), c, {}},
                            {QStringLiteral("VALORRECEBIDO"), 25, {}},
                            {QStringLiteral("VALORDINHEIRO"), 25, {}}});
    TFrmFechamentoCaixaLogica logica(dm);
    logica.AoCriar();
    // The first load posts the missing cash movement, so Dinheiro already counts the 25.
    logica.CarregarDados();
    EXPECT_EQ(logica.Dinheiro, Currency(25));
    // A second load must not post it again.
    logica.CarregarDados();
    // Exactly one DINHEIRO credit of 25 is tied to the sale after two loads.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VLR_CREDITO FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", venda}}),
              QStringList{QStringLiteral("DINHEIRO|25")});
}

TEST_F(FechamentoCaixa, ThisTerminalsShiftComesBeforeANewerOneElsewhere)
{
    // This terminal's shift is older (20/07) than the one on CAIXA-02 (30/07), yet it is picked
    // first.
    const int aqui = turno("10", QStringLiteral("CAIXA-01"), QStringLiteral("2025-07-20"));
    turno("20", QStringLiteral("CAIXA-02"), QStringLiteral("2025-07-30"));
    TFrmFechamentoCaixaLogica logica(dm);
    logica.AoCriar();
    EXPECT_EQ(logica.FIdCaixa, aqui);

    // From the back office (no shift on this terminal) the newest shift of the operator.
    empresa.DefinirTerminalAtivo(QString());
    // This terminal's shift is closed, leaving CAIXA-02 (30/07) and CAIXA-03 (25/07) open.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :I"), {{"I", aqui}});
    const int outro = turno("30", QStringLiteral("CAIXA-03"), QStringLiteral("2025-07-25"));
    // Kept only as the older competitor; the newest shift, CAIXA-02, must win.
    Q_UNUSED(outro);
    TFrmFechamentoCaixaLogica retaguarda(dm);
    retaguarda.AoCriar();
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOME_TERMINAL FROM CAIXA WHERE ID = :I"), {{"I", retaguarda.FIdCaixa}}),
              QStringList{QStringLiteral("CAIXA-02")});
}

// A shift left open in the name of a user an older version deleted, or of one deactivated: an
// administrator with no shift of his own finds it in "Fechamento de Caixa", told whose it is and
// which buttons close it, and closes it; an operator who is no administrator does not.
struct CasoCaixaSemUsuario
{
    const char* nome;
    // Which owner the orphan shift has: a user ID with no row, or an inactive user.
    const char* dono;     // "excluido", "inativo"
    bool administrador;   // the logged-in user
};

// Uses FechamentoCaixa for its helpers and runs once per CasoCaixaSemUsuario.
class NucleoSemPontaSoltaCaixaSemUsuario : public FechamentoCaixa,
                                           public ::testing::WithParamInterface<CasoCaixaSemUsuario>
{};

TEST_P(NucleoSemPontaSoltaCaixaSemUsuario, UmAdministradorFechaOCaixa)
{
    const CasoCaixaSemUsuario& c = GetParam();
    const bool excluido = QLatin1String(c.dono) == QLatin1String("excluido");
    // CARLA is created with the flag "NAO", so her shift belongs to an inactive user.
    if (!excluido)
        inserirUsuario(30, QStringLiteral("CARLA"), QStringLiteral("OPERADOR"), 1, QStringLiteral("NAO"));
    // User 99 is never inserted, so the deleted case has a shift with no user row.
    const int orfao = turno("40", QStringLiteral("CAIXA-02"), QStringLiteral("2025-07-28"), excluido ? 99 : 30);
    // The orphan holds 40 opening plus a 15 cash sale, which gives the 55 checked below.
    movimento(orfao, "A VISTA", "DINHEIRO", "CREDITO", "15");
    if (!c.administrador) {
        inserirUsuario(8, QStringLiteral("BETO"), QStringLiteral("OPERADOR"), 1);
        // The session moves to BETO, an operator without administrator rights.
        usuario.EncerrarSessao();
        usuario.IniciarSessao(8, QStringLiteral("BETO"), QStringLiteral("beto"));
    }
    // Earlier messages are cleared, so textosMensagens holds only what AoCriar shows.
    tela.clear();
    TFrmFechamentoCaixaLogica logica(dm);
    logica.AoCriar();
    if (!c.administrador) {
        EXPECT_EQ(logica.FIdCaixa, 0);
        EXPECT_EQ(textosMensagens(), QStringList{QStringLiteral("Nenhum caixa aberto encontrado para o usuário atual.")});
        // The non-administrator case ends here, with nothing found to close.
        return;
    }
    // The administrator, who has no shift of his own, is given the orphan shift.
    ASSERT_EQ(logica.FIdCaixa, orfao) << textosMensagens().join(u'|').toStdString();
    const QString dono = excluido ? QStringLiteral("do usuário 99, que foi excluído")
                                  : QStringLiteral("de CARLA, que está desativado");
    EXPECT_EQ(textosMensagens(),
              QStringList{QStringLiteral("O caixa %1 (terminal CAIXA-02, aberto em 28/07/2025 às 08:00:00) ficou aberto em "
                                         "nome %2 e só um administrador pode fechá-lo.\r\nConte o dinheiro da gaveta, "
                                         "pressione \"Carregar Dados\" e depois \"Fechar Caixa\".")
                              .arg(orfao)
                              .arg(dono)});
    // The operator name marks the owner as deleted or inactive, instead of showing an empty name.
    EXPECT_EQ(logica.NomeOperador, excluido ? QStringLiteral("USUÁRIO 99 (EXCLUÍDO)") : QStringLiteral("CARLA (INATIVO)"));
    logica.CarregarDados();
    // 40 opening plus 15 cash gives 55, which is then typed as the count so there is no
    // difference.
    EXPECT_EQ(logica.SaldoCalculado, Currency(55));
    logica.SaldoInformadoTexto = QStringLiteral("55,00");
    tela.answer(true);
    ASSERT_TRUE(logica.FecharCaixa()) << ultimaMensagem().toStdString();
    // VLR_CAIXA_DINHEIRO holds only the 15 cash taken in, and the closing is stored under the
    // administrator ANA.
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, USUARIO_ALTERACAO FROM CAIXA WHERE ID = :I"),
                     {{"I", orfao}}),
              QStringList{QStringLiteral("FECHADO|15|ANA")});

    // His own shift comes first, and none is left once it is closed.
    TFrmFechamentoCaixaLogica outra(dm);
    outra.AoCriar();
    // After the orphan is closed, a fresh window finds no open shift left.
    EXPECT_EQ(outra.FIdCaixa, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NucleoSemPontaSoltaCaixaSemUsuario,
    ::testing::Values(CasoCaixaSemUsuario{"UsuarioExcluido", "excluido", true},
                      CasoCaixaSemUsuario{"UsuarioInativo", "inativo", true},
                      CasoCaixaSemUsuario{"OperadorNaoAdministrador", "excluido", false}),
    [](const testing::TestParamInfo<CasoCaixaSemUsuario>& p) { return std::string(p.param.nome); });

} // namespace
