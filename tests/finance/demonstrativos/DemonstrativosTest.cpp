#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "tests/finance/demonstrativos/DemonstrativosTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordingPreviewer.h"

namespace {

const QStringList Meses{QStringLiteral("JANEIRO"),  QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
                        QStringLiteral("ABRIL"),    QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
                        QStringLiteral("JULHO"),    QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
                        QStringLiteral("OUTUBRO"),  QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};

QString Rotulo(const QDate& AData)
{
    return Meses.at(AData.month() - 1) + QStringLiteral("/") + QString::number(AData.year());
}

QString Texto(Currency AValor)
{
    return AValor.toText();
}

QStringList Linhas(const QList<TLinhaDRE>& ALinhas)
{
    QStringList r;
    for (const TLinhaDRE& l : ALinhas)
        r.append(QStringLiteral("%1|%2|%3").arg(l.Codigo).arg(l.Descricao, l.Valor.toText()));
    return r;
}

} // namespace

// Each card against a sum written here for the company, the period and the three statuses;
// the days of the period, a one-day period, an empty one, and the rounding of the averages.
TEST_F(Demonstrativos, CardsEqualTheSalesOfTheCompanyAndPeriod)
{
    inserirMes();
    // Two sales of 100,01 on May 1st and two of 100,03 on May 2nd: the tickets' tails of 5.
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), QDate(2025, 5, 1), QStringLiteral("50,00"));
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), QDate(2025, 5, 1), QStringLiteral("50,01"));
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), QDate(2025, 5, 2), QStringLiteral("50,01"));
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), QDate(2025, 5, 2), QStringLiteral("50,02"));

    TFrmDemonstrativosLogica logica(dm.DBConexao);
    struct Caso
    {
        const char* nome;
        int empresa;
        QDate inicio, fim;
        // QTDCLIENTES, TOTAL_NF, LUCRO_BRUTO (the income statement's "(=) LUCRO BRUTO": sales
        // counted on line 1 by their entry, less the cost line), MEDIA_DIARIA, TICKET_MEDIO, DIAS
        int quantidade;
        const char *total, *lucro, *media, *ticket;
        int dias;
    };
    const Caso casos[] = {
        {"julho, empresa 1", 1, QDate(2025, 7, 1), QDate(2025, 7, 31), 3, "400,00", "-369,65", "12,90", "133,33", 31},
        {"julho, empresa 2", 2, QDate(2025, 7, 1), QDate(2025, 7, 31), 1, "333,00", "0,00", "10,74", "333,00", 31},
        {"o último dia conta", 1, QDate(2025, 7, 31), QDate(2025, 7, 31), 1, "49,65", "-150,00", "49,65", "49,65", 1},
        {"um dia: 100,01 / 2", 1, QDate(2025, 5, 1), QDate(2025, 5, 1), 2, "100,01", "0,00", "100,01", "50,00", 1},
        {"um dia: 100,03 / 2", 1, QDate(2025, 5, 2), QDate(2025, 5, 2), 2, "100,03", "0,00", "100,03", "50,02", 1},
        {"sem vendas", 1, QDate(2024, 2, 1), QDate(2024, 2, 29), 0, "0,00", "0,00", "0,00", "0,00", 29},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(logica.ConfigurarPeriodo(c.inicio, c.fim, c.empresa));
        const TCardsVendas& r = logica.Cards();
        // The database's own sums for the same rows.
        const TestSessoes::Valores filtro{{"E", c.empresa}, {"I", c.inicio.toString(Qt::ISODate)},
                                          {"F", c.fim.toString(Qt::ISODate)}};
        const QString onde = QStringLiteral(" FROM VENDAS WHERE EMPRESA = :E AND STATUS IN ('FECHADO', 'FATURADO', "
                                            "'TRANSMITIDO') AND OPERACAO = 'SAIDA' AND EMISSAO BETWEEN :I AND :F");
        EXPECT_EQ(r.QTDCLIENTES, valor(QStringLiteral("SELECT COUNT(*)") + onde, filtro).toInt());
        EXPECT_EQ(r.TOTAL_NF, Currency::fromXml(valor(QStringLiteral("SELECT CAST(COALESCE(SUM(TOTAL_NF), 0) AS VARCHAR(30))") + onde, filtro)));
        EXPECT_EQ(r.QTDCLIENTES, c.quantidade);
        EXPECT_EQ(Texto(r.TOTAL_NF), QString::fromUtf8(c.total));
        EXPECT_EQ(Texto(r.LUCRO_BRUTO), QString::fromUtf8(c.lucro));
        EXPECT_EQ(Texto(r.MEDIA_DIARIA), QString::fromUtf8(c.media));
        EXPECT_EQ(Texto(r.TICKET_MEDIO), QString::fromUtf8(c.ticket));
        EXPECT_EQ(r.DIAS, c.dias);
        EXPECT_EQ(r.DIAS, c.inicio.daysTo(c.fim) + 1);
    }
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
    // The analysis record is held but no query fills it.
    EXPECT_TRUE(logica.DadosVendas().IsValid());
    EXPECT_TRUE(logica.DadosVendas().TotalVendas.isZero());
    EXPECT_EQ(logica.DadosVendas().QuantidadeVendas, 0);
}

