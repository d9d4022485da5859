// The safe's opening and closing: one open safe per company, the opening credit, the closing
// that carries the conferred cash into a new safe, each written whole or not at all.

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/finance/cofre/CofreTeste.h"

namespace {

// Tests of TPostagemCofre on the CofreTeste fixture. linhas() yields each row as its columns
// joined by '|', and every expected string below follows that shape.
class PostagemCofre : public CofreTeste
{
protected:
    // Makes the database refuse the carry-over credit of a closing.
    void recusarTransporte()
    {
        // The trigger raises only for rows whose HISTORICO starts with 'SALDO TRANSFERIDO', which
        // is the wording of a closing's carry-over credit. The opening credit and other movements
        // still go in. It stays until dropped, as AFailingClosingOrOpeningLeavesNothing does
        // before it reuses the name.
        executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_COFRE FOR COFRE_MOVIMENTO ACTIVE BEFORE INSERT POSITION 10 AS\n"
                                "BEGIN\n"
                                "  IF (NEW.HISTORICO STARTING WITH 'SALDO TRANSFERIDO') THEN\n"
                                "    EXCEPTION ZAVO_ERRO 'Falha simulada no cofre';\n"
                                "END"));
    }
    // Ordered by CODIGO so rows compare in a fixed order. The opening test fills the last four
    // columns with one balance, because an opened safe starts with initial, final, cash and
    // entries equal.
    const QString colunasCofre = QStringLiteral(
        "SELECT CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, HORA_ABRE, ID_USUARIO_ABRE, SALDO_INICIAL, SALDO_FINAL,"
        " VALOR_DINHEIRO, TOTAL_ENTRADAS FROM COFRE ORDER BY CODIGO");
    // Must keep a single trailing ORDER BY: the closing test narrows it to the new safe by
    // replacing that text with a WHERE clause followed by ORDER BY.
    const QString colunasMovimento = QStringLiteral(
        "SELECT ID_COFRE, ID_EMPRESA, ID_CAIXA, ID_USUARIO, DATA_LANCAMENTO, DATA_VENCIMENTO, HORA_MOVIMENTO,"
        " HISTORICO, DC, ESPECIE, VL_CREDITO, VL_DEBITO, CONFERIDO, NOME_TERMINAL FROM COFRE_MOVIMENTO ORDER BY CODIGO");
};

// One opening case. valor is the text as typed, with comma decimals; movimentos holds the expected
// movement rows; saldo is the balance as the database renders it. For example, "10,50" typed is
// stored and read back as 10,5.
struct CasoAbertura
{
    const char* nome;
    const char* valor;
    QStringList movimentos;
    const char* saldo;
};

TEST_F(PostagemCofre, OpeningWritesTheSafeAndItsCreditTogether)
{
    // An empty value and zero both open a safe with balance 0 and write no credit row. Only a
    // positive amount adds the conferred 'Saldo Inicial Cofre' credit.
    const CasoAbertura casos[] = {
        {"vazio", "", {}, "0"},
        {"zero", "0", {}, "0"},
        {"dez e cinquenta", "10,50",
         {QStringLiteral("7|1|0|1|31/07/2025|31/07/2025|10:20:30|Saldo Inicial Cofre|CREDITO|DINHEIRO|10,5|0|SIM|CX01")},
         "10,5"},
    };
    for (const CasoAbertura& c : casos) {
        SCOPED_TRACE(c.nome);
        // Movements are deleted before the safes they belong to, and proximoCofre(7) sets the code
        // so that every case expects safe 7.
        executar(QStringLiteral("DELETE FROM COFRE_MOVIMENTO"));
        executar(QStringLiteral("DELETE FROM COFRE"));
        proximoCofre(7);
        EXPECT_EQ(abrirCofre(QString::fromUtf8(c.valor)), 7);
        const QString s = QString::fromLatin1(c.saldo);
        // arg fills every %1 with the same balance, so each case checks four columns at once.
        EXPECT_EQ(linhas(colunasCofre), QStringList{QStringLiteral("7|1|ABERTO|31/07/2025|10:20:30|1|%1|%1|%1|%1").arg(s)});
        EXPECT_EQ(linhas(colunasMovimento), c.movimentos);
    }
}

