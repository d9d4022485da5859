#pragma once

// The base of the fiscal XML readers: the text to read and the document it is parsed into.

#include <QByteArray>

#include "nfe/model/xml/TXmlDocumento.h"

class TFisXmlReader
{
public:
    virtual ~TFisXmlReader();
    TFisXmlReader(const TFisXmlReader&) = delete;
    TFisXmlReader& operator=(const TFisXmlReader&) = delete;

    // The XML document to read, as its UTF-8 bytes; set before LerXml.
    QByteArray Arquivo;

    // The tree of the last LerXml, until the next one clears it.
    [[nodiscard]] const TXmlDocumento& Document() const { return FDocument; }

    // Parses Arquivo and fills the reader's destination; true whenever it does not raise.
    virtual bool LerXml() = 0;

protected:
    TFisXmlReader();

    // Clears Document and parses Arquivo into it. Raises EFisXmlException with the parser's
    // message, or for a DOCTYPE; Document is then empty.
    void CarregarDocumento();

private:
    TXmlDocumento FDocument;
};