// An invalid period says so and runs no query; a refresh asked for while one runs does nothing.
TEST_F(Demonstrativos, InvalidPeriodAndNestedRefresh)
{
    TFrmDemonstrativosLogica logica(dm.DBConexao);
    QStringList consultas;
    logica.AposConsulta = [&](const QString& c) { consultas.append(c); };
    struct Caso
    {
        const char* nome;
        QDate inicio, fim;
    };
    const Caso invalidos[] = {
        {"fim antes do início", QDate(2025, 7, 10), QDate(2025, 7, 9)},
        {"início apagado", QDate(), QDate(2025, 7, 9)},
        {"fim apagado", QDate(2025, 7, 1), QDate()},
    };
    for (const Caso& c : invalidos) {
        SCOPED_TRACE(c.nome);
        tela.clear();
        for (TTipoDemonstrativo tipo : {TTipoDemonstrativo::tdAnaliseVendas, TTipoDemonstrativo::tdDRE}) {
            logica.DataInicio = c.inicio;
            logica.DataFim = c.fim;
            EXPECT_FALSE(logica.AtualizarDemonstrativo(tipo));
        }
        EXPECT_EQ(textos(), QStringList(2, QStringLiteral("Período inválido. Verifique as datas informadas.")));
        EXPECT_TRUE(consultas.isEmpty());
    }

    tela.clear();
    logica.DefinirPadroes(1);
    EXPECT_EQ(logica.DataInicio, QDate(2025, 7, 1));
    EXPECT_EQ(logica.DataFim, QDate(2025, 7, 31));
    QList<bool> estados;
    logica.AoCarregar = [&](bool c) { estados.append(c); };
    int aninhadas = 0;
    logica.AposConsulta = [&](const QString& c) {
        consultas.append(c);
        EXPECT_TRUE(logica.IsLoading());
        aninhadas += logica.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE) ? 1 : 0;
    };
    EXPECT_TRUE(logica.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
    EXPECT_EQ(consultas, (QStringList{QStringLiteral("QryVendasUtimos12Meses"), QStringLiteral("QryComprasVendas"),
                                      QStringLiteral("QryVendas")}));
    EXPECT_EQ(aninhadas, 0);
    EXPECT_EQ(estados, (QList<bool>{true, false}));
    EXPECT_FALSE(logica.IsLoading());
    consultas.clear();
    EXPECT_TRUE(logica.AtualizarDemonstrativo(TTipoDemonstrativo::tdHistorico));
    EXPECT_TRUE(consultas.isEmpty());
    EXPECT_TRUE(textos().isEmpty());
}

