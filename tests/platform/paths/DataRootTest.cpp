/*
 * Checks the data-root path helpers: where the root comes from, how fixed Windows-style paths
 * under C:\Zavo map below it, that folders are created on demand, and how file names are made
 * safe. While a TempDataRoot lives, DataRoot::root() is its path, so each test that creates or
 * maps files does so inside its own temporary root. The first test also reads and restores
 * ZAVO_HOME directly.
 */
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/paths/DataRoot.h"
#include "tests/support/TempDataRoot.h"

namespace {

TEST(DataRoot, ZavoHomeOrHomeFolder)
{
    {
        // The inner scope ends the temporary root before the environment fallback is checked.
        TempDataRoot raiz;
        EXPECT_EQ(DataRoot::root(), QDir(raiz.path()).absolutePath());
    }
    // The variable is saved and removed so that root() must fall back to the home folder. It is
    // put back only if it had a non-empty value, so a variable that was set but empty stays unset
    // afterwards.
    const QByteArray anterior = qgetenv("ZAVO_HOME");
    qunsetenv("ZAVO_HOME");
    EXPECT_EQ(DataRoot::root(), QDir::homePath() + QStringLiteral("/Zavo"));
    if (!anterior.isEmpty())
        qputenv("ZAVO_HOME", anterior);
}

// One mapping case: a path as the fixed Windows form writes it, and the part expected below the
// root with '/' separators. An empty relativo means the root itself.
struct CasoCaminho
{
    const char* original;
    const char* relativo;
};

class MapeamentoCaminhos : public ::testing::TestWithParam<CasoCaminho>
{
};

TEST_P(MapeamentoCaminhos, OriginalFixedPathsLandUnderTheRoot)
{
    TempDataRoot raiz;
    const auto& c = GetParam();
    // An empty expected part is compared with the bare root, which has no trailing slash.
    const QString esperado = QString::fromUtf8(c.relativo).isEmpty()
                                 ? DataRoot::root()
                                 : DataRoot::root() + u'/' + QString::fromUtf8(c.relativo);
    EXPECT_EQ(DataRoot::map(QString::fromUtf8(c.original)), esperado) << c.original;
}

// The cases show the rules. The C:\Zavo prefix matches without regard to case and is dropped.
// Backslashes become slashes and a trailing separator goes. NFCE and nfce both become NFCe.
// Relative paths keep their parts, and '..' segments cannot climb above the root. A Zavo segment
// inside a relative path is not treated as the prefix.
INSTANTIATE_TEST_SUITE_P(Caminhos, MapeamentoCaminhos,
                         ::testing::Values(CasoCaminho{"C:\\Zavo\\NFCe\\Eventos", "NFCe/Eventos"},
                                           CasoCaminho{"C:\\Zavo\\NFCE\\Eventos\\", "NFCe/Eventos"},
                                           CasoCaminho{"c:\\zavo\\nfce", "NFCe"},
                                           CasoCaminho{"C:\\Zavo\\DB\\Zavo.FDB", "DB/Zavo.FDB"},
                                           CasoCaminho{"C:\\Zavo\\Binarios\\Zavo.ini", "Binarios/Zavo.ini"},
                                           CasoCaminho{"C:\\Zavo\\", ""},
                                           CasoCaminho{"Logs\\2024\\01", "Logs/2024/01"},
                                           CasoCaminho{"config.ini", "config.ini"},
                                           CasoCaminho{"C:\\Zavo\\..\\..\\etc\\passwd", "etc/passwd"},
                                           CasoCaminho{"NFe/Zavo/Docs", "NFe/Zavo/Docs"}));

// mapFolder creates the directory it returns, and two spellings give one folder. mapFile creates
// the parent folder but not the file. folder() takes a root-relative path and creates it as well.
TEST(DataRoot, FoldersAreCreatedOnDemand)
{
    TempDataRoot raiz;
    const QString pasta = DataRoot::mapFolder(QStringLiteral("C:\\Zavo\\NFCE\\Eventos"));
    EXPECT_TRUE(QFileInfo(pasta).isDir());
    const QString mesma = DataRoot::mapFolder(QStringLiteral("C:\\Zavo\\NFCe\\Eventos"));
    EXPECT_EQ(pasta, mesma);
    // Only one top-level entry exists, because the second spelling reused NFCe instead of adding a
    // second folder beside it.
    EXPECT_EQ(QDir(raiz.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("NFCe")});
    const QString arquivo = DataRoot::mapFile(QStringLiteral("C:\\Zavo\\DB\\Backups\\x.fbk"));
    EXPECT_TRUE(QFileInfo(raiz.file(QStringLiteral("DB/Backups"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_TRUE(QFileInfo(DataRoot::folder(QStringLiteral("Logs/2026/01"))).isDir());
}

// The cases show that '/' and '\\' each become '_', and so do a '..' pair and a leading dot, while
// an inner dot such as in '-nfe.xml' stays. Each non-ASCII letter becomes one '_' ('Ação' gives
// 'A__o'), and an empty name gives '_'.
TEST(DataRoot, SafeFileNames)
{
    EXPECT_EQ(DataRoot::safeFileName(QStringLiteral("35241211222333000181550010000012341123456799-nfe.xml")),
              QStringLiteral("35241211222333000181550010000012341123456799-nfe.xml"));
    EXPECT_EQ(DataRoot::safeFileName(QStringLiteral("../../etc/passwd")), QStringLiteral("____etc_passwd"));
    EXPECT_EQ(DataRoot::safeFileName(QStringLiteral("a/b\\c..d")), QStringLiteral("a_b_c_d"));
    EXPECT_EQ(DataRoot::safeFileName(QStringLiteral(".oculto")), QStringLiteral("_oculto"));
    EXPECT_EQ(DataRoot::safeFileName(QString()), QStringLiteral("_"));
    EXPECT_EQ(DataRoot::safeFileName(QStringLiteral("Ação")), QStringLiteral("A__o"));
}

} // namespace
