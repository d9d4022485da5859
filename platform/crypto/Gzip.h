#pragma once

// gzip (RFC 1952) through zlib, for the compressed batches and the distributed documents of the
// tax authority. Base64 and SHA digests come from Qt Core (QByteArray, QCryptographicHash).

#include <QByteArray>

#include "platform/crypto/CryptoError.h"

namespace Gzip {

// The output would pass the limit given to descompactar.
class ELimiteExcedido : public CryptoError
{
public:
    explicit ELimiteExcedido(const QString& mensagem) : CryptoError(Motivo::Codec, mensagem) {}
};

// A gzip member holding the bytes. Raises CryptoError (Codec) when zlib fails.
[[nodiscard]] QByteArray compactar(const QByteArray& dados);

// The bytes of a gzip stream (or of a zlib stream: the header is detected). Raises CryptoError
// (Codec) on damaged input, and ELimiteExcedido when the output would pass limite bytes, so a
// small reply cannot expand into gigabytes (no more than limite bytes are ever held).
[[nodiscard]] QByteArray descompactar(const QByteArray& dados, qsizetype limite = 64 * 1024 * 1024);

} // namespace Gzip
