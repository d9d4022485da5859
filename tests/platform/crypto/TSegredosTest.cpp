#include "platform/crypto/TSegredos.h"

#include <gtest/gtest.h>

#include "platform/crypto/TCriptografia.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"

namespace {

TEST(TSegredos, GravarELer)
{
    const QString gravado = TSegredos::GravarSegredo(QStringLiteral("smtp-senha ✓"));
    EXPECT_TRUE(gravado.startsWith(QStringLiteral("cifra:")));
    EXPECT_FALSE(gravado.contains(QStringLiteral("smtp")));
    EXPECT_EQ(gravado, QStringLiteral("cifra:") + TCriptografia::Criptografar(QStringLiteral("smtp-senha ✓"), QString()));
    for (const char* coluna : {"EMAIL_SENHA", "NFCE_CSC", "NFE_CERTIFICADO_SENHA", "CLIENTSECRET_BB"})
        EXPECT_EQ(TSegredos::LerSegredo(QString::fromLatin1(coluna), gravado), QStringLiteral("smtp-senha ✓")) << coluna;

    // Values kept before the rule.
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), QStringLiteral("emClaro123")), QStringLiteral("emClaro123"));
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("ACCESSTOKEN_MERCADOPAGO"), QStringLiteral("APP_USR-1")),
              QStringLiteral("APP_USR-1"));
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"),
                                    TCriptografia::Criptografar(QStringLiteral("cert@2024"), QString())),
              QStringLiteral("cert@2024"));

    EXPECT_EQ(TSegredos::GravarSegredo(QString()), QString());
    EXPECT_EQ(TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"), QString()), QString());
    EXPECT_THROW((void)TSegredos::LerSegredo(QStringLiteral("EMAIL_SENHA"), QStringLiteral("cifra:não")), PlatformError);
}

} // namespace
