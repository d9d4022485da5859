// How fast the printouts are made, as times and as ratios to the RSA-2048 signature rate of the
// same run: the 50-item DANFE to PDF, one DANFCe to PDF and one DANFCe to ESC/POS bytes. One
// thread, timed by its CPU time; interleaved rounds, the first a discarded warm-up, each figure
// the median. Figures from a run by hand on a Release build
// (ctest runs it once at a tiny size):
//
//     build/tests/fiscal/zavo_danfe_benchmark [rounds [seconds per figure]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/model/TNFe.h"
#include "platform/devices/TFisPosPrinter.h"
#include "tests/fiscal/danfe/NFCeTeste.h"

namespace
{

double Agora()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Operations per second of op, run for at least `segundos`.
double Taxa(const std::function<void()>& op, double segundos)
{
    long n = 0;
    const double inicio = Agora();
    double agora = inicio;
    do {
        op();
        ++n;
        agora = Agora();
    } while (agora - inicio < segundos);
    return static_cast<double>(n) / (agora - inicio);
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rodadas = argc > 1 ? std::max(2, atoi(argv[1])) : 5;
    const double segundos = argc > 2 ? atof(argv[2]) : 1.0;

    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe50;
    PreencherNFe50Itens(nfe50);
    nfe50.infNFe.ID = QStringLiteral("NFe") + documentos_nfe_teste::ChaveDoModelo(nfe50);
    const TNFe nfce = NFCeTeste();

    TFisNFeDANFePDF danfe;
    TFisNFeDANFCEFR danfce;
    QTemporaryDir pasta;
    TFisPosPrinter impressora;
    impressora.Config.Modelo = TFisPosPrinterModelo::ppEscPosEpson;
    impressora.Config.PaginaCodigo = TFisPaginaCodigo::pc1252;
    impressora.Config.Porta = pasta.filePath(QStringLiteral("cupom.bin"));
    impressora.Config.Raizes.files = pasta.path();
    TFisNFeDANFeESCPOS escpos;
    impressora.Ativar();
    escpos.setPosPrinter(&impressora);

    EVP_PKEY* chave = EVP_RSA_gen(2048);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(chave, nullptr);
    EVP_PKEY_sign_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1());
    unsigned char resumo[20] = {};
    unsigned char assinatura[512];
    auto rsa = [&] {
        size_t tamanho = sizeof assinatura;
        EVP_PKEY_sign(ctx, assinatura, &tamanho, resumo, sizeof resumo);
        ++resumo[0];
    };

    struct Figura
    {
        const char* nome;
        std::function<void()> op;
        std::vector<double> taxas;
    };
    QByteArray bytes;
    std::vector<Figura> figuras{
        {"DANFE 50 items -> PDF", [&] { danfe.ImprimirDANFEPDF(bytes, &nfe50); }, {}},
        {"DANFCe -> PDF (80 mm)", [&] { danfce.ImprimirDANFEPDF(bytes, &nfce); }, {}},
        {"DANFCe -> ESC/POS bytes", [&] { escpos.ImprimirDANFE(&nfce); }, {}},
    };
    std::vector<double> taxasRsa;
    for (int r = 0; r < rodadas; ++r) {
        const double t = Taxa(rsa, segundos);
        std::vector<double> desta;
        for (Figura& f : figuras)
            desta.push_back(Taxa(f.op, segundos));
        if (r == 0)
            continue; // warm-up
        taxasRsa.push_back(t);
        for (std::size_t i = 0; i < figuras.size(); ++i)
            figuras[i].taxas.push_back(desta[i]);
    }
    const double rsaMediana = Mediana(taxasRsa);
    std::printf("RSA-2048 signatures/s: %.0f (%.3f ms each)\n\n", rsaMediana, 1000.0 / rsaMediana);
    for (const Figura& f : figuras) {
        const double m = Mediana(f.taxas);
        std::printf("%-26s %9.2f ms  %8.1f per s  ratio %.3f\n", f.nome, 1000.0 / m, m, m / rsaMediana);
    }
    std::printf("\nratio = printouts/s divided by the RSA-2048 signatures/s of this run.\n");
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(chave);
    return 0;
}