// The twelve whole months up to the clock's month, for the chosen company: its sales in force by
// their issue date, and its purchases once posted by their invoice date (23:59 of a month's last
// day stays in that month). Worked out by hand.
TEST_F(Demonstrativos, ChartsCountTheCompanysSalesInForceAndPostedPurchasesOverTheYear)
{
    const QDate hoje = Clock::today();
    // From the first day of the month eleven months back to the last day of this month.
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-11);
    const QDate fim = QDate(hoje.year(), hoje.month(), 1).addMonths(1).addDays(-1);
    const QString saida = QStringLiteral("SAIDA");
    inserirVenda(1, QStringLiteral("FATURADO"), saida, inicio, QStringLiteral("10,01"));
    inserirVenda(1, QStringLiteral("FATURADO"), saida, inicio.addDays(-1), QStringLiteral("9000"));
    inserirVenda(2, QStringLiteral("FECHADO"), saida, inicio.addMonths(3), QStringLiteral("20,02"));
    inserirVenda(1, QStringLiteral("TRANSMITIDO"), QStringLiteral("ENTRADA"), hoje, QStringLiteral("30,03"));
    inserirVenda(1, QStringLiteral("ABERTO"), saida, hoje, QStringLiteral("40,04"));
    inserirVenda(1, QString(), saida, hoje, QStringLiteral("1,11"));
    inserirVenda(1, QStringLiteral("CANCELADO"), QStringLiteral("CANCELADO"), hoje, QStringLiteral("8000"));
    inserirVenda(1, QStringLiteral("CONTIGENCIA"), saida, hoje, QStringLiteral("60,06"));
    inserirVenda(1, QStringLiteral("FECHADO"), saida, fim, QStringLiteral("70,07"));
    inserirVenda(2, QStringLiteral("FATURADO"), saida, fim, QStringLiteral("50,05"));
    inserirVenda(1, QStringLiteral("FATURADO"), saida, fim.addDays(1), QStringLiteral("7000"));
    const QDate ultimoDia = QDate(hoje.addMonths(-2).year(), hoje.addMonths(-2).month(), 1).addMonths(1).addDays(-1);
    inserirCompra(QDateTime(ultimoDia, QTime(23, 59, 0)), QStringLiteral("321,09"));
    inserirCompra(QDateTime(ultimoDia.addDays(1), QTime(0, 0, 0)), QStringLiteral("0,91"));
    inserirCompra(QDateTime(fim, QTime(23, 59, 59)), QStringLiteral("5,55"));
    inserirCompra(QDateTime(fim.addDays(1), QTime(0, 0, 0)), QStringLiteral("5000"));
    inserirCompra(QDateTime(inicio.addDays(-1), QTime(23, 59, 59)), QStringLiteral("6000"));
    inserirCompra(QDateTime(hoje, QTime(9, 0)), QStringLiteral("4000"), 0, false);

    TFrmDemonstrativosLogica logica(dm.DBConexao);
    logica.DefinirPadroes(1);
    ASSERT_TRUE(logica.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
    ASSERT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();

    const auto dinheiro = [](const char* texto) { return Currency::fromText(QString::fromLatin1(texto)); };
    const TDadosGrafico& g1 = logica.Faturamento();
    EXPECT_EQ(g1.Nome, QStringLiteral("g1"));
    EXPECT_EQ(g1.Titulo, QStringLiteral("Faturamento dos Últimos 12 Meses"));
    ASSERT_EQ(g1.Series.size(), 1);
    EXPECT_EQ(g1.Series[0].Nome, QStringLiteral("Faturamento"));
    EXPECT_EQ(g1.Series[0].Cor, QColor(82, 115, 233));
    // Company 1's sales in force: the window's first day, today's off-line NFC-e and the NF-e of
    // the month's last day (the clock's today is one). Not the other company's, the entry, the
    // open, status-less or cancelled sales, nor the days before and after the whole months.
    EXPECT_EQ(g1.Rotulos, (QStringList{Rotulo(inicio), Rotulo(hoje)}));
    EXPECT_EQ(g1.Series[0].Valores, (QList<Currency>{dinheiro("10,01"), dinheiro("130,13")}));

    const TDadosGrafico& g2 = logica.CompraVenda();
    EXPECT_EQ(g2.Nome, QStringLiteral("g2"));
    EXPECT_EQ(g2.Titulo, QStringLiteral("Compra e Venda dos Últimos 12 Meses"));
    ASSERT_EQ(g2.Series.size(), 2);
    EXPECT_EQ(g2.Series[0].Nome, QStringLiteral("Vendas"));
    EXPECT_EQ(g2.Series[0].Cor, QColor(75, 192, 92));
    EXPECT_EQ(g2.Series[1].Nome, QStringLiteral("Compras"));
    EXPECT_EQ(g2.Series[1].Cor, QColor(255, 99, 132));
    // The same sales; the posted purchases only (not today's 4000,00).
    EXPECT_EQ(g2.Rotulos, (QStringList{Rotulo(inicio), Rotulo(ultimoDia), Rotulo(ultimoDia.addDays(1)), Rotulo(hoje)}));
    EXPECT_EQ(g2.Series[0].Valores, (QList<Currency>{dinheiro("10,01"), Currency(), Currency(), dinheiro("130,13")}));
    EXPECT_EQ(g2.Series[1].Valores,
              (QList<Currency>{Currency(), dinheiro("321,09"), dinheiro("0,91"), dinheiro("5,55")}));
}

