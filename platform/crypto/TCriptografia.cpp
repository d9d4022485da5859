/*
 * Implements the reversible text cipher, the SHA-256 text hash and the random key generator on
 * OpenSSL. Every key goes through DerivarChave, which hashes its UTF-8 text to 32 bytes.
 * Criptografar XORs the text's bytes with those 32 bytes and splits the Base64 into lines.
 * Descriptografar strips the line breaks, checks and decodes the Base64, and applies the same XOR.
 * The default key is one function-local string behind a shared mutex: DefinirChavePadrao writes it
 * under the exclusive lock and DerivarChave reads it under the shared one.
 */
#include "platform/crypto/TCriptografia.h"

#include <mutex>
#include <shared_mutex>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "platform/money/Errors.h"

namespace {

// The key earlier installations had built in; kept only as the default of the setting.
const QString ChaveOriginal = QStringLiteral("Tq3#Wm8!Lc2$Hv6*Rb9&Nx4@Fj7%Kd1Z");
constexpr int LarguraLinha = 76;
constexpr char Alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()";
// 72 characters (26 + 26 + 10 + 10); sizeof also counts the terminating NUL, hence the - 1.
constexpr int TamanhoAlfabeto = sizeof(Alfabeto) - 1;

std::shared_mutex& travaChave()
{
    static std::shared_mutex trava;
    return trava;
}

QString& chavePadrao()
{
    static QString chave = ChaveOriginal;
    return chave;
}

QByteArray sha256(const QByteArray& bytes)
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// The key repeats every chave.size() bytes: with DerivarChave's 32 bytes, text byte 40 takes key
// byte 8. XOR applied twice gives back the bytes, so one function serves both directions.
QByteArray aplicarChave(QByteArray bytes, const QByteArray& chave)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ chave[i % chave.size()]);
    return bytes;
}

bool caractereBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
           || c == '/';
}

// Standard Base64 with its padding, nothing else: groups of four, "=" only at the end.
bool base64Valido(const QByteArray& texto)
{
    // Example: "QQ==" passes; "Q===" fails, since at most two '=' are stripped and the third one
    // meets the alphabet check.
    if (texto.size() % 4 != 0)
        return false;
    qsizetype fim = texto.size();
    int preenchimento = 0;
    while (fim > 0 && texto[fim - 1] == '=' && preenchimento < 2) {
        --fim;
        ++preenchimento;
    }
    for (qsizetype i = 0; i < fim; ++i)
        if (!caractereBase64(texto[i]))
            return false;
    return true;
}

} // namespace

QByteArray TCriptografia::DerivarChave(const QString& Chave)
{
    QString texto = Chave;
    if (texto.isEmpty()) {
        // Copied while the shared lock is held, so a concurrent DefinirChavePadrao cannot change
        // the string in the middle of the read.
        std::shared_lock leitura(travaChave());
        texto = chavePadrao();
    }
    return sha256(texto.toUtf8());
}

QString TCriptografia::Criptografar(const QString& Texto, const QString& Chave)
{
    if (Texto.isEmpty())
        return {};
    const QByteArray base64 = aplicarChave(Texto.toUtf8(), DerivarChave(Chave)).toBase64();
    QByteArray linhas;
    // Room for the CR LF pairs: 100 Base64 characters become 76, CR LF and 24, which is 102 bytes.
    linhas.reserve(base64.size() + base64.size() / LarguraLinha * 2);
    for (qsizetype i = 0; i < base64.size(); i += LarguraLinha) {
        if (i > 0)
            linhas.append("\r\n");
        linhas.append(base64.mid(i, LarguraLinha));
    }
    return QString::fromLatin1(linhas);
}

QString TCriptografia::Descriptografar(const QString& TextoCriptografado, const QString& Chave)
{
    if (TextoCriptografado.isEmpty())
        return {};
    QString limpo = TextoCriptografado;
    limpo.remove(u'\r').remove(u'\n');
    // Anything beyond ASCII is refused before toLatin1, so that conversion never has to replace a
    // character.
    for (const QChar c : limpo)
        if (c.unicode() > 0x7F)
            throw PlatformError(QStringLiteral("Erro ao descriptografar: o texto não está em Base64"));
    const QByteArray base64 = limpo.toLatin1();
    if (!base64Valido(base64))
        throw PlatformError(QStringLiteral("Erro ao descriptografar: o texto não está em Base64"));
    const QByteArray cifrado = QByteArray::fromBase64(base64);
    return QString::fromUtf8(aplicarChave(cifrado, DerivarChave(Chave)));
}

QString TCriptografia::GerarChaveAleatoria()
{
    // Rejection sampling: bytes at or above the largest multiple of the alphabet's size are
    // drawn again, so every character is equally likely.
    constexpr int Limite = 256 / TamanhoAlfabeto * TamanhoAlfabeto;
    // With 72 characters, Limite is 216. Each character comes from exactly three of the bytes
    // 0-215, and bytes 216-255 are drawn again, so about 54 bytes of each 64-byte batch are
    // usable.
    QString chave;
    while (chave.size() < 32) {
        unsigned char lote[64];
        if (RAND_bytes(lote, sizeof lote) != 1)
            throw PlatformError(QStringLiteral("Erro ao gerar chave aleatória: fonte segura de "
                                               "números aleatórios indisponível"));
        for (const unsigned char b : lote) {
            if (b >= Limite)
                continue;
            chave.append(QLatin1Char(Alfabeto[b % TamanhoAlfabeto]));
            if (chave.size() == 32)
                break;
        }
    }
    return chave;
}

QString TCriptografia::GerarHash(const QString& Texto)
{
    return QString::fromLatin1(sha256(Texto.toUtf8()).toHex());
}

void TCriptografia::DefinirChavePadrao(const QString& AChave)
{
    std::unique_lock escrita(travaChave());
    // An empty setting restores the built-in key, so the default key is never empty.
    chavePadrao() = AChave.isEmpty() ? ChaveOriginal : AChave;
}

QString TCriptografia::ChavePadraoOriginal()
{
    return ChaveOriginal;
}
