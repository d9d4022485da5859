// One income statement: on a fixed month of two companies, the statements window's two grids (the
// statement's lines and the chart entries) give the figures worked out by hand below, the same on
// every line they share: the chosen company only, cancelled sales out, titles by the amount paid
// of the settled ones, a purchase once and not again as its payables, a receivable born from a
// sale not again either.

#include <QDateEdit>
#include <QLabel>
#include <QMap>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "tests/finance/demonstrativos/DemonstrativosTeste.h"

namespace {

class SaldosFinanceirosDRE : public Demonstrativos
{
protected:
    // July 2025: the sales, purchases and titles of companies 1 and 2 the test adds up.
    void inserirJulho()
    {
        const QString saida = QStringLiteral("SAIDA");
        // Company 1, entry 205 (line 1): 1000,00 + 500,50 + 99,50 concluded; 300,00 cancelled.
        inserirVenda(1, QStringLiteral("FATURADO"), saida, QDate(2025, 7, 5), QStringLiteral("1000"), QStringLiteral("0"), 205);
        const int vendaA = valor(QStringLiteral("SELECT MAX(CODIGO) FROM VENDAS")).toInt();
        inserirVenda(1, QStringLiteral("TRANSMITIDO"), saida, QDate(2025, 7, 20), QStringLiteral("500,50"), QStringLiteral("0"),
                     205);
        inserirVenda(1, QStringLiteral("CONTIGENCIA"), saida, QDate(2025, 7, 31), QStringLiteral("99,50"), QStringLiteral("0"),
                     205);
        inserirVenda(1, QStringLiteral("CANCELADO"), saida, QDate(2025, 7, 10), QStringLiteral("300"), QStringLiteral("0"), 205);
        // Sale A's store-credit instalment, received: the sale already counts it.
        comVendaAberta(vendaA, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, "
                                    "ID_PLANO_CONTA, IDVENDA, ESPECIE) VALUES (1, 400, 400, 'SIM', '2025-07-25', 205, :V, "
                                    "'CREDITOLOJA')"),
                     {{"V", vendaA}});
        });
        // Interest received by hand on 335 (line 7): 20 and 5 of interest, 25 paid; one open.
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, DESPESAS_JUROSVALOR, VALOR_PAGO, QUITADO,"
                                " DATA_PAGTO, ID_PLANO_CONTA) VALUES (1, 20, 5, 25, 'SIM', '2025-07-12', 335)"));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, QUITADO, ID_PLANO_CONTA) VALUES (1, 70, 'NAO', 335)"));
        // Goods of 800,00 on 229 (line 4), in two instalments of the purchase, one of them paid.
        inserirCompra(QDateTime(QDate(2025, 7, 8), QTime(10, 0)), QStringLiteral("800"), 229);
        const int compra = valor(QStringLiteral("SELECT MAX(CODIGO) FROM COMPRAS")).toInt();
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, ORIGEM, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO,"
                                " ID_PLANO_CONTA) VALUES (1, :C, 'COMPRA', 400, 400, 'SIM', '2025-07-30', 229)"),
                 {{"C", compra}});
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, IDCOMPRA, ORIGEM, VALOR, QUITADO, ID_PLANO_CONTA)"
                                " VALUES (1, :C, 'COMPRA', 400, 'NAO', 229)"),
                 {{"C", compra}});
        // Paid by hand: 120,00 of commissions on 283 (line 6), 15,00 of interest on 330 (line 8);
        // a commission paid in August.
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA)"
                                " VALUES (1, 120, 120, 'SIM', '2025-07-15', 283)"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA)"
                                " VALUES (1, 15, 15, 'SIM', '2025-07-16', 330)"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA)"
                                " VALUES (1, 90, 90, 'SIM', '2025-08-01', 283)"));

        // Company 2: 2000,00 sold, 700,00 bought, 33,00 of interest received, 44,00 of
        // commissions paid.
        inserirVenda(2, QStringLiteral("FATURADO"), saida, QDate(2025, 7, 5), QStringLiteral("2000"), QStringLiteral("0"), 205);
        executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, DATA, TOTAL_NF, ID_PLANO_CONTAS, ATUALIZADO)"
                                " VALUES (2, '2025-07-05 09:00:00', 700, 229, 'SIM')"));
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA)"
                                " VALUES (2, 33, 33, 'SIM', '2025-07-05', 335)"));
        executar(QStringLiteral("INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR, VALOR_PAGO, QUITADO, DATA_PAGTO, ID_PLANO_CONTA)"
                                " VALUES (2, 44, 44, 'SIM', '2025-07-05', 283)"));
    }

    // A grid's rows as "code|text|value", as the window shows them.
    static QStringList linhasDaGrade(QTableWidget* AGrade)
    {
        QStringList r;
        for (int i = 0; i < AGrade->rowCount(); ++i)
            r << QStringLiteral("%1|%2|%3").arg(AGrade->item(i, 0)->text(), AGrade->item(i, 1)->text(),
                                                AGrade->item(i, 2)->text());
        return r;
    }
    // The chart entries of each statement line added up, "line|value".
    static QMap<int, Currency> porLinha(const QList<TLinhaDRE>& AContas)
    {
        QMap<int, Currency> r;
        for (const TLinhaDRE& l : AContas)
            r[l.Codigo] += l.Valor;
        return r;
    }
};

