/*
 * Loads an A1 certificate from a PKCS#12 file or buffer and signs with its private key through
 * OpenSSL. carregarDados checks the password against the MAC, parses the key and certificates,
 * takes the certificate matching the key as the end entity, keeps the others as the chain, and
 * stores the holder, validity, serial, issuer and DER forms. assinar signs RSA keys with PKCS#1
 * v1.5 over a precomputed digest, reusing one EVP_PKEY_CTX per hash from atomic slots, and any
 * other key with EVP_DigestSign. lerTitular reads the holder's name and CNPJ or CPF from the
 * subject CN and the ICP-Brasil otherName fields. The object owns its OpenSSL handles, moves them
 * and frees them in liberar.
 */
#include "platform/crypto/TCertificadoA1.h"

#include <memory>
#include <utility>

#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/CryptoInit.h"

namespace {

// ICP-Brasil otherName fields of the subject alternative name.
constexpr const char* OID_CNPJ = "2.16.76.1.3.3";
constexpr const char* OID_DADOS_PF = "2.16.76.1.3.1"; // birth date (8), CPF (11), NIS, RG...

// Deleters so each OpenSSL object is freed by its own function on every exit, including the throws
// of falhar.
struct LiberaBio { void operator()(BIO* b) const { BIO_free(b); } };
struct LiberaP12 { void operator()(PKCS12* p) const { PKCS12_free(p); } };
struct LiberaMdCtx { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct LiberaNomes { void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); } };
struct LiberaPkeyCtx { void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); } };

// The digest algorithms fetched once for the program: a digest named by EVP_sha1() and the like
// is looked up again by every call that starts one.
const EVP_MD* algoritmo(TCertificadoA1::Hash hash)
{
    // Each static is fetched once; a failed fetch stays null, which assinarRsa checks. Any hash
    // other than Sha256 or Sha512 maps to SHA-1.
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    static EVP_MD* const sha512 = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    return hash == TCertificadoA1::Hash::Sha256 ? sha256 : hash == TCertificadoA1::Hash::Sha512 ? sha512 : sha1;
}

// Keeps ASCII 0–9 only; QChar::isDigit would also accept digits of other scripts, hence the test
// below 128. Example: "12.345.678/0001-90" gives "12345678000190".
QString soDigitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            r.append(c);
    return r;
}

QString textoAsn1(const ASN1_STRING* s)
{
    if (s == nullptr)
        return {};
    // Octet and bit strings hold raw bytes rather than characters, so they are read byte for byte
    // as Latin-1. Other types are converted to UTF-8, falling back to the raw bytes when
    // conversion fails.
    if (ASN1_STRING_type(s) == V_ASN1_OCTET_STRING || ASN1_STRING_type(s) == V_ASN1_BIT_STRING)
        return QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0) {
        ERR_clear_error();
        return QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
    }
    QString r = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

QString nomeComum(const X509_NAME* nome)
{
    // Searching from -1 finds the first commonName entry; a name without one gives an empty
    // string.
    const int i = X509_NAME_get_index_by_NID(const_cast<X509_NAME*>(nome), NID_commonName, -1);
    if (i < 0)
        return {};
    return textoAsn1(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
}

QString nomeEmUmaLinha(const X509_NAME* nome)
{
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    // RFC 2253 order and escaping, but bytes above 0x7F are left unescaped so UTF-8 names stay
    // readable. The memory BIO's data is not NUL-terminated, so the length n is used.
    X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return QString::fromUtf8(dados, static_cast<qsizetype>(n));
}

// The value of an ICP-Brasil otherName, read whatever string type the issuer chose.
QString valorOtherName(X509* cert, const char* oid)
{
    std::unique_ptr<GENERAL_NAMES, LiberaNomes> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    if (!nomes)
        return {};
    // The second argument 1 makes OBJ_txt2obj accept only the numeric OID form, never a short or
    // long name.
    ASN1_OBJECT* procurado = OBJ_txt2obj(oid, 1);
    QString r;
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes.get(), i);
        // Only the first otherName with the wanted OID is read; the loop stops there even if its
        // value has an unusable type.
        if (g->type != GEN_OTHERNAME || OBJ_cmp(g->d.otherName->type_id, procurado) != 0)
            continue;
        const ASN1_TYPE* v = g->d.otherName->value;
        // These types do not store an ASN1_STRING in the value union, so only the remaining
        // string-like types are read through value.asn1_string.
        if (v != nullptr && v->type != V_ASN1_BOOLEAN && v->type != V_ASN1_OBJECT && v->type != V_ASN1_NULL
            && v->type != V_ASN1_SEQUENCE && v->type != V_ASN1_SET)
            r = textoAsn1(v->value.asn1_string);
        break;
    }
    ASN1_OBJECT_free(procurado);
    return r;
}

