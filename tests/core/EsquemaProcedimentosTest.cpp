/*
 * Exercises the stored procedures that settle and reverse payables and receivables, total an order
 * from its items, and build an income statement for a period. Each test creates its own
 * TestDatabase. The settlement tests start from Fixture, call the procedure through a statement
 * whose :ACAO and :CAIXA_BANCO are bound on each call, and read counts, balances and flags back as
 * text. The parameterised suite runs one settle-then-reverse sequence for each destination, 0, 1
 * and 2, on each kind of title. The other tests cover refusals, reversal into another register,
 * and rounding.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/QtPrinters.h"

namespace {

// Runs a statement that returns no rows. A failure shows up as an exception, which the refusal
// tests expect.
void Executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

// Gives the first column of the first row as text, or "<sem linha>" when no row comes back.
QString Texto(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.open();
    return q.eof() ? QStringLiteral("<sem linha>") : q.field(0).asString();
}

// An open register 1, a bank account 1 with 100.00, a payable and a receivable 1 of 80.00
// (paid 75.00) whose CONTA_CREDITO is that account.
void Fixture(Connection& c)
{
    Executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, STATUS) VALUES (1, 1, 'ABERTO')"));
    Executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, SALDO) VALUES (1, 1, 100)"));
    // Supplier 3, client 4 and the documents 'NF 10' and 'DUP 1' appear again in the arguments of
    // GPagar and GReceber. Only the 75 paid is moved, not the 80 due.
    Executar(c, QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, VALOR, VALOR_PAGO, CONTA_CREDITO, DOCUMENTO) "
                               "VALUES (1, 1, 3, 80, 75, 1, 'NF 10')"));
    Executar(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VALOR, VALOR_PAGO, CONTA_CREDITO, DOCUMENTO) "
                               "VALUES (1, 1, 4, 80, 75, 1, 'DUP 1')"));
}

// One settlement scenario. Movement counts are written as "register/bank", the way the test's
// count query builds them, and the bank balance as the engine prints a NUMERIC cast to text.
struct CasoBaixa
{
    const char* nome;
    const char* procedimento;  // EXECUTE PROCEDURE with :ACAO and :CAIXA_BANCO
    const char* tabela;
    int caixaBanco;
    const char* movimentosCaixa;  // after 'BAIXAR'
    const char* saldoBanco;       // after 'BAIXAR'
    // By default no movements are left after reversal. The register cases override this with
    // "2/0", because the reversal adds an opposite movement and does not delete the first one.
    const char* movimentosEstorno = "0/0";  // after 'ESTORNAR'
};

class ProcedimentoBaixa : public ::testing::TestWithParam<CasoBaixa>
{
};

TEST_P(ProcedimentoBaixa, SettlesOnceAndReversesWhole)
{
    const CasoBaixa& caso = GetParam();
    TestDatabase db;
    Connection& c = db.connection();
    Fixture(c);
    const QString tabela = QString::fromLatin1(caso.tabela);
    // Binds the action and the destination on a new statement for each call.
    auto chamar = [&](const char* acao) {
        Query q(c, QString::fromLatin1(caso.procedimento));
        q.param(QStringLiteral("ACAO")).setString(QString::fromLatin1(acao));
        q.param(QStringLiteral("CAIXA_BANCO")).setInteger(caso.caixaBanco);
        q.execute();
    };
    // Counts both movement tables in one row selected from RDB$DATABASE. For example, one register
    // movement and none at the bank gives "1/0".
    const QString movimentos = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) || '/' || "
        "(SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE");
    const QString saldo = QStringLiteral("SELECT CAST(SALDO AS VARCHAR(20)) FROM CONTA_CORRENTE WHERE CODIGO = 1");

    // With destination 1 the bank moves the 75 paid: 100 - 75 = 25 for a payable, 100 + 75 = 175
    // for a receivable. Destinations 0 and 2 leave the account at 100.
    chamar("BAIXAR");
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT QUITADO FROM %1 WHERE CODIGO = 1").arg(tabela)), QStringLiteral("SIM"));
    EXPECT_EQ(Texto(c, movimentos), QString::fromLatin1(caso.movimentosCaixa));
    EXPECT_EQ(Texto(c, saldo), QString::fromLatin1(caso.saldoBanco));

    // Reversal reopens the title and brings the account back to 100, whatever the destination.
    chamar("ESTORNAR");
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT QUITADO FROM %1 WHERE CODIGO = 1").arg(tabela)), QStringLiteral("NAO"));
    EXPECT_EQ(Texto(c, movimentos), QString::fromLatin1(caso.movimentosEstorno));
    EXPECT_EQ(Texto(c, saldo), QStringLiteral("100.0000"));
    // VALOR_SALDO is back to the full 80 of the title.
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CAST(VALOR_SALDO AS VARCHAR(20)) FROM %1 WHERE CODIGO = 1").arg(tabela)),
              QStringLiteral("80.0000"));
}

// The argument just before :CAIXA_BANCO is the register, which other tests rewrite as text to use
// register 2.
const char* const GPagar =
    "EXECUTE PROCEDURE SPCTAPAGAR_MOVTO(1, 3, :ACAO, 1, 1, :CAIXA_BANCO, 9, 'CAIXA-01', "
    "'TITULO A PAGAR BAIXADO - DOCUMENTO....: NF 10')";
// User 9 and terminal 'CAIXA-01' reappear on the register movement this call writes. As in GPagar,
// the argument before :CAIXA_BANCO is the register.
const char* const GReceber =
    "EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(1, 1, 4, :ACAO, 1, :CAIXA_BANCO, 'CAIXA-01', 9, "
    "'TITULO A RECEBER BAIXADO - DOCUMENTO....: DUP 1')";

// The last argument names each instance after nome, so a failure shows its scenario.
INSTANTIATE_TEST_SUITE_P(
    Casos, ProcedimentoBaixa,
    ::testing::Values(CasoBaixa{"PagarCaixa", GPagar, "FIN_CTAPAGAR", 0, "1/0", "100.0000", "2/0"},
                      CasoBaixa{"PagarBanco", GPagar, "FIN_CTAPAGAR", 1, "0/1", "25.0000"},
                      CasoBaixa{"PagarSemMovimento", GPagar, "FIN_CTAPAGAR", 2, "0/0", "100.0000"},
                      CasoBaixa{"ReceberCaixa", GReceber, "FIN_CTARECEBER", 0, "1/0", "100.0000", "2/0"},
                      CasoBaixa{"ReceberBanco", GReceber, "FIN_CTARECEBER", 1, "0/1", "175.0000"},
                      CasoBaixa{"ReceberSemMovimento", GReceber, "FIN_CTARECEBER", 2, "0/0", "100.0000"}),
    [](const ::testing::TestParamInfo<CasoBaixa>& i) { return std::string(i.param.nome); });

// The movement of a settlement into the register carries its text and author, and counts
// in the register's takings.
TEST(ProcedimentoBaixaCaixa, MovementTextAuthorAndTakings)
{
    TestDatabase db;
    Connection& c = db.connection();
    Fixture(c);
    // The action and the destination are put into the SQL text instead of being bound, so the call
    // can go through Executar.
    Executar(c, QString::fromLatin1(GReceber).replace(QStringLiteral(":ACAO"), QStringLiteral("'BAIXAR'"))
                    .replace(QStringLiteral(":CAIXA_BANCO"), QStringLiteral("0")));
    // The movement records the 75 paid, not the 80 due, with the user, terminal and history taken
    // from the call's arguments.
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT DC || '|' || CAST(VLR_CREDITO AS VARCHAR(20)) || '|' || ID_USUARIO || '|' || "
                                      "NOME_TERMINAL || '|' || HISTORICO FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 1")),
              QStringLiteral("CREDITO|75.0000|9|CAIXA-01|TITULO A RECEBER BAIXADO - DOCUMENTO....: DUP 1"));
    // Register 1 had no takings before this, so its total received equals this one receipt.
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CAST(VLR_TOTAL_RECEBIDO AS VARCHAR(20)) FROM CAIXA WHERE ID = 1")),
              QStringLiteral("75.0000"));
}

TEST(ProcedimentoBaixaCaixa, RefusesWithoutAnOpenRegisterAndLeavesTheTitleOpen)
{
    TestDatabase db;
    Connection& c = db.connection();
    Fixture(c);
    // With the only register closed, settling into the register (destination 0) must fail, and the
    // failed call leaves QUITADO unchanged.
    Executar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    Query q(c, QString::fromLatin1(GPagar));
    q.param(QStringLiteral("ACAO")).setString(QStringLiteral("BAIXAR"));
    q.param(QStringLiteral("CAIXA_BANCO")).setInteger(0);
    EXPECT_ANY_THROW(q.execute());
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 1")), QStringLiteral("NAO"));
}

// A payable's settlement moves the amount paid as stored, refuses a second settlement and
// the reversal of an open title, writes a title with nothing paid off without a movement,
// and reverses a cash payment by the opposite movement, leaving the original in its register.
TEST(ProcedimentoBaixaPagar, RefusalsWriteOffAndOppositeCashMovement)
{
    TestDatabase db;
    Connection& c = db.connection();
    Fixture(c);
    auto chamar = [&](const char* acao, int caixaBanco) {
        Query q(c, QString::fromLatin1(GPagar));
        q.param(QStringLiteral("ACAO")).setString(QString::fromLatin1(acao));
        q.param(QStringLiteral("CAIXA_BANCO")).setInteger(caixaBanco);
        q.execute();
    };
    // The net effect of payable 1 on the registers, as debit minus credit over the movements
    // tagged 'CTAPAGAR:1'. It is 75 after the payment and 0 once the opposite movement is added.
    const QString liquido = QStringLiteral(
        "SELECT CAST(COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) AS VARCHAR(20)) FROM CAIXA_MOVIMENTO "
        "WHERE DOCUMENTO = 'CTAPAGAR:1'");

    EXPECT_ANY_THROW(chamar("ESTORNAR", 0)) << "an open title is not reversed";
    chamar("BAIXAR", 0);
    EXPECT_EQ(Texto(c, liquido), QStringLiteral("75.0000"));
    EXPECT_ANY_THROW(chamar("BAIXAR", 0)) << "a settled title is not settled again";
    EXPECT_EQ(Texto(c, liquido), QStringLiteral("75.0000"));

    // The register of the payment is closed; the reversal goes into the user's open one.
    Executar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 1"));
    Executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, STATUS) VALUES (2, 1, 'ABERTO')"));
    // The text replacement changes the register argument from 1 to 2, so the reversal goes into
    // the open register 2.
    Query q(c, QString::fromLatin1(GPagar).replace(QStringLiteral("1, 1, :CAIXA_BANCO"),
                                                   QStringLiteral("1, 2, :CAIXA_BANCO")));
    q.param(QStringLiteral("ACAO")).setString(QStringLiteral("ESTORNAR"));
    q.param(QStringLiteral("CAIXA_BANCO")).setInteger(0);
    q.execute();
    EXPECT_EQ(Texto(c, liquido), QStringLiteral("0.0000"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT LIST(ID_CAIXA || ':' || TIPO_MOVIMENTO || ':' || DC || ':' || ESPECIE, ' ') "
                                      "FROM (SELECT * FROM CAIXA_MOVIMENTO ORDER BY ID_CAIXA)")),
              QStringLiteral("1:PAGAMENTO:DEBITO:DINHEIRO 2:ESTORNO:CREDITO:DINHEIRO"));

    // Nothing paid: settled, no movement.
    Executar(c, QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_PAGO = 0 WHERE CODIGO = 1"));
    // Destination 1 is the bank, yet with VALOR_PAGO at 0 neither table gains a row. The "2/0"
    // below counts only the two register rows written earlier.
    chamar("BAIXAR", 1);
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 1")), QStringLiteral("SIM"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) || '/' || "
                                      "(SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE")),
              QStringLiteral("2/0"));
}

// A receivable's settlement: the same refusals, a 'DUPLICATA-RE' receipt of the amount stored,
// the reversal as the opposite movement in the user's open register, and no movement for a
// receipt outside the shop's money (CAIXA_BANCO 2) or with nothing received.
TEST(ProcedimentoBaixaReceber, RefusalsReceiptKindAndOppositeCashMovement)
{
    TestDatabase db;
    Connection& c = db.connection();
    Fixture(c);
    // caixa replaces the register argument in front of :CAIXA_BANCO and defaults to register 1.
    auto chamar = [&](const char* acao, int caixaBanco, int caixa = 1) {
        Query q(c, QString::fromLatin1(GReceber).replace(QStringLiteral("1, :CAIXA_BANCO"),
                                                         QStringLiteral("%1, :CAIXA_BANCO").arg(caixa)));
        q.param(QStringLiteral("ACAO")).setString(QString::fromLatin1(acao));
        q.param(QStringLiteral("CAIXA_BANCO")).setInteger(caixaBanco);
        q.execute();
    };
    // For receivables the net is credit minus debit, so the receipt counts as +75.
    const QString liquido = QStringLiteral(
        "SELECT CAST(COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) AS VARCHAR(20)) FROM CAIXA_MOVIMENTO "
        "WHERE DOCUMENTO = 'CTARECEBER:1'");
    const QString contagem = QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) || '/' || "
                                            "(SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE");

    EXPECT_ANY_THROW(chamar("ESTORNAR", 0)) << "an open title is not reversed";
    chamar("BAIXAR", 0);
    EXPECT_EQ(Texto(c, liquido), QStringLiteral("75.0000"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT TIPO_MOVIMENTO || ':' || ID_CLIENTE FROM CAIXA_MOVIMENTO")),
              QStringLiteral("DUPLICATA-RE:4"));
    // CONTACAIXA is 1, the register this receipt went into.
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CONTACAIXA FROM FIN_CTARECEBER WHERE CODIGO = 1")), QStringLiteral("1"));
    EXPECT_ANY_THROW(chamar("BAIXAR", 0)) << "a settled title is not settled again";
    EXPECT_EQ(Texto(c, liquido), QStringLiteral("75.0000"));

    Executar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 1"));
    Executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, STATUS) VALUES (2, 1, 'ABERTO')"));
    // Register 1 is closed now, so the reversal is sent to register 2.
    chamar("ESTORNAR", 0, 2);
    EXPECT_EQ(Texto(c, liquido), QStringLiteral("0.0000"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT LIST(ID_CAIXA || ':' || TIPO_MOVIMENTO || ':' || DC, ' ') "
                                      "FROM (SELECT * FROM CAIXA_MOVIMENTO ORDER BY ID_CAIXA)")),
              QStringLiteral("1:DUPLICATA-RE:CREDITO 2:ESTORNO:DEBITO"));

    // Destination 2 settles the title without any movement, so the counts stay "2/0".
    chamar("BAIXAR", 2, 2);
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 1")), QStringLiteral("SIM"));
    EXPECT_EQ(Texto(c, contagem), QStringLiteral("2/0"));
    // Reversing again reopens the title, so it can be settled once more with nothing received.
    chamar("ESTORNAR", 2, 2);
    Executar(c, QStringLiteral("UPDATE FIN_CTARECEBER SET VALOR_PAGO = 0 WHERE CODIGO = 1"));
    // Bank destination with VALOR_PAGO at 0: no bank movement, and the balance stays at 100.
    chamar("BAIXAR", 1, 2);
    EXPECT_EQ(Texto(c, contagem), QStringLiteral("2/0"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CAST(SALDO AS VARCHAR(20)) FROM CONTA_CORRENTE WHERE CODIGO = 1")),
              QStringLiteral("100.0000"));
}

// SPPEDIDOS_CALCULA: item discount and total, header totals equal to the items; amounts
// rounded once to two decimals by NBR 5891.
TEST(SPPEDIDOS_CALCULA, TotalsEqualTheItems)
{
    TestDatabase db;
    Connection& c = db.connection();
    Executar(c, QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA) VALUES (5, 1)"));
    Executar(c, QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA) VALUES (6, 1)"));
    // 3 x 0.335 = 1.005 -> 1.00 (tail exactly 5 after an even digit); 10 % of it = 0.10.
    Executar(c, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, QTDE, VLR_UNIT, DESCONTO) VALUES (5, 1, 3, 0.335, 10)"));
    // 1 x 10.135 -> 10.14; 2.5 % of 10.14 = 0.2535 -> 0.25.
    Executar(c, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, QTDE, VLR_UNIT, DESCONTO) VALUES (5, 2, 1, 10.135, 2.5)"));
    // Order 6 is not named in the call, so its totals must stay at zero.
    Executar(c, QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, QTDE, VLR_UNIT, DESCONTO) VALUES (6, 1, 1, 99, 0)"));
    Executar(c, QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 5)"));

    // The item totals are 1.00 - 0.10 = 0.90 and 10.14 - 0.25 = 9.89.
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT LIST(ITEM || ':' || CAST(VLR_DESCONTO AS VARCHAR(20)) || '/' || "
                                      "CAST(VLR_TOTAL AS VARCHAR(20)), ' ') FROM "
                                      "(SELECT * FROM PEDIDOS_ITENS WHERE CODIGO = 5 ORDER BY ITEM)")),
              QStringLiteral("1:0.1000/0.9000 2:0.2500/9.8900"));
    // The header adds up the rounded items: products 1.00 + 10.14 = 11.14, discount 0.10 + 0.25 =
    // 0.35, total 0.90 + 9.89 = 10.79, quantity 3 + 1 = 4. No further rounding is done at header
    // level.
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CAST(VLR_PRODUTOS AS VARCHAR(20)) || '|' || CAST(VLR_DESCONTO AS VARCHAR(20)) || "
                                      "'|' || CAST(VLR_TOTAL AS VARCHAR(20)) || '|' || CAST(QTDE_TOTAL AS VARCHAR(20)) "
                                      "FROM PEDIDOS WHERE CODIGO = 5")),
              QStringLiteral("11.1400|0.3500|10.7900|4.0000"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CAST(VLR_TOTAL AS VARCHAR(20)) FROM PEDIDOS WHERE CODIGO = 6")),
              QStringLiteral("0.0000"))
        << "another order is left alone";

    // An order without items has zero totals.
    Executar(c, QStringLiteral("DELETE FROM PEDIDOS_ITENS WHERE CODIGO = 5"));
    // Recalculating with no items resets the totals to zero instead of keeping the old ones.
    Executar(c, QStringLiteral("EXECUTE PROCEDURE SPPEDIDOS_CALCULA(1, 5)"));
    EXPECT_EQ(Texto(c, QStringLiteral("SELECT CAST(VLR_TOTAL + VLR_PRODUTOS + QTDE_TOTAL AS VARCHAR(20)) FROM PEDIDOS "
                                      "WHERE CODIGO = 5")),
              QStringLiteral("0.0000"));
}

// SP_DRE over the default chart: sales of the period, settled payables and receivables by
// their DRE line, running totals on the totalizer lines.
TEST(SP_DRE, IncomeStatementOfAPeriod)
{
    TestDatabase db;
    Connection& c = db.connection();
    const char* const fixture[] = {
        // A sale of the period (entry 205, gross revenue), one outside it and one cancelled.
        "INSERT INTO VENDAS (EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, EMISSAO, TOTAL_NF, ID_PLANO_CONTAS) VALUES "
        "(1, 'FATURADO', 'SAIDA', 'NAO', '2026-03-10', 1000, 205)",
        "INSERT INTO VENDAS (EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, EMISSAO, TOTAL_NF, ID_PLANO_CONTAS) VALUES "
        "(1, 'FATURADO', 'SAIDA', 'NAO', '2026-04-01', 500, 205)",
        "INSERT INTO VENDAS (EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, EMISSAO, TOTAL_NF, ID_PLANO_CONTAS) VALUES "
        "(1, 'CANCELADO', 'CANCELADO', 'NAO', '2026-03-11', 70, 212)",
        // Goods bought (229) and interest paid (330) settled in the period; an open payable.
        "INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) VALUES (1, 600, 600, 'SIM', '2026-03-15', 229)",
        "INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) VALUES (1, 5, 5, 'SIM', '2026-03-20', 330)",
        "INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, QUITADO, ID_PLANO_CONTA) VALUES (1, 999, 'NAO', 229)",
        // Interest received on a receivable typed by hand.
        "INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA) VALUES (1, 12, 12, 'SIM', '2026-03-05', 335)",
    };
    for (const char* sql : fixture)
        Executar(c, QString::fromLatin1(sql));

    // The expected list follows the order in which the procedure returns its rows, since the
    // SELECT has no ORDER BY.
    Query q(c, QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR FROM SP_DRE(:DATAINICIO, :DATAFIM)"));
    q.param(QStringLiteral("DATAINICIO")).setDate(TDateTime::fromDate(QDate(2026, 3, 1)));
    q.param(QStringLiteral("DATAFIM")).setDate(TDateTime::fromDate(QDate(2026, 3, 31)));
    QStringList linhas;
    for (q.open(); !q.eof(); q.next())
        linhas << QStringLiteral("%1=%2").arg(q.field(QStringLiteral("CODIGO")).asInteger())
                      .arg(q.field(QStringLiteral("VALOR")).asCurrency().toText());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("1=1.000,00"), QStringLiteral("2=0,00"), QStringLiteral("3=1.000,00"),
                                   QStringLiteral("4=-600,00"), QStringLiteral("5=400,00"), QStringLiteral("6=0,00"),
                                   QStringLiteral("7=12,00"), QStringLiteral("8=-5,00"), QStringLiteral("9=407,00")}));
}

} // namespace
