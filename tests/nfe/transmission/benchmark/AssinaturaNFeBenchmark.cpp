// How fast a document is written, signed and checked, stated as a ratio to the RSA-2048 signature
// rate measured in the same run: the signature is the cost floor of a signed document, and the
// ratio changes much less between machines (and with the load of a shared one) than the times do.
//
// One thread, timed by its CPU time. The rounds are interleaved (the RSA rate and every path once per round), the first
// round is a discarded warm-up, and each figure is the median of the rounds. Figures from a run
// by hand on a Release build (ctest runs it once at a tiny size):
//
//     build/tests/nfe/transmission/zavo_nfe_assinatura_benchmark [rounds [seconds per figure [filter]]]
//
// A filter keeps one document ("nfe-50-itens") or one figure ("nfe-50-itens/build+write+sign"). For instruction-counting profilers, "--vezes N filter" runs each kept figure N times,
// untimed, and prints nothing else.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/TDFeSSL.h"
#include "platform/crypto/TCertificadoA1.h"
#include "platform/crypto/TValidadorXsd.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/TestPki.h"

namespace {

// The thread's own CPU time: on a shared machine the time the thread waits for a core is not
// counted, only the time it runs (the RSA rate and the paths alike).
struct Relogio
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Relogio, duration>;
    static time_point now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec));
    }
};

[[noreturn]] void falhar(const QString& mensagem)
{
    std::fprintf(stderr, "zavo_nfe_assinatura_benchmark: %s\n", qPrintable(mensagem));
    std::exit(1);
}

