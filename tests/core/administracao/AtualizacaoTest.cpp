/*
 * Tests the helpers behind the update window: comparing versions part by part, reading the
 * program's and a file's version, downloading the descriptor into the data root and reading its
 * lines. The downloads run against the local HTTPS server that AtualizacaoTeste provides, inside a
 * TempDataRoot. A failed download must leave no descriptor behind, and the reader returns clean
 * lines whatever the file's encoding or line breaks.
 */
#include "core/administracao/Atualizacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/AtualizacaoTeste.h"
#include "tests/support/LocalListener.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestPki.h"

namespace {

TEST(VersaoMaisNova, ParteAParte)
{
    struct Caso
    {
        const char* a;
        const char* b;
        bool maisNova;
    };
    const Caso casos[] = {
        {"6.0.2.0", "6.0.2", true},     {"6.0.2", "6.0.2", false},   {"7", "6.9.9", true},
        {"6.0.10", "6.0.9", true},      {"6.0.9", "6.0.10", false},  {"6.0.1.0", "6.0.1.0", false},
        {"6.0.1", "6.0.1.0", false},    {"6.0.1.1", "6.0.1.0", true}, {"6.x.2", "6.0.1", true},
        {"6.0.1.0", "6.0.1.15", false}, {"", "6.0.1.0", false},      {"abc", "0", false},
        {"10.0.0.0", "9.99.99.99", true}, {"6.0.02.0", "6.0.1.9", true}};
    for (const Caso& c : casos)
        EXPECT_EQ(VersaoMaisNova(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.maisNova) << c.a << " x " << c.b;
}

TEST(VersaoPrograma, QuatroPartesDoProgramaTresDeOutroArquivo)
{
    EXPECT_EQ(ObterVersaoAtual(), QStringLiteral(ZAVO_VERSAO_PROJETO));
    EXPECT_EQ(ObterVersaoAtual().split(u'.').size(), 4);
    // The executable's file version has three parts, the first three of the project version. A
    // file without a readable version, such as /bin/sh, and a path that does not exist both give
    // the same fixed fallback.
    EXPECT_EQ(ObterVersaoArquivo(QCoreApplication::applicationFilePath()),
              QStringList(QString::fromLatin1(ZAVO_VERSAO_PROJETO).split(u'.').mid(0, 3)).join(u'.'));
    EXPECT_EQ(ObterVersaoArquivo(QStringLiteral("/bin/sh")), QStringLiteral("5.0.0"));
    EXPECT_EQ(ObterVersaoArquivo(QStringLiteral("/nao/existe")), QStringLiteral("5.0.0"));
    // A descriptor equal to the program offers nothing.
    EXPECT_FALSE(VersaoMaisNova(ObterVersaoAtual(), ObterVersaoAtual()));
}

class Descritor : public ::testing::Test
{
protected:
    TempDataRoot raiz;
    AtualizacaoTeste atualizacao;
    // This is initialised after raiz because of declaration order, so the path already points
    // inside the temporary data root.
    QString arquivo = ArquivoVersaoAtualizacao();
};

TEST_F(Descritor, BaixadoInteiroNaRaizDeDados)
{
    EXPECT_EQ(arquivo, raiz.path() + QStringLiteral("/config_temp.dat"));
    EXPECT_EQ(EnderecoAtualizacao(), atualizacao.Endereco);
    atualizacao.Descritor("6.0.2.0\r\nhttps://pacotes.example/zavo-6.0.2.0.tar.gz\r\n");
    ASSERT_TRUE(BaixarArquivo(atualizacao.Endereco, arquivo));
    EXPECT_EQ(LerLinhasDescritor(arquivo),
              (QStringList{QStringLiteral("6.0.2.0"), QStringLiteral("https://pacotes.example/zavo-6.0.2.0.tar.gz")}));
    // Only the final name remains, so a successful download leaves no side file behind.
    EXPECT_EQ(QDir(raiz.path()).entryList({QStringLiteral("config_temp*")}, QDir::Files),
              QStringList{QStringLiteral("config_temp.dat")});
    ASSERT_EQ(atualizacao.Servidor.requests().size(), 1);
    EXPECT_EQ(atualizacao.Servidor.requests().constFirst().method, QByteArray("GET"));
}

TEST_F(Descritor, FalhasNaoDeixamArquivo)
{
    struct Caso
    {
        const char* nome;
        QByteArray corpo;
        int status;
        bool naoConfiavel;
    };
    const Caso casos[] = {{"em branco", " \r\n\t\r\n", 200, false},
                          {"vazio", "", 200, false},
                          {"404", "6.0.2.0\nhttps://x/y\n", 404, false},
                          {"500", "6.0.2.0\nhttps://x/y\n", 500, false},
                          {"certificado não confiável", "6.0.2.0\nhttps://x/y\n", 200, true}};
    // Each case first writes an older descriptor. A failed download must therefore also remove the
    // file an earlier check left. The failures covered are a blank or empty body, an error status
    // and a server whose certificate authority is not trusted.
    for (const Caso& c : casos) {
        QFile antigo(arquivo);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("7.0.0.0\nhttps://antigo\n");
        antigo.close();
        atualizacao.Servidor.setUntrustedCa(c.naoConfiavel);
        atualizacao.Descritor(c.corpo, c.status);
        EXPECT_FALSE(BaixarArquivo(atualizacao.Endereco, arquivo)) << c.nome;
        EXPECT_FALSE(QFile::exists(arquivo)) << c.nome;
        EXPECT_TRUE(QDir(raiz.path()).entryList({QStringLiteral("config_temp*")}, QDir::Files).isEmpty()) << c.nome;
    }
}

TEST_F(Descritor, SoHttpsEPedido)
{
    // A plain listener, an ftp address and an empty address are all refused before any connection
    // is made, and no file is created.
    LocalListener ouvinte;
    EXPECT_FALSE(BaixarArquivo(ouvinte.url(QStringLiteral("/versao.txt")), arquivo));
    EXPECT_FALSE(BaixarArquivo(QStringLiteral("ftp://127.0.0.1/versao.txt"), arquivo));
    EXPECT_FALSE(BaixarArquivo(QString(), arquivo));
    EXPECT_FALSE(ouvinte.anyoneConnected());
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST(LerLinhasDescritor, AssinaturaQuebrasEControles)
{
    TempDataRoot raiz;
    const QString arquivo = raiz.file(QStringLiteral("d.dat"));
    const auto gravar = [&](const QByteArray& dados) {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
    };
    // The UTF-8 byte-order mark, surrounding spaces, tabs and control characters are stripped.
    // CRLF and LF both end a line, and the third line is kept rather than cut off.
    gravar("\xEF\xBB\xBF  6.0.2.0\t\r\n\x01https://pacotes.example/v\x02 \r\nlinha 3\n");
    EXPECT_EQ(LerLinhasDescritor(arquivo), (QStringList{QStringLiteral("6.0.2.0"), QStringLiteral("https://pacotes.example/v"),
                                                        QStringLiteral("linha 3")}));
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // UTF-16LE with its byte-order mark is decoded, and the non-ASCII text comes through intact.
    gravar(utf16(QStringLiteral("6.0.3.0\r\nhttps://pacotes.example/ç\r\n")));
    EXPECT_EQ(LerLinhasDescritor(arquivo), (QStringList{QStringLiteral("6.0.3.0"), QStringLiteral("https://pacotes.example/ç")}));
    // A final newline adds no line, but an empty line before it counts, giving one line against
    // two. A missing file yields an empty list.
    gravar("6.0.2.0\n");
    EXPECT_EQ(LerLinhasDescritor(arquivo).size(), 1);
    gravar("6.0.2.0\n\n");
    EXPECT_EQ(LerLinhasDescritor(arquivo).size(), 2);
    EXPECT_TRUE(LerLinhasDescritor(raiz.file(QStringLiteral("nao-existe"))).isEmpty());
}

} // namespace
