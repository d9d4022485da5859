/*
 * Process-wide test PKI built lazily with OpenSSL. The single instance owns two self-signed CAs,
 * the holder certificates and the RSA keys, all created on first request. Each one is issued
 * through one Pedido-to-emitir path. Every file written into the temporary folder is recorded in
 * FArquivos by file name, so each file is written once and later calls return the same path. All
 * public methods take the recursive mutex; recursion is needed because they call one another while
 * holding it, for example certificadoPem into titular into raiz and chaveRsa. Server certificates
 * and their keys live only as files: they are freed once written.
 */
#include "TestPki.h"

#include <ctime>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/crypto/CryptoInit.h"
#include "tests/support/ExternalTool.h"

namespace {

// Seconds in one day, for the validity windows.
constexpr long DIA = 24 * 60 * 60;

// Appends the text of OpenSSL's error queue, as CryptoInit reports it, to the failing step's name.
[[noreturn]] void falhar(const char* onde)
{
    throw std::runtime_error(std::string("TestPki: ") + onde + ": " + CryptoInit::errosOpenSsl().toStdString());
}

// A short write counts as a failure just like a failed open.
void gravar(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size())
        throw std::runtime_error("TestPki: cannot write " + caminho.toStdString());
}

// The PEM text is copied out of the memory BIO before the BIO is freed.
QByteArray pem(X509* c)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    char* d = nullptr;
    const long n = BIO_get_mem_data(b, &d);
    QByteArray r(d, n);
    BIO_free(b);
    return r;
}

QByteArray pem(EVP_PKEY* k)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* d = nullptr;
    const long n = BIO_get_mem_data(b, &d);
    QByteArray r(d, n);
    BIO_free(b);
    return r;
}

// A fresh P-256 key that the caller owns.
EVP_PKEY* chaveEc()
{
    EVP_PKEY* k = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (k == nullptr)
        falhar("EC key");
    return k;
}

// The context supplies the issuer and subject that values such as "hash" and "keyid:always" are
// computed from; X509_add_ext keeps its own copy, so the extension is freed here.
void extensao(X509* cert, X509V3_CTX* ctx, int nid, const char* valor)
{
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, ctx, nid, valor);
    if (e == nullptr || X509_add_ext(cert, e, -1) != 1)
        falhar(valor);
    X509_EXTENSION_free(e);
}

// Everything emitir needs for one certificate; empty usoEstendido or nomesAlternativos leave that
// extension out.
struct Pedido
{
    QList<QPair<QByteArray, QByteArray>> nome; // (field, value) of the subject
    EVP_PKEY* chave = nullptr;                 // public part goes into the certificate
    X509* emissor = nullptr;                   // nullptr: self-signed
    EVP_PKEY* chaveEmissor = nullptr;
    std::time_t inicio = 0;
    std::time_t fim = 0;
    bool ca = false;
    QByteArray uso;        // keyUsage
    QByteArray usoEstendido;
    QByteArray nomesAlternativos;
    long serial = 1;
};

X509* emitir(const Pedido& p)
{
    X509* c = X509_new();
    // Version value 2 is X.509 v3, which the extensions below need.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), p.serial);
    X509_NAME* nome = X509_get_subject_name(c);
    for (const auto& [campo, valor] : p.nome)
        if (X509_NAME_add_entry_by_txt(nome, campo.constData(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(valor.constData()), -1, -1, 0) != 1)
            falhar("subject");
    // A self-signed certificate names itself as issuer and is signed with its own key; otherwise
    // the issuer's subject and chaveEmissor are used.
    X509_set_issuer_name(c, p.emissor != nullptr ? X509_get_subject_name(p.emissor) : nome);
    ASN1_TIME_set(X509_getm_notBefore(c), p.inicio);
    ASN1_TIME_set(X509_getm_notAfter(c), p.fim);
    X509_set_pubkey(c, p.chave);

    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, p.emissor != nullptr ? p.emissor : c, c, nullptr, nullptr, 0);
    extensao(c, &ctx, NID_basic_constraints, p.ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    extensao(c, &ctx, NID_key_usage, p.uso.constData());
    extensao(c, &ctx, NID_subject_key_identifier, "hash");
    // Authority key identifier only for certificates issued by a CA, taken from the issuer
    // certificate in ctx.
    if (p.emissor != nullptr)
        extensao(c, &ctx, NID_authority_key_identifier, "keyid:always");
    if (!p.usoEstendido.isEmpty())
        extensao(c, &ctx, NID_ext_key_usage, p.usoEstendido.constData());
    if (!p.nomesAlternativos.isEmpty())
        extensao(c, &ctx, NID_subject_alt_name, p.nomesAlternativos.constData());
    if (X509_sign(c, p.chaveEmissor != nullptr ? p.chaveEmissor : p.chave, EVP_sha256()) <= 0)
        falhar("sign");
    return c;
}

} // namespace

