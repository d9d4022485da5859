#pragma once

// Every refusal of the simulated tax authority, one row each: the check that refuses, the code
// and text it answers with (the national manual's; where the engine's own rejection rules carry
// the code, their text), and the test that shows it. The authority answers a refusal from this
// table only, so a test can name what it expects by the rule.
//
//     const RecusasAutoridade::TRecusa& r = RecusasAutoridade::Recusa(RecusasAutoridade::TRegra::ChaveDigito);
//     EXPECT_EQ(codigo, r.cStat);

#include <QList>
#include <QString>

namespace RecusasAutoridade {

enum class TRegra {
    // The request.
    AcaoSoap,              // SOAP action or WSDL namespace of another service (a SOAP fault, HTTP 500)
    EsquemaLote,           // enviNFe outside its schema, or another message at the authorisation path
    Esquema,               // any other message outside its schema (events: the schema of their type)
    TransmissorExpirado,   // the TLS client certificate has expired
    // Each document of a batch, in the manual's order.
    AssinaturaExpirada,    // the certificate in KeyInfo has expired
    Assinatura,            // the signature does not match, or there is none
    CnpjAssinante,         // the signer's CNPJ root is not the emitter's (or the author's, the requester's)
    CnpjTransmissor,       // the TLS client certificate's CNPJ root is not the emitter's
    Ambiente,              // tpAmb is not the environment of the endpoint
    NomeHomologacao,       // an NF-e in homologation whose recipient's name is not the fixed one
    ChaveDigito,           // the key's check digit
    ChaveComposicao,       // the key is not cUF, AAMM, CNPJ/CPF, mod, serie, nNF, tpEmis, cNF, cDV of the document
    EmissaoFutura,         // dhEmi after reception beyond the tolerance
    EmissaoAntiga,         // dhEmi more than 30 days before reception
    NFCeAtrasada,          // an on-line NFC-e whose dhEmi is more than 5 minutes before reception
    QrCodeAusente,         // an NFC-e without infNFeSupl/qrCode
    QrCodeChave,           // the QR code's key is not the document's
    QrCodeAmbiente,        // the QR code's tpAmb is not the document's
    QrCodeCsc,             // the QR code's CSC id is not registered for the emitter
    QrCodeHash,            // the hash (or the off-line signature of version 3) is not right
    // The document's sums: each item, then each total against the items, then vNF.
    ValorProduto,          // an item's vProd is not qCom × vUnCom (a cent either way allowed)
    ValorIBSCBS,           // an IBS or CBS amount is not vBC × its (effective) rate, or vIBS not UF + Mun
    TotalBC,               // ICMSTot/vBC is not the items' vBC
    TotalICMS,             // ICMSTot/vICMS is not the items' vICMS
    TotalBCST,             // ICMSTot/vBCST is not the items' vBCST
    TotalST,               // ICMSTot/vST is not the items' vICMSST
    TotalProdutos,         // ICMSTot/vProd is not the items' vProd
    TotalDesconto,         // ICMSTot/vDesc is not the items' vDesc
    TotalIPI,              // ICMSTot/vIPI is not the items' vIPI
    TotalPIS,              // ICMSTot/vPIS is not the items' vPIS
    TotalCOFINS,           // ICMSTot/vCOFINS is not the items' vCOFINS
    TotalOutros,           // ICMSTot/vOutro is not the items' vOutro
    TotalNF,               // vNF is not vProd − vDesc + vST + vFrete + vSeg + vOutro + vII + vIPI (...)
    TotalIBSCBS,           // IBSCBSTot is not the sum of the gIBSCBS groups (or is missing beside them)
    // What the document says of its operation.
    ComplementarSemReferencia, // a complementary document without NFref
    DevolucaoSemReferencia,    // a return without NFref
    CFOPEntradaNaSaida,        // an exit's NF-e item with an entry's CFOP (1, 2)
    CFOPSaidaNaEntrada,        // an entry's NF-e item with an exit's CFOP (5, 6)
    CFOPEstadualOutraUF,       // an in-state CFOP for a recipient in another state
    CFOPInterestadualMesmaUF,  // an interstate CFOP for a recipient in the emitter's state
    CFOPDevolucao,             // a return's item whose CFOP is no return's
    CFOPDevolucaoSemDevolucao, // a return's CFOP on an NF-e that is no return
    CESTAusente,               // an item of a substitution (ICMS 10, 30, 60, 70, SN 201-203, 500; 90, SN 900 with ST) without CEST
    PartilhaUFDestino,         // an interstate sale's item to a final consumer who pays no ICMS without ICMSUFDest
    IEDestinatario,            // a contributor recipient (indIEDest 1) without IE
    VencimentoAntesDaEmissao,  // an instalment due before the emission day
    PagamentoSemPagamento,     // a return or an adjustment with a payment other than "sem pagamento"
    PagamentoMenor,            // the payments below vNF
    PagamentoMaior,            // the payments above vNF with no change
    Troco,                     // the payments less the change are not vNF
    // The ledger.
    Inutilizada,           // the number was voided
    Duplicidade,           // the key is authorised already
    Denegada,              // the key was denied
    DuplicidadeNumero,     // the number is held under another key
    // Situation.
    Desconhecida,          // the key is not in the ledger
    // Events.
    ChaveDigitoPedido,     // the key of an event or a situation query has a wrong check digit
    EventoChaveInexistente,// the event's key is not in the ledger
    EventoAutor,           // the author's CNPJ is not the emitter's
    EventoSemAutorizada,   // the document is denied, or cancelled for an event other than the cancellation
    EventoDuplicado,       // the type and sequence are registered, or the document is cancelled already
    CancelamentoProtocolo, // the cancellation's nProt is not the document's protocol
    CancelamentoPrazo,     // a cancellation of an NFC-e after 24 hours
    // Voiding.
    FaixaUsada,            // a number of the range was authorised or denied
    FaixaInutilizada,      // the same range was voided already
    NumeroDeFaixaInutilizada, // the range overlaps another one already voided
};

struct TRecusa
{
    TRegra regra;
    int cStat;       // the code answered; 0 for the SOAP fault
    QString xMotivo;
    QString teste;   // the test that shows it
};

// The row of a rule.
[[nodiscard]] const TRecusa& Recusa(TRegra regra);
// Every row, in the order of the enumeration.
[[nodiscard]] const QList<TRecusa>& Tabela();

} // namespace RecusasAutoridade
