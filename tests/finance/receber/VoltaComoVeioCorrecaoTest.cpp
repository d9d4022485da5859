// The counter's down payments older versions left with a fraction of a cent and no amount
// received (VIEW_ENTRADAS_SEM_VALOR_PAGO), in the receivables window: the notice over the lists
// names them, and F9 ("Corrigir Entradas"), once the question is answered Yes, gives each its
// value to the cent (NBR 5891) as value and amount received, dated by its sale once the sale's
// money stands in a register; no money moves, the statement counts it, the notice goes. Answered
// No, nothing changes.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/receber/TFrmContaReceber.h"
#include "tests/finance/receber/ContasReceberTeste.h"

namespace {

// The down payment as the older version left it, and what F9 makes of it.
struct CasoCorrecao
{
    const char* nome;
    const char* valor;
    // The sale's store-credit posting in the register: none (its money waits), in force, or
    // reversed since.
    enum { Nenhum, EmVigor, Estornado } movimento;
    bool sim;
    const char* centavos;  // the value to the cent, as the question shows it
    const char* depois;    // "VALOR|VALOR_PAGO|QUITADO|DATA_PAGTO or -" as stored
};

void PrintTo(const CasoCorrecao& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioCorrecao : public ContasReceberTeste, public testing::WithParamInterface<CasoCorrecao>
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        cliente(9, QStringLiteral("MARIA"));
        caixa(1);
    }
    // Sale 64 of 300 on store credit concluded at the counter, its down payment 64/001 of `valor`
    // written settled as the older versions wrote it and its other instalment open.
    void venda(const CasoCorrecao& c)
    {
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO, TIPO_NF,"
                                " NFE_SITUACAOCODIGO, EMISSAO, TOTAL_NF, ID_CAIXA) VALUES (64, 1, 'ABERTO', 'SAIDA', 'NAO',"
                                " 'PDV', 'A', '2025-07-03', 300, 1)"));
        const Currency entrada = Currency::fromText(QString::fromLatin1(c.valor));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, CLIENTE, DOCUMENTO, PARCELA, VALOR,"
                                " QUITADO, VALOR_PAGO, DATA, VENCIMENTO) VALUES (641, 1, 64, 9, '64/001', 1, :V, 'SIM', 0,"
                                " '2025-07-03', '2025-07-03')"),
                 {{"V", QVariant::fromValue(entrada)}});
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, IDVENDA, CLIENTE, DOCUMENTO, PARCELA, VALOR,"
                                " QUITADO, VALOR_SALDO, DATA, VENCIMENTO) VALUES (642, 1, 64, 9, '64/002', 2, :V, 'NAO', :V,"
                                " '2025-07-03', '2025-08-03')"),
                 {{"V", QVariant::fromValue(Currency(300) - entrada)}});
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'FATURADO' WHERE CODIGO = 64"));
        if (c.movimento != CasoCorrecao::Nenhum)
            executar(QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, ID_VENDA, DOCUMENTO, TIPO_MOVIMENTO,"
                                    " ESPECIE, DC, VLR_CREDITO, VLR_DEBITO, ESTORNADO, STATUS_MOVIMENTO) VALUES (1, 1, 64,"
                                    " '64', 'A PRAZO', 'PRAZO', 'CREDITO', 300, 0, :E, 'ATIVO')"),
                     {{"E", c.movimento == CasoCorrecao::Estornado ? QStringLiteral("SIM") : QStringLiteral("NAO")}});
    }
};

