#pragma once

// A schema folder of empty files named like the official NF-e package: the files the services
// table's lookups look for (service messages, events, distribution), in the package's own
// spelling ("nfe_v4.00.xsd"). The version search only reads names, so a lookup gives here what
// it gives on the package; nothing can validate against these files. A test may name its own
// files instead (a folder holding only "Nfe_v3.10.xsd"). Removed with the object.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PastaEsquemasVazios
{
public:
    PastaEsquemasVazios() : PastaEsquemasVazios(nomes()) {}
    explicit PastaEsquemasVazios(const QStringList& arquivos);

    // The folder, with a trailing "/", as PathSchemas reads.
    [[nodiscard]] QString path() const { return FPasta.path() + u'/'; }
    // The package's names the lookups need.
    [[nodiscard]] static QStringList nomes();

private:
    QTemporaryDir FPasta;
};
