#pragma once

// The secrets of the company settings that the program must use again (certificate password,
// mail password, CSC, payment-service credentials) as they are kept in CONFIG_EMPRESAS:
// "cifra:" + the text cipher under the default key. Values written before that rule are still
// read: the certificate password was always enciphered, the others were kept in the clear.

#include <QString>

class TSegredos
{
public:
    TSegredos() = delete;

    // "cifra:" + Criptografar(text, ''); an empty text stays empty (nothing to hide).
    [[nodiscard]] static QString GravarSegredo(const QString& ATexto);
    // The clear text of the value stored in AColuna: a "cifra:" value is deciphered, an
    // unprefixed NFE_CERTIFICADO_SENHA too, any other unprefixed value is returned as it is.
    // Raises PlatformError "Erro ao descriptografar: ..." for a damaged enciphered value.
    [[nodiscard]] static QString LerSegredo(const QString& AColuna, const QString& AValor);
};
