#pragma once

// Bytes from the operating system's secure random source (OpenSSL's RAND_bytes), for nonces and
// keys that must not be guessed.

#include <QByteArray>

namespace SecureRandom {

// Raises PlatformError when the source is not available.
[[nodiscard]] QByteArray bytes(int count);

} // namespace SecureRandom
