// Settlements whose interest, fines and discounts are rates that give fractions of a cent, made
// through the settlement windows as the shop makes them: every amount stored on the title and
// every movement of the register and the bank carries two decimals, rounded once by NBR 5891,
// and the register's closing counted to the cent finds no difference to justify.

#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

struct CasoCentavos
{
    const char* nome;
    const char* valor;
    const char* desconto;  // rates in per cent, as typed
    const char* juros;
    const char* multa;     // charges, as typed
    const char* cartorio;
    const char* boleto;
    // By hand, each rate's amount rounded once to cents (NBR 5891: a tail of exactly 5 to the
    // even cent): the discount, the interest, the charges and the amount paid.
    const char* descontoValor;
    const char* jurosValor;
    const char* despesas;
    const char* pago;
};

const CasoCentavos kCasos[] = {
    // 33,33 x 2 % = 0,6666.
    {"juros de dois por cento", "33,33", "", "2", "", "", "", "0,00", "0,67", "0,67", "34,00"},
    // 99,99 x 3 % = 2,9997.
    {"desconto de tres por cento", "99,99", "3", "", "", "", "", "3,00", "0,00", "0,00", "96,99"},
    // 10,01 x 2,5 % = 0,25025 and x 1,5 % = 0,15015, with a fine of 0,33.
    {"desconto juros e multa", "10,01", "2,5", "1,5", "0,33", "", "", "0,25", "0,15", "0,48", "10,24"},
    // 0,35 x 10 % = 0,035: the tie goes to the even cent, 0,04.
    {"empate vai ao par", "0,35", "10", "", "", "", "", "0,04", "0,00", "0,00", "0,31"},
    // 1.234,56 x 1,7 % = 20,98752 and x 0,333 % = 4,11108..., with every charge.
    {"todos os campos", "1.234,56", "1,7", "0,333", "12,34", "5,55", "1,01", "20,99", "4,11", "23,01", "1.236,58"},
};

class FinancasEmCentavosBaixas : public FinancasEmCentavos
{
protected:
    // The settlement columns of the title, "desconto|juros|despesas|pago", each also checked to
    // hold no fraction of a cent.
    QString colunas(const QString& tabela, int codigo)
    {
        const QStringList nomes{QStringLiteral("DESCONTOVALOR"), QStringLiteral("DESPESAS_JUROSVALOR"),
                                QStringLiteral("DESPESAS_TOTAL"), QStringLiteral("VALOR_PAGO")};
        QStringList r;
        for (const QString& n : nomes) {
            const Currency v = valorDinheiro(QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = :C").arg(n, tabela),
                                             {{"C", codigo}});
            EXPECT_EQ(v.raw() % 100, 0) << n.toStdString() << " " << v.toText(4).toStdString();
            r << v.toText(2);
        }
        return r.join(u'|');
    }
    // Every amount a register or bank movement of the title's document carries, in cents.
    void movimentosEmCentavos(const QString& documento)
    {
        for (const char* sql : {"SELECT VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = :D",
                                "SELECT VLR_CREDITO, VLR_DEBITO FROM CONTA_CORRENTE_MOVIMENTO WHERE DOCUMENTO = :D"}) {
            Query q(dm.DBConexao, QString::fromLatin1(sql));
            q.param(QStringLiteral("D")).setString(documento);
            for (q.open(); !q.eof(); q.next())
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ(q.field(i).asCurrency().raw() % 100, 0) << documento.toStdString();
        }
    }
};