TEST_F(PostagemCofre, OnlyOneOpenSafePerCompany)
{
    const int primeiro = abrirCofre(QStringLiteral("50"));
    try {
        // A second opening for company 1 must throw TErroCofre. The counts that follow show it
        // wrote neither a safe nor a credit row.
        abrirCofre(QStringLiteral("20"));
        ADD_FAILURE() << "o segundo cofre abriu";
    } catch (const TErroCofre& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Já existe um cofre aberto para esta empresa."));
    }
    EXPECT_EQ(contar(QStringLiteral("COFRE")), 1);
    EXPECT_EQ(contar(QStringLiteral("COFRE_MOVIMENTO")), 1);
    // Another company has its own; a closed safe leaves the place free.
    abrirCofre(QStringLiteral("5"), 2);
    // Closing the first safe, which holds 50 in cash, opens a third safe for company 1 after
    // company 2's. The rows therefore read FECHADO 50, then company 2's 5, then the carried 50.
    TPostagemCofre(dm.DBConexao).Fechar(primeiro, 1, 1, terminal);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_EMPRESA, STATUS, SALDO_INICIAL FROM COFRE ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|FECHADO|50"), QStringLiteral("2|ABERTO|5"),
                           QStringLiteral("1|ABERTO|50")}));
}

TEST_F(PostagemCofre, ClosingCarriesTheConferredCashIntoANewSafe)
{
    // Trace of the cash: 100 opening + 80 credit − 30 debit = 150. The unconferred 999 from
    // register 4 and the 500 in card are left out, and the 25 added below brings the carried
    // amount to 175.
    proximoCofre(7);
    const int cofre = abrirCofre(QStringLiteral("100"));
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("80"));
    movimentoCofre(cofre, QStringLiteral("DEBITO"), QStringLiteral("30"));
    // Neither a pending conference row nor another kind of money is cash in the safe.
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("999"), QStringLiteral("DINHEIRO"), QStringLiteral("NAO"), 4);
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("500"), QStringLiteral("CARTAO"));
    TPostagemCofre postagem(dm.DBConexao);
    EXPECT_EQ(postagem.SaldoDinheiro(cofre), Currency(150));
    // A withdrawal recorded by another terminal after the window last refreshed is carried too.
    {
        // A second connection commits the 25 on its own, so Fechar must read the balance from the
        // database again rather than reuse the 150 read above.
        Connection outra;
        outra.open(banco.banco().params());
        Query(outra, QStringLiteral("INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, DC, ESPECIE, VL_CREDITO)"
                                    " VALUES (7, 1, 'CREDITO', 'DINHEIRO', 25)")).execute();
        outra.close();
    }

    const TFechamentoCofre r = postagem.Fechar(cofre, 1, 1, terminal);
    // The message joins its two sentences with a carriage return and shows the amount in R$ with
    // two decimals. The new safe takes the next code, 8.
    EXPECT_EQ(r.Mensagem, QStringLiteral("COFRE Nº 7 foi fechado.\rNovo COFRE Nº 8 foi aberto com saldo de R$ 175,00"));
    EXPECT_EQ(r.CofreNovo, 8);
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, DATA_FECHA, HORA_FECHA, ID_USUARIO_FECHA, SALDO_FINAL FROM COFRE"
                                    " WHERE CODIGO = 7")),
              QStringList{QStringLiteral("FECHADO|31/07/2025|10:20:30|1|175")});
    // The new safe starts with 175 as initial, final, cash and entries, with every other total and
    // count summing to zero. OBS_ABERTURA names the source safe, and the opening date is compared
    // with the server's CURRENT_DATE, not the test clock.
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT ID_EMPRESA, STATUS, ID_USUARIO_ABRE, SALDO_INICIAL, SALDO_FINAL, VALOR_DINHEIRO, TOTAL_ENTRADAS,"
                  " VALOR_CHEQUES + VALOR_VALES + VALOR_OUTROS + TOTAL_SAIDAS + TOTAL_SANGRIAS + TOTAL_SUPRIMENTOS,"
                  " QTD_SANGRIAS + QTD_SUPRIMENTOS + QTD_DEPOSITOS + QTD_RETIRADAS, OBS_ABERTURA,"
                  " IIF(DATA_ABRE = CURRENT_DATE, 'HOJE', DATA_ABRE) FROM COFRE WHERE CODIGO = 8")),
              QStringList{QStringLiteral("1|ABERTO|1|175|175|175|175|0|0|"
                                         "SALDO TRANSFERIDO DO COFRE Nº 7|HOJE")});
    // Safe 8 has exactly one movement: the conferred carry-over credit of 175, dated by the test
    // clock.
    EXPECT_EQ(linhas(QString(colunasMovimento).replace(QStringLiteral("ORDER BY"), QStringLiteral("WHERE ID_COFRE = 8 ORDER BY"))),
              QStringList{QStringLiteral("8|1|0|1|31/07/2025|31/07/2025|10:20:30|SALDO TRANSFERIDO DO COFRE Nº 7|CREDITO|"
                                         "DINHEIRO|175|0|SIM|CX01")});
    EXPECT_EQ(postagem.SaldoDinheiro(8), Currency(175));

    // The closed safe cannot be closed again (no second carry-over).
    try {
        // Once closed, safe 7 is no longer found as an open safe, so a second closing is refused
        // before it can open a third safe and the count stays 2.
        postagem.Fechar(cofre, 1, 1, terminal);
        ADD_FAILURE() << "fechou duas vezes";
    } catch (const TErroCofre& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Cofre não encontrado!"));
    }
    EXPECT_EQ(contar(QStringLiteral("COFRE")), 2);
}

