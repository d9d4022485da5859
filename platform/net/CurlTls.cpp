/*
 * Initialises OpenSSL and libcurl once per process and loads an extra CA file into an SSL
 * context's trust store.
 */
#include "platform/net/CurlTls.h"

#include <mutex>

#include <QFile>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/crypto/CryptoInit.h"

void CurlTls::initialize()
{
    static std::once_flag uma;
    // With call_once, concurrent first calls wait for the single run. OpenSSL is initialised
    // before curl_global_init.
    std::call_once(uma, [] {
        CryptoInit::openSsl();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

bool CurlTls::addCaFile(SSL_CTX* ctx, const QString& arquivoCa)
{
    if (arquivoCa.isEmpty())
        return true;
    if (X509_STORE_load_file(SSL_CTX_get_cert_store(ctx), QFile::encodeName(arquivoCa).constData()) != 1) {
        // Clearing the thread's OpenSSL error queue stops a failed load from leaving errors for
        // later OpenSSL calls to read.
        ERR_clear_error();
        return false;
    }
    return true;
}
