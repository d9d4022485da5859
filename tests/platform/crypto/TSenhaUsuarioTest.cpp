/*
 * Tests for user password hashing. `GerarHashSenha` writes
 * "$pbkdf2-sha256$v=2$iterations$salt$key" with a fresh random salt. `VerificarSenha` returns a
 * match flag, plus a `FormaAntiga` flag for hashes without the "v=2" mark and for values in the
 * old cipher form. The iteration count is process-wide: the fixture lowers it to 1000 for speed
 * and resets it to the 600000 default afterwards. Tests that check the default use plain `TEST`
 * and do not change it.
 */
#include "platform/crypto/TSenhaUsuario.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/crypto/TCriptografia.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"

namespace {

// Fewer iterations while the test runs; the default comes back afterwards.
class SenhaUsuario : public ::testing::Test
{
protected:
    void SetUp() override { TSenhaUsuario::DefinirIteracoes(1000); }
    // Zero restores the default count; `HashNovoUsaSeiscentasMilIteracoes` relies on that.
    void TearDown() override { TSenhaUsuario::DefinirIteracoes(0); }
};

TEST(TSenhaUsuario, Pbkdf2ComOsVetoresPublicados)
{
    // Fixed PBKDF2 vectors at 1 and 4096 iterations pin the raw derivation independently of the
    // hash string format.
    EXPECT_EQ(TSenhaUsuario::DerivarPbkdf2("password", "salt", 1).toHex(),
              QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
    EXPECT_EQ(TSenhaUsuario::DerivarPbkdf2("password", "salt", 4096).toHex(),
              QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
}

TEST(TSenhaUsuario, HashNovoUsaSeiscentasMilIteracoes)
{
    EXPECT_EQ(TSenhaUsuario::Iteracoes(), 600000);
    const QString hash = TSenhaUsuario::GerarHashSenha(QStringLiteral("Caixa#1"));
    // 22 Base64 characters plus "==" hold a 16-byte salt; 43 plus "=" hold the 32-byte key.
    const QRegularExpression forma(QStringLiteral(R"(^\$pbkdf2-sha256\$v=2\$600000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$)"));
    EXPECT_TRUE(forma.match(hash).hasMatch()) << hash.toStdString();
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("Caixa#1"), hash).Confere);
}

TEST_F(SenhaUsuario, DoisHashesDaMesmaSenhaDiferemEAmbosConferem)
{
    const QString senha = QStringLiteral(" Ação✓ ");
    const QString a = TSenhaUsuario::GerarHashSenha(senha);
    const QString b = TSenhaUsuario::GerarHashSenha(senha);
    // Two hashes of the same password differ because each one gets a new salt.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("$pbkdf2-sha256$v=2$1000$")));
    for (const QString& h : {a, b}) {
        const TVerificacaoSenha v = TSenhaUsuario::VerificarSenha(senha, h);
        EXPECT_TRUE(v.Confere);
        EXPECT_FALSE(v.FormaAntiga);
    }
    // Typed as it is: no trimming, no case change.
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("Ação✓"), a).Confere);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral(" AÇÃO✓ "), a).Confere);
}

TEST_F(SenhaUsuario, HashEhConferidoComAsIteracoesQueEleNomeia)
{
    const QString hash = TSenhaUsuario::GerarHashSenha(QStringLiteral("1234"));
    // Verification uses the count written in the hash, so changing the global count afterwards
    // does not affect it.
    TSenhaUsuario::DefinirIteracoes(2000);
    EXPECT_TRUE(TSenhaUsuario::VerificarSenha(QStringLiteral("1234"), hash).Confere);
}

