// A month of titles worked through the finance windows as the shop works them: payables and
// receivables settled in parts, their remainders settled, a receipt reversed and received again,
// all in cash at the operator's register. The income statement, the receivables statement and
// the cash book's financial summary each give the figures added up by hand from the movements:
// every remainder keeps its title's account, and no amount counts twice or after its reversal.

#include <gtest/gtest.h>

#include "finance/caixa/TFrmCaixaLogica.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

class FinancasEmCentavosMes : public FinancasEmCentavos
{
protected:
    // July 2025: the register opened and every title entered on the 1st, each paid on the date
    // given.
    void trabalharJulho()
    {
        relogio.set(QDateTime(QDate(2025, 7, 1), QTime(9, 0)));
        ASSERT_GT(abrirTurno(QStringLiteral("500,00")), 0);

        // A commission of 100,00 (entry 283) paid 60,00, its remainder of 40,00 paid later.
        pagar = lancarPagar(QStringLiteral("CM-1"), QStringLiteral("100,00"), 283);
        ASSERT_TRUE(baixarPagar(pagar, {.pago = QStringLiteral("60,00"), .data = QDate(2025, 7, 10), .complementar = true}))
            << ultimaMensagem().toStdString();
        restoPagar = complementarDe(QStringLiteral("FIN_CTAPAGAR"), pagar);
        ASSERT_GT(restoPagar, 0);
        ASSERT_TRUE(baixarPagar(restoPagar, {.pago = QStringLiteral("40,00"), .data = QDate(2025, 7, 20)}));
        // Interest of 33,33 (entry 330) paid with 2 % on it: 0,6666 is 0,67, 34,00 paid.
        const int juros = lancarPagar(QStringLiteral("JR-1"), QStringLiteral("33,33"), 330);
        ASSERT_TRUE(baixarPagar(juros, {.pago = {}, .data = QDate(2025, 7, 25), .juros = QStringLiteral("2"), .calcular = true}));

        // Received by hand (entry 335): 100,00 in 60,00 and its remainder of 40,00.
        receber = lancarReceber(QStringLiteral("RC-1"), QStringLiteral("100,00"), 335);
        ASSERT_TRUE(baixarReceber(receber, {.pago = QStringLiteral("60,00"), .data = QDate(2025, 7, 12), .complementar = true}));
        restoReceber = complementarDe(QStringLiteral("FIN_CTARECEBER"), receber);
        ASSERT_GT(restoReceber, 0);
        ASSERT_TRUE(baixarReceber(restoReceber, {.pago = QStringLiteral("40,00"), .data = QDate(2025, 7, 22)}));
        // A fine of 50,00 (entry 333) received, reversed and received again.
        const int multa = lancarReceber(QStringLiteral("RC-2"), QStringLiteral("50,00"), 333);
        ASSERT_TRUE(baixarReceber(multa, {.pago = QStringLiteral("50,00"), .data = QDate(2025, 7, 15)}));
        ASSERT_TRUE(estornarReceber(multa));
        ASSERT_TRUE(baixarReceber(multa, {.pago = QStringLiteral("50,00"), .data = QDate(2025, 7, 28)}));
        // 80,00 (entry 335) received 30,00; its remainder of 50,00 stays open.
        const int parcial = lancarReceber(QStringLiteral("RC-3"), QStringLiteral("80,00"), 335);
        ASSERT_TRUE(baixarReceber(parcial, {.pago = QStringLiteral("30,00"), .data = QDate(2025, 7, 29), .complementar = true}));
    }

    int pagar = 0;
    int restoPagar = 0;
    int receber = 0;
    int restoReceber = 0;
};