TEST_F(SaldosFinanceirosDRE, BothGridsGiveTheHandWorkedFiguresOnEveryLineTheyShare)
{
    inserirJulho();
    TFrmDemonstrativos* j = abrirJanela();
    j->DataInicio->setDate(QDate(2025, 7, 1));
    j->DataFim->setDate(QDate(2025, 7, 31));
    tela.clear();
    j->btnDREClick();
    ASSERT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();

    // Line 1: 1000 + 500,50 + 99,50; line 4: the purchase of 800 (its paid instalment not again);
    // line 6: 120; line 7: the 25 paid (sale A's instalment not again); line 8: 15.
    // Totals: 1600; 1600 - 800 = 800; 800 - 120 + 25 - 15 = 690.
    EXPECT_EQ(linhasDaGrade(j->grdDRE), (QStringList{QStringLiteral("1|RECEITA BRUTA DE VENDAS|1.600,00"),
                                                     QStringLiteral("2|(-) DEDUÇÕES DA RECEITA BRUTA|0,00"),
                                                     QStringLiteral("3|(=) RECEITA LÍQUIDA|1.600,00"),
                                                     QStringLiteral("4|(-) CUSTO DAS MERCADORIAS VENDIDAS|-800,00"),
                                                     QStringLiteral("5|(=) LUCRO BRUTO|800,00"),
                                                     QStringLiteral("6|(-) DESPESAS OPERACIONAIS|-120,00"),
                                                     QStringLiteral("7|(+) RECEITAS FINANCEIRAS|25,00"),
                                                     QStringLiteral("8|(-) DESPESAS FINANCEIRAS|-15,00"),
                                                     QStringLiteral("9|(=) RESULTADO LÍQUIDO DO PERÍODO|690,00")}));
    EXPECT_EQ(linhasDaGrade(j->grdDRE02), (QStringList{QStringLiteral("1|VENDAS DE MERCADORIAS|1.600,00"),
                                                       QStringLiteral("4|FORNECEDORES - COMPRA DE MERCADORIAS|-800,00"),
                                                       QStringLiteral("6|COMISSÕES SOBRE VENDAS|-120,00"),
                                                       QStringLiteral("7|JUROS RECEBIDOS|25,00"),
                                                       QStringLiteral("8|JUROS PAGOS|-15,00")}));
    // The window says what each grid shows.
    for (const char* nome : {"lblExplicaDRE", "lblExplicaContas"}) {
        const auto* rotulo = j->findChild<QLabel*>(QString::fromLatin1(nome));
        ASSERT_NE(rotulo, nullptr) << nome;
        EXPECT_FALSE(rotulo->text().isEmpty()) << nome;
    }

    // Company 2 chosen: its own money only, and the grids agree line by line again.
    TFrmDemonstrativosLogica logica(dm.DBConexao);
    logica.DataInicio = QDate(2025, 7, 1);
    logica.DataFim = QDate(2025, 7, 31);
    logica.Empresa = 2;
    ASSERT_TRUE(logica.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
    const QMap<int, Currency> contas = porLinha(logica.LinhasContas());
    const QMap<int, Currency> esperado{{1, Currency(2000)}, {4, Currency(-700)}, {6, Currency(-44)}, {7, Currency(33)}};
    EXPECT_EQ(contas, esperado);
    for (const TLinhaDRE& l : logica.LinhasDRE()) {
        SCOPED_TRACE(l.Descricao.toStdString());
        if (l.Codigo == 3 || l.Codigo == 5 || l.Codigo == 9)
            continue;  // running totals: no entry of their own
        EXPECT_EQ(l.Valor, contas.value(l.Codigo));
    }
    EXPECT_EQ(logica.LinhasDRE().constLast().Valor, Currency(2000 - 700 - 44 + 33));
}

} // namespace