QDateTime paraDataHora(const ASN1_TIME* t)
{
    struct tm tm {};
    // ASN1_TIME_to_tm fills broken-down UTC time; tm_year counts from 1900 and tm_mon from 0,
    // hence the offsets. A null or unreadable time gives a null QDateTime.
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

[[noreturn]] void falhar(CryptoError::Motivo motivo, const QString& mensagem)
{
    ERR_clear_error();
    throw CryptoError(motivo, mensagem);
}

} // namespace

TCertificadoA1::~TCertificadoA1()
{
    liberar();
}

TCertificadoA1::TCertificadoA1(TCertificadoA1&& outro) noexcept
{
    *this = std::move(outro);
}

// The self-move check keeps liberar from freeing the handles about to be taken. Each field is
// taken from outro and reset there, so outro's destructor frees nothing; the atomic context slots
// are exchanged one by one.
TCertificadoA1& TCertificadoA1::operator=(TCertificadoA1&& outro) noexcept
{
    if (this != &outro) {
        liberar();
        FCertificado = std::exchange(outro.FCertificado, nullptr);
        FChave = std::exchange(outro.FChave, nullptr);
        FCadeia = std::exchange(outro.FCadeia, {});
        FTitular = std::exchange(outro.FTitular, {});
        FValidoDe = std::exchange(outro.FValidoDe, {});
        FValidoAte = std::exchange(outro.FValidoAte, {});
        FNumeroSerie = std::exchange(outro.FNumeroSerie, {});
        FEmissor = std::exchange(outro.FEmissor, {});
        FDer = std::exchange(outro.FDer, {});
        FDerBase64 = std::exchange(outro.FDerBase64, {});
        for (std::size_t i = 0; i < FContextos.size(); ++i)
            FContextos[i].store(outro.FContextos[i].exchange(nullptr));
    }
    return *this;
}

void TCertificadoA1::liberar()
{
    // The cached signing contexts are freed before the key they were built from; freeing a null
    // context does nothing.
    for (std::atomic<EVP_PKEY_CTX*>& ctx : FContextos)
        EVP_PKEY_CTX_free(ctx.exchange(nullptr));
    X509_free(FCertificado);
    EVP_PKEY_free(FChave);
    for (X509* c : FCadeia)
        X509_free(c);
    // Resetting the pointers lets liberar run twice, as in move assignment followed by the
    // destructor, without freeing anything twice.
    FCertificado = nullptr;
    FChave = nullptr;
    FCadeia.clear();
}

TCertificadoA1 TCertificadoA1::carregarArquivo(const QString& caminho, const QString& senha)
{
    const QFileInfo info(caminho);
    // An empty path, a directory or a missing file is reported as not found; a file that exists
    // but cannot be opened is reported as invalid.
    if (caminho.isEmpty() || !info.isFile())
        falhar(CryptoError::Motivo::ArquivoNaoEncontrado, QStringLiteral("Arquivo do certificado não encontrado: ") + caminho);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falhar(CryptoError::Motivo::ArquivoInvalido, QStringLiteral("Arquivo do certificado digital inválido: ") + caminho);
    // The path becomes the name shown in carregarDados' error messages.
    return carregarDados(arquivo.readAll(), senha, caminho);
}

