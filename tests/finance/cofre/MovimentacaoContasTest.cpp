// The move between a cash register, a safe and a bank account: one movement on each side, both
// sides' totals recomputed from their movements, written whole or not at all.

#include <gtest/gtest.h>

#include "finance/banco/TSaldoContaCorrente.h"
#include "finance/cofre/TPostagemMovimentacao.h"
#include "finance/cofre/TfrmMovimentacaoContasLogica.h"
#include "platform/db/DbError.h"
#include "platform/money/Clock.h"
#include "tests/finance/cofre/CofreTeste.h"

namespace {

// Fixture with safe 3 opened at 50, register 3 open at 100 on "CX01" and bank account 5 at 200,
// all in company 1.
class MovimentacaoContas : public CofreTeste
{
protected:
    void SetUp() override
    {
        CofreTeste::SetUp();
        // Runs before abrirCofre so the safe gets CODIGO 3, the same number as register 3 inserted
        // below; the destinations test relies on the two sharing that number.
        proximoCofre(3);
        FCofre = abrirCofre(QStringLiteral("50"));
        executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA)"
                                " VALUES (3, 1, 1, 'CX01', 'ABERTO', 100)"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                                " NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (5, 1, 341, '0001', '12345',"
                                " 'LOJA', 200, 200, 'SIM')"));
    }
    // Builds a move that always leaves the fixture's safe. sangria picks the withdrawal wording,
    // the destination carries an empty label, and valor is parsed from Latin-1 text such as
    // "12,50".
    TDadosMovimentacao dados(bool sangria, TTipoOrigem destino, int id, const char* valor, const QString& historico)
    {
        TDadosMovimentacao d;
        d.TipoOrigem = TTipoOrigem::toCofre;
        d.IdOrigem = FCofre;
        d.Destino = {destino, id, QString()};
        d.IdEmpresa = 1;
        d.IdUsuario = 1;
        d.Sangria = sangria;
        d.Valor = Currency::fromText(QString::fromLatin1(valor));
        d.Especie = QStringLiteral("DINHEIRO");
        d.Data = Clock::today();
        d.Documento = QStringLiteral("DOC1");
        d.Historico = historico;
        return d;
    }
    // The CODIGO returned by abrirCofre; it stays 0 until SetUp runs.
    int FCofre = 0;
};

TEST_F(MovimentacaoContas, TheTwoExamplesOfTheMoves)
{
    // Guards the number that the expected histories spell out, as in "COFRE #3".
    ASSERT_EQ(FCofre, 3);
    TPostagemMovimentacao postagem(dm.DBConexao);
    // 50 from the bank into the safe first: with its opening 50 the safe then holds the 100 in cash
    // that it gives the register next (cash never leaves a safe below zero).
    postagem.Executar(dados(false, TTipoOrigem::toBanco, 5, "50", QStringLiteral("SUPRIMENTO DE COFRE #3 PARA LOJA")));
    // Bringing 50 into the safe shows on the account as an effective debit of 50, so its balance
    // drops from 200 to 150.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_DEBITO, HISTORICO, EFETIVADO FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList{QStringLiteral("DEBITO|50|TRANSFERENCIA DE COFRE #3|SIM")});
    EXPECT_EQ(valor(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 5")), QStringLiteral("150"));
    // The account check is expected to return zero after the move, as it is again at the end of
    // the mixed-totals test.
    EXPECT_EQ(TSaldoContaCorrente(dm.DBConexao).ConferirSaldo(5), Currency(0));

    // The safe now holds 100 (its opening 50 plus the 50 from the bank), exactly what this
    // withdrawal to register 3 takes out.
    postagem.Executar(dados(true, TTipoOrigem::toCaixa, 3, "100", QStringLiteral("SANGRIA DE COFRE #3 PARA Caixa: CX01")));
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, DC, VL_DEBITO, HISTORICO, DOCUMENTO_ORIGEM FROM COFRE_MOVIMENTO"
                                    " WHERE TIPO_MOVIMENTO = 'SANGRIA'")),
              QStringList{QStringLiteral("SANGRIA|DEBITO|100|SANGRIA DE COFRE #3 PARA Caixa: CX01|DOC1")});
    // The register sees the same 100 as a supply credit; it carries the document in DOCUMENTO,
    // where the safe row uses DOCUMENTO_ORIGEM.
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, DC, VLR_CREDITO, HISTORICO, DOCUMENTO FROM CAIXA_MOVIMENTO")),
              QStringList{QStringLiteral("SUPRIMENTO|CREDITO|100|TRANSFERENCIA DE COFRE #3|DOC1")});
    // The register's own supply tally becomes 100 with a count of 1.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VLR_SUPRIMENTO, QTD_SUPRIMENTOS FROM CAIXA WHERE ID = 3")),
              QStringList{QStringLiteral("100|1")});
    // The 100 the safe gave the register is a supply, as at the counter; the 50 from the bank is
    // neither a register's withdrawal nor a supply.
    EXPECT_EQ(linhas(QStringLiteral("SELECT TOTAL_ENTRADAS, TOTAL_SAIDAS, TOTAL_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SANGRIAS,"
                                    " QTD_SUPRIMENTOS FROM COFRE WHERE CODIGO = 3")),
              QStringList{QStringLiteral("100|100|0|100|0|1")});
}

