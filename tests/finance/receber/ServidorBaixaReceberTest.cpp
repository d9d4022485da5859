// The receivable's receipt on the shop's Firebird server: a receipt killed with SIGKILL just
// before its commit leaves the title open with no movement and no complementary title, and two
// terminals receiving one instalment at once bring its money in once.

#include "finance/receber/TBaixaContaReceber.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/ProgramaDriver.h"

namespace {

using Acao = std::function<void(TBaixaContaReceber&)>;

class ServidorBaixaReceber : public ServidorFinanceiro
{
protected:
    void SetUp() override
    {
        prepararBanco(QStringLiteral("receber"));
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME) VALUES (7, 1, 'MARIA')"));
        caixaEConta();
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, NOTAFISCAL,"
                                " VALOR, QUITADO) VALUES (10, 1, 7, '2025-07-01', 'DUP-1', 'NF10', 100, 'NAO')"));
    }
    // The money the title's document brought in: registers and accounts together.
    QString entrada()
    {
        return valor(QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = 'CTARECEBER:10')"
            " + (SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO"
            " WHERE DOCUMENTO = 'CTARECEBER:10') FROM RDB$DATABASE"));
    }
};

TEST_F(ServidorBaixaReceber, KilledReceiptLeavesTheTitleOpen)
{
    const QString estado = QStringLiteral(
        "SELECT LIST(CODIGO || ':' || QUITADO) || '/' || (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) FROM FIN_CTARECEBER");
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    const QStringList args{QStringLiteral("baixa-receber"), QStringLiteral("10"), QStringLiteral("caixa"),
                           QStringLiteral("60"), QStringLiteral("--complementar")};
    {
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar"))) << driver.erros().toStdString();
        driver.matar();
    }
    EXPECT_EQ(valor(estado), QStringLiteral("10:NAO/0"));
    {
        ProgramaDriver driver(programa, *FParams, args);
        EXPECT_EQ(driver.terminar().value(0), QStringLiteral("BAIXADO")) << driver.erros().toStdString();
    }
    const QString titulo = QStringLiteral("SELECT DOCUMENTO || ':' || QUITADO || ':' || CAST(VALOR AS INTEGER)"
                                          " FROM FIN_CTARECEBER WHERE COMPLEMENTAR = '%1'");
    EXPECT_EQ(valor(titulo.arg(QStringLiteral("NAO"))), QStringLiteral("DUP-1:SIM:100"));
    EXPECT_EQ(valor(titulo.arg(QStringLiteral("SIM"))), QStringLiteral("DUP-1-(P):NAO:40"));
    EXPECT_EQ(entrada(), QStringLiteral("60"));
}

// Receipt of title 10 in full into register 1 (0) or the bank account (1).
Acao receberTitulo(int caixaBanco)
{
    return [caixaBanco](TBaixaContaReceber& p) {
        TOperacaoBaixa op;
        op.CODIGO = 10;
        op.EMPRESA = 1;
        op.ID_USUARIO = 1;
        op.PAR_CAIXAID = 1;
        op.CAIXA_BANCO = caixaBanco;
        op.TERMINAL = QStringLiteral("CX01");
        TEdicaoBaixa e;
        e.VALOR_PAGO = Currency(100);
        e.DATA_PAGTO = QDate(2025, 7, 31);
        e.BANCO_CAIXA = caixaBanco == 1 ? QStringLiteral("BANCO") : QStringLiteral("CAIXA");
        if (caixaBanco == 1)
            e.CONTA_CREDITO = 1;
        p.Baixar(op, e, false);
    };
}

// The two orders of one race: the second waits on the title the first holds and, once it is
// let go, finds it settled; or the first holds it past the second's wait, and the second is told
// the title is in use. Either way the money comes in once.
struct OrdemBaixa
{
    const char* nome;
    bool retido; // the first held past the second's wait: the second is told the title is in use
};

class ServidorBaixaReceberOrdem : public ServidorBaixaReceber, public ::testing::WithParamInterface<OrdemBaixa>
{
};

TEST_P(ServidorBaixaReceberOrdem, TwoTerminalsReceivingOneInstalmentBringItInOnce)
{
    const OrdemBaixa& ordem = GetParam();
    for (const int caixaBanco : {0, 1}) {
        SCOPED_TRACE(caixaBanco);
        if (caixaBanco == 1) {
            executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO"));
            executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'NAO'"));
        }
        const Acao receber = receberTitulo(caixaBanco);
        const auto [a, b] = ordem.retido ? retidoAlemDaEspera<TBaixaContaReceber>(receber, receber)
                                         : aoMesmoTempo<TBaixaContaReceber>(receber, receber);
        EXPECT_EQ(a, QStringLiteral("OK"));
        EXPECT_EQ(b, ordem.retido ? TBaixaContaReceber::MensagemTituloEmUso : QStringLiteral("Documento já foi baixado"));
        EXPECT_EQ(entrada(), QStringLiteral("100"));
        EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) + (SELECT COUNT(*)"
                                       " FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE")),
                  QStringLiteral("1"));
    }
    EXPECT_EQ(diferencaConta(), QStringLiteral("0,00"));
}

INSTANTIATE_TEST_SUITE_P(Ordens, ServidorBaixaReceberOrdem,
                         ::testing::Values(OrdemBaixa{"EsperaEAchaBaixado", false},
                                           OrdemBaixa{"RetidoAlemDaEspera", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
