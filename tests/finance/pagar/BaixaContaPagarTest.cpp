// The payable's settlement and reversal as one transaction on a test database: the money moved
// from the register or the account, the write-off, the complementary title, the reversal's
// opposite movement and the removal of an open remainder, and the refusals that write nothing.

#include <gtest/gtest.h>

#include "tests/finance/pagar/ContasPagarTeste.h"

namespace {

// Every test shares supplier 5, register 1 and bank account 1 opened at 500, plus one
// TBaixaContaPagar on the fixture's connection.
class BaixaContaPagar : public ContasPagarTeste
{
protected:
    void SetUp() override
    {
        ContasPagarTeste::SetUp();
        fornecedor(5, QStringLiteral("ATACADO SUL"));
        caixa(1);
        // The 500 is the starting balance that the bank cases subtract from.
        conta(1, QStringLiteral("LOJA"), QStringLiteral("500"));
    }
    // One title's row with its columns joined by '|', e.g. SIM|100,37|CAIXA|31/07/2025. value(0)
    // gives an empty string when the code does not exist.
    QString estado(int codigo)
    {
        return linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, BANCO_CAIXA, DATA_PAGTO FROM FIN_CTAPAGAR"
                                     " WHERE CODIGO = %1").arg(codigo))
            .value(0);
    }
    // Counts remainder titles across the whole table, not per document.
    int complementares() { return valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE COMPLEMENTAR = 'SIM'")).toInt(); }
    // Shares dm.DBConexao, so its writes are what linhas and valor read back.
    TBaixaContaPagar baixa{dm.DBConexao};
};

TEST_F(BaixaContaPagar, SettlementMovesTheAmountPaidFromTheRegisterOrTheAccount)
{
    struct Caso
    {
        const char* nome;
        const char* pago;
        int caixaBanco;
        const char* estado;
        const char* caixa;
        const char* banco;
        const char* saldo;
    };
    // The cases run in order on new titles 10, 11 and 12 but share the register and account, so
    // saldo is cumulative. It is 500 − 80,55 = 419,45 after the bank case and unchanged by the
    // write-off.
    const Caso casos[] = {
        {"cash", "100,37", 0, "SIM|100,37|CAIXA|31/07/2025", "100,37", "0", "500"},
        {"bank", "80,55", 1, "SIM|80,55|BANCO|31/07/2025", "0", "80,55", "419,45"},
        {"write-off", "0", 0, "SIM|0|CAIXA|31/07/2025", "0", "0", "419,45"},
    };
    int codigo = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        titulo(codigo, 5, QStringLiteral("DOC%1").arg(codigo), QStringLiteral("100,37"));
        // caixaBanco 0 pays from the register and 1 from account 1. The edit's account is set only
        // for the bank case, and false asks for no complementary title.
        baixa.Baixar(operacao(codigo, c.caixaBanco),
                     edicao(QString::fromUtf8(c.pago), c.caixaBanco == 1 ? std::optional<int>(1) : std::nullopt), false);
        // The payment date 31/07/2025 is the fixed clock's today.
        EXPECT_EQ(estado(codigo), QString::fromUtf8(c.estado));
        EXPECT_EQ(liquidoCaixa(codigo), QString::fromUtf8(c.caixa));
        EXPECT_EQ(liquidoBanco(codigo), QString::fromUtf8(c.banco));
        EXPECT_EQ(saldo(1), QString::fromUtf8(c.saldo));
        EXPECT_EQ(diferenca(1), QStringLiteral("0"));
        ++codigo;
    }
    // One movement each, carrying the document's history (the write-off has none).
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA || '|' || TIPO_MOVIMENTO || '|' || HISTORICO FROM CAIXA_MOVIMENTO")),
              QStringList{QStringLiteral("1|PAGAMENTO|TITULO A PAGAR BAIXADO - DOCUMENTO....: DOC10")});
    // Only DOC11, the bank case, moves the account. The write-off of 0 moves neither register nor
    // account.
    EXPECT_EQ(linhas(QStringLiteral("SELECT HISTORICO FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList{QStringLiteral("TITULO A PAGAR BAIXADO - DOCUMENTO....: DOC11")});
}

TEST_F(BaixaContaPagar, PartialPaymentWritesTheComplementaryTitleWhenAsked)
{
    titulo(10, 5, QStringLiteral("DUP-1"), QStringLiteral("100"));
    titulo(11, 5, QStringLiteral("DUP-2"), QStringLiteral("100"));
    // Title 10 is asked for a remainder: 100 − 60 = 40. Title 11 pays the same without one, so the
    // CODIGO > 11 query expects a single row.
    baixa.Baixar(operacao(10), edicao(QStringLiteral("60")), true);
    baixa.Baixar(operacao(11), edicao(QStringLiteral("60")), false);
    // The remainder copies the title's company, supplier, date and invoice. It takes the document
    // with -[P], the 40 left, a due date 30 days after the clock's 31/07/2025, and is left open.
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT EMPRESA, FORNECEDOR, DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, VALOR, PLANO_CONTAS, HISTORICO,"
                  " COMPLEMENTAR, QUITADO FROM FIN_CTAPAGAR WHERE CODIGO > 11")),
              QStringList{QStringLiteral("1|5|01/07/2025|30/08/2025|NF10|DUP-1-[P]|40|2.01|"
                                         "Proveniente de um pagamento parcial: DUP-1|SIM|NAO")});
    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("60"));
    // Paid in full: nothing left to complement, whatever the answer.
    titulo(20, 5, QStringLiteral("DUP-3"), QStringLiteral("100"));
    baixa.Baixar(operacao(20), edicao(QStringLiteral("100")), true);
    // Still 1: paying the full 100 leaves nothing, so true adds no remainder.
    EXPECT_EQ(complementares(), 1);
}