TEST_F(MovimentacaoContas, PendingConferenceRowsAreNotInTheSafeAndAFailureLeavesNothing)
{
    // An unconferred credit of 999 from register 4; the expected 40 below shows it is left out of
    // the safe's totals.
    movimentoCofre(FCofre, QStringLiteral("CREDITO"), QStringLiteral("999"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("NAO"), 4, QStringLiteral("CONFERENCIA"));
    TPostagemMovimentacao postagem(dm.DBConexao);
    postagem.Executar(dados(true, TTipoOrigem::toBanco, 5, "10", QStringLiteral("SANGRIA")));
    // Opened with 50, 10 out: 40, not 90 nor 1039.
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL_ENTRADAS - TOTAL_SAIDAS FROM COFRE WHERE CODIGO = 3")),
              QStringLiteral("40"));

    // From here every update of a bank account raises, so the second move fails while it touches
    // the account's balance.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 10 AS\n"
                            "BEGIN\n"
                            "  EXCEPTION ZAVO_ERRO 'Falha simulada no saldo';\n"
                            "END"));
    // The two counts are joined as text (counts of 3 and 1 give "31") and compared with the same
    // text after the failure.
    const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO")) +
                          valor(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO"));
    // The database error reaches the caller as DbError.
    EXPECT_THROW(postagem.Executar(dados(true, TTipoOrigem::toBanco, 5, "10", QStringLiteral("SANGRIA"))), DbError);
    // Unchanged counts mean that whatever the failed move had written on either side was undone.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO")) +
                  valor(QStringLiteral("SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO")),
              antes);
    // No transaction is left open on the shared connection after the failure.
    EXPECT_FALSE(dm.DBConexao.inTransaction());
}