// The income statement of July: the procedure's lines (adding, subtracting and running totals)
// and the chart lines, each source counted once; then the printout, its PDF and spreadsheet.
TEST_F(Demonstrativos, IncomeStatementAndItsPrintout)
{
    inserirMes();
    TFrmDemonstrativosLogica logica(dm.DBConexao);
    logica.DataInicio = QDate(2025, 7, 1);
    logica.DataFim = QDate(2025, 7, 31);
    ASSERT_TRUE(logica.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
    ASSERT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
    // Line 1 adds the billed sales of entry 205 (100,10 + 250,25) and its settled payable (30);
    // line 4 subtracts the goods paid by hand (600) and the purchase of July 31st at 23:59 (150);
    // line 7 adds the interest received by hand (12), not the sale-born receivable; totals run.
    EXPECT_EQ(Linhas(logica.LinhasDRE()),
              (QStringList{QStringLiteral("1|RECEITA BRUTA DE VENDAS|380,35"),
                           QStringLiteral("2|(-) DEDUÇÕES DA RECEITA BRUTA|0,00"),
                           QStringLiteral("3|(=) RECEITA LÍQUIDA|380,35"),
                           QStringLiteral("4|(-) CUSTO DAS MERCADORIAS VENDIDAS|-750,00"),
                           QStringLiteral("5|(=) LUCRO BRUTO|-369,65"),
                           QStringLiteral("6|(-) DESPESAS OPERACIONAIS|0,00"),
                           QStringLiteral("7|(+) RECEITAS FINANCEIRAS|12,00"),
                           QStringLiteral("8|(-) DESPESAS FINANCEIRAS|0,00"),
                           QStringLiteral("9|(=) RESULTADO LÍQUIDO DO PERÍODO|-357,65")}));
    // The chart lines carry the same money as their statement lines, a deduction's negative.
    EXPECT_EQ(Linhas(logica.LinhasContas()),
              (QStringList{QStringLiteral("1|VENDAS DE MERCADORIAS|380,35"),
                           QStringLiteral("4|FORNECEDORES - COMPRA DE MERCADORIAS|-750,00"),
                           QStringLiteral("7|JUROS RECEBIDOS|12,00")}));

    // Without the print right nothing is built.
    RecordingPreviewer previa;
    EXPECT_FALSE(logica.ImprimirDRE(false));
    EXPECT_TRUE(previa.shown().isEmpty());
    EXPECT_EQ(logica.RelatorioDRE(), nullptr);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Você não tem permissão para imprimir.")});

    ASSERT_TRUE(logica.ImprimirDRE(true));
    ASSERT_EQ(previa.shown().size(), 1);
    EXPECT_EQ(previa.shown()[0].title, QStringLiteral("Demonstrativo do Resultado - 01/07/2025 a 31/07/2025"));
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("dre.pdf"));
    logica.ExportarDRE(pdf, true, true);
    const ToolResult texto = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.ok());
    const QString t = QString::fromUtf8(texto.output);
    const QString xlsx = pasta.filePath(QStringLiteral("dre.xlsx"));
    logica.ExportarDRE(xlsx, false, true);
    const ToolResult csv = runTool(QStringLiteral("xlsx2csv"), {xlsx});
    ASSERT_TRUE(csv.ok());
    const QString c = QString::fromUtf8(csv.output);
    EXPECT_TRUE(t.contains(QStringLiteral("Demonstrativo do Resultado - 01/07/2025 a 31/07/2025"))) << t.toStdString();
    for (const auto& [quadro, linhas] : {std::pair{QStringLiteral("Resultado"), logica.LinhasDRE()},
                                         std::pair{QStringLiteral("Plano de Contas"), logica.LinhasContas()}}) {
        for (const TLinhaDRE& l : linhas) {
            const QString descricao = QRegularExpression::escape(l.Descricao);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("%1\\s+%2\\s+%3\\s+%4")
                                               .arg(QRegularExpression::escape(quadro))
                                               .arg(l.Codigo)
                                               .arg(descricao, QRegularExpression::escape(FormatFloat(u"R$ #,##0.00", l.Valor))))
                            .match(t)
                            .hasMatch())
                << l.Descricao.toStdString() << "\n" << t.toStdString();
            EXPECT_TRUE(c.contains(QStringLiteral("%1,%2,%3,%4\n").arg(quadro).arg(l.Codigo).arg(l.Descricao, l.Valor.toXml(2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))))))
                << l.Descricao.toStdString() << "\n" << c.toStdString();
        }
    }
}

