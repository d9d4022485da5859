#pragma once

// Files that tests write for people to look at or compare against:
// - saved documents: complete fiscal documents under test-output/ of the build tree, overwritten
//   on each run, so they can be checked by hand (xmllint) after ./test.sh;
// - golden files: expected texts under tests/data/ of the source tree, compared byte for byte.
//   Setting the environment variable ZAVO_REGRAVAR_GOLDEN=1 rewrites them from the current
//   output instead (a developer's switch; CI never sets it).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// <build>/test-output/nfe for layout 4.00, <build>/test-output/nfe-310 for 3.10.
[[nodiscard]] QString PastaSaidaNFe(double versao);
// Writes `xml` as "<construtor>-<nomeArquivo>" in PastaSaidaNFe(versao); returns the path.
// Throws std::runtime_error when the file cannot be written.
QString GravarNFeTeste(const QString& construtor, const QString& nomeArquivo, const QByteArray& xml,
                       double versao);

// Writes `conteudo` as <build>/test-output/<pasta>/<nome> (folders created); returns the path.
// Throws std::runtime_error when the file cannot be written.
QString GravarSaidaTeste(const QString& pasta, const QString& nome, const QByteArray& conteudo);

// Compares `atual` with the golden file tests/data/<relativo>, or rewrites it when asked to.
[[nodiscard]] ::testing::AssertionResult ConfereGolden(const QString& relativo, const QByteArray& atual);

// The files under `pasta` (any depth) whose name holds the access key or event id `chave` and
// ends with `fim` ("-procEventoNFe.xml", "-ped-eve.xml"), sorted: how a document's files are
// found by its key.
[[nodiscard]] QStringList ArquivosDaChave(const QString& pasta, const QString& chave, const QString& fim);
