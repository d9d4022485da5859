// The layout and PDF of a movement report of many rows: total time and pages per second, beside
// the data layer's single-row INSERT round trip measured in the same run on the same database.
// Figures from a run by hand, which needs no screen (ctest runs it once at a tiny size):
//
//     build/tests/catalogue/zavo_relatorio_estoque_benchmark [rows [pdf file to keep]]
//
// The database is a new one with the whole schema; the movements are written in one
// transaction (their speed is not what is measured here).

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QTemporaryDir>

#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "core/CriarEsquemaBase.h"
#include "core/TClassificacaoErro.h"
#include "core/TFrmAtualizaBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/TDateTime.h"
#include "platform/print/ReportDocument.h"

namespace {

double segundosDesde(std::chrono::steady_clock::time_point inicio)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    try {
        ConnectionParams p;
        p.database = pasta.filePath(QStringLiteral("relatorio.fdb"));
        Connection c;
        c.createDatabase(p);
        CriarEsquemaBase(c);
        TFrmAtualizaBanco(c).ExecutarAtualizacoes();
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ESTOQUESALDO) "
                                   "VALUES (1, 1, 'CAFE', 'Café torrado e moído 500 g', 0)"));
        {
            Transaction t(c);
            t.start();
            Query mov(c, QStringLiteral("INSERT INTO MOV_ESTOQUE (EMPRESA, PRODUTO_CODIGO, DATA_MOVIMENTO, TIPO_MOVIMENTO, "
                                        "SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, "
                                        "USUARIO_ID) VALUES (1, 1, :DATA, :TIPO, :SUBTIPO, 1, :ANTES, 0, 12.5, 1)"));
            mov.setTransaction(&t);
            for (int i = 0; i < linhas; ++i) {
                const bool entrada = i % 3 != 2;
                mov.param(QStringLiteral("DATA")).setDate(TDateTime::fromDate(QDate(2025, 1, 1).addDays(i % 180)));
                mov.param(QStringLiteral("TIPO")).setString(entrada ? QStringLiteral("E") : QStringLiteral("S"));
                mov.param(QStringLiteral("SUBTIPO")).setString(entrada ? QStringLiteral("COMPRA") : QStringLiteral("VENDA"));
                mov.param(QStringLiteral("ANTES")).setInteger(i);
                mov.execute();
            }
            t.commit();
        }

        // The data layer's round trip on the same database, committed one by one.
        executar(c, QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(60))"));
        Query ins(c, QStringLiteral("INSERT INTO BENCH (ID, DESCRICAO) VALUES (:ID, :DESCRICAO)"));
        const int insercoes = 500;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= insercoes; ++i) {
            ins.param(QStringLiteral("ID")).setInteger(i);
            ins.param(QStringLiteral("DESCRICAO")).setString(QStringLiteral("Linha %1").arg(i));
            ins.execute();
        }
        const double insercoesPorSegundo = insercoes / segundosDesde(t0);

        TRelatoriosEstoque relatorio(c, 1);
        const auto t1 = std::chrono::steady_clock::now();
        relatorio.RelatorioMovimentacaoEstoque(QDate(2025, 1, 1), QDate(2025, 12, 31), 0, {}, {}, 0, {});
        const double consultaELayout = segundosDesde(t1);
        const auto t2 = std::chrono::steady_clock::now();
        relatorio.ExportarPDF(argc > 2 ? QString::fromLocal8Bit(argv[2]) : pasta.filePath(QStringLiteral("movimentacao.pdf")));
        const double pdf = segundosDesde(t2);
        const int paginas = relatorio.RelatorioAtual() ? relatorio.RelatorioAtual()->pageCount() : 0;
        const double total = consultaELayout + pdf;
        std::printf("movimentos: %d, páginas: %d\n", linhas, paginas);
        std::printf("consulta e layout: %.3f s; PDF: %.3f s; total: %.3f s\n", consultaELayout, pdf, total);
        std::printf("páginas por segundo: %.1f\n", paginas / total);
        std::printf("INSERT de uma linha (commit cada): %.0f /s; páginas por INSERT: %.3f\n", insercoesPorSegundo,
                    (paginas / total) / insercoesPorSegundo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