// A failing statement names its step and the loading state ends.
TEST_F(Demonstrativos, AFailingStatementNamesItsStep)
{
    // Two sales whose sum leaves the range of the database's amounts.
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), QDate(2030, 1, 2), QStringLiteral("900000000000000"),
                 QStringLiteral("0"), 205);
    inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), QDate(2030, 1, 3), QStringLiteral("900000000000000"),
                 QStringLiteral("0"), 205);
    TFrmDemonstrativos* j = abrirJanela();
    tela.clear();
    j->ConfigurarPeriodo(QDate(2030, 1, 1), QDate(2030, 1, 31), 1);
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos()[0].startsWith(QStringLiteral("Erro nos demonstrativos (AtualizarCards): "))) << textos()[0].toStdString();
    tela.clear();
    j->btnDREClick();
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos()[0].startsWith(QStringLiteral("Erro nos demonstrativos (AtualizaGridDRE): "))) << textos()[0].toStdString();
    EXPECT_FALSE(j->Logica().IsLoading());
    EXPECT_TRUE(j->btnAtualizar->isEnabled());
    EXPECT_EQ(j->btnAtualizar->text(), QStringLiteral("Atualizar"));
    EXPECT_EQ(j->grdDRE->rowCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The window offscreen: opened by the main window's factory with the defaults and the analysis;
// the left bar's buttons switch pages and refresh their kind; "Atualizar" refreshes the page
// shown and reads "Carregando..." while it runs.
TEST_F(Demonstrativos, WindowSwitchesPagesAndShowsTheLoadingState)
{
    inserirMes();
    std::unique_ptr<TfrmUniversal> fabricada(CriarFrmDemonstrativos(nullptr));
    EXPECT_EQ(fabricada->objectName(), QStringLiteral("FrmDemonstrativos"));
    EXPECT_EQ(fabricada->windowTitle(), QStringLiteral("Demonstrativos"));
    EXPECT_EQ(fabricada->CodigoFuncionalidade(), QStringLiteral("FrmDemonstrativos"));
    fabricada.reset();

    TFrmDemonstrativos* j = abrirJanela();
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
    EXPECT_EQ(j->DataInicio->date(), QDate(2025, 7, 1));
    EXPECT_EQ(j->DataFim->date(), QDate(2025, 7, 31));
    ASSERT_EQ(j->lbEmpresa->count(), 2);
    EXPECT_EQ(j->lbEmpresa->currentText(), QStringLiteral("(1) MATRIZ ()"));
    EXPECT_EQ(j->PageControl->currentWidget(), j->tsAnaliseVendas);
    // The keyboard starts at the company, goes through the period and then the left bar.
    EXPECT_EQ(QApplication::focusWidget(), j->lbEmpresa);
    // (Tab walks the day, month and year of a date before leaving it.)
    QStringList ordem{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 12 && ordem.last() != u"BtnSair"; ++i) {
        tecla(Qt::Key_Tab);
        if (QApplication::focusWidget()->objectName() != ordem.last())
            ordem.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("lbEmpresa"), QStringLiteral("DataInicio"), QStringLiteral("DataFim"),
                                  QStringLiteral("btnAtualizar"), QStringLiteral("btnAnaliseVendas"),
                                  QStringLiteral("btnDRE"), QStringLiteral("BtnSair")}));
    EXPECT_TRUE(j->btnDRE->isVisible());
    EXPECT_FALSE(j->btnDFC->isVisible());
    EXPECT_EQ(j->btnAnaliseVendas->text(), QStringLiteral("Análise de\rvendas"));
    // The cards of July for company 1.
    EXPECT_EQ(j->edtVendasLiquidas->text(), QStringLiteral("400,00"));
    EXPECT_EQ(j->edtLucroBruto->text(), QStringLiteral("-369,65"));
    EXPECT_EQ(j->edtMediaDiaria->text(), QStringLiteral("12,90"));
    EXPECT_EQ(j->edtClientesAtendidos->text(), QStringLiteral("3"));
    EXPECT_EQ(j->edtTicketMedio->text(), QStringLiteral("133,33"));
    // The charts: titles, series and colours.
    QChart* c1 = j->g1->chart();
    EXPECT_EQ(c1->title(), QStringLiteral("Faturamento dos Últimos 12 Meses"));
    EXPECT_EQ(c1->legend()->alignment(), Qt::AlignBottom);
    ASSERT_EQ(c1->series().size(), 1);
    EXPECT_EQ(c1->series()[0]->name(), QStringLiteral("Faturamento"));
    EXPECT_EQ(static_cast<QLineSeries*>(c1->series()[0])->color(), QColor(82, 115, 233));
    QChart* c2 = j->g2->chart();
    EXPECT_EQ(c2->title(), QStringLiteral("Compra e Venda dos Últimos 12 Meses"));
    ASSERT_EQ(c2->series().size(), 1);
    const QList<QBarSet*> conjuntos = static_cast<QBarSeries*>(c2->series()[0])->barSets();
    ASSERT_EQ(conjuntos.size(), 2);
    EXPECT_EQ(conjuntos[0]->label(), QStringLiteral("Vendas"));
    EXPECT_EQ(conjuntos[0]->color(), QColor(75, 192, 92));
    EXPECT_EQ(conjuntos[1]->label(), QStringLiteral("Compras"));
    EXPECT_EQ(conjuntos[1]->color(), QColor(255, 99, 132));

    // While a refresh runs: "Carregando...", disabled, the wait cursor; a click then does nothing.
    QStringList consultas;
    QStringList estados;
    j->Logica().AposConsulta = [&](const QString& consulta) {
        consultas.append(consulta);
        estados.append(QStringLiteral("%1 %2 %3")
                           .arg(j->btnAtualizar->text())
                           .arg(j->btnAtualizar->isEnabled())
                           .arg(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1));
        j->btnAtualizarClick();
    };
    j->btnDRE->click();
    EXPECT_EQ(j->PageControl->currentWidget(), j->tsDRE);
    EXPECT_EQ(consultas, (QStringList{QStringLiteral("SP_DRE"), QStringLiteral("QryDRE02")}));
    EXPECT_EQ(estados, QStringList(2, QStringLiteral("Carregando... 0 %1").arg(int(Qt::WaitCursor))));
    EXPECT_EQ(j->btnAtualizar->text(), QStringLiteral("Atualizar"));
    EXPECT_TRUE(j->btnAtualizar->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(j->grdDRE->rowCount(), 9);
    EXPECT_EQ(j->grdDRE->item(0, 1)->text(), QStringLiteral("RECEITA BRUTA DE VENDAS"));
    EXPECT_EQ(j->grdDRE->item(0, 2)->text(), QStringLiteral("380,35"));
    ASSERT_EQ(j->grdDRE02->rowCount(), 3);
    EXPECT_EQ(j->grdDRE02->item(1, 2)->text(), QStringLiteral("-750,00"));

    // "Atualizar" on the DRE page refreshes the statement; on the analysis page, the analysis.
    consultas.clear();
    j->btnAtualizar->click();
    EXPECT_EQ(consultas, (QStringList{QStringLiteral("SP_DRE"), QStringLiteral("QryDRE02")}));
    consultas.clear();
    j->lbEmpresa->setCurrentIndex(1);
    j->btnAnaliseVendas->click();
    EXPECT_EQ(j->PageControl->currentWidget(), j->tsAnaliseVendas);
    EXPECT_EQ(consultas, (QStringList{QStringLiteral("QryVendasUtimos12Meses"), QStringLiteral("QryComprasVendas"),
                                      QStringLiteral("QryVendas")}));
    EXPECT_EQ(j->edtVendasLiquidas->text(), QStringLiteral("333,00"));
    consultas.clear();
    j->btnAtualizar->click();
    EXPECT_EQ(consultas.size(), 3);
    EXPECT_EQ(QApplication::focusWidget(), j->lbEmpresa);
    // A cleared date: the message, no query.
    consultas.clear();
    j->DataFim->setDate(j->DataFim->minimumDate());
    j->btnAtualizar->click();
    EXPECT_TRUE(consultas.isEmpty());
    EXPECT_EQ(textos().last(), QStringLiteral("Período inválido. Verifique as datas informadas."));
    EXPECT_TRUE(textos().size() == 1) << textos().join(u'\n').toStdString();
}