TEST_F(SenhaUsuario, ValoresQueNaoConferem)
{
    const QString hash = TSenhaUsuario::GerarHashSenha(QStringLiteral("senha"));
    QString digitoAlterado = hash;
    // Picks the fifth character of the key part. Changing it between 'A' and 'B' alters the
    // decoded key, so the stored value still parses but no longer matches.
    const qsizetype pos = digitoAlterado.lastIndexOf(u'$') + 5;
    digitoAlterado[pos] = digitoAlterado[pos] == u'A' ? u'B' : u'A';
    QString iteracoesAlteradas = hash;
    // Raising the count by one derives a different key, so the hash no longer matches.
    iteracoesAlteradas.replace(QStringLiteral("$1000$"), QStringLiteral("$1001$"));

    struct Caso
    {
        const char* nome;
        QString digitada;
        QString armazenada;
    };
    const Caso casos[] = {
        {"senha errada", QStringLiteral("Senha"), hash},
        {"chave alterada", QStringLiteral("senha"), digitoAlterado},
        {"iteracoes alteradas", QStringLiteral("senha"), iteracoesAlteradas},
        {"vazio", QStringLiteral("senha"), QString()},
        {"vazio digitado vazio", QString(), QString()},
        {"sem partes", QStringLiteral("senha"), QStringLiteral("$pbkdf2-sha256$")},
        {"iteracoes zero", QStringLiteral("senha"), QStringLiteral("$pbkdf2-sha256$0$c2FsdA==$") + hash.section(u'$', -1)},
        {"iteracoes texto", QStringLiteral("senha"), QStringLiteral("$pbkdf2-sha256$mil$c2FsdA==$") + hash.section(u'$', -1)},
        {"sal nao base64", QStringLiteral("senha"), QStringLiteral("$pbkdf2-sha256$1000$!!!!$") + hash.section(u'$', -1)},
        {"chave curta", QStringLiteral("senha"), QStringLiteral("$pbkdf2-sha256$1000$c2FsdA==$c2FsdA==")},
        {"parte a mais", QStringLiteral("senha"), hash + QStringLiteral("$x")},
    };
    for (const Caso& c : casos) {
        TVerificacaoSenha v;
        // Malformed input must never throw; every row here gives no match and is not flagged as
        // the older form.
        EXPECT_NO_THROW(v = TSenhaUsuario::VerificarSenha(c.digitada, c.armazenada)) << c.nome;
        EXPECT_FALSE(v.Confere) << c.nome;
        EXPECT_FALSE(v.FormaAntiga) << c.nome;
    }
}

// A hash written before the mark of the exact form is checked as it is and reported as older,
// so that the login replaces it; a malformed one is neither.
TEST_F(SenhaUsuario, HashSemMarcaEhFormaAntiga)
{
    const QString nova = TSenhaUsuario::GerarHashSenha(QStringLiteral("CAIXA1"));
    // `section(u'$', 3)` keeps everything from the count onward, so this rebuilds the hash with
    // the "v=2" field removed.
    const QString antiga = QStringLiteral("$pbkdf2-sha256$") + nova.section(u'$', 3);
    const TVerificacaoSenha certa = TSenhaUsuario::VerificarSenha(QStringLiteral("CAIXA1"), antiga);
    EXPECT_TRUE(certa.Confere);
    EXPECT_TRUE(certa.FormaAntiga);
    const TVerificacaoSenha minuscula = TSenhaUsuario::VerificarSenha(QStringLiteral("caixa1"), antiga);
    EXPECT_FALSE(minuscula.Confere);
    // `FormaAntiga` reflects the stored value's form, so it is set even when the password does not
    // match.
    EXPECT_TRUE(minuscula.FormaAntiga);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("CAIXA1"), nova).FormaAntiga);
}

TEST(TSenhaUsuario, FormaAntigaConfereSoComATextoExato)
{
    // "eQ/r9ts=" is the old cipher's output for "ADMIN" from the cipher vector table; matching
    // compares the exact text, so case matters.
    const TVerificacaoSenha admin = TSenhaUsuario::VerificarSenha(QStringLiteral("ADMIN"), QStringLiteral("eQ/r9ts="));
    EXPECT_TRUE(admin.Confere);
    EXPECT_TRUE(admin.FormaAntiga);
    const TVerificacaoSenha minusculo = TSenhaUsuario::VerificarSenha(QStringLiteral("admin"), QStringLiteral("eQ/r9ts="));
    EXPECT_FALSE(minusculo.Confere);
    EXPECT_TRUE(minusculo.FormaAntiga);
    // A damaged old value is simply no match.
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QStringLiteral("ADMIN"), QStringLiteral("eQ/r9ts")).Confere);
    EXPECT_FALSE(TSenhaUsuario::VerificarSenha(QString(), QStringLiteral("eQ/r9ts=")).Confere);
}

} // namespace