// Built on the first call and destroyed at process exit, together with its temporary folder and
// files.
TestPki& TestPki::instance()
{
    static TestPki pki;
    return pki;
}

TestPki::TestPki()
{
    // OpenSSL is set up, including the legacy provider that Formato::Legado needs, before any key
    // is made.
    CryptoInit::openSsl();
    if (!FPasta.isValid())
        throw std::runtime_error("TestPki: no temporary folder");
}

// Root keys belong to their Emitido; holder keys are the shared entries of FChavesRsa, so each key
// is freed exactly once.
TestPki::~TestPki()
{
    auto liberar = [](Emitido& e) {
        X509_free(e.certificado);
        EVP_PKEY_free(e.chave);
    };
    if (FRaiz)
        liberar(*FRaiz);
    if (FRaizNaoConfiavel)
        liberar(*FRaizNaoConfiavel);
    for (auto& [t, e] : FTitulares) {
        X509_free(e.certificado); // keys are shared, freed below
    }
    for (auto& [i, k] : FChavesRsa)
        EVP_PKEY_free(k);
}

// Self-signed CA valid from one day back for 3650 days; serials count up from FSerial, so the
// first certificate issued is 1001.
TestPki::Emitido& TestPki::raiz()
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    if (!FRaiz) {
        const std::time_t agora = std::time(nullptr);
        Pedido p;
        p.nome = {{"C", "BR"}, {"O", "Zavo Testes"}, {"CN", "AC Raiz de Teste Zavo"}};
        p.chave = chaveEc();
        p.inicio = agora - DIA;
        p.fim = agora + 3650 * DIA;
        p.ca = true;
        p.uso = "critical,keyCertSign,cRLSign";
        p.serial = ++FSerial;
        FRaiz = Emitido {emitir(p), p.chave, static_cast<long long>(p.fim)};
    }
    return *FRaiz;
}

TestPki::Emitido& TestPki::raizNaoConfiavel()
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    if (!FRaizNaoConfiavel) {
        const std::time_t agora = std::time(nullptr);
        Pedido p;
        p.nome = {{"C", "BR"}, {"O", "Zavo Testes"}, {"CN", "AC Nao Confiavel de Teste"}};
        p.chave = chaveEc();
        p.inicio = agora - DIA;
        p.fim = agora + 3650 * DIA;
        p.ca = true;
        p.uso = "critical,keyCertSign,cRLSign";
        p.serial = ++FSerial;
        FRaizNaoConfiavel = Emitido {emitir(p), p.chave, static_cast<long long>(p.fim)};
    }
    return *FRaizNaoConfiavel;
}

// One 2048-bit RSA key per index, made on first use and reused by every holder with that index.
EVP_PKEY* TestPki::chaveRsa(int indice)
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    auto it = FChavesRsa.find(indice);
    if (it != FChavesRsa.end())
        return it->second;
    EVP_PKEY* k = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
    if (k == nullptr)
        falhar("RSA key");
    FChavesRsa[indice] = k;
    return k;
}