// The DRE printout from the window needs the print right.
TEST_F(Demonstrativos, PrintoutNeedsThePrintRight)
{
    inserirMes();
    inserirUsuario(5, QStringLiteral("BALCAO"), QStringLiteral("OPERADOR"), 1);
    for (const bool imprimir : {false, true}) {
        SCOPED_TRACE(imprimir);
        executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5"));
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR, "
                                "PERMISSAO_INCLUIR, PERMISSAO_EDITAR, PERMISSAO_EXCLUIR, PERMISSAO_IMPRIMIR) "
                                "SELECT 5, IDFORMULARIO, 1, 'SIM', 'NAO', 'NAO', 'NAO', :P FROM FORMULARIO "
                                "WHERE NOME_FORMULARIO = 'FrmDemonstrativos'"),
                 {{"P", imprimir ? QStringLiteral("SIM") : QStringLiteral("NAO")}});
        ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO WHERE IDUSUARIO = 5")), QStringLiteral("1"));
        usuario.EncerrarSessao();
        usuario.IniciarSessao(5, QStringLiteral("BALCAO"), QStringLiteral("balcao"));
        RecordingPreviewer previa;
        TFrmDemonstrativos* j = abrirJanela();
        EXPECT_TRUE(j->PodeVisualizar());
        j->btnDRE->click();
        tela.clear();
        j->btnImprimir->click();
        if (imprimir) {
            ASSERT_EQ(previa.shown().size(), 1);
            EXPECT_TRUE(previa.shown()[0].text().contains(QStringLiteral("JUROS RECEBIDOS")));
            EXPECT_TRUE(textos().isEmpty());
        } else {
            EXPECT_TRUE(previa.shown().isEmpty());
            EXPECT_EQ(j->Logica().RelatorioDRE(), nullptr);
            EXPECT_TRUE(disse(QStringLiteral("Você não tem permissão para imprimir.")));
            tela.clear();
            j->btnExportarExcel->click();
            EXPECT_TRUE(disse(QStringLiteral("Você não tem permissão para imprimir.")));
        }
        delete demonstrativos.data();
    }
}
