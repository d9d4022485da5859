// The classification scripts 030 to 034 are what the generator makes of the data file: a change
// of either alone fails here.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/QtPrinters.h"

namespace {

// Reads a file whole; when it cannot be opened, the marker text "<ausente>" is returned in place
// of its content, so the comparison below reports that text.
QByteArray Conteudo(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ausente>");
}

TEST(GerarCClassTrib, ScriptsConferemComOArquivoDeDados)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString fonte = QStringLiteral(ZAVO_SOURCE_DIR);

    QProcess gerador;
    // The generator gets the data file and the temporary folder as arguments and writes its
    // scripts into that folder.
    gerador.start(QStringLiteral(ZAVO_GERADOR_CCLASSTRIB),
                  {fonte + QStringLiteral("/tools/cclasstrib/cclasstrib.tsv"), pasta.path()});
    // Waits up to 60 seconds. A non-zero exit fails here and shows the generator's error output.
    ASSERT_TRUE(gerador.waitForFinished(60000));
    ASSERT_EQ(gerador.exitCode(), 0) << gerador.readAllStandardError().toStdString();

    // Each of the five scripts it writes must equal, byte for byte, the copy kept under
    // core/sql/upgrades.
    for (const char* nome : {"030-Memo31.sql", "031-Memo32.sql", "032-Memo33.sql", "033-Memo34.sql", "034-Memo35.sql"}) {
        const QString arquivo = QString::fromLatin1(nome);
        EXPECT_EQ(Conteudo(QDir(pasta.path()).filePath(arquivo)),
                  Conteudo(fonte + QStringLiteral("/core/sql/upgrades/") + arquivo))
            << nome;
    }
}

} // namespace
