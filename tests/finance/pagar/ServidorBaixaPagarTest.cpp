// The payable's settlement on the shop's Firebird server: a settlement killed with SIGKILL just
// before its commit leaves the title open with no movement and no remainder, two terminals
// settling one title at once move its money once, and a reversal racing a second settlement
// leaves the title settled or open with the money to match.

#include "finance/pagar/TBaixaContaPagar.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/ProgramaDriver.h"

namespace {

using Acao = std::function<void(TBaixaContaPagar&)>;

class ServidorBaixaPagar : public ServidorFinanceiro
{
protected:
    void SetUp() override
    {
        prepararBanco(QStringLiteral("pagar"));
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CAD_FORNECEDOR (CODIGO, EMPRESA, NOME) VALUES (5, 1, 'ATACADO')"));
        caixaEConta();
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, NOTAFISCAL,"
                                " VALOR, QUITADO) VALUES (10, 1, 5, '2025-07-01', 'DUP-1', 'NF10', 100, 'NAO')"));
    }
    static TOperacaoBaixaPagar operacao(int caixaBanco)
    {
        TOperacaoBaixaPagar op;
        op.CODIGO = 10;
        op.EMPRESA = 1;
        op.ID_USUARIO = 1;
        op.PAR_CAIXAID = 1;
        op.CAIXA_BANCO = caixaBanco;
        op.TERMINAL = QStringLiteral("CX01");
        return op;
    }
    static TEdicaoBaixaPagar edicao(int caixaBanco)
    {
        TEdicaoBaixaPagar e;
        e.VALOR_PAGO = Currency(100);
        e.DATA_PAGTO = QDate(2025, 7, 31);
        e.BANCO_CAIXA = caixaBanco == 1 ? QStringLiteral("BANCO") : QStringLiteral("CAIXA");
        if (caixaBanco == 1)
            e.CONTA_CREDITO = 1;
        return e;
    }
    std::pair<QString, QString> aoMesmoTempo(const Acao& primeiro, const Acao& segundo)
    {
        return ServidorFinanceiro::aoMesmoTempo<TBaixaContaPagar>(primeiro, segundo);
    }
    // The money the title's document moved: registers and accounts together.
    QString liquido()
    {
        return valor(QStringLiteral(
            "SELECT (SELECT COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = 'CTAPAGAR:10')"
            " + (SELECT COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) FROM CONTA_CORRENTE_MOVIMENTO"
            " WHERE DOCUMENTO = 'CTAPAGAR:10') FROM RDB$DATABASE"));
    }
};

TEST_F(ServidorBaixaPagar, KilledSettlementLeavesTheTitleOpen)
{
    const QString estado = QStringLiteral(
        "SELECT LIST(CODIGO || ':' || QUITADO) || '/' || (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) FROM FIN_CTAPAGAR");
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    const QStringList args{QStringLiteral("baixa-pagar"), QStringLiteral("10"), QStringLiteral("caixa"),
                           QStringLiteral("60"), QStringLiteral("--complementar")};
    {
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar"))) << driver.erros().toStdString();
        EXPECT_EQ(valor(estado), QStringLiteral("10:NAO/0"));
        driver.matar();
    }
    EXPECT_EQ(valor(estado), QStringLiteral("10:NAO/0"));
    {
        ProgramaDriver driver(programa, *FParams, args);
        EXPECT_EQ(driver.terminar().value(0), QStringLiteral("BAIXADO")) << driver.erros().toStdString();
    }
    const QString titulo = QStringLiteral("SELECT DOCUMENTO || ':' || QUITADO || ':' || CAST(VALOR AS INTEGER)"
                                          " FROM FIN_CTAPAGAR WHERE COMPLEMENTAR = '%1'");
    EXPECT_EQ(valor(titulo.arg(QStringLiteral("NAO"))), QStringLiteral("DUP-1:SIM:100"));
    EXPECT_EQ(valor(titulo.arg(QStringLiteral("SIM"))), QStringLiteral("DUP-1-[P]:NAO:40"));
    EXPECT_EQ(liquido(), QStringLiteral("60"));
}

// The two orders of one race: the second waits on the title the first holds and, once it is
// let go, finds it settled; or the first holds it past the second's wait, and the second is told
// the title is in use. Either way the money moves once.
struct OrdemBaixa
{
    const char* nome;
    bool retido; // the first held past the second's wait: the second is told the title is in use
};

class ServidorBaixaPagarOrdem : public ServidorBaixaPagar, public ::testing::WithParamInterface<OrdemBaixa>
{
};

TEST_P(ServidorBaixaPagarOrdem, TwoTerminalsSettlingOneTitleMoveItsMoneyOnce)
{
    const OrdemBaixa& ordem = GetParam();
    for (const int caixaBanco : {0, 1}) {
        SCOPED_TRACE(caixaBanco);
        if (caixaBanco == 1) {
            executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO"));
            executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET QUITADO = 'NAO'"));
        }
        const Acao baixar = [caixaBanco](TBaixaContaPagar& p) {
            p.Baixar(operacao(caixaBanco), edicao(caixaBanco), false);
        };
        const auto [a, b] = ordem.retido ? retidoAlemDaEspera<TBaixaContaPagar>(baixar, baixar) : aoMesmoTempo(baixar, baixar);
        EXPECT_EQ(a, QStringLiteral("OK"));
        EXPECT_EQ(b, ordem.retido ? TBaixaContaPagar::MensagemTituloEmUso : QStringLiteral("Documento já foi baixado"));
        EXPECT_EQ(liquido(), QStringLiteral("100"));
        EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) + (SELECT COUNT(*)"
                                       " FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE")),
                  QStringLiteral("1"));
    }
    EXPECT_EQ(diferencaConta(), QStringLiteral("0,00"));
}

INSTANTIATE_TEST_SUITE_P(Ordens, ServidorBaixaPagarOrdem,
                         ::testing::Values(OrdemBaixa{"EsperaEAchaBaixado", false},
                                           OrdemBaixa{"RetidoAlemDaEspera", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ServidorBaixaPagar, ReversalRacingASecondSettlementLeavesOneState)
{
    for (const int caixaBanco : {0, 1}) {
        SCOPED_TRACE(caixaBanco);
        {
            Connection c;
            c.open(*FParams);
            TBaixaContaPagar(c).Baixar(operacao(caixaBanco), edicao(caixaBanco), false);
            c.close();
        }
        const auto [a, b] = aoMesmoTempo(
            [caixaBanco](TBaixaContaPagar& p) { p.Estornar(operacao(caixaBanco)); },
            [caixaBanco](TBaixaContaPagar& p) { p.Baixar(operacao(caixaBanco), edicao(caixaBanco), false); });
        EXPECT_EQ(a, QStringLiteral("OK"));
        const QString quitado = valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = 10"));
        // The settlement waited on the title the reversal held, and settles the reopened title.
        EXPECT_EQ(b, QStringLiteral("OK"));
        EXPECT_EQ(quitado, QStringLiteral("SIM"));
        EXPECT_EQ(liquido(), QStringLiteral("100"));
        EXPECT_EQ(diferencaConta(), QStringLiteral("0,00"));
        // The next round starts from an open title.
        if (quitado == u"SIM") {
            Connection c;
            c.open(*FParams);
            TBaixaContaPagar(c).Estornar(operacao(caixaBanco));
            c.close();
        }
    }
}

} // namespace
