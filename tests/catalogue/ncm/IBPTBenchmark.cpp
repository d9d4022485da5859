// The IBPT import of a file of real size (14 700 lines: 13 000 NCM, 1 500 NBS, 200 service lines)
// into a new embedded database with the whole schema, beside the data layer's committed
// single-row insert measured in the same run on the same database. Its figures come from a run
// by hand at the full size; ctest runs it once on a few lines:
//
//     build/tests/catalogue/zavo_ibpt_benchmark [lines]      (default 14700, in the same shares)

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "catalogue/ncm/TImportacaoIBPT.h"
#include "core/CriarEsquemaBase.h"
#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace {

// Builds the whole CSV in memory and returns it. ALinhas ends as the number of data lines, with
// the header not counted.
QByteArray ArquivoIBPT(int ATotal, int& ALinhas)
{
    // Integer division truncates the two shares, and service lines take the remainder so the total
    // is exact. For example, 14700 gives 13000, 1500 and 200, while 3 gives 2 NCM lines, 0 NBS
    // lines and 1 service line.
    const int ncm = ATotal * 13000 / 14700;
    const int nbs = ATotal * 1500 / 14700;
    const int servicos = ATotal - ncm - nbs;
    // The last five columns are shared by every line, so only the code, exception, type,
    // description and rates vary.
    const QByteArray fim = ";01/07/2025;31/12/2025;A1B2C3;25.2.B;IBPT/empresometro.com.br\n";
    QByteArray t = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
                   "vigenciafim;chave;versao;fonte\n";
    ALinhas = 0;
    // Codes step by 7 from 10000000, so they stay eight digits long and distinct for any size this
    // benchmark can reach.
    for (int i = 0; i < ncm; ++i, ++ALinhas)
        t += QByteArray::number(10000000 + i * 7) + ";;0;Mercadoria de teste número " + QByteArray::number(i) +
             " com descrição de tamanho usual;13.45;21.45;18.00;0.00" + fim;
    // The NBS lines carry type 1 and the service lines carry type 2.
    for (int i = 0; i < nbs; ++i, ++ALinhas)
        t += "1." + QByteArray::number(1000 + i) + ".10.00;;1;Serviço NBS " + QByteArray::number(i) +
             ";13.45;15.45;0.00;2.00" + fim;
    for (int i = 0; i < servicos; ++i, ++ALinhas)
        t += QByteArray::number(100 + i) + ";;2;Serviço da lista " + QByteArray::number(i) + ";13.45;15.45;0.00;5.00" + fim;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument means the full size. A non-numeric or small one is raised to 3, because
    // toInt gives 0 for text that is not a number.
    const int total = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 14700;
    QTemporaryDir pasta;
    // The variable is set before any of the objects below are built, and it points at a path
    // inside the temporary folder.
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    TdmConexao dm;
    // Code that reaches the connection through the global pointer sees this local module. It stays
    // valid only while main runs.
    dmConexao = &dm;
    try {
        ConnectionParams p;
        p.database = pasta.filePath(QStringLiteral("ibpt.fdb"));
        Connection& c = dm.DBConexao;
        // The database is created first, then the base schema is built, and the updates are
        // applied on top of that schema.
        c.createDatabase(p);
        CriarEsquemaBase(c);
        TFrmAtualizaBanco(c).ExecutarAtualizacoes();
        {
            // A separate table keeps the single-row insert timing apart from the IBPT tables that
            // the import replaces.
            Query criar(c, QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(60))"));
            criar.execute();
        }

        int linhas = 0;
        const QString arquivo = pasta.filePath(QStringLiteral("ibpt.csv"));
        {
            QFile f(arquivo);
            f.open(QIODevice::WriteOnly);
            // The file closes at the end of this block, so its contents are on disk before the
            // import opens it.
            f.write(ArquivoIBPT(total, linhas));
        }

        // The statement is prepared once, and each pass only sets its parameters again.
        Query ins(c, QStringLiteral("INSERT INTO BENCH (ID, DESCRICAO) VALUES (:ID, :DESCRICAO)"));
        const int vezes = 1000;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= vezes; ++i) {
            ins.param(QStringLiteral("ID")).setInteger(i);
            ins.param(QStringLiteral("DESCRICAO")).setString(QStringLiteral("Linha %1").arg(i));
            ins.execute();
        }
        const std::chrono::duration<double> sIns = std::chrono::steady_clock::now() - t0;

        TImportacaoIBPT importacao(c);
        t0 = std::chrono::steady_clock::now();
        const bool ok = importacao.Executar(arquivo);
        const std::chrono::duration<double> sImp = std::chrono::steady_clock::now() - t0;
        if (!ok) {
            std::fprintf(stderr, "importação falhou\n");
            return 1;
        }
        // Both rates are per second. For example, 1000 inserts in 0.5 s give 2000/s, and 14700
        // lines in 3 s give 4900 lines/s, which is 2.45 x.
        const double insercoes = vezes / sIns.count();
        const double porLinha = linhas / sImp.count();
        std::printf("committed single-row inserts: %.0f/s\n", insercoes);
        // Rows written can differ from lines read, because the import skips NBS and service lines
        // and adds its sentinel row.
        std::printf("IBPT import: %d lines (%d rows written) in %.2f s = %.0f lines/s = %.1f x the single-row insert\n",
                    linhas, importacao.Quantidade(), sImp.count(), porLinha, porLinha / insercoes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(TClassificacaoErro::Mensagem(e)));
        return 1;
    }
    return 0;
}