TEST_F(MovimentacaoContas, RecomputedTotalsEqualTheSumsOfTheMovements)
{
    // A mixed fixture: the safe's conferred withdrawals and supplies, a pending conference row and
    // a card row; the register's sales beside its withdrawals and supplies; the account's
    // effective and pending movements.
    movimentoCofre(FCofre, QStringLiteral("DEBITO"), QStringLiteral("12,50"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("SIM"), 3, QStringLiteral("SANGRIA"));
    movimentoCofre(FCofre, QStringLiteral("CREDITO"), QStringLiteral("30"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("SIM"), 3, QStringLiteral("SUPRIMENTO"));
    movimentoCofre(FCofre, QStringLiteral("CREDITO"), QStringLiteral("999"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("NAO"), 4, QStringLiteral("CONFERENCIA"));
    // The defaults give a conferred card row on register 0 with a NULL type; it still counts as an
    // entry even though it is not cash.
    movimentoCofre(FCofre, QStringLiteral("CREDITO"), QStringLiteral("70"), QStringLiteral("CARTAO"));
    // Register 3's own rows before the moves: withdrawals of 20 and 5,25, a supply of 40, and a
    // sale of 300 that feeds neither tally.
    for (auto [tipo, dc, v] : {std::tuple{"SANGRIA", "DEBITO", "20"}, std::tuple{"SANGRIA", "DEBITO", "5,25"},
                               std::tuple{"SUPRIMENTO", "CREDITO", "40"}, std::tuple{"VENDA", "CREDITO", "300"}})
        executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO,"
                                " VLR_DEBITO) VALUES (3, 1, :T, 'DINHEIRO', :DC, :C, :D)"),
                 {{"T", QString::fromLatin1(tipo)},
                  {"DC", QString::fromLatin1(dc)},
                  {"C", QVariant::fromValue(QString::fromLatin1(dc) == u"CREDITO" ? Currency::fromText(QString::fromLatin1(v)) : Currency(0))},
                  {"D", QVariant::fromValue(QString::fromLatin1(dc) == u"DEBITO" ? Currency::fromText(QString::fromLatin1(v)) : Currency(0))}});
    // Account 5 gets an effective credit of 100, an effective debit of 35 and a pending credit of
    // 500.
    for (auto [dc, v, efetivado] : {std::tuple{"CREDITO", "100", "SIM"}, std::tuple{"DEBITO", "35", "SIM"},
                                    std::tuple{"CREDITO", "500", "NAO"}})
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO,"
                                " VLR_DEBITO, EFETIVADO) VALUES (1, 5, '2025-07-30', :DC, :C, :D, :E)"),
                 {{"DC", QString::fromLatin1(dc)},
                  {"C", QVariant::fromValue(QString::fromLatin1(dc) == u"CREDITO" ? Currency::fromText(QString::fromLatin1(v)) : Currency(0))},
                  {"D", QVariant::fromValue(QString::fromLatin1(dc) == u"DEBITO" ? Currency::fromText(QString::fromLatin1(v)) : Currency(0))},
                  {"E", QString::fromLatin1(efetivado)}});

    TPostagemMovimentacao postagem(dm.DBConexao);
    // The 10 from the safe to the bank credits the account; the 7 to register 3 becomes a supply
    // on the register.
    postagem.Executar(dados(true, TTipoOrigem::toBanco, 5, "10", QStringLiteral("SANGRIA DE COFRE #3 PARA LOJA")));
    postagem.Executar(dados(true, TTipoOrigem::toCaixa, 3, "7", QStringLiteral("SANGRIA DE COFRE #3 PARA Caixa: CX01")));

    // The safe: every conferred credit (50 opening, 30, 70 by card) and debit (12,50, 10, 7); the 30 a
    // register brought in is its withdrawal, the 12,50 and 7 it gave the register its supplies
    // (the 10 to the bank is neither), as the counter counts them.
    EXPECT_EQ(linhas(QStringLiteral("SELECT TOTAL_ENTRADAS, TOTAL_SAIDAS, TOTAL_SANGRIAS, TOTAL_SUPRIMENTOS, QTD_SANGRIAS,"
                                    " QTD_SUPRIMENTOS FROM COFRE WHERE CODIGO = 3")),
              QStringList{QStringLiteral("150|29,5|30|19,5|1|2")});
    // Compares the register's stored tallies with sums taken from its movements: withdrawals 20 +
    // 5,25 = 25,25 in 2 rows and supplies 40 + 7 = 47 in 2 rows. "IGUAL" appears only when all
    // four match.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT TRIM(IIF(X.VLR_SANGRIA = S.VS AND X.VLR_SUPRIMENTO = S.VU AND X.QTD_SANGRIAS = S.QS"
                  " AND X.QTD_SUPRIMENTOS = S.QU, 'IGUAL', 'DIFERENTE')) || ':' || X.VLR_SANGRIA || ':' || X.VLR_SUPRIMENTO"
                  " FROM CAIXA X, (SELECT SUM(IIF(TIPO_MOVIMENTO = 'SANGRIA', VLR_DEBITO, 0)) VS,"
                  " SUM(IIF(TIPO_MOVIMENTO = 'SUPRIMENTO', VLR_CREDITO, 0)) VU, SUM(IIF(TIPO_MOVIMENTO = 'SANGRIA', 1, 0)) QS,"
                  " SUM(IIF(TIPO_MOVIMENTO = 'SUPRIMENTO', 1, 0)) QU FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 3) S"
                  " WHERE X.ID = 3")),
              QStringLiteral("IGUAL:25.2500:47.0000"));
    // The account: its opening balance and effective movements; the pending 500 is not there.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT TRIM(IIF(C.SALDO = C.SALDOINICIAL + S.C - S.D, 'IGUAL', 'DIFERENTE')) || ':' || C.SALDO"
                  " FROM CONTA_CORRENTE C, (SELECT SUM(VLR_CREDITO) C, SUM(VLR_DEBITO) D FROM CONTA_CORRENTE_MOVIMENTO"
                  " WHERE CTA_CORRENTE = 5 AND EFETIVADO = 'SIM') S WHERE C.CODIGO = 5")),
              QStringLiteral("IGUAL:275.0000"));
    // The stored 275 is the opening 200 + 100 − 35 + the 10 from the safe; ConferirSaldo is
    // expected to report zero for it as well.
    EXPECT_EQ(TSaldoContaCorrente(dm.DBConexao).ConferirSaldo(5), Currency(0));
}