TestPki::Emitido& TestPki::titular(Titular t)
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    auto it = FTitulares.find(static_cast<int>(t));
    if (it != FTitulares.end())
        return it->second;

    const std::time_t agora = std::time(nullptr);
    Pedido p;
    p.emissor = raiz().certificado;
    p.chaveEmissor = raiz().chave;
    p.inicio = agora - DIA;
    p.fim = agora + 365 * DIA;
    p.uso = "critical,digitalSignature,nonRepudiation,keyEncipherment";
    p.usoEstendido = "clientAuth,emailProtection";
    // ECpf gets key 1, Fornecedor key 2, and ECnpj, Filial, SemSan and Expirado share key 0.
    p.chave = chaveRsa(t == Titular::ECpf ? 1 : t == Titular::Fornecedor ? 2 : 0);
    p.serial = ++FSerial;
    const QList<QPair<QByteArray, QByteArray>> base {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Certificado PJ A1"}};
    // ICP-Brasil's otherNames, written with different string types (readers must accept any).
    const QByteArray responsavel = "2.16.76.1.3.4;OCTETSTRING:01011980123456789090000000000000000000000000000SSPSP ";
    switch (t) {
    case Titular::ECnpj:
        p.nome = base + QList<QPair<QByteArray, QByteArray>> {{"CN", "LOJA MODELO LTDA:11222333000181"}};
        p.nomesAlternativos = "otherName:" + responsavel + ",otherName:2.16.76.1.3.2;UTF8:FULANO DE TAL"
            ",otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181,otherName:2.16.76.1.3.7;OCTETSTRING:000000000000"
            ",email:fiscal@lojamodelo.com.br";
        break;
    case Titular::Filial:
        p.nome = base + QList<QPair<QByteArray, QByteArray>> {{"CN", "LOJA MODELO LTDA FILIAL:11222333000262"}};
        p.nomesAlternativos = "otherName:" + responsavel + ",otherName:2.16.76.1.3.2;UTF8:FULANO DE TAL"
            ",otherName:2.16.76.1.3.3;PRINTABLESTRING:11222333000262,otherName:2.16.76.1.3.7;OCTETSTRING:000000000000";
        break;
    case Titular::ECpf:
        p.nome = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Certificado PF A1"}, {"CN", "FULANO DE TAL:12345678909"}};
        p.nomesAlternativos = "otherName:2.16.76.1.3.1;UTF8:01011980123456789090000000000000000000000000000SSPSP "
            ",otherName:2.16.76.1.3.6;OCTETSTRING:000000000000,otherName:2.16.76.1.3.5;OCTETSTRING:0000000000000000000";
        break;
    case Titular::SemSan:
        p.nome = base + QList<QPair<QByteArray, QByteArray>> {{"CN", "COMERCIAL SEM SAN:98765432000198"}};
        break;
    // Valid from 400 days ago until 30 days ago, so it is already expired when issued.
    case Titular::Expirado:
        p.nome = base + QList<QPair<QByteArray, QByteArray>> {{"CN", "LOJA ANTIGA LTDA:44333222000100"}};
        p.nomesAlternativos = "otherName:2.16.76.1.3.3;OCTETSTRING:44333222000100";
        p.inicio = agora - 400 * DIA;
        p.fim = agora - 30 * DIA;
        break;
    case Titular::Fornecedor:
        p.nome = base + QList<QPair<QByteArray, QByteArray>> {{"CN", "DISTRIBUIDORA EXEMPLO SA:12345678000195"}};
        p.nomesAlternativos = "otherName:" + responsavel + ",otherName:2.16.76.1.3.2;UTF8:BELTRANO DE TAL"
            ",otherName:2.16.76.1.3.3;OCTETSTRING:12345678000195,otherName:2.16.76.1.3.7;OCTETSTRING:000000000000";
        break;
    }
    // std::map keeps references valid across later inserts, so the returned Emitido can be held
    // while other holders are created.
    FTitulares[static_cast<int>(t)] = Emitido {emitir(p), p.chave, static_cast<long long>(p.fim)};
    return FTitulares[static_cast<int>(t)];
}

