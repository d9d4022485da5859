/*
 * Exercises IniFile against a real file in a temporary folder: each test writes raw bytes with
 * escrever, opens an IniFile on the same path, then checks reads, writes and the exact bytes read
 * back with conteudo. Section and key lookups ignore case. Typed reads fall back to the caller's
 * default when the text does not parse. Each write is expected to reach disk at once and leave
 * other lines, the line ending and any byte-order mark as they were, while an object built from a
 * list of lines works only in memory.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"
#include "platform/money/Errors.h"
#include "tests/support/TempDataRoot.h"

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // Replaces the whole file with the given bytes unchanged, so a test controls encoding, BOM and
    // line endings exactly; ASSERT stops the test if the file cannot be opened.
    void escrever(const QByteArray& bytes)
    {
        QFile f(caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns the file's raw bytes so a test can compare the exact output of a write, including
    // whether lines end in CRLF or LF.
    QByteArray conteudo() const
    {
        QFile f(caminho());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Every test uses the same file name, but inside its own temporary root.
    QString caminho() const { return FRaiz.file(QStringLiteral("config.ini")); }

    // Owns the temporary folder for as long as the fixture lives, giving each test a fresh
    // location.
    TempDataRoot FRaiz;
};

TEST_F(IniFileTest, NamesIgnoreCaseAndValuesAreTrimmed)
{
    // Spaces around the key and value are expected to be trimmed and the quotes around Database
    // stripped, and CodigoEmpresa appears twice to show which occurrence is read.
    escrever("[PARAMETROS]\r\n  Server =  192.168.0.10  \r\nDatabase=\"C:\\Zavo\\DB\\Zavo.FDB\"\r\n"
             "[Empresa]\r\nCodigoEmpresa=2\r\nCodigoEmpresa=3\r\n");
    IniFile ini(caminho());
    EXPECT_EQ(ini.readString(u"parametros"_qs, u"SERVER"_qs, u"x"_qs), u"192.168.0.10");
    EXPECT_EQ(ini.readString(u"PARAMETROS"_qs, u"database"_qs, {}), u"C:\\Zavo\\DB\\Zavo.FDB");
    EXPECT_EQ(ini.readInteger(u"EMPRESA"_qs, u"codigoempresa"_qs, 1), 2); // first occurrence wins
    EXPECT_EQ(ini.readString(u"PARAMETROS"_qs, u"Porta"_qs, u"3050"_qs), u"3050");
    EXPECT_EQ(ini.readString(u"OUTRA"_qs, u"Server"_qs, u"padrao"_qs), u"padrao");
    EXPECT_TRUE(ini.sectionExists(u"empresa"_qs));
    EXPECT_TRUE(ini.valueExists(u"Parametros"_qs, u"server"_qs));
    // keys returns names as spelled in the file and in file order, not in the case used by the
    // query.
    EXPECT_EQ(ini.keys(u"PARAMETROS"_qs), (QStringList{u"Server"_qs, u"Database"_qs}));
}

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    // Reading from a path that does not exist must give every default and must not create the
    // file.
    IniFile ini(caminho());
    EXPECT_EQ(ini.readInteger(u"A"_qs, u"B"_qs, 7), 7);
    EXPECT_TRUE(ini.readBool(u"A"_qs, u"B"_qs, true));
    EXPECT_FALSE(QFile::exists(caminho()));
}

// One integer text and the value readInteger should return; -99 is the default passed in, so an
// expected -99 marks text that is rejected.
struct CasoInteiro
{
    const char* valor;
    int esperado;
};

class LeituraInteiro : public IniFileTest, public ::testing::WithParamInterface<CasoInteiro>
{
};

TEST_P(LeituraInteiro, WindowsIntegerForms)
{
    // Builds a one-key file with LF endings, so the value is exactly the case text between "K="
    // and the newline.
    escrever(QByteArray("[S]\nK=") + GetParam().valor + "\n");
    EXPECT_EQ(IniFile(caminho()).readInteger(u"S"_qs, u"K"_qs, -99), GetParam().esperado) << GetParam().valor;
}

// Hex is read after a "$", "0x" or "0X" prefix, and "$FFFFFFFF" gives -1 because the 32 bits land
// in a signed int; trailing letters, a comma, an empty value and a number past the int range give
// the default, while surrounding spaces are trimmed.
INSTANTIATE_TEST_SUITE_P(Inteiros, LeituraInteiro,
                         ::testing::Values(CasoInteiro{"42", 42}, CasoInteiro{"-5", -5}, CasoInteiro{"$1F", 31},
                                           CasoInteiro{"0x1F", 31}, CasoInteiro{"0X1f", 31}, CasoInteiro{"$FFFFFFFF", -1},
                                           CasoInteiro{"12abc", -99}, CasoInteiro{"", -99}, CasoInteiro{"1,5", -99},
                                           CasoInteiro{"99999999999", -99}, CasoInteiro{"  8  ", 8}));

TEST_F(IniFileTest, BooleanFloatAndDateUseRegionalForms)
{
    escrever("[S]\nUm=1\nDois=2\nZero=0\nTexto=True\nReal=1,5\nPonto=1.5\nData=31/12/2024\nDataHora=01/02/2024 10:30:00\n");
    IniFile ini(caminho());
    // readBool takes any nonzero integer as true and 0 as false.
    EXPECT_TRUE(ini.readBool(u"S"_qs, u"Um"_qs, false));
    EXPECT_TRUE(ini.readBool(u"S"_qs, u"Dois"_qs, false));
    EXPECT_FALSE(ini.readBool(u"S"_qs, u"Zero"_qs, true));
    EXPECT_FALSE(ini.readBool(u"S"_qs, u"Texto"_qs, false)); // not an integer: the default
    EXPECT_TRUE(ini.readBool(u"S"_qs, u"Texto"_qs, true));
    EXPECT_EQ(ini.readFloat(u"S"_qs, u"Real"_qs, 0), 1.5);
    // A point is not the decimal separator here, so Ponto is rejected and the -1 default comes
    // back.
    EXPECT_EQ(ini.readFloat(u"S"_qs, u"Ponto"_qs, -1), -1);
    EXPECT_EQ(ini.readDateTime(u"S"_qs, u"Data"_qs, TDateTime()).date(), QDate(2024, 12, 31));
    EXPECT_EQ(ini.readDateTime(u"S"_qs, u"DataHora"_qs, TDateTime()).toDateTime(),
              QDateTime(QDate(2024, 2, 1), QTime(10, 30)));
    // A number is not a date, so the null TDateTime default is returned.
    EXPECT_TRUE(ini.readDateTime(u"S"_qs, u"Real"_qs, TDateTime()).isNull());
}

TEST_F(IniFileTest, WritingKeepsEverythingElseInPlace)
{
    // The expected text shows the leading comment and the blank line between sections kept, a new
    // key appended after the section's last key and before that blank line, and a new section
    // added at the end after a blank line.
    escrever("; configuração\r\n[PARAMETROS]\r\nServer=srv\r\nDatabase=db\r\n\r\n[EMPRESA]\r\nCodigoEmpresa=1\r\n");
    IniFile ini(caminho());
    // Section and key match regardless of case, and the output keeps the file's own spelling
    // "Database".
    ini.writeString(u"parametros"_qs, u"DATABASE"_qs, u"novo.fdb"_qs);
    ini.writeInteger(u"PARAMETROS"_qs, u"Porta"_qs, 3051);
    ini.writeString(u"NOVA"_qs, u"Chave"_qs, u"ção"_qs);
    EXPECT_EQ(QString::fromUtf8(conteudo()).toStdString(), QString::fromUtf8("; configuração\r\n[PARAMETROS]\r\nServer=srv\r\nDatabase=novo.fdb\r\nPorta=3051\r\n"
                                     "\r\n[EMPRESA]\r\nCodigoEmpresa=1\r\n\r\n[NOVA]\r\nChave=ção\r\n").toStdString());
    // A fresh object sees what the last call wrote.
    EXPECT_EQ(IniFile(caminho()).readString(u"Nova"_qs, u"chave"_qs, {}), u"ção");
    ini.deleteKey(u"PARAMETROS"_qs, u"Server"_qs);
    // eraseSection removes the header and all its keys, so sections then lists the two left in
    // file order.
    ini.eraseSection(u"Empresa"_qs);
    EXPECT_EQ(IniFile(caminho()).sections(), (QStringList{u"PARAMETROS"_qs, u"NOVA"_qs}));
    EXPECT_FALSE(IniFile(caminho()).valueExists(u"PARAMETROS"_qs, u"Server"_qs));
}

TEST_F(IniFileTest, WritesTypedValuesAndCreatesTheFile)
{
    // The file does not exist yet; the first write creates it, and the new file gets CRLF endings.
    IniFile ini(caminho());
    ini.writeBool(u"S"_qs, u"B"_qs, true);
    ini.writeFloat(u"S"_qs, u"F"_qs, 2.5);
    ini.writeDate(u"S"_qs, u"D"_qs, TDateTime::fromDate(QDate(2026, 1, 5)));
    ini.writeDateTime(u"S"_qs, u"DH"_qs, TDateTime::fromDateTime(QDate(2026, 1, 5), QTime(8, 9, 10)));
    // Booleans are written as 1, floats with a decimal comma and dates as day/month/year, the same
    // forms the read functions accept.
    EXPECT_EQ(conteudo(), QByteArray("[S]\r\nB=1\r\nF=2,5\r\nD=05/01/2026\r\nDH=05/01/2026 08:09:10\r\n"));
}

TEST_F(IniFileTest, Latin1AndUtf8FilesBothRead)
{
    // This file has no BOM and contains a byte that is not valid UTF-8, which must be read as
    // Latin-1; the next one starts with a UTF-8 BOM.
    escrever("[S]\nNome=Jo\xE3o\n");
    EXPECT_EQ(IniFile(caminho()).readString(u"S"_qs, u"Nome"_qs, {}), u"João");
    escrever("\xEF\xBB\xBF[S]\nNome=Jo\xC3\xA3o\n");
    IniFile utf8(caminho());
    EXPECT_EQ(utf8.readString(u"S"_qs, u"Nome"_qs, {}), u"João");
    utf8.writeString(u"S"_qs, u"X"_qs, u"1"_qs);
    EXPECT_EQ(conteudo(), QByteArray("\xEF\xBB\xBF[S]\nNome=Jo\xC3\xA3o\nX=1\n")); // BOM and LF kept
}

TEST_F(IniFileTest, TextLinesReadInMemoryKeepKeyOrderAndNeverTouchDisk)
{
    // Given a list of lines, the object parses them without reading the path, which is kept only
    // for fileName.
    IniFile ini(caminho(), {u"; comment"_qs, u"[Servicos]"_qs, u"Zeta_1.00 = z"_qs, u"alfa_4.00=a"_qs,
                            u"; Beta=nao"_qs, u"Meio=m"_qs, u"[outra]"_qs, u"X=1"_qs});
    EXPECT_EQ(ini.fileName(), caminho());
    // Lines starting with ";" are skipped, keys may hold dots and underscores, and spaces around
    // "=" are trimmed as in files.
    EXPECT_EQ(ini.keys(u"SERVICOS"_qs), (QStringList{u"Zeta_1.00"_qs, u"alfa_4.00"_qs, u"Meio"_qs}));
    EXPECT_EQ(ini.readString(u"servicos"_qs, u"ALFA_4.00"_qs, {}), u"a");
    EXPECT_EQ(ini.sections(), (QStringList{u"Servicos"_qs, u"outra"_qs}));
    // A write on a line-based object changes only memory: the read sees Y, but the file is still
    // absent.
    ini.writeString(u"outra"_qs, u"Y"_qs, u"2"_qs);
    EXPECT_EQ(ini.readInteger(u"OUTRA"_qs, u"y"_qs, 0), 2);
    EXPECT_FALSE(QFile::exists(caminho()));
}

TEST_F(IniFileTest, UnwritableFolderRaises)
{
    // The parent folders do not exist, so the write cannot create the file and must throw
    // InputOutputError.
    IniFile ini(FRaiz.file(QStringLiteral("nao/existe/config.ini")));
    EXPECT_THROW(ini.writeString(u"S"_qs, u"K"_qs, u"V"_qs), InputOutputError);
}

} // namespace
