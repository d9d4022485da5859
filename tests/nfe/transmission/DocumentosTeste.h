#pragma once

// Documents of layout 4.00 written by hand for the signing and schema tests (an inutilização and
// an event besides an NF-e and an NFC-e), and the folder signed documents are saved to. The XML
// writer's documents come from tests/support (DocumentosNFeTeste.h); the official schemas from
// PastaEsquemasNFe() (EsquemaNFeTeste.h).

#include <QDir>
#include <QFile>
#include <QString>

namespace DocumentosTeste {

// A document under tests/nfe/transmission/documentos, as text.
inline QString ler(const QString& nome)
{
    QFile f(QStringLiteral(ZAVO_SOURCE_DIR "/tests/nfe/transmission/documentos/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Signed documents are kept in the build tree, to be checked again outside the test run
// (xmlsec1 --verify).
inline QString salvarAssinado(const QString& nome, const QString& xml)
{
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/signed");
    QDir().mkpath(pasta);
    QFile f(pasta + u'/' + nome);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(xml.toUtf8());
    return f.fileName();
}

} // namespace DocumentosTeste
