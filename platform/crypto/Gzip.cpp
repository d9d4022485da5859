/*
 * Compresses to gzip in a single zlib call and decompresses in 64 KiB steps, raising CryptoError
 * (Codec) on failure; decompression checks the running total against a limit before each append.
 */
#include "platform/crypto/Gzip.h"

#include <zlib.h>

#include "platform/crypto/CryptoError.h"

namespace {

[[noreturn]] void falhar(const QString& mensagem)
{
    throw CryptoError(CryptoError::Motivo::Codec, mensagem);
}

} // namespace

namespace Gzip {

QByteArray compactar(const QByteArray& dados)
{
    // Zero-initialised, so zlib uses its default allocators.
    z_stream z {};
    // 15 window bits + 16: write a gzip header and trailer instead of zlib's.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        falhar(QStringLiteral("Falha ao compactar os dados (gzip)."));
    QByteArray saida;
    // deflateBound is the most deflate can write for this input; with 32 spare bytes, a single
    // Z_FINISH call must end the stream, so any other result is a failure.
    saida.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(dados.size()))) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    // Read before deflateEnd releases the stream.
    const auto total = static_cast<qsizetype>(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        falhar(QStringLiteral("Falha ao compactar os dados (gzip)."));
    saida.truncate(total);
    return saida;
}

QByteArray descompactar(const QByteArray& dados, qsizetype limite)
{
    z_stream z {};
    // 15 window bits + 32: accept a gzip or a zlib header.
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        falhar(QStringLiteral("Falha ao descompactar os dados (gzip)."));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    z.avail_in = static_cast<uInt>(dados.size());
    QByteArray saida;
    char bloco[64 * 1024];
    int r = Z_OK;
    // Stops at the first stream end; any bytes after the first member are ignored.
    while (r != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) {
            inflateEnd(&z);
            falhar(QStringLiteral("Dados compactados (gzip) inválidos."));
        }
        const qsizetype produzido = static_cast<qsizetype>(sizeof bloco - z.avail_out);
        // Checked before appending, so saida never passes limite: with limite 100000, 98304 bytes
        // held and 65536 new, it throws.
        if (saida.size() + produzido > limite) {
            inflateEnd(&z);
            throw ELimiteExcedido(QStringLiteral("Dados descompactados excedem o limite de %1 bytes.").arg(limite));
        }
        saida.append(bloco, produzido);
        // All input is used and nothing was produced, yet the end was not reached, so the stream
        // stops early.
        if (r == Z_OK && produzido == 0 && z.avail_in == 0) {
            inflateEnd(&z);
            falhar(QStringLiteral("Dados compactados (gzip) incompletos."));
        }
    }
    inflateEnd(&z);
    return saida;
}

} // namespace Gzip