// Operations per second of op, run for at least `segundos`.
double Taxa(const std::function<void()>& op, double segundos)
{
    long n = 0;
    const Relogio::time_point inicio = Relogio::now();
    Relogio::time_point agora = inicio;
    do {
        op();
        ++n;
        agora = Relogio::now();
    } while (std::chrono::duration<double>(agora - inicio).count() < segundos);
    return static_cast<double>(n) / std::chrono::duration<double>(agora - inicio).count();
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The machine's RSA-2048 signature rate with OpenSSL's own EVP calls: PKCS#1 v1.5 signatures of a
// SHA-1 digest with the A1 key, the context prepared once (as `openssl speed rsa2048` does).
class TAssinaturaRsa
{
public:
    explicit TAssinaturaRsa(EVP_PKEY* chave) : FCtx(EVP_PKEY_CTX_new(chave, nullptr))
    {
        if (FCtx == nullptr || EVP_PKEY_sign_init(FCtx) != 1 || EVP_PKEY_CTX_set_rsa_padding(FCtx, RSA_PKCS1_PADDING) != 1
            || EVP_PKEY_CTX_set_signature_md(FCtx, EVP_sha1()) != 1 || EVP_PKEY_get_bits(chave) != 2048)
            falhar(QStringLiteral("chave RSA-2048 indisponível"));
        SHA1(reinterpret_cast<const unsigned char*>("SignedInfo"), 10, FResumo);
    }
    ~TAssinaturaRsa() { EVP_PKEY_CTX_free(FCtx); }
    TAssinaturaRsa(const TAssinaturaRsa&) = delete;
    TAssinaturaRsa& operator=(const TAssinaturaRsa&) = delete;

    void operator()()
    {
        size_t tamanho = sizeof FAssinatura;
        if (EVP_PKEY_sign(FCtx, FAssinatura, &tamanho, FResumo, sizeof FResumo) != 1)
            falhar(QStringLiteral("EVP_PKEY_sign falhou"));
    }

private:
    EVP_PKEY_CTX* FCtx;
    unsigned char FResumo[SHA_DIGEST_LENGTH] {};
    unsigned char FAssinatura[512] {};
};

// One document and everything the paths need of it; the model is filled once.
struct TDocumento
{
    const char* nome;
    TNFe nfe;
    TNFeXmlWriter writer {nfe};
    QString texto;   // the writer's text, unsigned
    QString assinado;
    TXmlDocumento arvoreAssinada; // the signed text read back, for the schema check alone

    TDocumento(const char* n, void (*preencher)(TNFe&)) : nome(n) { preencher(nfe); }
};

bool ValidarPelaLibxml2(const TXmlDocumento& documento, const QString& esquema, QString& mensagem)
{
    return TValidadorXsd::validar([&documento](_xmlSAXHandler* sax, void* contexto) { documento.EmitirSax(sax, contexto); },
                                  esquema, mensagem);
}

struct TFigura
{
    const char* documento;
    const char* caminho;
    std::function<void()> operacao;
    std::vector<double> taxas {};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    int vezes = 0;
    if (argumentos.size() >= 2 && argumentos[0] == "--vezes") {
        vezes = std::max(1, std::atoi(argumentos[1].c_str()));
        argumentos.erase(argumentos.begin(), argumentos.begin() + 2);
        argumentos.insert(argumentos.begin(), {"1", "0.01"});
    }
    const int rodadas = argumentos.size() > 0 ? std::max(1, std::atoi(argumentos[0].c_str())) : 7;
    const double segundos = argumentos.size() > 1 ? std::max(0.01, std::atof(argumentos[1].c_str())) : 0.3;
    if (!EsquemasNFeDisponiveis())
        falhar(QStringLiteral("pasta dos esquemas NF-e ausente: ") + PastaEsquemasNFe());
    const QString esquema = PastaEsquemasNFe() + QStringLiteral("/nfe_v4.00.xsd");

    TAmbienteDocumentosNFeTeste ambiente;
    const QString pfx = TestPki::instance().pfx(TestPki::Titular::ECnpj);
    const TCertificadoA1 certificado = TCertificadoA1::carregarArquivo(pfx, QString::fromLatin1(TestPki::SENHA));
    TAssinaturaRsa rsa(certificado.chave());
    TDFeSSL ssl;
    ssl.setArquivoPFX(pfx);
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
    ssl.CarregarCertificado();

    TDocumento nfe50("nfe-50-itens", PreencherNFe50Itens);
    TDocumento nfce1("nfce-1-item", PreencherNFCe1Item);
    std::vector<TFigura> figuras;
    for (TDocumento* d : {&nfe50, &nfce1}) {
        d->writer.GerarXml();
        d->texto = QString::fromUtf8(d->writer.Document().Xml());
        d->assinado = ssl.Assinar(d->texto, QStringLiteral("NFe"), QStringLiteral("infNFe"));
        QString mensagem;
        if (!ssl.Validar(d->assinado, esquema, mensagem))
            falhar(QString::fromLatin1(d->nome) + QStringLiteral(" inválido no esquema: ") + mensagem);
        d->arvoreAssinada = TXmlDocumento::Carregar(d->assinado.toUtf8());
        QString erro;
        if (!ssl.VerificarAssinatura(d->assinado, erro, QStringLiteral("infNFe")))
            falhar(QString::fromLatin1(d->nome) + QStringLiteral(": assinatura não confere: ") + erro);

        figuras.push_back({d->nome, "build+write", [d] {
                               d->writer.GerarXml();
                               const QByteArray xml = d->writer.Document().Xml();
                               if (xml.isEmpty())
                                   falhar(QStringLiteral("texto vazio"));
                           }});
        figuras.push_back({d->nome, "sign (text, xmlsec)", [d, &ssl] {
                               if (ssl.Assinar(d->texto, QStringLiteral("NFe"), QStringLiteral("infNFe")).isEmpty())
                                   falhar(QStringLiteral("assinatura vazia"));
                           }});
        figuras.push_back({d->nome, "sign (tree)", [d, &ssl] {
                               if (ssl.AssinarDocumento(d->writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe")).isEmpty())
                                   falhar(QStringLiteral("assinatura vazia"));
                           }});
        figuras.push_back({d->nome, "build+write+sign (text)", [d, &ssl] {
                               d->writer.GerarXml();
                               const QString texto = QString::fromUtf8(d->writer.Document().Xml());
                               if (ssl.Assinar(texto, QStringLiteral("NFe"), QStringLiteral("infNFe")).isEmpty())
                                   falhar(QStringLiteral("assinatura vazia"));
                           }});
        figuras.push_back({d->nome, "build+write+sign+schema (text)", [d, &ssl, esquema] {
                               d->writer.GerarXml();
                               const QString assinado = ssl.Assinar(QString::fromUtf8(d->writer.Document().Xml()),
                                                                    QStringLiteral("NFe"), QStringLiteral("infNFe"));
                               QString erroEsquema;
                               if (!ssl.Validar(assinado, esquema, erroEsquema))
                                   falhar(erroEsquema);
                           }});
        // The schema check of a tree by libxml2's validator alone (what ValidarDocumento did before
        // our compiled schema proved documents valid) and by ValidarDocumento.
        figuras.push_back({d->nome, "schema (tree, libxml2)", [d, esquema] {
                               QString erroEsquema;
                               if (!ValidarPelaLibxml2(d->arvoreAssinada, esquema, erroEsquema))
                                   falhar(erroEsquema);
                           }});
        figuras.push_back({d->nome, "schema (tree)", [d, &ssl, esquema] {
                               QString erroEsquema;
                               if (!ssl.ValidarDocumento(d->arvoreAssinada, esquema, erroEsquema))
                                   falhar(erroEsquema);
                           }});
        figuras.push_back({d->nome, "build+write+sign", [d, &ssl] {
                               d->writer.GerarXml();
                               if (ssl.AssinarDocumento(d->writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe")).isEmpty())
                                   falhar(QStringLiteral("assinatura vazia"));
                           }});
        figuras.push_back({d->nome, "build+write+sign+schema", [d, &ssl, esquema] {
                               d->writer.GerarXml();
                               if (ssl.AssinarDocumento(d->writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe")).isEmpty())
                                   falhar(QStringLiteral("assinatura vazia"));
                               QString erroEsquema;
                               if (!ssl.ValidarDocumento(d->writer.Document(), esquema, erroEsquema))
                                   falhar(erroEsquema);
                           }});
        figuras.push_back({d->nome, "build+write+sign+schema (libxml2)", [d, &ssl, esquema] {
                               d->writer.GerarXml();
                               if (ssl.AssinarDocumento(d->writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe")).isEmpty())
                                   falhar(QStringLiteral("assinatura vazia"));
                               QString erroEsquema;
                               if (!ValidarPelaLibxml2(d->writer.Document(), esquema, erroEsquema))
                                   falhar(erroEsquema);
                           }});
    }

    if (argumentos.size() > 2) {
        const std::string filtro = argumentos[2];
        std::erase_if(figuras, [&filtro](const TFigura& f) {
            return filtro != f.documento && filtro != std::string(f.documento) + '/' + f.caminho;
        });
    }

    if (vezes > 0) {
        for (TFigura& f : figuras)
            for (int i = 0; i < vezes; ++i)
                f.operacao();
        return 0;
    }

    std::vector<double> taxasRsa;
    for (int rodada = 0; rodada <= rodadas; ++rodada) {
        const double r = Taxa([&rsa] { rsa(); }, segundos);
        std::vector<double> desta;
        for (TFigura& f : figuras)
            desta.push_back(Taxa(f.operacao, segundos));
        if (rodada == 0)
            continue; // warm-up
        taxasRsa.push_back(r);
        for (std::size_t i = 0; i < figuras.size(); ++i)
            figuras[i].taxas.push_back(desta[i]);
    }

    const double rsaMediana = Mediana(taxasRsa);
    std::printf("One thread, median of %d rounds of %.2f s per figure (after a warm-up round).\n", rodadas, segundos);
    std::printf("RSA-2048 signatures/s (OpenSSL EVP, PKCS#1 v1.5, SHA-1): %.0f (%.3f ms each)\n\n", rsaMediana,
                1000.0 / rsaMediana);
    std::printf("%-14s %-34s %12s %10s %8s\n", "document", "path", "documents/s", "ms/doc", "ratio");
    for (const TFigura& f : figuras) {
        const double m = Mediana(f.taxas);
        std::printf("%-14s %-34s %12.0f %10.3f %8.3f\n", f.documento, f.caminho, m, 1000.0 / m, m / rsaMediana);
    }
    std::printf("\nratio = documents/s divided by the RSA-2048 signatures/s of this run (1.0: one document per signature time).\n");
    return 0;
}
