/*
 * Writes test outputs and golden files through one helper, Gravar, which creates the missing
 * folders and replaces a file only once all of its content has been written. ConfereGolden either
 * rewrites a golden file or compares it with the output byte for byte, and on a mismatch reports
 * the first differing byte with some surrounding text. ArquivosDaChave finds a document's files by
 * a piece of their name. The folder roots come from the macros ZAVO_TEST_OUTPUT_DIR and
 * ZAVO_SOURCE_DIR, which are joined to the paths as string literals.
 */
#include "tests/support/ArquivosTeste.h"

#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void Gravar(const QString& caminho, const QByteArray& conteudo)
{
    // mkpath creates every missing parent folder. QSaveFile writes to a temporary file and puts it
    // in place only on commit, so a failed open, a short write or a failed commit leaves any
    // earlier file as it was.
    QDir().mkpath(QFileInfo(caminho).path());
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        throw std::runtime_error("Não foi possível gravar " + caminho.toStdString());
}

// The first line where the two texts differ, for the failure message.
QString PrimeiraDiferenca(const QByteArray& esperado, const QByteArray& atual)
{
    qsizetype i = 0;
    // Stops at the first byte that differs, or at the end of the shorter text; when one text is a
    // prefix of the other, i is the shorter one's length.
    while (i < esperado.size() && i < atual.size() && esperado[i] == atual[i])
        ++i;
    // The excerpt starts 60 bytes before the difference, but never before byte 0, and is 160 bytes
    // long. A difference at byte 100 shows bytes 40 to 199 of each text; one at byte 10 shows
    // bytes 0 to 159.
    const qsizetype inicio = std::max<qsizetype>(0, i - 60);
    return QStringLiteral("differ at byte %1:\n  golden: ...%2\n  actual: ...%3")
        .arg(i)
        .arg(QString::fromUtf8(esperado.mid(inicio, 160)), QString::fromUtf8(atual.mid(inicio, 160)));
}

} // namespace

QString PastaSaidaNFe(double versao)
{
    // Layout 4.00 and any later one go to "nfe"; everything below 4, such as 3.10, goes to
    // "nfe-310".
    return QStringLiteral(ZAVO_TEST_OUTPUT_DIR) + (versao >= 4 ? QStringLiteral("/nfe") : QStringLiteral("/nfe-310"));
}

QString GravarNFeTeste(const QString& construtor, const QString& nomeArquivo, const QByteArray& xml,
                       double versao)
{
    const QString caminho = PastaSaidaNFe(versao) + QLatin1Char('/') + construtor + QLatin1Char('-') + nomeArquivo;
    Gravar(caminho, xml);
    return caminho;
}

QString GravarSaidaTeste(const QString& pasta, const QString& nome, const QByteArray& conteudo)
{
    const QString caminho = QStringLiteral(ZAVO_TEST_OUTPUT_DIR "/") + pasta + QLatin1Char('/') + nome;
    Gravar(caminho, conteudo);
    return caminho;
}

::testing::AssertionResult ConfereGolden(const QString& relativo, const QByteArray& atual)
{
    const QString caminho = QStringLiteral(ZAVO_SOURCE_DIR "/tests/data/") + relativo;
    // Only the exact value "1" rewrites the file. The assertion then passes whatever the old
    // content was.
    if (qEnvironmentVariable("ZAVO_REGRAVAR_GOLDEN") == u"1") {
        Gravar(caminho, atual);
        return ::testing::AssertionSuccess() << "rewritten";
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure()
               << "golden file missing: " << caminho.toStdString() << " (ZAVO_REGRAVAR_GOLDEN=1 writes it)";
    const QByteArray esperado = arquivo.readAll();
    if (esperado == atual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << relativo.toStdString() << " "
                                         << PrimeiraDiferenca(esperado, atual).toStdString();
}

QStringList ArquivosDaChave(const QString& pasta, const QString& chave, const QString& fim)
{
    QStringList achados;
    // The filter matches names ending in `fim`, and the search goes into every subfolder. Below,
    // `chave` is matched against the file name only, not against the folders above it.
    QDirIterator it(pasta, {QStringLiteral("*") + fim}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        if (it.fileName().contains(chave))
            achados << arquivo;
    }
    // Sorting keeps the result independent of the order in which the directory is read.
    achados.sort();
    return achados;
}
