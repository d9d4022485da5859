// Figures from a run by hand; ctest runs it once at a tiny size.
// How long the receivables statement takes over 10 000 titles (the query, the
// layout and the PDF), against the raw SELECT of the same rows on the same database.
//
//     build/tests/finance/zavo_relatorio_receber_benchmark [titles]   (default 10000)
//
// The database is a new one with the whole schema and forced writes on; the titles belong to
// 200 customers, due over a year, a third settled, amounts with four decimals. Each figure is the
// median of 5 runs; the statement is also given as a multiple of the raw SELECT.

#include <cstdio>

#include <QApplication>
#include <QTemporaryDir>

#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "tests/support/BenchmarkBanco.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int titulos = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir pasta;
    Connection c;
    benchmark_banco::criarBanco(c, pasta.filePath(QStringLiteral("receber.fdb")));
    {
        TransactionGuard guarda(c.defaultTransaction());
        Query cliente(c, QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME) VALUES (:C, 1, :N)"));
        for (int i = 1; i <= 200; ++i) {
            cliente.param(QStringLiteral("C")).setInteger(i);
            cliente.param(QStringLiteral("N")).setString(QStringLiteral("CLIENTE %1").arg(i, 3, 10, QLatin1Char('0')));
            cliente.execute();
        }
        Query t(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO, VALOR,"
                                  " VALOR_PAGO, QUITADO, DESPESAS_TOTAL) VALUES (1, :C, :D, :V, :DOC, :VALOR, :PAGO, :Q, :DESP)"));
        const QDate inicio(2025, 1, 1);
        for (int i = 0; i < titulos; ++i) {
            const QDate vencimento = inicio.addDays(i % 365);
            const Currency valor = Currency::fromText(QStringLiteral("%1,%2").arg(20 + i % 500).arg(i % 10000, 4, 10, QLatin1Char('0')));
            const bool quitado = i % 3 == 0;
            t.param(QStringLiteral("C")).setInteger(1 + i % 200);
            t.param(QStringLiteral("D")).setDate(TDateTime::fromDate(vencimento.addDays(-30)));
            t.param(QStringLiteral("V")).setDate(TDateTime::fromDate(vencimento));
            t.param(QStringLiteral("DOC")).setString(QStringLiteral("DUP-%1").arg(i));
            t.param(QStringLiteral("VALOR")).setCurrency(valor);
            t.param(QStringLiteral("PAGO")).setCurrency(quitado ? valor : Currency(0));
            t.param(QStringLiteral("Q")).setString(quitado ? QStringLiteral("SIM") : QStringLiteral("NAO"));
            t.param(QStringLiteral("DESP")).setCurrency(Currency::fromText(QStringLiteral("%1,0125").arg(i % 3)));
            t.execute();
        }
        guarda.commit();
    }
    TFiltrosRelReceber f;
    f.DataIni = QDate(2024, 12, 1);
    f.DataFim = QDate(2026, 1, 31);
    f.OrdemDados = OrdemDadosReceber(0);
    const QString sql = SqlRelatorioReceber(f, TTipoRelReceber::Extrato);

    int linhas = 0;
    const double bruto = benchmark_banco::mediana(5, [&] {
        QueryModel q(c);
        q.setQuery(sql);
        VincularRelatorioReceber(q, f, 1);
        q.refresh();
        linhas = q.rowCount();
    });
    int paginas = 0;
    const QString pdf = pasta.filePath(QStringLiteral("extrato.pdf"));
    const double relatorio = benchmark_banco::mediana(5, [&] {
        QueryModel q(c);
        q.setQuery(sql);
        VincularRelatorioReceber(q, f, 1);
        q.refresh();
        const ReportDocument d = LayoutReport(LayoutExtratoReceber(TotaisRelReceber(q)), &q);
        paginas = d.pageCount();
        ExportReportPdf(d, pdf);
    });
    std::printf("titles %d, rows %d, pages %d\n", titulos, linhas, paginas);
    std::printf("raw SELECT of the rows:          %9.1f ms\n", bruto);
    std::printf("statement (query, layout, PDF):  %9.1f ms  = %.1f x the raw SELECT\n", relatorio, relatorio / bruto);
    c.close();
    return 0;
}
