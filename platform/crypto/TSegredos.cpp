/*
 * Enciphers the company settings' secrets with AES-256-GCM and reads back every stored form.
 * GravarSegredo hands a non-empty text to cifrar, which derives the key with chaveAes, draws a
 * fresh nonce and stores nonce, ciphertext and tag together. LerSegredo chooses by prefix between
 * decifrar, TCriptografia's text cipher and the value as it stands. Both ciphers take their key
 * from TCriptografia's default key, so that key must be set before secrets are read or written;
 * after it changes, earlier values are refused or decipher to other text.
 */
#include "platform/crypto/TSegredos.h"

#include <memory>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/money/Errors.h"

namespace {

const QString Prefixo = QStringLiteral("cifra:");
const QString PrefixoGcm = QStringLiteral("cifra:gcm:");
constexpr int TamanhoNonce = 12;
constexpr int TamanhoTag = 16;
constexpr int TamanhoChave = 32;

[[noreturn]] void recusar(const QString& motivo)
{
    throw PlatformError(QStringLiteral("Erro ao descriptografar: ") + motivo);
}

// HKDF-SHA256 of the setting's key bytes, bound to this use by its info text.
QByteArray chaveAes()
{
    // An empty key selects the default key. The AES key is derived again on every call, so a
    // changed setting applies to the next secret.
    const QByteArray segredo = TCriptografia::DerivarChave(QString());
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> contexto(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr,
                                                                      &EVP_KDF_CTX_free);
    if (!contexto)
        throw PlatformError(QStringLiteral("Erro ao derivar a chave dos segredos."));
    // Non-const because the OSSL_PARAM constructors take char*. The info length leaves out the
    // NUL. Changing this text or the digest changes the key, and every stored GCM value becomes
    // unreadable.
    char digest[] = "SHA256";
    char info[] = "Zavo segredos AES-256-GCM";
    const OSSL_PARAM parametros[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(segredo.constData()),
                                          static_cast<size_t>(segredo.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info, sizeof info - 1),
        OSSL_PARAM_construct_end(),
    };
    QByteArray chave(TamanhoChave, Qt::Uninitialized);
    if (EVP_KDF_derive(contexto.get(), reinterpret_cast<unsigned char*>(chave.data()), TamanhoChave, parametros) != 1)
        throw PlatformError(QStringLiteral("Erro ao derivar a chave dos segredos."));
    return chave;
}

using Cifra = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

Cifra novaCifra()
{
    Cifra cifra(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!cifra)
        throw std::bad_alloc();
    return cifra;
}

const unsigned char* u(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned char* u(QByteArray& b)
{
    return reinterpret_cast<unsigned char*>(b.data());
}

QString cifrar(const QString& texto)
{
    const QByteArray claro = texto.toUtf8();
    const QByteArray chave = chaveAes();
    // A fresh nonce on each call, so two writes of the same text give different stored values.
    const QByteArray nonce = SecureRandom::bytes(TamanhoNonce);
    // GCM adds no padding: the ciphertext is as long as the plaintext, and EncryptFinal_ex adds no
    // bytes.
    QByteArray cifrado(claro.size(), Qt::Uninitialized);
    QByteArray tag(TamanhoTag, Qt::Uninitialized);
    Cifra cifra = novaCifra();
    int escritos = 0;
    int final = 0;
    if (EVP_EncryptInit_ex(cifra.get(), EVP_aes_256_gcm(), nullptr, u(chave), u(nonce)) != 1
        || EVP_EncryptUpdate(cifra.get(), u(cifrado), &escritos, u(claro), static_cast<int>(claro.size())) != 1
        || EVP_EncryptFinal_ex(cifra.get(), u(cifrado) + escritos, &final) != 1
        || EVP_CIPHER_CTX_ctrl(cifra.get(), EVP_CTRL_GCM_GET_TAG, TamanhoTag, tag.data()) != 1)
        throw PlatformError(QStringLiteral("Erro ao criptografar o segredo."));
    // Example: "abc" is 3 bytes, so 12 + 3 + 16 = 31 bytes, which Base64 makes 44 characters after
    // "cifra:gcm:".
    return PrefixoGcm + QString::fromLatin1((nonce + cifrado + tag).toBase64());
}

QString decifrar(const QString& base64)
{
    const QByteArray texto = base64.toLatin1();
    const auto lido = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    // Padding is required: the length must be a multiple of four, and any character outside Base64
    // aborts the decoding.
    if (!lido || base64.size() != texto.size() || texto.size() % 4 != 0)
        recusar(QStringLiteral("o texto não está em Base64"));
    const QByteArray& bytes = *lido;
    // Nonce and tag need 28 bytes. A value of 27 bytes or fewer is refused before decryption, and
    // exactly 28 bytes gives an empty text.
    if (bytes.size() < TamanhoNonce + TamanhoTag)
        recusar(QStringLiteral("o valor cifrado está incompleto."));
    const QByteArray nonce = bytes.first(TamanhoNonce);
    const QByteArray cifrado = bytes.sliced(TamanhoNonce, bytes.size() - TamanhoNonce - TamanhoTag);
    QByteArray tag = bytes.last(TamanhoTag);
    const QByteArray chave = chaveAes();
    QByteArray claro(cifrado.size(), Qt::Uninitialized);
    Cifra cifra = novaCifra();
    int escritos = 0;
    int final = 0;
    // The tag is set before DecryptFinal_ex, which is where GCM checks it. A value altered
    // anywhere, or written under another key, fails there and is refused rather than returned as
    // other text.
    if (EVP_DecryptInit_ex(cifra.get(), EVP_aes_256_gcm(), nullptr, u(chave), u(nonce)) != 1
        || EVP_DecryptUpdate(cifra.get(), u(claro), &escritos, u(cifrado), static_cast<int>(cifrado.size())) != 1
        || EVP_CIPHER_CTX_ctrl(cifra.get(), EVP_CTRL_GCM_SET_TAG, TamanhoTag, tag.data()) != 1
        || EVP_DecryptFinal_ex(cifra.get(), u(claro) + escritos, &final) != 1)
        recusar(QStringLiteral("o valor cifrado foi alterado ou foi gravado com outra chave."));
    return QString::fromUtf8(claro);
}

} // namespace

QString TSegredos::GravarSegredo(const QString& ATexto)
{
    if (ATexto.isEmpty())
        return {};
    return cifrar(ATexto);
}

QString TSegredos::LerSegredo(const QString& AColuna, const QString& AValor)
{
    // Tested first because a GCM value also starts with "cifra:"; in the other order it would go
    // to the text cipher.
    if (AValor.startsWith(PrefixoGcm))
        return decifrar(AValor.mid(PrefixoGcm.size()));
    if (AValor.startsWith(Prefixo))
        return TCriptografia::Descriptografar(AValor.mid(Prefixo.size()), QString());
    // Unprefixed values: only the certificate password column, in any letter case, was enciphered.
    // Other columns come back unchanged, empty values included.
    if (AColuna.compare(u"NFE_CERTIFICADO_SENHA", Qt::CaseInsensitive) == 0)
        return TCriptografia::Descriptografar(AValor, QString());
    return AValor;
}