TEST_F(BaixaContaPagar, RefusalsWriteNothing)
{
    // Title 10 is created already settled but with 0 paid; title 11 is open.
    titulo(10, 5, QStringLiteral("DOC10"), QStringLiteral("100"), QDate(2025, 8, 10), QStringLiteral("SIM"));
    titulo(11, 5, QStringLiteral("DOC11"), QStringLiteral("100"));
    // Returns the TErroBaixaPagar message, or OK when nothing is thrown. Other exception types
    // escape the lambda and fail the test.
    const auto tentar = [](auto&& acao) {
        try {
            acao();
        } catch (const TErroBaixaPagar& e) {
            return e.mensagem();
        }
        return QStringLiteral("OK");
    };
    EXPECT_EQ(tentar([&] { baixa.Baixar(operacao(10), edicao(QStringLiteral("70")), true); }),
              QStringLiteral("Documento já foi baixado"));
    EXPECT_EQ(tentar([&] { baixa.Estornar(operacao(11)); }), QStringLiteral("Documento já está em aberto."));
    EXPECT_EQ(tentar([&] { baixa.Baixar(operacao(99), edicao(QStringLiteral("70")), false); }),
              QStringLiteral("Título a pagar 99 não encontrado."));
    // Neither title changed: 10 still SIM with 0 paid, 11 still NAO with 0 paid, and no movement
    // was written.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, QUITADO, VALOR_PAGO FROM FIN_CTAPAGAR ORDER BY CODIGO")),
              (QStringList{QStringLiteral("10|SIM|0"), QStringLiteral("11|NAO|0")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringLiteral("0"));
}

TEST_F(BaixaContaPagar, ReversalPutsTheMoneyBackAndRemovesAnOpenRemainder)
{
    titulo(10, 5, QStringLiteral("CX-1"), QStringLiteral("100"));
    titulo(11, 5, QStringLiteral("BC-1"), QStringLiteral("100"));
    // The register payment of 60 leaves an open 40 remainder. The bank payment of 90 has none and
    // leaves the account at 500 − 90 = 410.
    baixa.Baixar(operacao(10), edicao(QStringLiteral("60")), true);
    baixa.Baixar(operacao(11, 1), edicao(QStringLiteral("90"), 1), false);
    ASSERT_EQ(saldo(1), QStringLiteral("410"));
    ASSERT_EQ(complementares(), 1);
    // The paying register is closed and counted; the reversal goes into the user's new one.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 1"));
    caixa(2);
    // Only this reversal adds a CAIXA_MOVIMENTO row: an ESTORNO credit of 60 in register 2,
    // against the original debit of 60 in register 1. The bank reversal brings the account back to
    // 500.
    baixa.Estornar(operacao(10, 0, 2));
    baixa.Estornar(operacao(11, 1, 2));
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, TIPO_MOVIMENTO, DC, VLR_CREDITO, VLR_DEBITO, HISTORICO"
                                    " FROM CAIXA_MOVIMENTO ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|PAGAMENTO|DEBITO|0|60|TITULO A PAGAR BAIXADO - DOCUMENTO....: CX-1"),
                           QStringLiteral("2|ESTORNO|CREDITO|60|0|ESTORNO DE TITULO A PAGAR - DOCUMENTO....: CX-1")}));
    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("0"));
    EXPECT_EQ(liquidoBanco(11), QStringLiteral("0"));
    EXPECT_EQ(saldo(1), QStringLiteral("500"));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    // Only titles 10 and 11 remain, both open, so the open 40 remainder of title 10 was removed by
    // its reversal.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO || ':' || QUITADO) FROM FIN_CTAPAGAR")),
              QStringLiteral("10:NAO,11:NAO"));
}

