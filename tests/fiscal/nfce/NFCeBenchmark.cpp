// NFC-e issued end to end at the counter per second, against signing that document alone, in
// the same run. Each issue is a concluded sale read from the embedded database, built, signed,
// checked, written ahead, sent to the simulated authority over TLS on 127.0.0.1, written back
// and printed as ESC/POS bytes on the simulated receipt printer. Figures from a run by hand on a
// Release build,
//
//     build/tests/fiscal/zavo_nfce_benchmark [--vendas=N]

#include <chrono>
#include <clocale>
#include <cstdio>

#include <QApplication>

#include <gtest/gtest.h>

#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/RecordingPresenter.h"

namespace {

int Vendas = 20;

TEST_F(ServicoNFCe, IssuesPerSecondAgainstTheSignature)
{
    preparar();
    terminalDanfe("PDV");
    RecordingPresenter apresentador;
    auto s = servico();
    using Relogio = std::chrono::steady_clock;
    std::chrono::duration<double> emitir{0};
    for (int i = 0; i < Vendas; ++i) {
        const int v = venda();
        const auto inicio = Relogio::now();
        ASSERT_TRUE(s->NFCeEnviar(info(v))) << erros.join(u'|').toStdString();
        emitir += Relogio::now() - inicio;
        (void)impressora().waitForJob();
        (void)impressora().waitForJob();
    }
    NotaFiscal& nota = pdv->FisNFe1().NotasFiscais().Items(0);
    const auto inicio = Relogio::now();
    for (int i = 0; i < Vendas; ++i)
        nota.Assinar();
    const std::chrono::duration<double> assinar = Relogio::now() - inicio;
    const double porSegundo = Vendas / emitir.count();
    const double assinaturasPorSegundo = Vendas / assinar.count();
    std::printf("[ NFC-e ] %d sales: %.1f NFC-e issued per second (%.2f ms each); signing alone %.1f per second "
                "(%.2f ms); ratio %.3f\n",
                Vendas, porSegundo, 1000.0 * emitir.count() / Vendas, assinaturasPorSegundo,
                1000.0 * assinar.count() / Vendas, porSegundo / assinaturasPorSegundo);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (QString::fromUtf8(argv[i]).startsWith(QStringLiteral("--vendas=")))
            Vendas = QString::fromUtf8(argv[i]).mid(9).toInt();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
