/*
 * Reparses Arquivo into the reader's document, clearing the previous tree first.
 */
#include "nfe/model/xml/TFisXmlReader.h"

TFisXmlReader::TFisXmlReader() = default;

TFisXmlReader::~TFisXmlReader() = default;

void TFisXmlReader::CarregarDocumento()
{
    FDocument.Limpar();
    FDocument = TXmlDocumento::Carregar(Arquivo);
}
