#pragma once

// Builds the processed document (nfeProc) of an authorised NF-e: the signed NFe followed by the
// authority's protNFe, inside nfeProc. It works on a protocol record (TProcNFe, the model's
// procNFe or a fresh one) in one of four ways: the signed text and the protocol text given
// (XML_NFe, XML_prot), or both built from the signed file (PathNFe) and either a receipt reply
// (PathRetConsReciNFe), a situation reply (PathRetConsSitNFe) or the record's fields.

#include "nfe/transmission/proc/TGeradorXml.h"

struct TProcNFe;

class TGeradorProcNFe
{
public:
    // The record is not owned and must outlive the builder.
    explicit TGeradorProcNFe(TProcNFe& AProcNFe);

    [[nodiscard]] TProcNFe& ProcNFe() const { return FProcNFe; }
    // The built text (ArquivoFormatoXML) and the alerts of the last GerarXML; its options
    // (FormatoAlerta) shape the alerts.
    [[nodiscard]] TGeradorXml& Gerador() { return FGerador; }

    // True when no alert was raised: XR04 (signed file missing), XR01 (no key in it; no protocol
    // for the key in the receipt reply), XR06 (no reply file, or neither reply nor fields). With
    // both texts built or given, the output is the declared UTF-8 nfeProc. In the file modes the
    // record's chNFe, nProt, XML_NFe and XML_prot take what was read.
    bool GerarXML();

private:
    void LerDosArquivos();
    [[nodiscard]] QString ProtocoloDoRecibo(const QString& retorno);
    [[nodiscard]] QString ProtocoloDaSituacao(const QString& retorno) const;
    [[nodiscard]] QString ProtocoloDosCampos() const;

    TProcNFe& FProcNFe;
    TGeradorXml FGerador;
};
