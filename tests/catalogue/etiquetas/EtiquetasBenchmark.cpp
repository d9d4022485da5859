// A queue of 1 000 labels in three columns printed on a network label printer (the simulated
// one: one connection per strip) and on a system printer of a private CUPS server (one PDF
// document), beside the data layer's single-row round trip measured in the same run, and the
// share of the label printer's time that opening a connection per strip costs. Figures from a
// run by hand (ctest runs it once at a tiny size):
//
//     build/tests/catalogue/zavo_etiquetas_benchmark [labels]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QTemporaryDir>

#include "catalogue/etiquetas/TFrmEtiquetasLogica.h"
#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TdmConexao.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/SimulatedPrinter.h"

using namespace benchmark_banco;

namespace {

// Runs passo once and returns the elapsed wall time in seconds, read from the steady clock so that
// a change of the system time during the step cannot skew the figure.
double segundos(const std::function<void()>& passo)
{
    const auto t0 = std::chrono::steady_clock::now();
    passo();
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
    return s.count();
}

// Inserts a new three-column ZPL II layout at 203 dpi whose PORTA is porta, then its three fields,
// and returns the CODIGO the insert gives back; each call adds another layout, so the two prints
// below use separate rows.
int layout(Connection& c, const QString& porta)
{
    Query q(c, QStringLiteral("INSERT INTO ETIQUETAS (DESCRICAO, LARGURA, ALTURA, ESQUERDA, COLUNAS, MODELO, PORTA, DPI)"
                              " VALUES ('Bench', 33, 22, 1, 3, 'etqZPLII', :P, 'dpi203') RETURNING CODIGO"));
    q.param(QStringLiteral("P")).setString(porta);
    q.execute();
    const int codigo = q.field(QStringLiteral("CODIGO")).asInteger();
    // Each row is the caption, the source column, then the values bound to LINHA and to COLUNA, in
    // that order.
    const char* campos[][4] = {{"DESCRIÇÃO", "DESCRICAO", "1", "2"}, {"PREÇO", "PRC_VENDA", "5", "2"},
                               {"CÓDIGO DE BARRA", "CODIGO_BARRA", "9", "4"}};
    for (const auto& f : campos) {
        Query i(c, QStringLiteral("INSERT INTO ETIQUETA_CAMPOS (FK_ETIQUETAS, DESCRICAO, CAMPO, LINHA, COLUNA, FONTES)"
                                  " VALUES (:E, :D, :C, :L, :K, '0')"));
        i.param(QStringLiteral("E")).setInteger(codigo);
        i.param(QStringLiteral("D")).setString(QString::fromUtf8(f[0]));
        i.param(QStringLiteral("C")).setString(QString::fromUtf8(f[1]));
        i.param(QStringLiteral("L")).setInteger(QString::fromLatin1(f[2]).toInt());
        i.param(QStringLiteral("K")).setInteger(QString::fromLatin1(f[3]).toInt());
        i.execute();
    }
    return codigo;
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when the caller chose none, so the run needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The label count comes from the first argument; atoi yields 0 for text that is not a number.
    const int etiquetas = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir pasta;
    // ZAVO_HOME points inside the temporary directory, which QTemporaryDir removes when pasta goes
    // out of scope at the end of main.
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    TdmConexao dm;
    // The global connection is set to this local object and cleared on both exit paths below,
    // before dm is destroyed.
    dmConexao = &dm;
    try {
        Connection& c = dm.DBConexao;
        criarBanco(c, pasta.filePath(QStringLiteral("etiquetas.fdb")));
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        {
            Query p(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, DESCRICAO, CODIGO_BARRA, PRC_VENDA)"
                                      " VALUES (1, :D, '7894900011517', 12.9) RETURNING CODIGO"));
            Query e(c, QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (FK_PRODUTO, FK_EMPRESA, QTD) VALUES (:P, 1, 1)"));
            // All product and queue inserts go into one transaction with a single commit, so
            // seeding does not pay one commit per row.
            TransactionGuard guarda(c);
            for (int i = 1; i <= etiquetas; ++i) {
                p.param(QStringLiteral("D")).setString(QStringLiteral("PRODUTO %1").arg(i));
                p.execute();
                // Each product is queued once with QTD 1, so the queue holds exactly etiquetas
                // labels.
                e.param(QStringLiteral("P")).setInteger(p.field(QStringLiteral("CODIGO")).asInteger());
                e.execute();
            }
            guarda.commit();
        }
        IdaEVolta idaEVolta(c);
        // Fifty unmeasured round trips warm up first; their keys start at 1000000, and the
        // measured keys at 0 and 2000, so no two runs use the same key.
        porSegundo(50, [&](int i) { idaEVolta(1000000 + i); });
        const double base = porSegundo(1000, [&](int i) { idaEVolta(i); });

        SimulatedPrinter impressora;
        TFrmEtiquetasLogica logica(c, 1);
        logica.FormCreate();
        const int zpl = layout(c, impressora.portText());
        if (!logica.btnImprimirClick())
            throw std::runtime_error("sem etiqueta");
        // Only the confirmation that sends the strips to the network printer is timed.
        const double sRede = segundos([&] { logica.btnConfirmarClick(zpl); });
        const int faixas = logica.FaixasEnviadas();
        // Three columns make one strip per three labels, rounded up: 1000 labels give (1000 + 2) /
        // 3 = 334 strips, and 1 label gives 1.
        if (faixas != (etiquetas + 2) / 3)
            throw std::runtime_error("faixas não enviadas");
        // What a connection per strip costs: opening and closing the port alone, as many times.
        TFisETQ vazio;
        // A printer object with no layout is opened and closed as many times as there were strips,
        // which isolates the cost of connecting from the cost of sending.
        vazio.Modelo = TFisETQModelo::etqZPLII;
        vazio.Porta = impressora.portText();
        const double sConexoes = segundos([&] {
            for (int i = 0; i < faixas; ++i) {
                vazio.Ativar();
                vazio.Desativar();
            }
        });

        SimulatedPrinter dispositivo;
        // A second simulated device sits behind a private CUPS queue named ETIQUETAS_PDF, and the
        // layout's PORTA holds that queue name.
        PrivateCups cups(QStringLiteral("ETIQUETAS_PDF"), dispositivo.port());
        const int pdf = layout(c, QStringLiteral("ETIQUETAS_PDF"));
        if (!logica.btnImprimirClick())
            throw std::runtime_error("sem etiqueta");
        QByteArray job;
        const double sCups = segundos([&] {
            logica.btnConfirmarClick(pdf);
            // The timing includes waiting for the job to reach the device, so it covers the whole
            // CUPS path rather than only the hand-off.
            job = dispositivo.waitForJob(600000);
        });
        if (job.isEmpty())
            throw std::runtime_error("o trabalho não chegou à impressora do CUPS");
        // The round trip is measured again after both prints.
        const double baseDepois = porSegundo(1000, [&](int i) { idaEVolta(2000 + i); });
        // The reference is the mean of the rates measured before and after the prints.
        const double referencia = (base + baseDepois) / 2;

        std::printf("embedded, forced writes on; %d labels in three columns (%d strips):\n", etiquetas, faixas);
        std::printf("  single-row round trip (committed):  %8.0f /s\n", referencia);
        std::printf("  label printer (TCP, ZPL II):        %8.0f labels/s = %.2f x the round trip (%.2f s)\n",
                    etiquetas / sRede, etiquetas / sRede / referencia, sRede);
        // The percentage is the share of the network print's time that the bare open and close
        // cycles take.
        std::printf("    of which one connection per strip: %.2f s (%.0f %%)\n", sConexoes, 100 * sConexoes / sRede);
        std::printf("  system printer (private CUPS, PDF): %8.0f labels/s = %.2f x the round trip (%.2f s to the "
                    "device, %lld bytes)\n",
                    etiquetas / sCups, etiquetas / sCups / referencia, sCups, static_cast<long long>(job.size()));
    } catch (const std::exception& e) {
        // Any failure is printed as the message TClassificacaoErro gives for it, and main then
        // returns 1.
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        dmConexao = nullptr;
        return 1;
    }
    dmConexao = nullptr;
    return 0;
}
