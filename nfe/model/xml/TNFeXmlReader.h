#pragma once

// Reads the XML text of one NF-e or NFC-e, a bare NFe or a processed document (nfeProc, with the
// authority's protocol), into a TNFe. Reprints, cancellations, correction letters and e-mails
// reload stored documents through it, and the purchase entry reads suppliers' files with it, so
// it reads what other emitters write and stays safe on hostile text: no DTD, no entity
// expansion, no network. The signature is read but never verified here.
//
// The reader does not clear the model: read into a new TNFe. Lists of items, references,
// autXML entries and pesticide prescriptions are appended to; the others are cleared by their
// groups before they are read.

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/TFisTipoCampo.h"
#include "nfe/model/xml/ConteudoXml.h"
#include "nfe/model/xml/TFisXmlReader.h"

class TNFeXmlReader : public TFisXmlReader
{
public:
    // The model to fill; not owned. Null makes LerXml raise.
    explicit TNFeXmlReader(TNFe* AOwner);

    [[nodiscard]] TNFe* NFe() const { return FNFe; }

    // Parses Arquivo and fills NFe; true whenever it does not raise. Raises EFisException for a
    // missing model, an empty Arquivo, a document element without infNFe ("Arquivo xml
    // incorreto.") and infNFe without Id or versao, and for an unknown code of a strict
    // conversion; EFisXmlException for text that does not parse or carries a DOCTYPE;
    // EFisConversaoException for a date, time or version that does not convert. What was read
    // before the failing field stays in the model.
    bool LerXml() override;

    // The typed content of the element (nothing reads as empty content) by the content rules.
    [[nodiscard]] TFisConteudo ObterConteudo(const TXmlElemento& elemento, TFisTipoCampo tipo) const;
    // The content of the element's child CNPJ, or of its child CPF when that is empty.
    [[nodiscard]] QString ObterCNPJCPF(const TXmlElemento& elemento) const;

private:
    void LerProtocolo(const TXmlElemento& protNFe);
    void LerInfNFeSupl(const TXmlElemento& infNFeSupl);
    void LerAssinatura(const TXmlElemento& signature);

    TNFe* FNFe;
};
