// A payable's or receivable's settlement into a bank account moves money of the title's company
// only: the settlement procedures refuse another company's account, and nothing is written.

#include <memory>

#include <gtest/gtest.h>

#include "finance/pagar/TBaixaContaPagar.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"

namespace {

// Each case settles title 10 of company 1, as a payable or a receivable, onto account 1 of company
// 1 or account 2 of company 2. The fixture adds company 2 and both accounts, then inserts title 10
// into both the payables and the receivables tables, so the pagar flag alone picks the table and
// the settlement class. A refusal arrives as an exception whose text must contain the case's
// message. Either way, the title's state, the movement count and both balances are then checked.
struct CasoConta
{
    const char* nome;
    bool pagar;
    // The account on the title: 1 is company 1's, 2 company 2's.
    int conta;
    // "" when it settles; else the refusal the database gives.
    const char* recusa;
    // Balances of accounts 1 and 2 afterwards.
    const char* saldo1;
    const char* saldo2;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const CasoConta& c, std::ostream* os)
{
    *os << c.nome;
}

class SaldosFinanceirosConta : public MovimentosBancarios, public ::testing::WithParamInterface<CasoConta>
{
protected:
    void SetUp() override
    {
        MovimentosBancarios::SetUp();
        inserirEmpresa(2, QStringLiteral("FILIAL"), QStringLiteral("11444777000161"));
        conta(1, QStringLiteral("LOJA"), QStringLiteral("500"));
        conta(2, QStringLiteral("FILIAL"), QStringLiteral("300"), QStringLiteral("SIM"), 2);
        // Title 10 of company 1, 80,00, in each table.
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " QUITADO, TIPO) VALUES (10, 1, 0, '2025-07-01', '2025-08-01', 'P-10', 80, 'NAO', 'PAGAR')"));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                " QUITADO, TIPO, ESPECIE) VALUES (10, 1, 0, '2025-07-01', '2025-08-01', 'R-10', 80, 'NAO',"
                                " 'RECEBER', 'CREDITOLOJA')"));
    }
};

TEST_P(SaldosFinanceirosConta, TheSettlementsAccountBelongsToTheTitlesCompany)
{
    const CasoConta& c = GetParam();
    // Held through the TBaixaTitulo base, so one Baixar call serves both kinds of title.
    std::unique_ptr<TBaixaTitulo> baixa;
    if (c.pagar)
        baixa = std::make_unique<TBaixaContaPagar>(dm.DBConexao);
    else
        baixa = std::make_unique<TBaixaContaReceber>(dm.DBConexao);
    TOperacaoBaixa op;
    op.CODIGO = 10;
    op.EMPRESA = 1;
    op.ID_USUARIO = 1;
    op.CAIXA_BANCO = 1;
    op.TERMINAL = QStringLiteral("CX01");
    TEdicaoBaixa e;
    e.VALOR_PAGO = Currency(80);
    e.DATA_PAGTO = QDate(2025, 7, 31);
    e.BANCO_CAIXA = QStringLiteral("BANCO");
    // The operation stays on company 1, so only this value decides whether the account matches the
    // title's company.
    e.CONTA_CREDITO = c.conta;

    const QString tabela = c.pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    QString erro;
    // Catching here lets both outcomes reach the same checks below instead of ending the test at
    // the throw.
    try {
        baixa->Baixar(op, e, false);
    } catch (const std::exception& ex) {
        erro = QString::fromUtf8(ex.what());
    }
    if (*c.recusa == '\0') {
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM %1 WHERE CODIGO = 10").arg(tabela)), QStringLiteral("SIM"));
        EXPECT_EQ(quantidadeMovimentos(), 1);
    } else {
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.recusa))) << erro.toStdString();
        // On refusal the title must stay open with nothing paid; COALESCE turns a null paid amount
        // into 0 so the row compares as text.
        EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO || '|' || COALESCE(VALOR_PAGO, 0) FROM %1 WHERE CODIGO = 10").arg(tabela)),
                  QStringLiteral("NAO|0.0000"));
        EXPECT_EQ(quantidadeMovimentos(), 0);
    }
    // Account 1 starts at 500: a payable of 80 leaves 420, a receivable 580. Account 2 keeps 300
    // in every case.
    EXPECT_EQ(saldo(1), QString::fromLatin1(c.saldo1));
    EXPECT_EQ(saldo(2), QString::fromLatin1(c.saldo2));
    EXPECT_EQ(diferenca(1), QStringLiteral("0"));
    EXPECT_EQ(diferenca(2), QStringLiteral("0"));
}

// The name lambda gives each instance its nome, which gtest requires to be only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Baixas, SaldosFinanceirosConta,
    ::testing::Values(CasoConta{"PagarNaPropriaConta", true, 1, "", "420", "300"},
                      CasoConta{"PagarNaContaDaFilial", true, 2, "A conta corrente 2 não pertence à empresa 1.", "500", "300"},
                      CasoConta{"ReceberNaPropriaConta", false, 1, "", "580", "300"},
                      CasoConta{"ReceberNaContaDaFilial", false, 2, "A conta corrente 2 não pertence à empresa 1.", "500",
                                "300"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
