#pragma once

// A test PKI made with OpenSSL when a test first asks for it, in a temporary folder that is
// removed when the test process ends (no key is ever committed): a root CA, a second CA that
// nothing trusts, TLS server certificates, and ICP-Brasil-style A1 certificates as PFX files.
// Each item is made on first request; RSA keys only where the layout needs RSA (the A1 keys),
// EC keys elsewhere, so a test process pays for little key generation.

#include <map>
#include <mutex>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/types.h>

class TestPki
{
public:
    // The holders of the A1 certificates.
    enum class Titular {
        ECnpj,    // e-CNPJ of the head office, CN "LOJA MODELO LTDA:11222333000181", SAN 3.4, 3.2, 3.3, 3.7
        Filial,   // e-CNPJ of a branch with the same CNPJ base (11222333000262)
        ECpf,     // e-CPF, SAN 2.16.76.1.3.1 with CPF 12345678909 at characters 9-19 (another key)
        SemSan,   // no ICP-Brasil SAN, CN "COMERCIAL SEM SAN:98765432000198"
        Expirado, // e-CNPJ (44333222000100) whose validity ended 30 days ago
        Fornecedor, // e-CNPJ of a supplier that sells to the shop (12345678000195), its own key
    };
    enum class Formato {
        Moderno, // PBES2 with AES-256, MAC SHA-256
        Legado,  // certificates RC2-40, key 3DES, MAC SHA-1 (older Windows exports)
    };

    static constexpr const char* CNPJ = "11222333000181";
    static constexpr const char* CNPJ_FILIAL = "11222333000262";
    static constexpr const char* CPF = "12345678909";
    static constexpr const char* CNPJ_SEM_SAN = "98765432000198";
    static constexpr const char* CNPJ_EXPIRADO = "44333222000100";
    static constexpr const char* CNPJ_FORNECEDOR = "12345678000195";
    static constexpr const char* SENHA = "senha123";
    static constexpr const char* SENHA_ACENTUADA = "Sênha-Ação"; // UTF-8 source

    // The PKI of this test process.
    static TestPki& instance();

    [[nodiscard]] QString folder() const { return FPasta.path(); }

    // Root CA certificate (PEM), the one the fake tax authority and xmlsec1 trust.
    QString caPem();
    // A CA that nothing trusts (PEM).
    QString caNaoConfiavelPem();

    // TLS server certificate and key (PEM) for localhost and 127.0.0.1, issued by the root CA.
    struct ParPem { QString certificado; QString chave; };
    ParPem servidor();
    // The same, for another host name only.
    ParPem servidorOutroNome();
    // The same names, issued by the untrusted CA.
    ParPem servidorCaNaoConfiavel();

    // A PFX of the holder, with the password SENHA; comCadeia adds the root CA certificate.
    QString pfx(Titular titular, Formato formato = Formato::Moderno, bool comCadeia = false);
    // The e-CNPJ with the password SENHA_ACENTUADA.
    QString pfxSenhaAcentuada();
    // A PFX with the e-CNPJ certificate and no key.
    QString pfxSemChave();
    // A file that is no PFX.
    QString arquivoNaoPfx();

    // The holder's certificate (PEM) and its validity end as written into it (UTC, whole seconds).
    QString certificadoPem(Titular titular);
    QDateTime validoAte(Titular titular);

    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;
    ~TestPki();

private:
    TestPki();

    struct Emitido
    {
        X509* certificado = nullptr;
        EVP_PKEY* chave = nullptr;
        long long fim = 0; // notAfter as written, seconds since the epoch
    };

    Emitido& raiz();
    Emitido& raizNaoConfiavel();
    Emitido& titular(Titular t);
    EVP_PKEY* chaveRsa(int indice);
    ParPem servidorPem(const QString& nome, bool outroNome, bool naoConfiavel);
    QString salvarPfx(const QString& nome, const QByteArray& senha, EVP_PKEY* chave, X509* cert, bool comCadeia,
                      Formato formato);

    std::recursive_mutex FTrava;
    QTemporaryDir FPasta;
    std::optional<Emitido> FRaiz;
    std::optional<Emitido> FRaizNaoConfiavel;
    std::map<int, Emitido> FTitulares;
    std::map<int, EVP_PKEY*> FChavesRsa;
    std::map<QString, QString> FArquivos; // made files by name
    long FSerial = 1000;
};

// `xmlsec1 --verify` of a signed file with the test root trusted. `elementoId` is the signed
// element as xmlsec1's --id-attr:Id takes it: "infEvento", or "namespace:infNFe" for a document
// whose elements are in a namespace. On failure the message names the file and xmlsec1's errors.
::testing::AssertionResult AssinaturaXmlsec1Valida(const QString& arquivo, const QString& elementoId);

// The signed element of an NF-e or NFC-e ("infNFe" in the NF-e namespace), for the check above.
inline QString InfNFeXmlsec1() { return QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"); }

