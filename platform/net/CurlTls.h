#pragma once

// What the libcurl clients of this folder share: one-time initialisation of OpenSSL and
// libcurl, and the extra certificate-authority file added to the store libcurl loaded.

#include <QString>

typedef struct ssl_ctx_st SSL_CTX;

namespace CurlTls {

// Initialises OpenSSL and libcurl once per process.
void initialize();
// Adds the PEM file's certificates to the context's trust store; false when it cannot be read.
// An empty path adds nothing.
[[nodiscard]] bool addCaFile(SSL_CTX* ctx, const QString& arquivoCa);

} // namespace CurlTls
