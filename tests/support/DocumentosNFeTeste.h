#pragma once

// Complete NF-e and NFC-e documents for the tests of the XML writer, reader and signer. Every
// builder is deterministic: fixed emission date, numeric code of the key, time-zone setting and,
// for the NFC-e, a QR text built from the document's own key, so that two runs give the same
// text. The values pass the field checks of the engine (valid CNPJ, GTIN, keys, municipality
// codes), so the plain documents raise no alert.
//
// A test fills a model, installs the documents' environment (clock and time zone), optionally
// puts placeholder signature values in, and generates:
//
//     TAmbienteDocumentosNFeTeste ambiente;
//     TNFe nfe;
//     PreencherNFeSimples(nfe);
//     PreencherAssinaturaFicticia(nfe);

#include <QList>
#include <QString>

#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "tests/support/ScopedClock.h"

// A complete test document: its name (saved files, golden files), its builder and the technical
// responsible's code that the writer gets with it.
struct TDocumentoNFeTeste
{
    QString Nome;
    void (*Preencher)(TNFe&) = nullptr;
    int IdCSRT = 0;
    QString CSRT;
};

// Every complete document, in a fixed order: layout 4.00 first, then layout 3.10.
[[nodiscard]] const QList<TDocumentoNFeTeste>& DocumentosNFeTeste();

// Model 55, normal regime: every ICMS group of the layout, the other item taxes in all their
// forms, each product sub-group on its own item, full transport, billing, two payments and every
// closing group.
void PreencherNFeSimples(TNFe& NFe);
// Model 65, Simples Nacional, homologation: CSOSN 101, 102, 500 and 900, cash with change and a
// card, QR code of version 2.
void PreencherNFCeSimples(TNFe& NFe);
// What the authority asks that the samples above were written without: the CEST of each item of a
// substitution, a sale's CFOP for a return's on a document that is no return, and on an
// interstate NF-e a recipient who is an ICMS contributor (so no item owes
// the destination state's share). For documents sent to the simulated authority.
void ExigenciasDaAutoridade(TNFe& NFe);
// The two above with the tax-reform groups: IBS/CBS in several CST, the credit groups, the
// selective tax, referenced documents and their totals.
void PreencherNFeReforma(TNFe& NFe);
void PreencherNFCeReforma(TNFe& NFe);
// Purchase by a public body: gCompraGov in ide and the government groups of IBS/CBS.
void PreencherNFeCompraGov(TNFe& NFe);
// 50 ordinary items, for the benchmark.
void PreencherNFe50Itens(TNFe& NFe);
// The plain NFC-e with its first item only (and its QR code), for the benchmark.
void PreencherNFCe1Item(TNFe& NFe);
// Layout 3.10, without tax-reform groups; the NF-e has a fuel item with pMixGN, the NFC-e a QR
// code of version 1.
void PreencherNFe310(TNFe& NFe);
void PreencherNFCe310(TNFe& NFe);

// Fixed Base64 values in signature.DigestValue, SignatureValue and X509Certificate, so that the
// writer writes a Signature element the schema accepts. Test code only: they sign nothing.
void PreencherAssinaturaFicticia(TNFe& NFe);

// The emission date-time of every test document.
[[nodiscard]] TDateTime DataEmissaoDocumentosTeste();
// The technical responsible's code of the plain NF-e.
inline constexpr int IdCSRTDocumentosTeste = 1;
[[nodiscard]] QString CSRTDocumentosTeste();

// The environment the documents are written in, for one scope: the clock at the emission date
// (registration numbers are judged by the current year) and the fixed time zone "-03:00".
class TAmbienteDocumentosNFeTeste
{
public:
    TAmbienteDocumentosNFeTeste();
    ~TAmbienteDocumentosNFeTeste();
    TAmbienteDocumentosNFeTeste(const TAmbienteDocumentosNFeTeste&) = delete;
    TAmbienteDocumentosNFeTeste& operator=(const TAmbienteDocumentosNFeTeste&) = delete;

    // The clock set at the emission date; it also records the engine's waits.
    [[nodiscard]] ScopedClock& relogio() { return FRelogio; }

private:
    ScopedClock FRelogio;
    TTimeZoneConf FFusoAnterior;
};