TEST_F(FinancasEmCentavosMes, StatementsEqualTheHandTotalsOfTheMovements)
{
    trabalharJulho();
    if (HasFatalFailure())
        return;

    // Each remainder carries its title's entry and classification.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_PLANO_CONTA, PLANO_CONTAS, QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"),
                     {{"C", restoPagar}}),
              QStringList{QStringLiteral("283|2.1.02|SIM")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_PLANO_CONTA, PLANO_CONTAS, QUITADO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                     {{"C", restoReceber}}),
              QStringList{QStringLiteral("335|1.2.01|SIM")});

    // The income statement of July. By hand: commissions 60 + 40 = 100,00; financial income
    // 60 + 40 (title RC-1 and its remainder) + 50 (RC-2, received once in force) + 30 (RC-3) =
    // 180,00; interest paid 33,33 + 0,67 = 34,00; result 180 - 100 - 34 = 46,00.
    TFrmDemonstrativosLogica dre(dm.DBConexao);
    dre.DataInicio = QDate(2025, 7, 1);
    dre.DataFim = QDate(2025, 7, 31);
    dre.Empresa = 1;
    ASSERT_TRUE(dre.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE)) << ultimaMensagem().toStdString();
    QStringList linhasDre;
    for (const TLinhaDRE& l : dre.LinhasDRE())
        linhasDre << QStringLiteral("%1|%2").arg(l.Codigo).arg(l.Valor.toText(2));
    EXPECT_EQ(linhasDre, (QStringList{QStringLiteral("1|0,00"), QStringLiteral("2|0,00"), QStringLiteral("3|0,00"),
                                      QStringLiteral("4|0,00"), QStringLiteral("5|0,00"), QStringLiteral("6|-100,00"),
                                      QStringLiteral("7|180,00"), QStringLiteral("8|-34,00"), QStringLiteral("9|46,00")}));

    // The receivables statement of the month by issue date. By hand: received 60 + 40 + 50 + 30
    // = 180,00; owed the open remainder of 50,00; accounted for 230,00 = 180,00 + 50,00.
    TFiltrosRelReceber f;
    f.DataIni = QDate(2025, 7, 1);
    f.DataFim = QDate(2025, 7, 31);
    f.AgruparIndex = 1;
    f.OrdemDados = OrdemDadosReceber(1);
    QueryModel extrato(dm.DBConexao);
    extrato.setQuery(SqlRelatorioReceber(f, TTipoRelReceber::Extrato));
    VincularRelatorioReceber(extrato, f, 1);
    extrato.refresh();
    const TTotaisRelReceber t = TotaisRelReceber(extrato);
    EXPECT_EQ(t.AReceber.toText(2), QStringLiteral("230,00"));
    EXPECT_EQ(t.Pago.toText(2), QStringLiteral("180,00"));
    EXPECT_EQ(t.Saldo.toText(2), QStringLiteral("50,00"));
    // The column printed under "Vlr Parcela" adds up to "A Receber".
    Currency parcelas;
    for (int i = 0; i < extrato.rowCount(); ++i)
        parcelas += extrato.field(i, QStringLiteral("VALOR_A_RECEBER")).asCurrency();
    EXPECT_EQ(parcelas, t.AReceber);

    // The cash book's summary of the register. By hand: the opening float 500,00; five receipts
    // 60 + 40 + 50 + 50 + 30 = 230,00 and, on a line of its own, the reversal -50,00; the three
    // payments 60 + 40 + 34 = 134,00 on theirs; TOTAL 546,00, the drawer's money.
    TFrmCaixaLogica livro(dm.DBConexao);
    livro.FormCreate();
    livro.FormShow();
    livro.Caixa = FCaixa;
    livro.AtualizarValoresCaixa();
    const QStringList resumo = livro.GerarResumoFinanceiro(QDateTime(QDate(2025, 7, 31), QTime(18, 0)));
    QStringList naoFiscais;
    for (const QString& l : resumo)
        if (l.startsWith(u"Reforço") || l.startsWith(u"Sangria") || l.startsWith(u"Recebimento") ||
            l.startsWith(u"Estorno") || l.startsWith(u"Pagamento") || l.startsWith(u"TOTAL") || l.startsWith(u"Dinheiro"))
            naoFiscais << l.simplified();
    EXPECT_EQ(naoFiscais, (QStringList{QStringLiteral("Reforço 0001 500,00"), QStringLiteral("Sangria 0000 0,00"),
                                       QStringLiteral("Recebimento 0005 230,00"),
                                       QStringLiteral("Estorno de Recebimento 0001 -50,00"),
                                       QStringLiteral("Pagamento 0003 -134,00"), QStringLiteral("Estorno de Pagamento 0000 0,00"),
                                       QStringLiteral("TOTAL 546,00"),
                                       QStringLiteral("Dinheiro 546,00"), QStringLiteral("TOTAL DA GAVETA 546,00")}));
    EXPECT_EQ(livro.Totais().VLR_DINHEIRO.toText(2), QStringLiteral("546,00"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VLR_DEBITO) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C"
                                           " AND TIPO_MOVIMENTO = 'PAGAMENTO'"),
                            {{"C", FCaixa}})
                  .toText(2),
              QStringLiteral("134,00"));
}

} // namespace
