#pragma once

// User passwords as they are kept in CAD_USUARIO.SENHA: a salted PBKDF2-HMAC-SHA256 hash of the
// password exactly as typed, "$pbkdf2-sha256$v=2$<iterations>$<salt>$<key>" (16-byte salt from
// the secure random source, 32-byte key, both in Base64). Two older forms are still recognised,
// so the login can accept them once and replace them by a hash: the reversible form (the text
// cipher under the default key) and the hash without "v=2", written while the users register
// kept passwords in capitals. Every check of a typed password against a stored one goes
// through VerificarSenha; nothing compares passwords in SQL. Class operations, safe from any
// thread.

#include <QByteArray>
#include <QString>

struct TVerificacaoSenha
{
    // The typed password is the stored one.
    bool Confere = false;
    // The stored value is in an older form (reversible, or a well-formed hash without "v=2"):
    // on a match the caller stores GerarHashSenha in its place.
    bool FormaAntiga = false;
};

class TSenhaUsuario
{
public:
    TSenhaUsuario() = delete;

    static constexpr int IteracoesPadrao = 600000;

    // The hash of the password as typed (UTF-8, no trimming, no case change), with the
    // current iteration count.
    [[nodiscard]] static QString GerarHashSenha(const QString& ASenha);
    // A hash (either form) is checked with the iterations it names, in constant time; any
    // other non-empty value matches only when it equals Criptografar(typed, ''). An empty or
    // malformed stored value never matches. The typed text is taken as it is. Raises nothing.
    [[nodiscard]] static TVerificacaoSenha VerificarSenha(const QString& ADigitada,
                                                          const QString& AArmazenada);
    // The check of every prompt that asks a user's password (the login, the counter's
    // withdrawal and supply, the safe's opening): the password exactly as typed, no trimming,
    // no case change; only a value stored in an older form (which may have been kept in
    // capitals) is tried again with the typed text in capitals. FormaAntiga as above.
    [[nodiscard]] static TVerificacaoSenha ConferirDigitada(const QString& ADigitada,
                                                            const QString& AArmazenada);

    // PBKDF2-HMAC-SHA256 with a 32-byte result.
    [[nodiscard]] static QByteArray DerivarPbkdf2(const QByteArray& ASenha, const QByteArray& ASal,
                                                  int AIteracoes);

    // The iteration count of new hashes (tests lower it); values below 1 restore the default.
    static void DefinirIteracoes(int AIteracoes);
    [[nodiscard]] static int Iteracoes();
};
