#pragma once

// The secrets of the company settings that the program must use again (certificate password,
// mail password, CSC, payment-service credentials) as they are kept in CONFIG_EMPRESAS.
//
// A value written now is "cifra:gcm:" + Base64 of nonce (12 random bytes), ciphertext and tag
// (16 bytes): AES-256-GCM under a key derived by HKDF-SHA256 from the cipher key setting
// (TCriptografia's default key), so a changed or cut value is refused, never read as other
// text. Values of the earlier forms are still read: "cifra:" + the text cipher (TCriptografia),
// and unprefixed values (the certificate password was always enciphered, the others were kept in
// the clear). Saving a value read in an earlier form writes it in the current one.

#include <QString>

class TSegredos
{
public:
    TSegredos() = delete;

    // "cifra:gcm:..." as above; an empty text stays empty (nothing to hide).
    [[nodiscard]] static QString GravarSegredo(const QString& ATexto);
    // The clear text of the value stored in AColuna. Raises PlatformError "Erro ao
    // descriptografar: ..." for a damaged, cut or altered enciphered value, or one enciphered
    // under another key.
    [[nodiscard]] static QString LerSegredo(const QString& AColuna, const QString& AValor);
};
