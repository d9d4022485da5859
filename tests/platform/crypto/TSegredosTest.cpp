/*
 * Tests for secret storage as used for configuration columns. `GravarSegredo` turns text into a
 * prefixed Base64 value of nonce, ciphertext and tag. `LerSegredo` takes a column name and the
 * stored value; it reads that form and also earlier forms: the old cipher with a "cifra:" prefix,
 * bare old cipher and plain text. Tampered, cut or non-Base64 values, and values written under a
 * different default key, throw `PlatformError` with an "Erro ao descriptografar: " message.
 */
#include "platform/crypto/TSegredos.h"

#include <gtest/gtest.h>

#include "platform/crypto/TCriptografia.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"

namespace {

// Marks a value in the current AES-256-GCM form; the Base64 payload follows it.
const QString kPrefixo = QStringLiteral("cifra:gcm:");

// Builds text of at least 10240 characters; each chunk carries the current length, so the text
// does not simply repeat.
QString dezKb()
{
    QString texto;
    while (texto.size() < 10240)
        texto += QStringLiteral("Chave-%1 ação ").arg(texto.size());
    return texto;
}

TEST(TSegredos, IdaEVoltaEmAes256Gcm)
{
    const QString casos[] = {QString(), QStringLiteral("smtp-senha 123"), QStringLiteral("ação € ✓ 日本"), dezKb()};
    for (const QString& texto : casos) {
        const QString gravado = TSegredos::GravarSegredo(texto);
        if (texto.isEmpty()) {
            // Empty text is stored as an empty value, with no prefix and no encryption.
            EXPECT_EQ(gravado, QString());
            continue;
        }
        EXPECT_TRUE(gravado.startsWith(kPrefixo)) << gravado.left(20).toStdString();
        // The first four characters of the input must not appear in the stored value.
        EXPECT_FALSE(gravado.contains(texto.left(4)));
        // A fresh nonce each time: the same text never gives the same value twice.
        EXPECT_NE(TSegredos::GravarSegredo(texto), gravado);
        // The same stored value reads back identically under each of these column names.
        for (const char* coluna : {"EMAIL_SENHA", "NFCE_CSC", "NFE_CERTIFICADO_SENHA"})
            EXPECT_EQ(TSegredos::LerSegredo(QString::fromLatin1(coluna), gravado), texto) << coluna;
    }
}

// Any change of the stored bytes, or a cut, is refused with a clear message: never other text.
TEST(TSegredos, ValorAlteradoOuCortadoEhRecusado)
{
    const QString gravado = TSegredos::GravarSegredo(QStringLiteral("cert@2024"));
    const QByteArray bytes = QByteArray::fromBase64(gravado.mid(kPrefixo.size()).toLatin1());
    // For "cert@2024" (9 UTF-8 bytes) the payload is a 12-byte nonce, 9 ciphertext bytes and a
    // 16-byte tag, 37 bytes in all.
    ASSERT_EQ(bytes.size(), 12 + 9 + 16);
    const auto comBytes = [](const QByteArray& b) { return kPrefixo + QString::fromLatin1(b.toBase64()); };
    const auto virarBit = [&](qsizetype i) {
        QByteArray b = bytes;
        // Flipping one bit anywhere must fail authentication rather than return altered text.
        b[i] = static_cast<char>(b[i] ^ 0x01);
        return comBytes(b);
    };
    const struct
    {
        const char* nome;
        QString valor;
        const char* motivo;
    } casos[] = {
        {"bit do nonce", virarBit(0), "foi alterado"},
        {"bit do texto", virarBit(12 + 3), "foi alterado"},
        {"bit da tag", virarBit(bytes.size() - 1), "foi alterado"},
        {"sem parte da tag", comBytes(bytes.first(bytes.size() - 4)), "foi alterado"},
        {"sem a tag", comBytes(bytes.first(12 + 9)), "incompleto"},
        {"só o nonce", comBytes(bytes.first(20)), "incompleto"},
        {"vazio", kPrefixo, "incompleto"},
        {"Base64 cortado", gravado.left(gravado.size() - 3), "Base64"},
        {"não Base64", kPrefixo + QStringLiteral("não!"), "Base64"},
    };
    for (const auto& caso : casos) {
        try {
            (void)TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), caso.valor);
            ADD_FAILURE() << caso.nome << ": lido sem erro";
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao descriptografar: "))) << caso.nome;
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.motivo))) << caso.nome << ": "
                                                                               << e.mensagem().toStdString();
        }
    }

    // Another cipher key: refused as well.
    TCriptografia::DefinirChavePadrao(QStringLiteral("outra chave da loja"));
    EXPECT_THROW((void)TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), gravado), PlatformError);
    TCriptografia::DefinirChavePadrao(QString());
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), gravado), QStringLiteral("cert@2024"));
}

// Values of the earlier forms are read, and saving one again writes the current form.
TEST(TSegredos, FormasAnterioresSaoLidasERegravadasNaAtual)
{
    // The earlier form is the old cipher's output behind a "cifra:" prefix.
    const QString antigo = QStringLiteral("cifra:") + TCriptografia::Criptografar(QStringLiteral("smtp ✓"), QString());
    const QString lido = TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), antigo);
    EXPECT_EQ(lido, QStringLiteral("smtp ✓"));
    const QString regravado = TSegredos::GravarSegredo(lido);
    EXPECT_TRUE(regravado.startsWith(kPrefixo));
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), regravado), QStringLiteral("smtp ✓"));

    // A value with no recognized form is returned as plain text.
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), QStringLiteral("emClaro123")), QStringLiteral("emClaro123"));
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("ACCESSTOKEN_MERCADOPAGO"), QStringLiteral("APP_USR-1")),
              QStringLiteral("APP_USR-1"));
    // In this column, a bare value from the old cipher is decrypted.
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"),
                                    TCriptografia::Criptografar(QStringLiteral("cert@2024"), QString())),
              QStringLiteral("cert@2024"));
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"), QString()), QString());
    // A "cifra:" prefix followed by invalid content throws instead of being returned as plain
    // text.
    EXPECT_THROW((void)TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), QStringLiteral("cifra:não")), PlatformError);
}

} // namespace
