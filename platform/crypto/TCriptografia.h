#pragma once

// The reversible text cipher for values the program must read back from its own tables (the
// certificate password and the other secrets of the company settings, and the old form of
// user passwords, which the login only checks and replaces by a hash). Deterministic: the
// text's UTF-8 bytes XOR the SHA-256 of the key, in MIME Base64 (lines of 76 characters joined
// by CR LF). Used through class operations only; safe from any thread.
//
// The default key is used whenever a caller passes an empty key. It is a setting
// ([PARAMETROS] ChaveCriptografia of config.ini) read once at start-up; until it is set, and
// when it is set empty, it is the built-in value. It is never written back, logged or shown.

#include <QByteArray>
#include <QString>

class TCriptografia
{
public:
    TCriptografia() = delete;

    // An empty text gives an empty result.
    [[nodiscard]] static QString Criptografar(const QString& Texto, const QString& Chave);
    // An empty input gives an empty result. CR and LF are ignored; anything else that is not
    // Base64 raises PlatformError "Erro ao descriptografar: " + reason. A wrong key raises
    // nothing: it gives other text (bytes that are not UTF-8 become U+FFFD).
    [[nodiscard]] static QString Descriptografar(const QString& TextoCriptografado,
                                                 const QString& Chave);
    // 32 characters drawn uniformly from A-Z, a-z, 0-9 and "!@#$%^&*()" with the operating
    // system's secure random source.
    [[nodiscard]] static QString GerarChaveAleatoria();
    // SHA-256 of the text's UTF-8 bytes, 64 lower-case hexadecimal digits.
    [[nodiscard]] static QString GerarHash(const QString& Texto);
    // The 32 key bytes: SHA-256 of the key text's UTF-8 bytes (the default key when empty).
    [[nodiscard]] static QByteArray DerivarChave(const QString& Chave);

    // The default key from the settings; an empty value gives back the built-in one.
    static void DefinirChavePadrao(const QString& AChave);
    // The built-in key: the default of the setting.
    [[nodiscard]] static QString ChavePadraoOriginal();
};
