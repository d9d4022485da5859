#pragma once

// Reads the printouts back with tools that are not ours: pdfinfo, pdftotext -layout, pdftoppm
// and zbarimg. The printouts of the tests are kept under test-output/danfe/ of the build tree.

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "tests/support/ExternalTool.h"

namespace leitura_pdf
{

// test-output/danfe/<subpasta> under the test's working folder (the build tree), emptied.
inline QString PastaSaida(const QString& subpasta)
{
    QDir pasta(QDir::current().filePath(QStringLiteral("test-output/danfe/") + subpasta));
    pasta.removeRecursively();
    QDir().mkpath(pasta.path());
    return pasta.path();
}

inline QString Info(const QString& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}).output);
}

inline int Paginas(const QString& pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "595.276 x 841.89" of the first page.
inline QString Tamanho(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+)")).match(Info(pdf));
    return m.captured(1);
}

// The text of one page (from 1), or of all of them with 0.
inline QString Texto(const QString& pdf, int pagina = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    args << pdf << QStringLiteral("-");
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), args).output);
}

// What zbarimg reads on each page rasterised at 300 dpi ("CODE-128:...", "QR-Code:..."), one
// list per page; `alturaPx` > 0 reads only the top of each page, that many pixels high.
inline QList<QStringList> Simbolos(const QString& pdf, int alturaPx = 0)
{
    const QString prefixo = pdf + QStringLiteral("-pagina");
    QStringList args{QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png")};
    if (alturaPx > 0)
        args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QStringLiteral("0")
             << QStringLiteral("-W") << QStringLiteral("4000") << QStringLiteral("-H") << QString::number(alturaPx);
    runTool(QStringLiteral("pdftoppm"), args << pdf << prefixo);
    QList<QStringList> paginas;
    const QFileInfo info(pdf);
    QStringList imagens = QDir(info.absolutePath())
                              .entryList({info.fileName() + QStringLiteral("-pagina*.png")}, QDir::Files, QDir::Name);
    for (const QString& imagem : imagens) {
        const QString caminho = info.absoluteDir().filePath(imagem);
        const ToolResult r = runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), caminho});
        paginas << QString::fromUtf8(r.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QFile::remove(caminho);
    }
    return paginas;
}

} // namespace leitura_pdf
