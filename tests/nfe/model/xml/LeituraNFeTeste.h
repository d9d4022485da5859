#pragma once

// Helpers of the reader tests: documents built around a given infNFe body, and reading them into
// a new model.

#include <memory>

#include <QByteArray>
#include <QString>

#include "nfe/model/TNFe.h"

// An NFe element (default namespace) whose infNFe holds `corpo`.
[[nodiscard]] QByteArray DocumentoNFe(const QByteArray& corpo, const QByteArray& versao = "4.00");

// Reads `xml` into a new model; exceptions leave.
[[nodiscard]] std::unique_ptr<TNFe> LerNFe(const QByteArray& xml);

// The message of the exception that reading raises, prefixed by its kind ("xml: ", "conversao: "
// or "fiscal: "); empty when the read succeeds.
[[nodiscard]] QString ErroLeitura(const QByteArray& xml);

// A text file of tests/data.
[[nodiscard]] QByteArray ArquivoDeTeste(const QString& relativo);