TCertificadoA1 TCertificadoA1::carregarDados(const QByteArray& pfx, const QString& senha, const QString& nome)
{
    CryptoInit::openSsl();
    const QString invalido = QStringLiteral("Arquivo do certificado digital inválido: ") + nome;

    // The BIO reads pfx's buffer in place, which stays alive for the whole call.
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(pfx.constData(), static_cast<int>(pfx.size())));
    std::unique_ptr<PKCS12, LiberaP12> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12)
        falhar(CryptoError::Motivo::ArquivoInvalido, invalido);

    // The MAC tells a wrong password from a damaged file. An empty password may have been
    // encoded as "no password" or as an empty one; both are tried, as OpenSSL's tool does.
    const QByteArray utf8 = senha.toUtf8();
    const char* pass = utf8.constData();
    // Without a MAC the password cannot be checked here, so PKCS12_parse decides below.
    if (PKCS12_mac_present(p12.get())) {
        if (PKCS12_verify_mac(p12.get(), pass, static_cast<int>(utf8.size())) != 1) {
            // An empty password is retried as "no password"; if that form verifies, the null form
            // is also used for parsing.
            if (utf8.isEmpty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1)
                pass = nullptr;
            else
                falhar(CryptoError::Motivo::SenhaInvalida, QStringLiteral("Senha do certificado digital inválida."));
        }
    }

    EVP_PKEY* chave = nullptr;
    X509* primeiro = nullptr;
    STACK_OF(X509)* outros = nullptr;
    // With a MAC the password has already been verified, so a parse failure means a damaged file;
    // without a MAC, a parse failure is taken as a wrong password.
    if (PKCS12_parse(p12.get(), pass, &chave, &primeiro, &outros) != 1) {
        if (PKCS12_mac_present(p12.get()))
            falhar(CryptoError::Motivo::ArquivoInvalido, invalido);
        falhar(CryptoError::Motivo::SenhaInvalida, QStringLiteral("Senha do certificado digital inválida."));
    }

    QList<X509*> todos;
    if (primeiro != nullptr)
        todos.append(primeiro);
    for (int i = 0; outros != nullptr && i < sk_X509_num(outros); ++i)
        todos.append(sk_X509_value(outros, i));
    sk_X509_free(outros);

    // c is built before the remaining checks, so when falhar throws, c's destructor frees the key
    // and the certificates.
    TCertificadoA1 c;
    c.FChave = chave;
    c.FCadeia = todos; // freed by liberar() if anything below fails
    if (chave == nullptr)
        falhar(CryptoError::Motivo::SemChavePrivada, QStringLiteral("Certificado digital sem chave privada."));

    // The end-entity certificate is the one that matches the key, whatever the file's order.
    for (qsizetype i = 0; i < c.FCadeia.size(); ++i) {
        if (X509_check_private_key(c.FCadeia[i], chave) == 1) {
            c.FCertificado = c.FCadeia.takeAt(i);
            break;
        }
    }
    ERR_clear_error();
    if (c.FCertificado == nullptr)
        falhar(CryptoError::Motivo::ArquivoInvalido, invalido);

    c.FTitular = lerTitular(c.FCertificado);
    c.FValidoDe = paraDataHora(X509_get0_notBefore(c.FCertificado));
    c.FValidoAte = paraDataHora(X509_get0_notAfter(c.FCertificado));
    // The serial goes through a BIGNUM to hex; if either conversion fails, FNumeroSerie stays
    // empty.
    if (BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(c.FCertificado), nullptr)) {
        if (char* hex = BN_bn2hex(bn)) {
            c.FNumeroSerie = QString::fromLatin1(hex).toUpper();
            OPENSSL_free(hex);
        }
        BN_free(bn);
    }
    const X509_NAME* emissor = X509_get_issuer_name(c.FCertificado);
    // The issuer's common name is preferred; an issuer without one is shown as its full name on
    // one line.
    c.FEmissor = nomeComum(emissor);
    if (c.FEmissor.isEmpty())
        c.FEmissor = nomeEmUmaLinha(emissor);
    unsigned char* der = nullptr;
    // The DER is kept both raw and in Base64 for KeyInfo; if encoding fails, both stay empty.
    const int tamanhoDer = i2d_X509(c.FCertificado, &der);
    if (tamanhoDer > 0) {
        c.FDer = QByteArray(reinterpret_cast<const char*>(der), tamanhoDer);
        c.FDerBase64 = c.FDer.toBase64();
    }
    OPENSSL_free(der);
    ERR_clear_error();
    return c;
}

QByteArray TCertificadoA1::assinar(QByteArrayView dados, Hash hash) const
{
    if (FChave == nullptr)
        falhar(CryptoError::Motivo::SemChavePrivada, QStringLiteral("Certificado digital sem chave privada."));
    // RSA keys take the cached-context path; any other key type signs with EVP_DigestSign and the
    // chosen digest.
    if (EVP_PKEY_get_base_id(FChave) == EVP_PKEY_RSA)
        return assinarRsa(dados, hash);
    // Any other kind of key: the general one-shot signature.
    const EVP_MD* md = hash == Hash::Sha256 ? EVP_sha256() : hash == Hash::Sha512 ? EVP_sha512() : EVP_sha1();
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
    size_t tamanho = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, FChave) != 1)
        falhar(CryptoError::Motivo::Assinatura, QStringLiteral("Falha ao assinar com o certificado digital."));
    // One signature per context: the final step need not keep the context for another one.
    EVP_MD_CTX_set_flags(ctx.get(), EVP_MD_CTX_FLAG_FINALISE);
    // The first call, with a null buffer, reports the largest possible size; the second writes the
    // signature, and truncate keeps only the length actually produced.
    if (EVP_DigestSign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(dados.data()),
                       static_cast<size_t>(dados.size())) != 1)
        falhar(CryptoError::Motivo::Assinatura, QStringLiteral("Falha ao assinar com o certificado digital."));
    QByteArray r(static_cast<qsizetype>(tamanho), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), static_cast<size_t>(dados.size())) != 1)
        falhar(CryptoError::Motivo::Assinatura, QStringLiteral("Falha ao assinar com o certificado digital."));
    r.truncate(static_cast<qsizetype>(tamanho));
    return r;
}

