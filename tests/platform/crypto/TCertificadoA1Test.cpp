/*
 * Tests loading PFX certificates from the test PKI and signing with them. The table-driven suite
 * sends each case through either the file or the in-memory loader. Cases with a failure reason
 * must throw `CryptoError` with the expected reason and message. The rest must yield the expected
 * holder, expiry, chain size and a key that matches the certificate. The signature tests check RSA
 * output with the OpenSSL command-line tool, then check that repeated, concurrent and post-move
 * signatures give the same bytes.
 */
#include "platform/crypto/TCertificadoA1.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "platform/crypto/CryptoError.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPki.h"

namespace {

using Titular = TestPki::Titular;
using Formato = TestPki::Formato;
using Motivo = CryptoError::Motivo;

// Shorthand for the shared test PKI singleton that builds the PFX files, certificates and expected
// dates used below.
TestPki& pki()
{
    return TestPki::instance();
}

// One load case: `falha` being set selects the failure path, and then only `falha` and `mensagem`
// are checked; otherwise the success fields are compared.
struct CasoCarga
{
    const char* nome = "";
    // A function rather than a path, so the PKI is only touched when the test body runs, not while
    // the static table is being built.
    std::function<QString()> arquivo {};
    QString senha = QString::fromUtf8(TestPki::SENHA);
    // When true the file is read into memory and passed to `carregarDados` instead of
    // `carregarArquivo`.
    bool emMemoria = false;
    // Expected on success:
    QString documento {};
    QString titular {};
    // Names whose expiry date the PKI should report; it is dereferenced only on the success path,
    // so every success case must set it.
    std::optional<Titular> validade {};
    // Number of extra certificates expected in the chain: 0 for bare PFX files, 1 when the CA is
    // bundled.
    int cadeia = 0;
    // Expected on failure:
    std::optional<Motivo> falha {};
    // Takes the path because some messages end with it, e.g. the missing-file message is the fixed
    // text followed by the path.
    std::function<QString(const QString&)> mensagem {};
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoCarga& c, std::ostream* os)
{
    *os << c.nome;
}

const QString CNPJ = QString::fromLatin1(TestPki::CNPJ);

// Success cases cover both PFX formats, with and without the chain, in memory, an accented
// password, and three holder kinds; the last four rows are refusals.
const CasoCarga casos[] = {
    {.nome = "Moderno", .arquivo = [] { return pki().pfx(Titular::ECnpj); }, .documento = CNPJ,
     .titular = "LOJA MODELO LTDA", .validade = Titular::ECnpj},
    {.nome = "Legado", .arquivo = [] { return pki().pfx(Titular::ECnpj, Formato::Legado); }, .documento = CNPJ,
     .titular = "LOJA MODELO LTDA", .validade = Titular::ECnpj},
    {.nome = "ModernoComCadeia", .arquivo = [] { return pki().pfx(Titular::ECnpj, Formato::Moderno, true); },
     .documento = CNPJ, .titular = "LOJA MODELO LTDA", .validade = Titular::ECnpj, .cadeia = 1},
    {.nome = "LegadoComCadeia", .arquivo = [] { return pki().pfx(Titular::ECnpj, Formato::Legado, true); },
     .documento = CNPJ, .titular = "LOJA MODELO LTDA", .validade = Titular::ECnpj, .cadeia = 1},
    {.nome = "EmMemoria", .arquivo = [] { return pki().pfx(Titular::ECnpj, Formato::Legado, true); },
     .emMemoria = true, .documento = CNPJ, .titular = "LOJA MODELO LTDA", .validade = Titular::ECnpj, .cadeia = 1},
    {.nome = "SenhaAcentuada", .arquivo = [] { return pki().pfxSenhaAcentuada(); },
     .senha = QString::fromUtf8(TestPki::SENHA_ACENTUADA), .documento = CNPJ, .titular = "LOJA MODELO LTDA",
     .validade = Titular::ECnpj, .cadeia = 1},
    {.nome = "ECpf", .arquivo = [] { return pki().pfx(Titular::ECpf); }, .documento = QString::fromLatin1(TestPki::CPF),
     .titular = "FULANO DE TAL", .validade = Titular::ECpf},
    {.nome = "Filial", .arquivo = [] { return pki().pfx(Titular::Filial); },
     .documento = QString::fromLatin1(TestPki::CNPJ_FILIAL), .titular = "LOJA MODELO LTDA FILIAL",
     .validade = Titular::Filial},
    {.nome = "SemSanUsaNomeComum", .arquivo = [] { return pki().pfx(Titular::SemSan, Formato::Legado); },
     .documento = QString::fromLatin1(TestPki::CNPJ_SEM_SAN), .titular = "COMERCIAL SEM SAN",
     .validade = Titular::SemSan},
    {.nome = "SenhaErrada", .arquivo = [] { return pki().pfx(Titular::ECnpj); }, .senha = "outra",
     .falha = Motivo::SenhaInvalida, .mensagem = [](const QString&) { return QStringLiteral("Senha do certificado digital inválida."); }},
    {.nome = "SenhaVaziaLegado", .arquivo = [] { return pki().pfx(Titular::ECnpj, Formato::Legado); }, .senha = "",
     .falha = Motivo::SenhaInvalida, .mensagem = [](const QString&) { return QStringLiteral("Senha do certificado digital inválida."); }},
    {.nome = "ArquivoInexistente", .arquivo = [] { return pki().folder() + QStringLiteral("/nao-existe.pfx"); },
     .falha = Motivo::ArquivoNaoEncontrado,
     .mensagem = [](const QString& p) { return QStringLiteral("Arquivo do certificado não encontrado: ") + p; }},
    {.nome = "NaoEhPfx", .arquivo = [] { return pki().arquivoNaoPfx(); }, .falha = Motivo::ArquivoInvalido,
     .mensagem = [](const QString& p) { return QStringLiteral("Arquivo do certificado digital inválido: ") + p; }},
    {.nome = "SemChavePrivada", .arquivo = [] { return pki().pfxSemChave(); }, .falha = Motivo::SemChavePrivada,
     .mensagem = [](const QString&) { return QStringLiteral("Certificado digital sem chave privada."); }},
};

class CargaCertificado : public ::testing::TestWithParam<CasoCarga>
{
};

TEST_P(CargaCertificado, CarregaOuRecusaComAMensagemDoCaso)
{
    const CasoCarga& c = GetParam();
    const QString caminho = c.arquivo();
    // Returns by value on both branches; `EXPECT_TRUE` is used on open because a fatal assertion
    // cannot return from a lambda that yields a certificate.
    auto carregar = [&] {
        if (!c.emMemoria)
            return TCertificadoA1::carregarArquivo(caminho, c.senha);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The third argument is a label standing where a path would otherwise be; the in-memory
        // case succeeds, so the test never sees the label in a message.
        return TCertificadoA1::carregarDados(f.readAll(), c.senha, QStringLiteral("DadosPFX"));
    };

    if (c.falha) {
        try {
            (void)carregar();
            // Reached only if no exception was thrown; an exception of any other type escapes the
            // `catch` and fails the test as well.
            FAIL() << "deveria recusar";
        } catch (const CryptoError& e) {
            EXPECT_EQ(e.motivo(), *c.falha);
            EXPECT_EQ(e.mensagem(), c.mensagem(caminho));
            // Skipped for an empty password because every string contains the empty string.
            if (!c.senha.isEmpty()) {
                EXPECT_FALSE(e.mensagem().contains(c.senha)); // no password in a message
            }
        }
        return;
    }

    const TCertificadoA1 cert = carregar();
    ASSERT_TRUE(cert.carregado());
    EXPECT_EQ(cert.titular().documento, c.documento);
    EXPECT_EQ(cert.titular().nome, c.titular);
    // Compares against the date the PKI itself reports for that holder, not a hard-coded date.
    EXPECT_EQ(cert.validoAte(), pki().validoAte(*c.validade));
    EXPECT_EQ(cert.cadeia().size(), c.cadeia);
    EXPECT_EQ(cert.emissor(), QStringLiteral("AC Raiz de Teste Zavo"));
    EXPECT_FALSE(cert.numeroSerie().isEmpty());
    // The end-entity certificate is the one that matches the key, not the CA of the chain.
    EXPECT_EQ(X509_check_private_key(cert.certificado(), cert.chave()), 1);
}

// The lambda names each instantiation after `nome`, so failures read as, for example,
// `Pfx/CargaCertificado.SenhaErrada`.
INSTANTIATE_TEST_SUITE_P(Pfx, CargaCertificado, ::testing::ValuesIn(casos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// Each parameter pairs a hash choice with the matching `openssl dgst` digest option.
class AssinaturaRsa : public ::testing::TestWithParam<std::pair<TCertificadoA1::Hash, const char*>>
{
};

// The RSA signature checks out with OpenSSL's own tool and the certificate's public key.
TEST_P(AssinaturaRsa, VerificaComOpensslDgst)
{
    const auto [hash, opcao] = GetParam();
    const TCertificadoA1 cert = TCertificadoA1::carregarArquivo(pki().pfx(Titular::ECnpj), TestPki::SENHA);
    const QByteArray dados = "35250211222333000181650010000000011123456780|2|2|1|ABCDEF";
    const QByteArray assinatura = cert.assinar(dados, hash);

    // The directory and the files written into it are removed when `pasta` goes out of scope at
    // the end of the test.
    QTemporaryDir pasta;
    auto gravar = [&](const QString& nome, const QByteArray& conteudo) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    };
    const QString pub = pasta.filePath(QStringLiteral("pub.pem"));
    // Extracts the certificate's public key into a PEM file for the verify step; `ASSERT` stops
    // the test if the tool is missing or fails.
    ASSERT_TRUE(runTool("openssl", {"x509", "-in", pki().certificadoPem(Titular::ECnpj), "-pubkey", "-noout", "-out", pub}).ok());
    const ToolResult r = runTool("openssl", {"dgst", QString::fromLatin1(opcao), "-verify", pub, "-signature",
                                             gravar("sig.bin", assinatura), gravar("dados.txt", dados)});
    // Prints the tool's output and errors so a failed verification shows why.
    EXPECT_TRUE(r.ok()) << r.output.constData() << r.errors.constData();
    EXPECT_TRUE(r.output.contains("Verified OK"));
}

INSTANTIATE_TEST_SUITE_P(Hashes, AssinaturaRsa,
                         ::testing::Values(std::pair {TCertificadoA1::Hash::Sha1, "-sha1"},
                                           std::pair {TCertificadoA1::Hash::Sha256, "-sha256"}));

// The key's signing context is kept from one signature to the next: a signature made again (after
// one of another hash, from several threads at once, or by a certificate moved elsewhere) is the
// same bytes as the first, which OpenSSL's tool verifies above (PKCS#1 v1.5 is deterministic).
TEST(AssinaturaRsaRepetida, MesmosBytesEmSequenciaEntreThreadsEDepoisDeMover)
{
    // Not const because it is moved from at the end of the test.
    TCertificadoA1 cert = TCertificadoA1::carregarArquivo(pki().pfx(Titular::ECnpj), TestPki::SENHA);
    const QByteArray dados = "35250211222333000181650010000000011123456780|2|2|1|ABCDEF";
    const QByteArray outros = "<SignedInfo>outro texto</SignedInfo>";
    const QByteArray sha1 = cert.assinar(dados, TCertificadoA1::Hash::Sha1);
    const QByteArray sha256 = cert.assinar(dados, TCertificadoA1::Hash::Sha256);
    // An RSA signature is as long as the modulus, so 256 bytes means a 2048-bit key.
    ASSERT_EQ(sha1.size(), 256);
    EXPECT_NE(sha1, sha256);
    // Signing again after a SHA-256 signature must not carry state over from the other hash.
    EXPECT_EQ(cert.assinar(dados, TCertificadoA1::Hash::Sha1), sha1);
    const QByteArray sha1Outros = cert.assinar(outros, TCertificadoA1::Hash::Sha1);
    EXPECT_NE(sha1Outros, sha1);
    EXPECT_EQ(cert.assinar(dados, TCertificadoA1::Hash::Sha256), sha256);

    std::atomic<int> diferentes {0};
    std::vector<std::thread> threads;
    // Four threads make 20 rounds each. The parity of i + t alternates the input, so at any moment
    // threads sign different texts. Each thread also signs with SHA-256 when i % 5 == t; for t = 1
    // that is i = 1, 6, 11 and 16.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cert, &dados, &outros, &sha1, &sha256, &sha1Outros, &diferentes, t] {
            for (int i = 0; i < 20; ++i) {
                const bool dosDados = (i + t) % 2 == 0;
                if (cert.assinar(dosDados ? dados : outros, TCertificadoA1::Hash::Sha1) != (dosDados ? sha1 : sha1Outros))
                    ++diferentes;
                if (i % 5 == t && cert.assinar(dados, TCertificadoA1::Hash::Sha256) != sha256)
                    ++diferentes;
            }
        });
    }
    // All threads must finish before the counter is read.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(diferentes.load(), 0);

    // The moved-to certificate must still sign with the same key and give identical bytes.
    const TCertificadoA1 movido = std::move(cert);
    EXPECT_EQ(movido.assinar(dados, TCertificadoA1::Hash::Sha1), sha1);
    EXPECT_EQ(movido.assinar(outros, TCertificadoA1::Hash::Sha1), sha1Outros);
}

} // namespace
