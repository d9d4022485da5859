/*
 * Checks municipality lookups against the shipped CSV and against a replacement file written into
 * a temporary data root. The first test reads every row of the source-tree CSV. For each row it
 * validates the code, resolves the code to state and name, resolves the name back to the code, and
 * checks that folded names are unique within a state. Later tests cover folded name matching and
 * cleared outputs on a miss. They also show a FisIBGE.txt in the data folder overriding the
 * built-in rows, being reported when malformed, and no longer applying once removed or once
 * another folder is in use.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "nfe/model/codes/EFisException.h"
#include "nfe/model/util/MunicipiosIBGE.h"
#include "nfe/model/util/TFisIBGE.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "tests/support/TempDataRoot.h"

namespace {

// Writes the bytes and truncates any earlier content. The ASSERT only returns from this helper, so
// a failed open is recorded but the calling test keeps running.
void gravar(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
}

} // namespace

TEST(MunicipiosIBGE, EveryShippedRowIsValidAndResolvesBothWays)
{
    // The root lives for the whole test. Later checks show that an empty folder argument resolves
    // to the most recently created TempDataRoot.
    TempDataRoot raiz;
    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/nfe/model/util/ibge-municipios.csv"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline. The 5572 lines are one header
    // plus 5571 rows, matching the count checked at the end.
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 5572);

    QSet<QString> dobrados;
    // Starts at 1 to skip the header, whose field order is code, name, state code, state letters.
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        // trimmed() removes a trailing carriage return in case the file has CRLF line ends.
        const QStringList campos = linhas[i].trimmed().split(u',');
        ASSERT_EQ(campos.size(), 4) << i;
        const int codigo = campos[0].toInt();
        EXPECT_TRUE(ValidarCodigoMunicipio(codigo)) << codigo;

        QString uf;
        QString nome;
        // The true argument makes a malformed replacement file raise; the last test shows false
        // suppressing that.
        ObterNomeMunicipio(codigo, uf, QString(), nome, true);
        EXPECT_EQ(uf, campos[3]) << codigo;
        EXPECT_EQ(nome, campos[1]) << codigo;
        EXPECT_EQ(ObterCodigoMunicipio(campos[1], campos[3], QString()), codigo) << codigo;
        // No two municipalities of one state fold alike.
        const QString chave = campos[3] + u'|' + TFisIBGE::DobrarNome(campos[1]);
        // Prefixing the state letters keeps the same folded name in two states from counting as a
        // clash.
        EXPECT_FALSE(dobrados.contains(chave)) << chave.toStdString();
        dobrados.insert(chave);
    }
    // The table for the default folder holds exactly one city per data row.
    EXPECT_EQ(ObterIBGE(QString()).Cidades().size(), 5571);
}

TEST(MunicipiosIBGE, NamesCompareFolded)
{
    TempDataRoot raiz;
    // Case, doubled blanks, trailing blanks and lowercase state letters do not affect the match.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("sao  paulo "), QStringLiteral("sp"), QString()), 3550308);
    // The typographic apostrophe matches the way the built-in name is written.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Alta Floresta D’Oeste"), QStringLiteral("RO"), QString()),
              1100015);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("GUAJARA MIRIM"), QStringLiteral("RO"), QString()),
              1100106);
    // Names are searched only inside the given state, so São Paulo under RJ gives 0.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("São Paulo"), QStringLiteral("RJ"), QString()), 0);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Cidade Que Não Existe"), QStringLiteral("SP"), QString()),
              0);
    // Folding trims, uppercases, strips accents and turns the apostrophe into a blank.
    EXPECT_EQ(TFisIBGE::DobrarNome(QStringLiteral("  Santa Bárbara d'Oeste ")),
              QStringLiteral("SANTA BARBARA D OESTE"));
}

TEST(MunicipiosIBGE, NameByCodeEmptiesOutputsWhenNotFound)
{
    TempDataRoot raiz;
    QString uf = QStringLiteral("XX");
    QString nome = QStringLiteral("antigo");
    ObterNomeMunicipio(3550308, uf, QString(), nome, true);
    EXPECT_EQ(uf, QStringLiteral("SP"));
    EXPECT_EQ(nome, QStringLiteral("São Paulo"));
    ObterNomeMunicipio(9950308, uf, QString(), nome, true); // no state 99: not even searched
    EXPECT_TRUE(uf.isEmpty());
    EXPECT_TRUE(nome.isEmpty());
    // Both outputs are reset so the clearing below can be seen. State 35 is valid, but no row has
    // this code.
    uf = nome = QStringLiteral("x");
    ObterNomeMunicipio(3599999, uf, QString(), nome, true);
    EXPECT_TRUE(uf.isEmpty());
    EXPECT_TRUE(nome.isEmpty());
}

TEST(MunicipiosIBGE, ReplacementFileIsUsedAndAMalformedOneIsReported)
{
    TempDataRoot raiz;
    // The BOM and the CRLF line ends must both be tolerated, since the row after the header is
    // found below.
    gravar(raiz.file(QStringLiteral("FisIBGE.txt")),
           "\xEF\xBB\xBF"
           "codigo_ibge,nome,codigo_uf,uf\r\n3550308,Sampa,35,SP\r\n1200013,Acrelândia,12,AC\r\n");
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("sampa"), QStringLiteral("SP"), QString()), 3550308);
    // The replacement file is used instead of the built-in rows, not merged with them, so Campinas
    // is gone.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("Campinas"), QStringLiteral("SP"), QString()), 0);
    QString uf;
    QString nome;
    ObterNomeMunicipio(3550308, uf, QString(), nome, true);
    EXPECT_EQ(nome, QStringLiteral("Sampa"));

    // A folder given explicitly is where the file is looked for.
    TempDataRoot outra;
    // An explicit folder is read even though another root is newer. The empty argument now points
    // at the new root, which has no file, so the built-in rows hold no Sampa.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("sampa"), QStringLiteral("SP"), raiz.path()), 3550308);
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("sampa"), QStringLiteral("SP"), QString()), 0);
    EXPECT_EQ(ObterIBGE(QString()).ArquivoCache(), outra.file(QStringLiteral("FisIBGE.txt")));

    const QString caminho = raiz.file(QStringLiteral("FisIBGE.txt"));
    gravar(caminho, "codigo_ibge,nome,codigo_uf,uf\n3550308,Sampa,35,SP\n3509502;Campinas;35;SP\n");
    uf = nome = QStringLiteral("x");
    try {
        // Before raising, the call empties both outputs, as the checks after the catch show.
        ObterNomeMunicipio(3550308, uf, raiz.path(), nome, true);
        ADD_FAILURE() << "no exception";
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo de municípios inválido: ") + caminho
                                    + QStringLiteral(" (linha 3)"));
    }
    EXPECT_TRUE(uf.isEmpty());
    EXPECT_TRUE(nome.isEmpty());
    // With false the bad file is not reported, but the outputs still come back empty.
    EXPECT_NO_THROW(ObterNomeMunicipio(3550308, uf, raiz.path(), nome, false));
    EXPECT_TRUE(uf.isEmpty());
    EXPECT_TRUE(nome.isEmpty());
    // A malformed file does not fall back to the built-in rows; the lookup yields 0.
    EXPECT_EQ(ObterCodigoMunicipio(QStringLiteral("sampa"), QStringLiteral("SP"), raiz.path()), 0);

    // A file without its header row is rejected as well.
    gravar(caminho, "3550308,Sampa,35,SP\n");
    EXPECT_THROW(ObterNomeMunicipio(3550308, uf, raiz.path(), nome, true), EFisDFeException);

    // Without the file the built-in rows are back.
    ASSERT_TRUE(QFile::remove(caminho));
    // The outputs are empty here, so the filled name proves the built-in rows were reloaded.
    ObterNomeMunicipio(3550308, uf, raiz.path(), nome, true);
    EXPECT_EQ(nome, QStringLiteral("São Paulo"));
}
