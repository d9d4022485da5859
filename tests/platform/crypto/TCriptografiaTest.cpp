/*
 * Tests for the symmetric text cipher, key derivation, hashing and random key generation. A
 * parameter table fixes exact cipher outputs and checks decryption back to the input. The vectors
 * show UTF-8 input, one cipher byte per input byte, and Base64 output wrapped at 76 characters
 * with CRLF. Other tests cover round trips, wrong keys, malformed input, the configurable default
 * key and the random key alphabet. The default key is process-wide state, so the test that changes
 * it restores it through a scoped helper.
 */
#include "platform/crypto/TCriptografia.h"

#include <QSet>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"

namespace {

// Gives the built-in default key back when the test ends.
struct ChavePadraoDoTeste
{
    // Sets the process-wide default key for the helper's lifetime; the destructor passes an empty
    // string, which restores the built-in default.
    explicit ChavePadraoDoTeste(const QString& chave) { TCriptografia::DefinirChavePadrao(chave); }
    ~ChavePadraoDoTeste() { TCriptografia::DefinirChavePadrao(QString()); }
};

// Used as an explicit key; the vectors and the derivation test show it gives the same results as
// passing an empty key.
const QString ChaveOriginal = QStringLiteral("Tq3#Wm8!Lc2$Hv6*Rb9&Nx4@Fj7%Kd1Z");

// One vector: an empty `chave` means the default key.
struct Vetor
{
    const char* nome;
    QString texto;
    QString chave;
    QString cifrado;
};

class VetoresDaCifra : public ::testing::TestWithParam<Vetor>
{};

TEST_P(VetoresDaCifra, CifraEDecifra)
{
    const Vetor& v = GetParam();
    EXPECT_EQ(TCriptografia::Criptografar(v.texto, v.chave), v.cifrado);
    EXPECT_EQ(TCriptografia::Descriptografar(v.cifrado, v.chave), v.texto);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, VetoresDaCifra,
    ::testing::Values(
        Vetor{"AdminMaiusculo", QStringLiteral("ADMIN"), QString(), QStringLiteral("eQ/r9ts=")},
        Vetor{"AdminMinusculo", QStringLiteral("admin"), QString(), QStringLiteral("WS/L1vs=")},
        Vetor{"Numeros", QStringLiteral("123456"), QString(), QStringLiteral("CXmVi6Ap")},
        Vetor{"Acentos", QStringLiteral("Ação ✓"), QString(), QStringLiteral("eYgBfDZwJdllnQ==")},
        Vetor{"ChavePadraoExplicita", QStringLiteral("ADMIN"), ChaveOriginal, QStringLiteral("eQ/r9ts=")},
        Vetor{"OutraChave", QStringLiteral("abc"), QStringLiteral("chave"), QStringLiteral("2j9V")},
        Vetor{"Vazio", QString(), QString(), QString()},
        Vetor{"CinquentaEOitoBytes", QString(58, u'A'), QString(),
              QStringLiteral("eQrn/tReRHq4Tx9NJQnpA5y+kyifvBDC6gj2tBS/+g95Cuf+1F5EerhPH00lCekDnL6TKJ+8EMLq"
                             "\r\nCA==")}),
    [](const testing::TestParamInfo<Vetor>& p) { return std::string(p.param.nome); });

TEST(TCriptografia, DerivarChaveEHash)
{
    EXPECT_EQ(TCriptografia::DerivarChave(QString()).toHex(),
              QByteArray("384ba6bf951f053bf90e5e0c6448a842ddffd269defd5183ab49b7f555febb4e"));
    // Passing the built-in key explicitly derives the same key as passing an empty string.
    EXPECT_EQ(TCriptografia::DerivarChave(ChaveOriginal), TCriptografia::DerivarChave(QString()));
    EXPECT_EQ(TCriptografia::GerarHash(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(TCriptografia::GerarHash(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(TCriptografia, IdaEVoltaComTextosLongosAcentosEEmoji)
{
    const QStringList textos = {QStringLiteral("Ação, coração e pão 😀🇧🇷"),
                                QString(500, u'ç') + QStringLiteral("fim"),
                                QStringLiteral("linha\r\noutra\tcom tab")};
    for (const QString& t : textos) {
        for (const QString& chave : {QString(), QStringLiteral("outra chave ✓")}) {
            const QString c = TCriptografia::Criptografar(t, chave);
            // Checks the 76-character wrap on longer outputs, such as the 500 'ç' run, which is
            // 1000 UTF-8 bytes plus "fim".
            for (const QString& linha : c.split(QStringLiteral("\r\n")))
                EXPECT_LE(linha.size(), 76);
            EXPECT_EQ(TCriptografia::Descriptografar(c, chave), t);
        }
    }
}

// A wrong key yields some other text rather than an exception, so a caller cannot detect a bad key
// from this call.
TEST(TCriptografia, ChaveErradaDaOutroTextoSemErro)
{
    const QString c = TCriptografia::Criptografar(QStringLiteral("segredo da loja"), QString());
    QString decifrado;
    EXPECT_NO_THROW(decifrado = TCriptografia::Descriptografar(c, QStringLiteral("errada")));
    EXPECT_NE(decifrado, QStringLiteral("segredo da loja"));
}

TEST(TCriptografia, EntradaQueNaoEhBase64Falha)
{
    // Each string is invalid Base64: a length not a multiple of four, a bad character, padding in
    // the middle, an embedded space, non-ASCII text, and too much padding.
    for (const QString& ruim : {QStringLiteral("abc"), QStringLiteral("ab!d"), QStringLiteral("ab=d"),
                                QStringLiteral("eQ/r 9ts="), QStringLiteral("ção="), QStringLiteral("a===")}) {
        try {
            (void)TCriptografia::Descriptografar(ruim, QString());
            ADD_FAILURE() << ruim.toStdString();
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Erro ao descriptografar: "))) << e.mensagem().toStdString();
        }
    }
    // Line breaks are not part of the text.
    EXPECT_EQ(TCriptografia::Descriptografar(QStringLiteral("eQ/r\r\n9ts=\n"), QString()), QStringLiteral("ADMIN"));
}

TEST(TCriptografia, ChavePadraoVemDaConfiguracao)
{
    const QString padrao = TCriptografia::Criptografar(QStringLiteral("senha do certificado"), QString());
    {
        ChavePadraoDoTeste chave(QStringLiteral("chave da instalação"));
        const QString c = TCriptografia::Criptografar(QStringLiteral("senha do certificado"), QString());
        EXPECT_NE(c, padrao);
        EXPECT_EQ(c, TCriptografia::Criptografar(QStringLiteral("senha do certificado"),
                                                 QStringLiteral("chave da instalação")));
        EXPECT_EQ(TCriptografia::Descriptografar(c, QString()), QStringLiteral("senha do certificado"));
    }
    // Once the helper is destroyed, encryption with an empty key again matches the value taken
    // before the change.
    EXPECT_EQ(TCriptografia::Criptografar(QStringLiteral("senha do certificado"), QString()), padrao);
}

TEST(TCriptografia, ChaveAleatoriaUsaOAlfabetoInteiro)
{
    // 26 + 26 + 10 + 10 symbols gives the 72 characters counted below.
    const QString alfabeto =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()");
    QSet<QChar> vistos;
    QSet<QString> chaves;
    for (int i = 0; i < 200; ++i) {
        const QString k = TCriptografia::GerarChaveAleatoria();
        ASSERT_EQ(k.size(), 32);
        for (const QChar c : k) {
            EXPECT_TRUE(alfabeto.contains(c)) << k.toStdString();
            vistos.insert(c);
        }
        chaves.insert(k);
    }
    // 200 keys of 32 characters must all differ.
    EXPECT_EQ(chaves.size(), 200);
    // 6400 draws from 72 characters: every one of them shows up.
    EXPECT_EQ(vistos.size(), 72);
}

} // namespace
