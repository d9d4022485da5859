#pragma once

// XML text in a chosen encoding, written as a hostile sender writes it: a root element with many
// attributes, its markup hidden from a check that reads the bytes as UTF-8.

#include <QByteArray>
#include <QString>

// <?xml version="1.0" encoding="ADeclarada"?><ARaiz a0="1" a1="1" ...>é</ARaiz> with AAtributos
// attributes, preceded by AMarca (a byte-order mark, or nothing). AEmBytes "UTF-7": the
// declaration and the markup in ASCII, every quote written "+ACI-" (the attributes are there for a
// parser that follows the declaration, and no quote for a check that reads bytes); any other: the
// whole text converted to AEmBytes by iconv (an implementation of its own). Fails the calling test
// when iconv fails.
[[nodiscard]] QByteArray XmlCodificadoTeste(const QByteArray& ADeclarada, const QString& AEmBytes, const QByteArray& ARaiz,
                                            int AAtributos, const QByteArray& AMarca = {});
