// The receivable's receipt and reversal as one transaction on a test database: the amount
// received and the balance at two decimals, 'RECEBIDO', the money brought into the register or
// the account or nowhere ('NAO'), the complementary title, its removal on reversal, and the
// refusals and failures that write nothing.

#include <gtest/gtest.h>

#include "tests/finance/receber/ContasReceberTeste.h"

namespace {

// Every test starts with customer 7, register 1 and account 1 holding 500, which the bank case
// below raises to 580,55.
class BaixaContaReceber : public ContasReceberTeste
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        cliente(7, QStringLiteral("MARIA DA SILVA"), QStringLiteral("123.456.789-09"));
        caixa(1);
        conta(1, QStringLiteral("LOJA"), QStringLiteral("500"));
    }
    // Gives the title's first row as pipe-joined columns, or an empty string when no title has
    // that code.
    QString estado(int codigo)
    {
        return linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, BANCO_CAIXA, DATA_PAGTO, STATUS_RECEBIMENTO"
                                     " FROM FIN_CTARECEBER WHERE CODIGO = %1").arg(codigo))
            .value(0);
    }
    // Lists every complementary title in code order, with NULL customer and seller shown as 0 so
    // that titles without them still compare.
    QStringList complementares()
    {
        return linhas(QStringLiteral(
            "SELECT COALESCE(CLIENTE, 0), COALESCE(VENDEDOR, 0), DATA, VENCIMENTO, NOTAFISCAL, DOCUMENTO, VALOR,"
            " VALOR_SALDO, PLANO_CONTAS, HISTORICO, ESPECIE, QUITADO FROM FIN_CTARECEBER WHERE COMPLEMENTAR = 'SIM'"
            " ORDER BY CODIGO"));
    }
    // Builds on the fixture's edicao(pago, conta), parses the discount as comma-decimal text and
    // replaces BANCO_CAIXA only when a destination is given, so an empty destination keeps
    // edicao's choice.
    static TEdicaoBaixa edicaoReceber(const QString& pago, const QString& desconto = QStringLiteral("0"),
                                      std::optional<int> conta = std::nullopt, const QString& destino = QString())
    {
        TEdicaoBaixa e = edicao(pago, conta);
        e.DESCONTOVALOR = Currency::fromText(desconto);
        if (!destino.isEmpty())
            e.BANCO_CAIXA = destino;
        return e;
    }
    // Works on the same connection as the fixture's queries, so each check reads what Baixar and
    // Estornar wrote.
    TBaixaContaReceber baixa{dm.DBConexao};
};

TEST(ValoresRecebimento, ReceivedCountsTheDiscountAtTwoDecimals)
{
    struct Caso
    {
        const char* valor;
        const char* pago;
        const char* desconto;
        const char* recebido;
        const char* saldo;
    };
    // The literals use dots and are turned into commas before Currency::fromText reads them; the
    // results are turned back for comparison.
    const Caso casos[] = {
        {"100", "90", "10", "100.00", "0.00"},       // 10 % off, fully received
        {"100", "60", "0", "60.00", "40.00"},        // the complementary question's balance
        {"50", "33.335", "0", "33.34", "16.66"},     // NBR 5891: odd digit before the 5 rounds up
        {"50", "33.345", "0", "33.34", "16.66"},     // even digit before the 5 stays
        {"10.005", "5", "0", "5.00", "5.00"},        // the value too: 10.00
        {"100", "120", "0", "120.00", "-20.00"},     // more than owed: nothing left
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pago);
        const TValoresRecebimento v = TBaixaContaReceber::Valores(
            Currency::fromText(QString::fromLatin1(c.valor).replace(u'.', u',')),
            Currency::fromText(QString::fromLatin1(c.pago).replace(u'.', u',')),
            Currency::fromText(QString::fromLatin1(c.desconto).replace(u'.', u',')));
        EXPECT_EQ(v.Recebido.toText(2, false).replace(u',', u'.'), QString::fromLatin1(c.recebido));
        EXPECT_EQ(v.Saldo.toText(2, false).replace(u',', u'.'), QString::fromLatin1(c.saldo));
    }
}

