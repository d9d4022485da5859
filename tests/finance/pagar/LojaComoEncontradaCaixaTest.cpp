// Money leaving the register as a new shop finds it: a payable paid from a drawer that holds
// 20,00 asks first whether to leave the cash at -54,10 (No writes nothing, Yes pays); a
// withdrawal of more cash than the drawer holds is refused with the same figures and writes
// nothing, one within it is made.

#include <gtest/gtest.h>

#include "core/caixa/TSaldoCaixa.h"
#include "finance/cofre/TPostagemMovimentacao.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "platform/money/Errors.h"
#include "tests/finance/pagar/ContasPagarTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

class LojaComoEncontradaCaixa : public ContasPagarTeste
{
protected:
    // The texts shown since the last call, without the user's name in front.
    QStringList ditos()
    {
        QStringList r;
        for (const auto& m : tela.messages())
            r.append(m.text.section(QStringLiteral(", \r\n"), -1));
        // The messages are cleared so that the next call returns only the texts shown after this
        // one.
        tela.clear();
        return r;
    }
    // The register's cash balance as text with two decimals, e.g. "20,00" or "-54,10".
    QString dinheiro(int caixa) { return TSaldoCaixa::Dinheiro(dm.DBConexao, nullptr, caixa, 1).toText(2); }
};

TEST_F(LojaComoEncontradaCaixa, APaymentFromTheRegisterBelowZeroIsConfirmedFirst)
{
    fornecedor(5, QStringLiteral("ATACADO SUL LTDA"));
    caixa(1);
    // 20,00 in the drawer against a title of 74,10 leaves 20 - 74,10 = -54,10, the figure the
    // question shows.
    executar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 20 WHERE ID = 1"));
    titulo(10, 5, QStringLiteral("DUP-77/1"), QStringLiteral("74,10"));
    TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 1, 1, terminal);
    // ASSERT stops here, because nothing that follows makes sense if the title did not open.
    ASSERT_TRUE(l.Abrir(10));
    l.IniciarBaixa();
    // Starts at the amount due.
    EXPECT_EQ(l.VALOR_PAGO, QStringLiteral("74,10"));
    const QString pergunta = QStringLiteral("O dinheiro do caixa ficará NEGATIVO!\r\n\r\nSaldo em dinheiro: R$ 20,00\r\n"
                                            "Pagamento do título DUP-77/1: R$ 74,10\r\nSaldo final: R$ -54,10\r\n\r\n"
                                            "Deseja continuar mesmo assim?");
    TCampoBaixa foco = TCampoBaixa::Nenhum;
    // Answers are used in order: Yes to "baixar esta parcela", then No to the negative-cash
    // question.
    tela.answer(true);
    tela.answer(false);
    EXPECT_FALSE(l.Baixar(foco));
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Deseja baixar esta parcela?"), pergunta}));
    // The refusal puts the focus on the amount paid and writes nothing, so the title stays open
    // and the drawer keeps 20,00.
    EXPECT_EQ(foco, TCampoBaixa::ValorPago);
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR")), QStringList{QStringLiteral("NAO")});
    EXPECT_EQ(dinheiro(1), QStringLiteral("20,00"));

    // With both questions answered Yes, the title is settled and the drawer goes to -54,10.
    tela.answer(true);
    tela.answer(true);
    EXPECT_TRUE(l.Baixar(foco));
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Deseja baixar esta parcela?"), pergunta,
                                    QStringLiteral("Baixa realizada com sucesso!")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR")), QStringList{QStringLiteral("SIM")});
    EXPECT_EQ(dinheiro(1), QStringLiteral("-54,10"));
}

TEST_F(LojaComoEncontradaCaixa, AWithdrawalOfMoreCashThanTheDrawerHoldsIsRefused)
{
    caixa(2);
    executar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 30 WHERE ID = 2"));
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, DATA_ABRE, SALDO_FINAL, VALOR_DINHEIRO) "
                            "VALUES (7, 1, 'ABERTO', '2025-07-01', 0, 0)"));
    TDadosMovimentacao d;
    d.TipoOrigem = TTipoOrigem::toCaixa;
    d.IdOrigem = 2;
    d.Destino = {TTipoOrigem::toCofre, 7, QStringLiteral("Cofre #7")};
    d.IdEmpresa = 1;
    d.IdUsuario = 1;
    // A withdrawal of 50 in cash from a drawer holding 30 would leave -20,00, so the posting
    // throws PlatformError and its message is captured.
    d.Sangria = true;
    d.Valor = Currency::fromText(QStringLiteral("50"));
    d.Especie = QStringLiteral("DINHEIRO");
    d.Data = QDate(2025, 7, 31);
    d.Documento = QStringLiteral("S1");
    d.Historico = QStringLiteral("SANGRIA DE CAIXA #2 PARA Cofre #7");
    QString recusa;
    try {
        TPostagemMovimentacao(dm.DBConexao).Executar(d);
    } catch (const PlatformError& e) {
        recusa = e.mensagem();
    }
    EXPECT_EQ(recusa, QStringLiteral("O dinheiro do caixa ficará NEGATIVO!\r\n\r\nSaldo em dinheiro: R$ 30,00\r\n"
                                     "Valor retirado: R$ 50,00\r\nSaldo final: R$ -20,00\r\n\r\n"
                                     "Não é possível retirar do caixa mais dinheiro do que há nele."));
    // Neither the register nor the cofre got a movement from the refused withdrawal.
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = 2")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO")), QStringList{QStringLiteral("0")});

    // Withdrawing exactly the 30 held is allowed and leaves the drawer at 0,00.
    d.Valor = Currency::fromText(QStringLiteral("30"));
    TPostagemMovimentacao(dm.DBConexao).Executar(d);
    EXPECT_EQ(dinheiro(2), QStringLiteral("0,00"));
}

} // namespace