TEST_F(MovimentacaoContas, OriginDestinationsAndChecks)
{
    // The logic is driven by fields set directly (company, user, origin kind and id), then
    // CarregarOrigem runs before CarregarDestinos.
    TfrmMovimentacaoContasLogica logica(dm.DBConexao);
    logica.FIdEmpresa = 1;
    logica.FIdUsuario = 1;
    logica.FTipoOrigem = TTipoOrigem::toCofre;
    logica.FIdOrigem = FCofre;
    logica.CarregarOrigem();
    logica.CarregarDestinos();
    EXPECT_EQ(logica.Titulo, QStringLiteral("MOVIMENTAÇÃO DE COFRE"));
    EXPECT_EQ(logica.RotuloOrigem, QStringLiteral("Cofre #3"));
    // The label shows the safe's opening 50 in display form.
    EXPECT_EQ(logica.RotuloSaldo, QStringLiteral("Saldo Atual: R$ 50,00"));
    // The two destinations are register 3 at index 0 and account 5 at index 1, as the histories
    // below show.
    ASSERT_EQ(logica.FListaDestinos.size(), 2);
    // A register numbered as the safe is still a counterpart.
    EXPECT_EQ(logica.AtualizarHistorico(true, 0), QStringLiteral("SANGRIA DE COFRE #3 PARA Caixa: CX01"));
    EXPECT_EQ(logica.AtualizarHistorico(false, 1), QStringLiteral("SUPRIMENTO DE COFRE #3 PARA LOJA - Ag: 0001 Cc: 12345"));

    struct Caso
    {
        const char* valor;
        const char* documento;
        int destino;
        const char* mensagem;
    };
    // An empty message means validation passed. "1.234,56" is accepted with its thousands dot, and
    // a document of only a space is rejected.
    const Caso casos[] = {{"10,50", "D1", 0, ""},
                          {"1.234,56", "D1", 0, ""},
                          {"abc", "D1", 0,
                           "Valor \"abc\" inválido: digite apenas números, \",\" para os centavos e \".\" para os milhares."},
                          {"-5", "D1", 0, "Valor \"-5\" inválido: o valor não pode ser negativo."},
                          {"0", "D1", 0, "O valor deve ser maior que zero!"},
                          {"", "D1", 0, "Informe o valor da movimentação!"},
                          {"5", "D1", -1, "Selecione o destino da movimentação!"},
                          {"5", " ", 0, "Informe o número do documento!"}};
    // SCOPED_TRACE tags any failure with the value under test.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        TfrmMovimentacaoContasLogica::TEntrada e{QString::fromLatin1(c.valor), QStringLiteral("DINHEIRO"), c.destino,
                                                  QString::fromLatin1(c.documento), Clock::today(), true};
        QString texto;
        // texto stays empty when ValidarMovimentacao returns normally, which matches the cases
        // whose expected message is empty.
        try {
            logica.ValidarMovimentacao(e);
        } catch (const PlatformError& erro) {
            texto = erro.mensagem();
        }
        EXPECT_EQ(texto, QString::fromUtf8(c.mensagem));
    }

    struct CasoOrigem
    {
        TTipoOrigem tipo;
        int id;
        const char* erro;
    };
    // Id 9 exists for no register, safe or account, so each origin kind raises its own not-found
    // message.
    for (const CasoOrigem& c : {CasoOrigem{TTipoOrigem::toCaixa, 9, "Caixa não encontrado ou não está aberto!"},
                                CasoOrigem{TTipoOrigem::toCofre, 9, "Cofre não encontrado ou não está aberto!"},
                                CasoOrigem{TTipoOrigem::toBanco, 9, "Conta corrente não encontrada ou inativa!"}}) {
        logica.FTipoOrigem = c.tipo;
        logica.FIdOrigem = c.id;
        try {
            logica.CarregarOrigem();
            // Reached only when CarregarOrigem did not throw.
            ADD_FAILURE() << c.erro;
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
        }
    }
    // Nothing to offer a bank account when no register or safe is open.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    executar(QStringLiteral("UPDATE COFRE SET STATUS = 'FECHADO'"));
    // With the register and the safe closed, a bank origin still loads but has nothing to move to.
    logica.FTipoOrigem = TTipoOrigem::toBanco;
    logica.FIdOrigem = 5;
    logica.CarregarOrigem();
    EXPECT_EQ(logica.RotuloOrigem, QStringLiteral("Banco: LOJA - Ag: 0001 Cc: 12345"));
    try {
        // With no open register or safe to offer, loading the destinations throws the message
        // checked below.
        logica.CarregarDestinos();
        ADD_FAILURE() << "havia destino";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Nenhum destino disponível para movimentação!"));
    }
}

} // namespace