TEST_F(PostagemCofre, ClosingWithoutMoneyOpensNoNewSafe)
{
    // Debits of 100 and 110 leave 0 and −10. In both cases the safe closes with that SALDO_FINAL,
    // CofreNovo is 0 and no second safe row appears, so a negative balance is not carried either.
    for (const char* debito : {"100", "110"}) {
        SCOPED_TRACE(debito);
        executar(QStringLiteral("DELETE FROM COFRE_MOVIMENTO"));
        executar(QStringLiteral("DELETE FROM COFRE"));
        proximoCofre(7);
        const int cofre = abrirCofre(QStringLiteral("100"));
        movimentoCofre(cofre, QStringLiteral("DEBITO"), QString::fromLatin1(debito));
        const TFechamentoCofre r = TPostagemCofre(dm.DBConexao).Fechar(cofre, 1, 1, terminal);
        EXPECT_EQ(r.Mensagem, QStringLiteral("COFRE Nº 7 fechado sem saldo remanescente"));
        EXPECT_EQ(r.CofreNovo, 0);
        EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, STATUS, SALDO_FINAL FROM COFRE")),
                  QStringList{QStringLiteral("7|FECHADO|%1").arg(QString::fromLatin1(debito) == u"100" ? "0" : "-10")});
    }
}

TEST_F(PostagemCofre, AFailingClosingOrOpeningLeavesNothing)
{
    const int cofre = abrirCofre(QStringLiteral("100"));
    // From here every carry-over insert fails, while the opening credit above is already in.
    recusarTransporte();
    const QStringList antes = linhas(QStringLiteral("SELECT CODIGO, STATUS, SALDO_FINAL FROM COFRE"));
    // The closing must throw DbError, leave no transaction open on the shared connection and undo
    // its update of the safe. Status and SALDO_FINAL match the snapshot, and only the opening
    // credit remains.
    EXPECT_THROW(TPostagemCofre(dm.DBConexao).Fechar(cofre, 1, 1, terminal), DbError);
    EXPECT_FALSE(dm.DBConexao.inTransaction());
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, STATUS, SALDO_FINAL FROM COFRE")), antes);
    EXPECT_EQ(contar(QStringLiteral("COFRE_MOVIMENTO")), 1);

    // The opening's credit refused: no safe either.
    executar(QStringLiteral("DROP TRIGGER TESTE_FALHA_COFRE"));
    // Recreated under the same name to refuse every movement insert, so now the opening's own
    // credit fails.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_COFRE FOR COFRE_MOVIMENTO ACTIVE BEFORE INSERT POSITION 10 AS\n"
                            "BEGIN\n"
                            "  EXCEPTION ZAVO_ERRO 'Falha simulada no cofre';\n"
                            "END"));
    // The refused credit takes the safe row with it: company 2 gets no safe, and the count stays
    // at company 1's one.
    EXPECT_THROW(abrirCofre(QStringLiteral("30"), 2), DbError);
    EXPECT_EQ(contar(QStringLiteral("COFRE")), 1);
}

