/*
 * Fills count bytes from OpenSSL's RAND_bytes and raises PlatformError when the generator fails; a
 * count of 0 returns an empty array without calling OpenSSL.
 */
#include "platform/crypto/SecureRandom.h"

#include <openssl/rand.h>

#include "platform/money/Errors.h"

namespace SecureRandom {

QByteArray bytes(int count)
{
    QByteArray resultado(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(resultado.data()), count) != 1)
        throw PlatformError(QStringLiteral("Fonte segura de números aleatórios indisponível."));
    return resultado;
}

} // namespace SecureRandom
