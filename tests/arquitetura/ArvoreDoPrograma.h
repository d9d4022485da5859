#pragma once
// The program's own sources as the architecture tests see them: the folders of the layers, not
// the tests, the tools or a build tree.

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace {

// The layer of a path relative to the source root ("nfe/model/xml/X.h" is "nfe/model"); empty
// for folders outside the check.
QString Camada(const QString& caminho)
{
    const QStringList partes = caminho.split(u'/');
    if (partes.size() < 2)
        return {};
    if (partes[0] == u"nfe")
        return partes.size() > 2 ? QStringLiteral("nfe/") + partes[1] : QString();
    static const QStringList camadas = {QStringLiteral("platform"), QStringLiteral("core"),
                                        QStringLiteral("catalogue"), QStringLiteral("pos"),
                                        QStringLiteral("finance"), QStringLiteral("admin"),
                                        QStringLiteral("fiscal"), QStringLiteral("app")};
    return camadas.contains(partes[0]) ? partes[0] : QString();
}

// The headers and sources of the layers under raiz, relative to it and sorted.
QStringList ArquivosDoPrograma(const QString& raiz)
{
    QStringList arquivos;
    for (QDirIterator it(raiz, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString relativo = QDir(raiz).relativeFilePath(it.next());
        if (!Camada(relativo).isEmpty())
            arquivos << relativo;
    }
    arquivos.sort();
    return arquivos;
}

} // namespace