// The root is created on the first call if needed; the file is written once.
QString TestPki::caPem()
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    const QString nome = QStringLiteral("ca.pem");
    if (!FArquivos.count(nome)) {
        gravar(FPasta.filePath(nome), pem(raiz().certificado));
        FArquivos[nome] = FPasta.filePath(nome);
    }
    return FArquivos[nome];
}

QString TestPki::caNaoConfiavelPem()
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    const QString nome = QStringLiteral("ca-nao-confiavel.pem");
    if (!FArquivos.count(nome)) {
        gravar(FPasta.filePath(nome), pem(raizNaoConfiavel().certificado));
        FArquivos[nome] = FPasta.filePath(nome);
    }
    return FArquivos[nome];
}

// Cached by file name alone: the flags only matter on the first call for a name, so each wrapper
// below uses a name of its own.
TestPki::ParPem TestPki::servidorPem(const QString& nome, bool outroNome, bool naoConfiavel)
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    const QString cert = nome + QStringLiteral(".pem");
    const QString chave = nome + QStringLiteral("-chave.pem");
    if (!FArquivos.count(cert)) {
        Emitido& ac = naoConfiavel ? raizNaoConfiavel() : raiz();
        const std::time_t agora = std::time(nullptr);
        Pedido p;
        p.nome = {{"C", "BR"}, {"O", "SEFAZ de Teste"}, {"CN", outroNome ? "outro.exemplo.invalid" : "localhost"}};
        p.chave = chaveEc();
        p.emissor = ac.certificado;
        p.chaveEmissor = ac.chave;
        p.inicio = agora - DIA;
        p.fim = agora + 365 * DIA;
        p.uso = "critical,digitalSignature,keyAgreement";
        p.usoEstendido = "serverAuth";
        p.nomesAlternativos = outroNome ? "DNS:outro.exemplo.invalid" : "DNS:localhost,IP:127.0.0.1";
        p.serial = ++FSerial;
        // The certificate and its fresh EC key are freed once written, leaving only the two files.
        X509* c = emitir(p);
        gravar(FPasta.filePath(cert), pem(c));
        gravar(FPasta.filePath(chave), pem(p.chave));
        X509_free(c);
        EVP_PKEY_free(p.chave);
        FArquivos[cert] = FPasta.filePath(cert);
        FArquivos[chave] = FPasta.filePath(chave);
    }
    return {FArquivos[cert], FArquivos[chave]};
}

TestPki::ParPem TestPki::servidor()
{
    return servidorPem(QStringLiteral("servidor"), false, false);
}

TestPki::ParPem TestPki::servidorOutroNome()
{
    return servidorPem(QStringLiteral("servidor-outro-nome"), true, false);
}

TestPki::ParPem TestPki::servidorCaNaoConfiavel()
{
    return servidorPem(QStringLiteral("servidor-ca-nao-confiavel"), false, true);
}

// Cached by file name: a second call with the same name returns the first file whatever the other
// arguments.
QString TestPki::salvarPfx(const QString& nome, const QByteArray& senha, EVP_PKEY* chave, X509* cert,
                           bool comCadeia, Formato formato)
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    if (FArquivos.count(nome))
        return FArquivos[nome];
    STACK_OF(X509)* cadeia = nullptr;
    if (comCadeia) {
        cadeia = sk_X509_new_null();
        // The stack holds the root pointer without owning it; sk_X509_free below frees only the
        // stack.
        sk_X509_push(cadeia, raiz().certificado);
    }
    PKCS12* p12 = nullptr;
    // AES-256-CBC for both the key and the certificates, 2048 iterations for the encryption and
    // the MAC.
    if (formato == Formato::Moderno) {
        p12 = PKCS12_create(senha.constData(), "zavo-teste", chave, cert, cadeia, NID_aes_256_cbc, NID_aes_256_cbc,
                            2048, 2048, 0);
    } else {
        // RC2-40 exists only in the legacy provider, which CryptoInit::openSsl() loaded.
        p12 = PKCS12_create(senha.constData(), "zavo-teste", chave, cert, cadeia,
                            NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC, 2048, -1, 0);
        if (p12 != nullptr
            && PKCS12_set_mac(p12, senha.constData(), -1, nullptr, 0, 2048, EVP_sha1()) != 1)
            falhar("PKCS12 MAC");
    }
    sk_X509_free(cadeia);
    if (p12 == nullptr)
        falhar("PKCS12");
    unsigned char* der = nullptr;
    // i2d_PKCS12 allocates der, released with OPENSSL_free once it is written.
    const int n = i2d_PKCS12(p12, &der);
    PKCS12_free(p12);
    gravar(FPasta.filePath(nome), QByteArray(reinterpret_cast<const char*>(der), n));
    OPENSSL_free(der);
    FArquivos[nome] = FPasta.filePath(nome);
    return FArquivos[nome];
}

