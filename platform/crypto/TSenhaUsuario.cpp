/*
 * Hashes and checks user passwords with PBKDF2-HMAC-SHA256 and recognises the two older stored
 * forms. GerarHashSenha draws a salt and writes the current form with the iteration count held in
 * one process-wide atomic. VerificarSenha picks the form by prefix, parses hashes strictly with
 * lerHash and compares keys in constant time with iguais. ConferirDigitada adds the capitals retry
 * for older forms. A stored hash carries its own count, so DefinirIteracoes affects only hashes
 * written after it.
 */
#include "platform/crypto/TSenhaUsuario.h"

#include <atomic>

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/crypto/TCriptografia.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"

namespace {

const QString Prefixo = QStringLiteral("$pbkdf2-sha256$");
// The mark of a hash of the password exactly as typed; a hash without it is of the older form.
const QString Versao = QStringLiteral("v=2$");
constexpr int TamanhoSal = 16;
constexpr int TamanhoChave = 32;

std::atomic<int>& iteracoesAtuais()
{
    static std::atomic<int> valor{TSenhaUsuario::IteracoesPadrao};
    return valor;
}

// Sizes are compared first. CRYPTO_memcmp then takes the same time wherever the bytes differ, so
// timing does not reveal how much of a key matched.
bool iguais(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// Strict Base64 (the form this file writes): nothing is dropped or guessed.
bool lerBase64(const QString& texto, QByteArray& bytes)
{
    const auto resultado = QByteArray::fromBase64Encoding(texto.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!resultado || texto.size() % 4 != 0)
        return false;
    bytes = *resultado;
    return true;
}

struct THashLido
{
    bool Valido = false;
    int Iteracoes = 0;
    QByteArray Sal;
    QByteArray Chave;
};

// "<iterations>$<salt>$<key>", strictly.
THashLido lerHash(const QString& partesTexto)
{
    THashLido h;
    const QStringList partes = partesTexto.split(u'$');
    if (partes.size() != 3)
        return h;
    bool numero = false;
    h.Iteracoes = partes[0].toInt(&numero);
    // The round trip rejects other spellings of the number: "0600000" parses as 600000 but does
    // not equal "600000", so the hash counts as malformed.
    if (!numero || h.Iteracoes < 1 || partes[0] != QString::number(h.Iteracoes))
        return h;
    // An empty salt, a key of any length other than 32 bytes, or unpadded Base64 makes the hash
    // malformed, and it never matches.
    if (!lerBase64(partes[1], h.Sal) || h.Sal.isEmpty() || !lerBase64(partes[2], h.Chave)
        || h.Chave.size() != TamanhoChave)
        return h;
    h.Valido = true;
    return h;
}

bool confere(const QString& digitada, const THashLido& h)
{
    // A malformed hash is refused here without running PBKDF2.
    return h.Valido && iguais(TSenhaUsuario::DerivarPbkdf2(digitada.toUtf8(), h.Sal, h.Iteracoes), h.Chave);
}

} // namespace

QByteArray TSenhaUsuario::DerivarPbkdf2(const QByteArray& ASenha, const QByteArray& ASal, int AIteracoes)
{
    QByteArray chave(TamanhoChave, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(ASenha.constData(), static_cast<int>(ASenha.size()),
                          reinterpret_cast<const unsigned char*>(ASal.constData()),
                          static_cast<int>(ASal.size()), AIteracoes, EVP_sha256(), TamanhoChave,
                          reinterpret_cast<unsigned char*>(chave.data()))
        != 1)
        throw PlatformError(QStringLiteral("Erro ao calcular o hash da senha"));
    return chave;
}

QString TSenhaUsuario::GerarHashSenha(const QString& ASenha)
{
    QByteArray sal(TamanhoSal, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), TamanhoSal) != 1)
        throw PlatformError(QStringLiteral("Erro ao calcular o hash da senha: fonte segura de "
                                           "números aleatórios indisponível"));
    // Read once, so the count written into the hash is the one used to derive it even if
    // DefinirIteracoes runs meanwhile.
    const int iteracoes = Iteracoes();
    // Example: 16 salt bytes become 24 Base64 characters and the 32-byte key becomes 44, so the
    // hash is "$pbkdf2-sha256$v=2$600000$" followed by 24 + 1 + 44 characters.
    return Prefixo + Versao + QString::number(iteracoes) + u'$' + QString::fromLatin1(sal.toBase64()) + u'$'
           + QString::fromLatin1(DerivarPbkdf2(ASenha.toUtf8(), sal, iteracoes).toBase64());
}

TVerificacaoSenha TSenhaUsuario::VerificarSenha(const QString& ADigitada, const QString& AArmazenada)
{
    TVerificacaoSenha r;
    if (AArmazenada.isEmpty())
        return r;
    try {
        if (AArmazenada.startsWith(Prefixo + Versao)) {
            r.Confere = confere(ADigitada, lerHash(AArmazenada.mid(Prefixo.size() + Versao.size())));
        } else if (AArmazenada.startsWith(Prefixo)) {
            const THashLido h = lerHash(AArmazenada.mid(Prefixo.size()));
            // Only a well-formed old hash counts as an older form; a malformed one is refused and
            // asks for no rewrite.
            r.FormaAntiga = h.Valido;
            r.Confere = confere(ADigitada, h);
        } else {
            r.FormaAntiga = true;
            // An empty typed password never matches. Criptografar is deterministic, so enciphering
            // the typed text under the default key and comparing in constant time checks it
            // without deciphering the stored value.
            r.Confere = !ADigitada.isEmpty()
                        && iguais(TCriptografia::Criptografar(ADigitada, QString()).toUtf8(),
                                  AArmazenada.toUtf8());
        }
    } catch (...) {
        // A check that cannot run refuses the password, and says why in the log.
        FailureLog::reportCurrent(QStringLiteral("VerificarSenha"));
        r.Confere = false;
    }
    return r;
}

TVerificacaoSenha TSenhaUsuario::ConferirDigitada(const QString& ADigitada, const QString& AArmazenada)
{
    TVerificacaoSenha r = VerificarSenha(ADigitada, AArmazenada);
    // The users register once turned what was typed to upper case: a password kept in an older
    // form is accepted as the user types it now; a current hash is the password as typed.
    if (!r.Confere && r.FormaAntiga && ADigitada.toUpper() != ADigitada)
        r = VerificarSenha(ADigitada.toUpper(), AArmazenada);
    return r;
}

void TSenhaUsuario::DefinirIteracoes(int AIteracoes)
{
    // Example: 0 or -5 restore 600000; 1000 makes new hashes use 1000 iterations.
    iteracoesAtuais() = AIteracoes < 1 ? IteracoesPadrao : AIteracoes;
}

int TSenhaUsuario::Iteracoes()
{
    return iteracoesAtuais();
}