TEST_F(BaixaContaPagar, SettledRemainderRefusesTheReversal)
{
    titulo(10, 5, QStringLiteral("CX-1"), QStringLiteral("100"));
    baixa.Baixar(operacao(10), edicao(QStringLiteral("60")), true);
    // The remainder's code is read back because the insert chooses it.
    const int resto = valor(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE COMPLEMENTAR = 'SIM'")).toInt();
    // Settling the remainder is what makes the reversal of title 10 refused.
    baixa.Baixar(operacao(resto), edicao(QStringLiteral("40")), false);
    try {
        baixa.Estornar(operacao(10));
        FAIL() << "reversed";
    } catch (const TErroBaixaPagar& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A parcela complementar deste documento já foi baixada. Estorne-a antes."));
    }
    // Both titles are still SIM and the 60 is still in the register, so the refusal wrote nothing.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QUITADO) FROM FIN_CTAPAGAR")), QStringLiteral("SIM,SIM"));
    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("60"));
    // Once the remainder is reversed, the title can be.
    baixa.Estornar(operacao(resto));
    // The order matters: the remainder is reversed first and reopened, then title 10's reversal
    // removes it, leaving a single NAO row.
    baixa.Estornar(operacao(10));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QUITADO) FROM FIN_CTAPAGAR")), QStringLiteral("NAO"));
}

TEST_F(BaixaContaPagar, FailingComplementaryInsertLeavesTheTitleOpen)
{
    // The trigger raises on every insert with COMPLEMENTAR = 'SIM', so only the remainder's insert
    // fails while the rest of the settlement runs.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_COMPLEMENTAR FOR FIN_CTAPAGAR BEFORE INSERT AS BEGIN"
                            " IF (NEW.COMPLEMENTAR = 'SIM') THEN EXCEPTION ZAVO_ERRO 'falha de teste'; END"));
    titulo(10, 5, QStringLiteral("CX-1"), QStringLiteral("100"));
    EXPECT_THROW(baixa.Baixar(operacao(10), edicao(QStringLiteral("60")), true), std::exception);
    // NAO|0|| means unpaid, with no register or bank and no date. The title's update was undone
    // together with the failed insert, and no movement or remainder survives.
    EXPECT_EQ(estado(10), QStringLiteral("NAO|0||"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringLiteral("0"));
    EXPECT_EQ(complementares(), 0);
}

} // namespace