// E.g. Titular::Filial (1), Formato::Legado, with chain, gives "titular1-legado-cadeia.pfx".
QString TestPki::pfx(Titular t, Formato formato, bool comCadeia)
{
    const QString nome = QStringLiteral("titular%1-%2%3.pfx")
                             .arg(static_cast<int>(t))
                             .arg(formato == Formato::Moderno ? QStringLiteral("moderno") : QStringLiteral("legado"))
                             .arg(comCadeia ? QStringLiteral("-cadeia") : QString());
    Emitido& e = titular(t);
    return salvarPfx(nome, SENHA, e.chave, e.certificado, comCadeia, formato);
}

// Modern format with the root in the chain, under a file name of its own so it is not confused
// with the pfx() files.
QString TestPki::pfxSenhaAcentuada()
{
    Emitido& e = titular(Titular::ECnpj);
    return salvarPfx(QStringLiteral("senha-acentuada.pfx"), SENHA_ACENTUADA, e.chave, e.certificado, true,
                     Formato::Moderno);
}

// A null key makes the PKCS#12 hold the certificate alone.
QString TestPki::pfxSemChave()
{
    Emitido& e = titular(Titular::ECnpj);
    return salvarPfx(QStringLiteral("sem-chave.pfx"), SENHA, nullptr, e.certificado, false, Formato::Moderno);
}

// Plain text under a ".pfx" name.
QString TestPki::arquivoNaoPfx()
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    const QString nome = QStringLiteral("nao-e-pfx.pfx");
    if (!FArquivos.count(nome)) {
        gravar(FPasta.filePath(nome), "Este arquivo não é um certificado PKCS#12.\n");
        FArquivos[nome] = FPasta.filePath(nome);
    }
    return FArquivos[nome];
}

QString TestPki::certificadoPem(Titular t)
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    const QString nome = QStringLiteral("titular%1.pem").arg(static_cast<int>(t));
    if (!FArquivos.count(nome)) {
        gravar(FPasta.filePath(nome), pem(titular(t).certificado));
        FArquivos[nome] = FPasta.filePath(nome);
    }
    return FArquivos[nome];
}

// fim is the same time_t written into notAfter, so whole seconds in UTC.
QDateTime TestPki::validoAte(Titular t)
{
    std::lock_guard<std::recursive_mutex> g(FTrava);
    return QDateTime::fromSecsSinceEpoch(titular(t).fim, Qt::UTC);
}

::testing::AssertionResult AssinaturaXmlsec1Valida(const QString& arquivo, const QString& elementoId)
{
    // Verifies against the root written by caPem(), which is created first if needed; --id-attr:Id
    // lets xmlsec1 resolve the reference to the element's Id attribute.
    const ToolResult r = runTool(QStringLiteral("xmlsec1"),
                                 {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), TestPki::instance().caPem(),
                                  QStringLiteral("--id-attr:Id"), elementoId, arquivo});
    if (r.ok())
        return ::testing::AssertionSuccess();
    // The failure message carries the file and the tool's error output.
    return ::testing::AssertionFailure() << arquivo.toStdString() << ": " << r.errors.constData();
}