// Each case gets a fresh open title with its own code, so the three receipts never meet. Case 0
// goes to the register, 1 to account 1 and 2 nowhere ('NAO').
TEST_F(BaixaContaReceber, ReceiptBringsTheAmountIntoTheRegisterTheAccountOrNowhere)
{
    struct Caso
    {
        const char* nome;
        const char* pago;
        const char* desconto;
        int caixaBanco;
        const char* destino;
        const char* estado;
        const char* caixa;
        const char* banco;
        const char* saldo;
    };
    // The account balance only moves in the bank case: 500 + 80,55 = 580,55, and it stays there
    // for the outside case. Only the bank receipt leaves STATUS_RECEBIMENTO empty.
    const Caso casos[] = {
        {"cash", "90,37", "10", 0, "CAIXA", "SIM|90,37|CAIXA|31/07/2025|RECEBIDO", "90,37", "0", "500"},
        {"bank", "80,55", "0", 1, "BANCO", "SIM|80,55|BANCO|31/07/2025|", "0", "80,55", "580,55"},
        {"outside", "100,37", "0", 2, "NAO", "SIM|100,37|NAO|31/07/2025|RECEBIDO", "0", "0", "580,55"},
    };
    int codigo = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        titulo({.codigo = codigo, .cliente = 7, .documento = QStringLiteral("DOC%1").arg(codigo),
                .valor = QStringLiteral("100,37")});
        // Only the bank case names account 1 as the credit account.
        baixa.Baixar(operacaoReceber(codigo, c.caixaBanco),
                     edicaoReceber(QString::fromUtf8(c.pago), QString::fromUtf8(c.desconto),
                                   c.caixaBanco == 1 ? std::optional<int>(1) : std::nullopt,
                                   QString::fromUtf8(c.destino)),
                     false);
        EXPECT_EQ(estado(codigo), QString::fromUtf8(c.estado));
        EXPECT_EQ(entradaCaixa(codigo), QString::fromUtf8(c.caixa));
        EXPECT_EQ(entradaBanco(codigo), QString::fromUtf8(c.banco));
        EXPECT_EQ(saldo(1), QString::fromUtf8(c.saldo));
        EXPECT_EQ(diferenca(1), QStringLiteral("0"));
        ++codigo;
    }
    // The cash receipt is one 'DUPLICATA-RE' movement equal to VALOR_PAGO to the cent.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_CAIXA, TIPO_MOVIMENTO, DC, VLR_CREDITO, ID_CLIENTE, HISTORICO"
                                    " FROM CAIXA_MOVIMENTO")),
              QStringList{QStringLiteral("1|DUPLICATA-RE|CREDITO|90,37|7|"
                                         "TITULO A RECEBER BAIXADO - DOCUMENTO....: DOC10 - CLIENTE")});
    // The paid amounts of the cash titles minus the register's credits: 90,37 - 90,37 = 0.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(VALOR_PAGO) - (SELECT SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO)"
                                   " FROM FIN_CTARECEBER WHERE BANCO_CAIXA = 'CAIXA'")),
              QStringLiteral("0"));
}

// Title 10 (100, paid 55 with 5 off) leaves 40; title 11 (50 without a customer, paid 20) leaves
// 30. Title 12 is settled without asking for a complementary title, so it gets none.
TEST_F(BaixaContaReceber, ComplementaryTitleForWhatIsStillOwed)
{
    executar(QStringLiteral("INSERT INTO CAD_COLABORADOR (CODIGO, EMPRESA, NOME) VALUES (3, 1, 'JOAO')"));
    titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("DUP-1"), .valor = QStringLiteral("100"),
            .especie = QStringLiteral("FBOLETO"), .vendedor = 3});
    titulo({.codigo = 11, .cliente = 0, .documento = QStringLiteral("AVULSO"), .valor = QStringLiteral("50")});
    titulo({.codigo = 12, .cliente = 7, .documento = QStringLiteral("DUP-2"), .valor = QStringLiteral("100")});
    // The third argument asks for a complementary title for whatever is still owed.
    baixa.Baixar(operacaoReceber(10), edicaoReceber(QStringLiteral("55"), QStringLiteral("5")), true);
    baixa.Baixar(operacaoReceber(11), edicaoReceber(QStringLiteral("20")), true);
    baixa.Baixar(operacaoReceber(12), edicaoReceber(QStringLiteral("60")), false);
    EXPECT_EQ(complementares(),
              (QStringList{QStringLiteral("7|3|01/07/2025|30/08/2025|NF10|DUP-1-(P)|40|40|1.01|"
                                          "(PARCELA COMPLEMENTAR) DUP-1|CREDITOLOJA|NAO"),
                           QStringLiteral("0|0|01/07/2025|30/08/2025|NF11|AVULSO-(P)|30|30|1.01|"
                                          "(PARCELA COMPLEMENTAR) AVULSO|CREDITOLOJA|NAO")}));
    // The register takes only the 55 paid, not the 5 of discount.
    EXPECT_EQ(entradaCaixa(10), QStringLiteral("55"));
    EXPECT_EQ(estado(10), QStringLiteral("SIM|55|CAIXA|31/07/2025|"));

    // The reversal removes the open complementary title, with or without a customer; a title
    // settled without one reverses alone.
    baixa.Estornar(operacaoReceber(10));
    // Title 11 has no customer, yet its complementary title is still removed.
    baixa.Estornar(operacaoReceber(11));
    baixa.Estornar(operacaoReceber(12));
    EXPECT_TRUE(complementares().isEmpty());
    // Each reversed title is open again with its full value as the balance.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO || ':' || QUITADO || ':' || VALOR_SALDO) FROM"
                                   " (SELECT * FROM FIN_CTARECEBER ORDER BY CODIGO)")),
              QStringLiteral("10:NAO:100.0000,11:NAO:50.0000,12:NAO:100.0000"));
    EXPECT_EQ(entradaCaixa(10), QStringLiteral("0"));
    // The second movement of the document is the reversal's debit of 55; the first is the receipt
    // itself.
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO, DC, VLR_DEBITO, HISTORICO FROM CAIXA_MOVIMENTO"
                                    " WHERE DOCUMENTO = 'CTARECEBER:10' ORDER BY CODIGO"))
                  .value(1),
              QStringLiteral("ESTORNO|DEBITO|55|ESTORNO DE TITULO A RECEBER - DOCUMENTO....: DUP-1 - CLIENTE"));
}