TEST_F(PostagemCofre, ConferenceWritesOneRowPerKindAndIsReplacedNotDoubled)
{
    const int cofre = abrirCofre(QStringLiteral("100"));
    // Register 4 declares 300 in cash, 50 and 70,5 that end up together as CARTAO 120,5, zero in
    // the fourth kind (CHEQUE in the confirmation test) and 40 as PRAZO. A kind at zero gets no
    // row, so three rows are written.
    caixaFechado(4, QStringLiteral("300"), QStringLiteral("50"), QStringLiteral("70,5"), QStringLiteral("0"),
                 QStringLiteral("40"));
    // Register 5 declares nothing in every kind, so its conference below writes no row and returns
    // 0.
    caixaFechado(5, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("0"));
    // The point of sale's withdrawal of register 4 into the safe: never part of a conference.
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("60"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("SIM"), 4, QStringLiteral("SANGRIA"));
    TPostagemCofre postagem(dm.DBConexao);
    const QString sql = QStringLiteral(
        "SELECT ID_COFRE, ID_CAIXA, ESPECIE, VALOR_CAIXA, VL_CREDITO, DIFERENCA, CONFERIDO, HISTORICO, TIPO_MOVIMENTO,"
        " DC, NOME_TERMINAL, DATA_LANCAMENTO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = %1 ORDER BY CODIGO");
    // Holds HISTORICO plus the four columns after it, because the history text itself contains ' |
    // ' alongside the '|' that joins the columns.
    const QString historico = QStringLiteral("CONFERENCIA DE CAIXA Nº: 4 | 30/07/2025 | DONO|CONFERENCIA|CREDITO|CX01|"
                                             "31/07/2025");
    const QStringList esperado{
        QStringLiteral("%1|4|DINHEIRO|0|60|0|SIM|TESTE|SANGRIA|CREDITO||30/07/2025").arg(cofre),
        QStringLiteral("%1|4|DINHEIRO|300|0|0|NAO|%2").arg(cofre).arg(historico),
        QStringLiteral("%1|4|CARTAO|120,5|0|0|NAO|%2").arg(cofre).arg(historico),
        QStringLiteral("%1|4|PRAZO|40|0|0|NAO|%2").arg(cofre).arg(historico)};
    // Run twice: the second conference replaces the first's rows instead of adding to them. Both
    // runs return 3 and read back the same list, since codes are not selected, only their order.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(postagem.ConferirCaixa(cofre, 4, 1, 1, QStringLiteral("DONO"), terminal), 3);
        QStringList r = linhas(sql.arg(4));
        // The conference rows come after the withdrawal with new codes each time.
        EXPECT_EQ(r, esperado);
    }
    EXPECT_EQ(postagem.ConferirCaixa(cofre, 5, 1, 1, QStringLiteral("DONO"), terminal), 0);

    // "Voltar": only the conference goes.
    postagem.RemoverConferencia(4, 1);
    EXPECT_EQ(linhas(sql.arg(4)), QStringList{esperado.first()});
    EXPECT_EQ(valor(QStringLiteral("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = 4")), QStringLiteral("NAO"));
}

