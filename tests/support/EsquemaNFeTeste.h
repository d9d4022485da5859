#pragma once

// Schema check of the fiscal XML the tests produce, against the official NF-e schemas (tests
// only; the program's own validator takes this job in the engine). libxml2 compiles each schema
// file once per test executable; a document is parsed without network access, DTD loading or
// entity substitution, and the result carries libxml2's own messages.
//
// The tests validate against the package shipped with the program (ProgramFiles::nfeSchemas(),
// schemas/nfe in the source tree), so every clone runs every schema check. A test that needs the
// schemas fails, naming the folder it looked for, when the package is missing:
//
//     ZAVO_EXIGIR_ESQUEMAS_NFE();

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The folder of the NF-e schemas, without a trailing separator.
[[nodiscard]] QString PastaEsquemasNFe();
// The folder exists and holds nfe_v4.00.xsd.
[[nodiscard]] bool EsquemasNFeDisponiveis();

struct TResultadoEsquema
{
    bool Valido = false;
    // libxml2's parse and validation messages, "linha N: texto", in the order they came.
    QStringList Mensagens;
};

// Validates UTF-8 XML text against a schema file of the folder ("nfe_v4.00.xsd"). Throws
// std::runtime_error when the schema file cannot be read or compiled.
[[nodiscard]] TResultadoEsquema ValidarEsquemaNFe(const QByteArray& xml, const QString& arquivoEsquema);

#define ZAVO_EXIGIR_ESQUEMAS_NFE()                                                                     \
    do {                                                                                               \
        if (!EsquemasNFeDisponiveis())                                                                 \
            GTEST_FAIL() << "Pasta dos esquemas NF-e ausente: " << PastaEsquemasNFe().toStdString();   \
    } while (false)