TEST_F(FinancasEmCentavosBaixas, EveryStoredAndMovedAmountHasTwoDecimalsAndTheClosingNoDifference)
{
    ASSERT_GT(abrirTurno(QStringLiteral("100,00")), 0);
    Currency recebido;
    Currency pago;
    for (const CasoCentavos& c : kCasos) {
        SCOPED_TRACE(c.nome);
        const Baixa baixa{.pago = {},
                          .data = QDate(2025, 7, 31),
                          .desconto = QString::fromUtf8(c.desconto),
                          .juros = QString::fromUtf8(c.juros),
                          .multa = QString::fromUtf8(c.multa),
                          .cartorio = QString::fromUtf8(c.cartorio),
                          .boleto = QString::fromUtf8(c.boleto),
                          .calcular = true};
        const QString esperado = QStringLiteral("%1|%2|%3|%4").arg(QString::fromUtf8(c.descontoValor),
                                                                  QString::fromUtf8(c.jurosValor),
                                                                  QString::fromUtf8(c.despesas), QString::fromUtf8(c.pago));
        // Received into the register.
        const int r = lancarReceber(QStringLiteral("R-%1").arg(c.nome), QString::fromUtf8(c.valor), 335);
        ASSERT_TRUE(baixarReceber(r, baixa)) << ultimaMensagem().toStdString();
        EXPECT_EQ(colunas(QStringLiteral("FIN_CTARECEBER"), r), esperado);
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VLR_CREDITO - VLR_DEBITO) FROM CAIXA_MOVIMENTO"
                                               " WHERE DOCUMENTO = 'CTARECEBER:' || :C"),
                                {{"C", r}})
                      .toText(2),
                  QString::fromUtf8(c.pago));
        movimentosEmCentavos(QStringLiteral("CTARECEBER:%1").arg(r));
        recebido += Currency::fromText(QString::fromUtf8(c.pago));

        // Paid out of bank account 3 (a discount leaves nothing owed: no complementary title).
        Baixa banco = baixa;
        banco.contaBanco = QStringLiteral("3");
        const int p = lancarPagar(QStringLiteral("P-%1").arg(c.nome), QString::fromUtf8(c.valor), 330);
        ASSERT_TRUE(baixarPagar(p, banco)) << textosMensagens().join(u'|').toStdString();
        EXPECT_EQ(colunas(QStringLiteral("FIN_CTAPAGAR"), p), esperado);
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VLR_DEBITO - VLR_CREDITO) FROM CONTA_CORRENTE_MOVIMENTO"
                                               " WHERE DOCUMENTO = 'CTAPAGAR:' || :C"),
                                {{"C", p}})
                      .toText(2),
                  QString::fromUtf8(c.pago));
        movimentosEmCentavos(QStringLiteral("CTAPAGAR:%1").arg(p));
        EXPECT_EQ(complementarDe(QStringLiteral("FIN_CTAPAGAR"), p), 0);
        pago += Currency::fromText(QString::fromUtf8(c.pago));
    }
    // By hand: 34,00 + 96,99 + 10,24 + 0,31 + 1.236,58 = 1.378,12 each way.
    EXPECT_EQ(recebido.toText(2), QStringLiteral("1.378,12"));
    EXPECT_EQ(pago, recebido);
    // The bank: 2.000,00 less the register's float of 100,00 and the payments.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3")).toText(2),
              QStringLiteral("521,88"));

    // The closing, the drawer counted to the cent: 100,00 + 1.378,12.
    TFrmFechamentoCaixaLogica fechamento(dm);
    fechamento.AoCriar();
    fechamento.LimparCampos();
    fechamento.CarregarDados();
    EXPECT_EQ(fechamento.SaldoCalculado.toText(4), QStringLiteral("1.478,1200"));
    fechamento.SaldoInformadoTexto = QStringLiteral("1.478,12");
    fechamento.CalcularDiferenca();
    EXPECT_EQ(fechamento.Diferenca, Currency());
    tela.clear();
    tela.answer(true);
    ASSERT_TRUE(fechamento.FecharCaixa()) << ultimaMensagem().toStdString();
    // No justification was asked: the confirmation and the success message only.
    EXPECT_EQ(tela.messages().size(), 2) << textosMensagens().join(u'\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS || '|' || VLR_DIFERENCA FROM CAIXA"
                                   " WHERE ID = :C"),
                    {{"C", FCaixa}}),
              QStringLiteral("FECHADO|0.0000"));
}

// The database's own refusal: an amount paid with a fraction of a cent, written by any path, is
// not taken (the settlement procedures move the amount stored).
TEST_F(FinancasEmCentavosBaixas, TheDatabaseRefusesAFractionOfACentPaid)
{
    const int r = lancarReceber(QStringLiteral("R-SQL"), QStringLiteral("33,33"), 335);
    const int p = lancarPagar(QStringLiteral("P-SQL"), QStringLiteral("33,33"), 330);
    for (const QString& sql :
         {QStringLiteral("UPDATE FIN_CTARECEBER SET VALOR_PAGO = 33.9966 WHERE CODIGO = %1").arg(r),
          QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_PAGO = 33.9966 WHERE CODIGO = %1").arg(p)}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(executar(sql), DbError);
    }
    executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET VALOR_PAGO = 34 WHERE CODIGO = %1").arg(p));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VALOR_PAGO FROM FIN_CTAPAGAR WHERE CODIGO = %1").arg(p)), Currency(34));
}

} // namespace