TEST_F(BaixaContaReceber, ReceivedComplementaryTitleRefusesTheReversal)
{
    titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("DUP-1"), .valor = QStringLiteral("100")});
    baixa.Baixar(operacaoReceber(10), edicaoReceber(QStringLiteral("60")), true);
    // Finds the complementary title of the 40 left after paying 60 of 100, and settles it in full.
    const int resto = valor(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE COMPLEMENTAR = 'SIM'")).toInt();
    baixa.Baixar(operacaoReceber(resto), edicaoReceber(QStringLiteral("40")), false);
    try {
        baixa.Estornar(operacaoReceber(10));
        FAIL() << "reversed";
    } catch (const TErroBaixa& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A parcela complementar deste documento já foi baixada. Estorne-a antes."));
    }
    // Both the original and its complementary title stay settled, and the register keeps the 60.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(QUITADO) FROM FIN_CTARECEBER")), QStringLiteral("SIM,SIM"));
    EXPECT_EQ(entradaCaixa(10), QStringLiteral("60"));
}

// Title 10 starts settled and title 11 starts open, which gives one refusal each for receipt and
// for reversal.
TEST_F(BaixaContaReceber, RefusalsAndFailuresWriteNothing)
{
    titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("DOC10"), .valor = QStringLiteral("100"),
            .quitado = QStringLiteral("SIM")});
    titulo({.codigo = 11, .cliente = 7, .documento = QStringLiteral("DOC11"), .valor = QStringLiteral("100")});
    // Turns each outcome into text: the message of a refusal, "falha: " with the first line of any
    // other exception, or OK.
    const auto tentar = [](auto&& acao) {
        try {
            acao();
        } catch (const TErroBaixa& e) {
            return e.mensagem();
        } catch (const std::exception& e) {
            return QStringLiteral("falha: ") + QString::fromUtf8(e.what()).section(u'\n', 0, 0);
        }
        return QStringLiteral("OK");
    };
    EXPECT_EQ(tentar([&] { baixa.Baixar(operacaoReceber(10), edicaoReceber(QStringLiteral("70")), true); }),
              QStringLiteral("Documento já foi baixado"));
    EXPECT_EQ(tentar([&] { baixa.Estornar(operacaoReceber(11)); }), QStringLiteral("Documento já está em aberto."));
    // A code with no title is refused by name.
    EXPECT_EQ(tentar([&] { baixa.Baixar(operacaoReceber(99), edicaoReceber(QStringLiteral("70")), false); }),
              QStringLiteral("Título a receber 99 não encontrado."));
    // A failing complementary insert undoes the receipt.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_COMPLEMENTAR FOR FIN_CTARECEBER BEFORE INSERT AS BEGIN"
                            " IF (NEW.COMPLEMENTAR = 'SIM') THEN EXCEPTION ZAVO_ERRO 'falha de teste'; END"));
    // The trigger fires only on the complementary insert, after the receipt of 60 was written, so
    // everything being back to open shows that both ran in one transaction.
    EXPECT_TRUE(tentar([&] { baixa.Baixar(operacaoReceber(11), edicaoReceber(QStringLiteral("60")), true); })
                    .startsWith(QStringLiteral("falha: ")));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, QUITADO, VALOR_PAGO FROM FIN_CTARECEBER ORDER BY CODIGO")),
              (QStringList{QStringLiteral("10|SIM|0"), QStringLiteral("11|NAO|0")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringLiteral("0"));
}

} // namespace