QByteArray TCertificadoA1::assinarRsa(QByteArrayView dados, Hash hash) const
{
    // The digest is computed first because EVP_PKEY_sign signs a digest, not the data itself.
    const EVP_MD* md = algoritmo(hash);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanhoResumo = 0;
    if (md == nullptr
        || EVP_Digest(dados.data(), static_cast<size_t>(dados.size()), resumo, &tamanhoResumo, md, nullptr) != 1)
        falhar(CryptoError::Motivo::Assinatura, QStringLiteral("Falha ao assinar com o certificado digital."));
    // One slot per Hash value, indexed by the enum, because each context is bound to its own
    // digest through set_signature_md.
    std::atomic<EVP_PKEY_CTX*>& guardado = FContextos[static_cast<std::size_t>(hash)];
    // Exchanging with null takes sole ownership of the cached context, so two threads signing at
    // once never share one; the second builds a fresh context.
    std::unique_ptr<EVP_PKEY_CTX, LiberaPkeyCtx> ctx(guardado.exchange(nullptr, std::memory_order_acquire));
    if (!ctx) {
        ctx.reset(EVP_PKEY_CTX_new_from_pkey(nullptr, FChave, nullptr));
        // A new context is set to PKCS#1 v1.5 padding with this digest, so the signature encodes
        // the DigestInfo of that hash.
        if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
            || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1)
            falhar(CryptoError::Motivo::Assinatura, QStringLiteral("Falha ao assinar com o certificado digital."));
    }
    // The buffer is sized from EVP_PKEY_get_size, and truncate keeps only the length EVP_PKEY_sign
    // reports.
    size_t tamanho = static_cast<size_t>(EVP_PKEY_get_size(FChave));
    QByteArray r(static_cast<qsizetype>(tamanho), Qt::Uninitialized);
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &tamanho, resumo, tamanhoResumo) != 1)
        falhar(CryptoError::Motivo::Assinatura, QStringLiteral("Falha ao assinar com o certificado digital."));
    r.truncate(static_cast<qsizetype>(tamanho));
    // Back for the next signature, unless another one put its own there meanwhile.
    EVP_PKEY_CTX* vazio = nullptr;
    // The context goes back only if the slot is still empty; otherwise unique_ptr frees it on
    // return. On a failure, falhar throws first and unique_ptr frees the context, so a failed
    // context is never stored.
    if (guardado.compare_exchange_strong(vazio, ctx.get(), std::memory_order_release))
        (void)ctx.release();
    return r;
}

TCertificadoA1::Titular TCertificadoA1::lerTitular(const QByteArray& der)
{
    // DER that does not parse gives an empty Titular instead of an error.
    CryptoInit::openSsl();
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (cert == nullptr) {
        ERR_clear_error();
        return {};
    }
    Titular t = lerTitular(cert);
    X509_free(cert);
    return t;
}

TCertificadoA1::Titular TCertificadoA1::lerTitular(X509* certificado)
{
    Titular t;
    if (certificado == nullptr)
        return t;
    const QString cn = nomeComum(X509_get_subject_name(certificado));
    // The name is the CN up to its first colon. Example: CN "EMPRESA X:12345678000190" gives nome
    // "EMPRESA X", and without SAN fields the documento falls back to "12345678000190".
    t.nome = cn.section(u':', 0, 0);

    const QString cnpj = soDigitos(valorOtherName(certificado, OID_CNPJ));
    // The CNPJ field must yield at least 14 digits that are not all zeros; only the first 14 are
    // kept.
    if (cnpj.size() >= 14 && cnpj.left(14).toULongLong() != 0) {
        t.documento = cnpj.left(14);
    } else {
        const QString pf = valorOtherName(certificado, OID_DADOS_PF);
        // The CPF is the 11 characters after the 8-character birth date and must be all digits and
        // not all zeros.
        const QString cpf = pf.mid(8, 11);
        if (cpf.size() == 11 && soDigitos(cpf) == cpf && cpf.toULongLong() != 0) {
            t.documento = cpf;
        } else if (cn.contains(u':')) {
            const QString fim = cn.section(u':', -1).trimmed();
            if ((fim.size() == 11 || fim.size() == 14) && soDigitos(fim) == fim)
                t.documento = fim;
        }
    }
    // Decoding the subject alternative name may leave OpenSSL errors queued; they are cleared
    // before returning.
    ERR_clear_error();
    return t;
}
