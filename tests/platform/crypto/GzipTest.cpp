/*
 * Checks that Gzip output and the gzip command read each other's streams on a mixed sample. It
 * also checks that descompactar throws CryptoError for an exceeded size limit, a truncated stream,
 * a changed byte or input that is not gzip.
 */
#include "platform/crypto/Gzip.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "platform/crypto/CryptoError.h"
#include "tests/support/ExternalTool.h"

namespace {

// Repeated XML with accented UTF-8 text compresses well, while the 4096 random bytes at the end do
// not. The sample differs on each run.
QByteArray amostra()
{
    QByteArray x = "<retDistDFeInt versao=\"1.01\"><docZip>ação</docZip></retDistDFeInt>\n";
    x = x.repeated(500);
    for (int i = 0; i < 4096; ++i)
        x.append(static_cast<char>(QRandomGenerator::global()->bounded(256)));
    return x;
}

TEST(Gzip, CompactadoPeloProgramaEhLidoPeloGzip)
{
    const QByteArray dados = amostra();
    const ToolResult r = runTool("gzip", {"-d", "-c"}, Gzip::compactar(dados));
    ASSERT_TRUE(r.ok()) << r.errors.constData();
    EXPECT_EQ(r.output, dados);
}

TEST(Gzip, CompactadoPeloGzipEhLidoPeloPrograma)
{
    const QByteArray dados = amostra();
    const ToolResult r = runTool("gzip", {"-c", "-9"}, dados);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Gzip::descompactar(r.output), dados);
}

TEST(Gzip, LimiteDanificadoEIncompletoFalham)
{
    const QByteArray dados = QByteArray(1024 * 1024, 'a'); // a megabyte that packs into about 1 KB
    const QByteArray gz = Gzip::compactar(dados);
    EXPECT_EQ(Gzip::descompactar(gz, dados.size()), dados);
    // A limit one byte below the real size must throw rather than return a cut result.
    EXPECT_THROW((void)Gzip::descompactar(gz, dados.size() - 1), CryptoError);
    EXPECT_THROW((void)Gzip::descompactar(gz.left(gz.size() / 2)), CryptoError);
    QByteArray danificado = gz;
    // XOR with 0x55 changes bits in byte 12, so the stream no longer decodes.
    danificado[12] = static_cast<char>(danificado[12] ^ 0x55);
    EXPECT_THROW((void)Gzip::descompactar(danificado), CryptoError);
    EXPECT_THROW((void)Gzip::descompactar("não é gzip"), CryptoError);
}

} // namespace
