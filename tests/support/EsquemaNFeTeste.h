#pragma once

// Schema check of the fiscal XML the tests produce, against the official NF-e schemas (tests
// only; the program's own validator takes this job in the engine). libxml2 compiles each schema
// file once per test executable; a document is parsed without network access, DTD loading or
// entity substitution, and the result carries libxml2's own messages.
//
// This is the one place the tests learn the schema folder: the folder CMake resolved (cache path
// ZAVO_NFE_SCHEMAS_DIR, else ../shared/schemas/nfe beside the source tree or two levels up for a
// git worktree), unless the environment variable ZAVO_NFE_SCHEMAS names another at run time.
// When the folder is absent, a test skips and names the path:
//
//     ZAVO_PULAR_SEM_ESQUEMAS_NFE();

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

#define ZAVO_PULAR_SEM_ESQUEMAS_NFE()                                                                  \
    do {                                                                                               \
        if (!EsquemasNFeDisponiveis())                                                                 \
            GTEST_SKIP() << "Pasta dos esquemas NF-e ausente: " << PastaEsquemasNFe().toStdString();   \
    } while (false)