TEST_F(PostagemCofre, ConfirmationStoresTheCountAndMarksTheRegister)
{
    const int cofre = abrirCofre(QStringLiteral("100"));
    caixaFechado(4, QStringLiteral("300"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("20"),
                 QStringLiteral("0"));
    TPostagemCofre postagem(dm.DBConexao);
    postagem.ConferirCaixa(cofre, 4, 1, 1, QStringLiteral("DONO"), terminal);
    const QStringList codigos = linhas(QStringLiteral("SELECT CODIGO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = 4 ORDER BY CODIGO"));
    ASSERT_EQ(codigos.size(), 3);
    // Counted amounts are keyed by movement code, in the order the conference wrote them:
    // DINHEIRO, CARTAO, CHEQUE. DIFERENCA comes out as declared less counted, 300 − 290 = 10.
    postagem.ConfirmarConferencia(cofre, 4, 1,
                                  {{codigos[0].toInt(), Currency::fromText(u"290")},
                                   {codigos[1].toInt(), Currency::fromText(u"50")},
                                   {codigos[2].toInt(), Currency::fromText(u"20")}});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VALOR_CAIXA, VL_CREDITO, DIFERENCA, CONFERIDO FROM COFRE_MOVIMENTO"
                                    " WHERE ID_CAIXA = 4 ORDER BY CODIGO")),
              (QStringList{QStringLiteral("DINHEIRO|300|290|10|SIM"),
                           QStringLiteral("CARTAO|50|50|0|SIM"),
                           QStringLiteral("CHEQUE|20|20|0|SIM")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = 4")), QStringLiteral("SIM"));
    // The counted cash now counts in the safe; card and cheque never do.
    EXPECT_EQ(postagem.SaldoDinheiro(cofre), Currency(390));
    // Conferred once: a second conference or confirmation is refused and writes nothing.
    const QStringList antes = linhas(QStringLiteral("SELECT * FROM COFRE_MOVIMENTO ORDER BY CODIGO"));
    // Both refusals carry the same message and come before any write, even with an empty list of
    // counts. The snapshot comparison below shows nothing changed.
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                postagem.ConferirCaixa(cofre, 4, 1, 1, QStringLiteral("DONO"), terminal);
            else
                postagem.ConfirmarConferencia(cofre, 4, 1, {});
            ADD_FAILURE() << "conferiu de novo";
        } catch (const TErroCofre& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Caixa já conferido."));
        }
    }
    EXPECT_EQ(linhas(QStringLiteral("SELECT * FROM COFRE_MOVIMENTO ORDER BY CODIGO")), antes);
}

TEST_F(PostagemCofre, AFailingConfirmationUndoesItAll)
{
    const int cofre = abrirCofre(QStringLiteral("100"));
    caixaFechado(4, QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("0"));
    TPostagemCofre postagem(dm.DBConexao);
    postagem.ConferirCaixa(cofre, 4, 1, 1, QStringLiteral("DONO"), terminal);
    const int codigo = valor(QStringLiteral("SELECT CODIGO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = 4")).toInt();
    // The trigger fails every update of CAIXA, so marking the register as conferred fails inside
    // ConfirmarConferencia.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_CAIXA FOR CAIXA ACTIVE BEFORE UPDATE POSITION 10 AS\n"
                            "BEGIN\n"
                            "  EXCEPTION ZAVO_ERRO 'Falha simulada no caixa';\n"
                            "END"));
    EXPECT_THROW(postagem.ConfirmarConferencia(cofre, 4, 1, {{codigo, Currency(300)}}), DbError);
    // The counted 300 written to the movement is undone along with the failed register update:
    // VL_CREDITO goes back to 0 and CONFERIDO to NAO.
    EXPECT_EQ(linhas(QStringLiteral("SELECT VL_CREDITO, CONFERIDO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = 4")),
              QStringList{QStringLiteral("0|NAO")});
    EXPECT_EQ(valor(QStringLiteral("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = 4")), QStringLiteral("NAO"));
}

TEST(DiferencaConferencia, DeclaredLessCountedOrZero)
{
    const std::optional<Currency> vazio;
    // Declared less counted: 300 − 290 = 10 and 300 − 310 = −10. An empty value on either side
    // yields 0, not the other amount.
    EXPECT_EQ(TPostagemCofre::Diferenca(Currency(300), Currency(290)), Currency(10));
    EXPECT_EQ(TPostagemCofre::Diferenca(Currency(300), Currency(310)), Currency(-10));
    EXPECT_EQ(TPostagemCofre::Diferenca(vazio, Currency(310)), Currency(0));
    EXPECT_EQ(TPostagemCofre::Diferenca(Currency(300), vazio), Currency(0));
}

} // namespace
