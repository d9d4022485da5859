#pragma once

// The company's A1 certificate: a PKCS#12 (PFX) file with the private key, the end-entity
// certificate and optionally its chain. It tells the holder, the CNPJ or CPF of the ICP-Brasil
// fields and the validity, and signs with the key. Move-only; owns the OpenSSL objects.

#include <array>
#include <atomic>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <openssl/types.h>

class TCertificadoA1
{
public:
    enum class Hash { Sha1, Sha256, Sha512 };

    // The holder fields of a certificate.
    struct Titular
    {
        QString nome;       // CN up to the first ":" (ICP-Brasil writes "RAZAO SOCIAL:CNPJ")
        QString documento;  // CNPJ (14 digits) or CPF (11 digits), or empty
    };

    TCertificadoA1() = default;
    ~TCertificadoA1();
    TCertificadoA1(TCertificadoA1&& outro) noexcept;
    TCertificadoA1& operator=(TCertificadoA1&& outro) noexcept;
    TCertificadoA1(const TCertificadoA1&) = delete;
    TCertificadoA1& operator=(const TCertificadoA1&) = delete;

    // Loads a PFX file; the password goes to OpenSSL as UTF-8. Raises CryptoError:
    // ArquivoNaoEncontrado, SenhaInvalida, ArquivoInvalido or SemChavePrivada.
    [[nodiscard]] static TCertificadoA1 carregarArquivo(const QString& caminho, const QString& senha);
    // The same from the file's bytes; nome stands for the file in messages.
    [[nodiscard]] static TCertificadoA1 carregarDados(const QByteArray& pfx, const QString& senha,
                                                      const QString& nome);

    [[nodiscard]] bool carregado() const { return FCertificado != nullptr; }

    // Borrowed pointers, valid while this object lives.
    [[nodiscard]] X509* certificado() const { return FCertificado; }
    [[nodiscard]] EVP_PKEY* chave() const { return FChave; }
    [[nodiscard]] const QList<X509*>& cadeia() const { return FCadeia; }

    // The certificate in DER form, and that in Base64 on one line (as KeyInfo carries it); made
    // once, when the certificate is loaded.
    [[nodiscard]] QByteArray certificadoDer() const { return FDer; }
    [[nodiscard]] QByteArray certificadoBase64() const { return FDerBase64; }
    [[nodiscard]] Titular titular() const { return FTitular; }
    [[nodiscard]] QDateTime validoDe() const { return FValidoDe; }   // UTC
    [[nodiscard]] QDateTime validoAte() const { return FValidoAte; } // UTC
    // Serial number in upper-case hexadecimal, without separators.
    [[nodiscard]] QString numeroSerie() const { return FNumeroSerie; }
    // Issuer's CN (the whole name in one line when it has no CN).
    [[nodiscard]] QString emissor() const { return FEmissor; }

    // RSA signature (PKCS#1 v1.5) of the bytes with the key. Raises CryptoError. Safe to call from
    // several threads at once.
    [[nodiscard]] QByteArray assinar(QByteArrayView dados, Hash hash) const;

    // Holder of any certificate in DER form (the fake tax authority reads its clients' CNPJ).
    [[nodiscard]] static Titular lerTitular(const QByteArray& der);
    [[nodiscard]] static Titular lerTitular(X509* certificado);

private:
    void liberar();
    [[nodiscard]] QByteArray assinarRsa(QByteArrayView dados, Hash hash) const;

    // An RSA key's signing context for each hash, prepared once (the algorithm look-ups and the
    // key's set-up cost more than the rest of a signature's work around the RSA operation): a
    // signature takes it out and puts it back, so one in use is never shared; a second signature
    // at the same moment prepares its own.
    mutable std::array<std::atomic<EVP_PKEY_CTX*>, 3> FContextos {};

    X509* FCertificado = nullptr;
    EVP_PKEY* FChave = nullptr;
    QList<X509*> FCadeia;
    Titular FTitular;
    QDateTime FValidoDe;
    QDateTime FValidoAte;
    QString FNumeroSerie;
    QString FEmissor;
    QByteArray FDer;
    QByteArray FDerBase64;
};