TEST_P(VoltaComoVeioCorrecao, F9GivesTheDownPaymentItsValueToTheCentAsReceivedMovingNoMoney)
{
    const CasoCorrecao& c = GetParam();
    venda(c);
    const QString titulo = QStringLiteral("SELECT VALOR || '|' || VALOR_PAGO || '|' || TRIM(QUITADO) || '|' ||"
                                          " COALESCE(CAST(DATA_PAGTO AS VARCHAR(10)), '-') FROM FIN_CTARECEBER"
                                          " WHERE CODIGO = 641");
    const QString movimentos = QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) || '|' ||"
                                              " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE");
    const QString antesTitulo = valor(titulo);
    const QString antesMovimentos = valor(movimentos);
    const QString valorTexto = Currency::fromText(QString::fromLatin1(c.valor)).toText(4);

    QPointer<TFrmContaReceber> j = qobject_cast<TFrmContaReceber*>(CriarFrmContaReceber(nullptr));
    ASSERT_TRUE(j);
    j->show();
    QApplication::setActiveWindow(j);
    j->activateWindow();
    // The notice, before any customer is chosen, names the down payment and the key.
    ASSERT_TRUE(j->lblEntradasSemValorPago->isVisibleTo(j));
    EXPECT_EQ(j->lblEntradasSemValorPago->text(),
              QStringLiteral("Entradas do balcão sem valor recebido, por terem fração de centavo (nenhum total as "
                             "conta): 64/001 (R$ %1). Tecle F9 | Corrigir Entradas: cada uma fica com o valor ao "
                             "centavo, recebida; nenhum dinheiro é movido.")
                  .arg(valorTexto));
    EXPECT_TRUE(j->btnCorrigirEntradas->isVisibleTo(j));
    EXPECT_EQ(j->btnCorrigirEntradas->text(), QStringLiteral("F9 | Corrigir Entradas"));

    tela.answer(c.sim);
    QTest::keyClick(j, Qt::Key_F9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(textos().contains(
        QStringLiteral("Corrigir as entradas do balcão sem valor recebido?\r\n64/001 (venda 64): R$ %1 passa a R$ %2, "
                       "recebida.\r\nNenhum dinheiro é movido: o que o caixa recebeu já está no lançamento da venda.")
            .arg(valorTexto, QString::fromLatin1(c.centavos))))
        << textos().join(u'#').toStdString();
    if (!c.sim) {
        EXPECT_EQ(valor(titulo), antesTitulo);
        EXPECT_TRUE(j->lblEntradasSemValorPago->isVisibleTo(j));
        delete j.data();
        return;
    }
    EXPECT_EQ(textos().last(), QStringLiteral("1 entrada corrigida."));
    EXPECT_EQ(valor(titulo), QString::fromLatin1(c.depois));
    // No money moved; the notice and its key are gone; the statement counts it received.
    EXPECT_EQ(valor(movimentos), antesMovimentos);
    EXPECT_FALSE(j->lblEntradasSemValorPago->isVisibleTo(j));
    EXPECT_FALSE(j->btnCorrigirEntradas->isVisibleTo(j));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_ENTRADAS_SEM_VALOR_PAGO")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR_A_RECEBER || '|' || VALOR_PAGO FROM VIEW_FIN_CTARECEBER WHERE CODIGO = 641")),
              QString::fromLatin1(c.depois).section(u'|', 0, 1));
    // F9 again: the key is off, nothing left to correct.
    EXPECT_FALSE(j->acCorrigirEntradas->isEnabled());
    QTest::keyClick(j, Qt::Key_F9);
    QCoreApplication::processEvents();
    EXPECT_EQ(valor(titulo), QString::fromLatin1(c.depois));
    delete j.data();
}

INSTANTIATE_TEST_SUITE_P(
    Entradas, VoltaComoVeioCorrecao,
    testing::Values(
        // 100,005: exactly half a cent after an even cent: 100,00 (NBR 5891).
        CasoCorrecao{"HalfACentAfterAnEvenCent", "100,005", CasoCorrecao::EmVigor, true, "100,00",
                     "100.0000|100.0000|SIM|2025-07-03"},
        // 10,015: half a cent after an odd cent: 10,02.
        CasoCorrecao{"HalfACentAfterAnOddCent", "10,015", CasoCorrecao::EmVigor, true, "10,02",
                     "10.0200|10.0200|SIM|2025-07-03"},
        // 33,3351: more than half: 33,34.
        CasoCorrecao{"MoreThanHalfACent", "33,3351", CasoCorrecao::EmVigor, true, "33,34",
                     "33.3400|33.3400|SIM|2025-07-03"},
        // 33,3333: less than half: 33,33; its sale's money still waits for a register: the posting
        // dates it.
        CasoCorrecao{"ItsSaleMoneyWaits", "33,3333", CasoCorrecao::Nenhum, true, "33,33", "33.3300|33.3300|SIM|-"},
        CasoCorrecao{"ItsSaleMovementReversed", "33,3333", CasoCorrecao::Estornado, true, "33,33",
                     "33.3300|33.3300|SIM|-"},
        CasoCorrecao{"AnsweredNo", "33,3333", CasoCorrecao::EmVigor, false, "33,33", ""}),
    [](const testing::TestParamInfo<CasoCorrecao>& p) { return std::string(p.param.nome); });

} // namespace
