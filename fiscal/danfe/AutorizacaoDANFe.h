#pragma once

// What a DANFE or DANFCe may show as the authorisation of its document. A document whose answer
// is a denial (110, 301, 302) has no auxiliary document at all: its number is denied for good,
// and a denial's protocol is never printed in "PROTOCOLO DE AUTORIZAÇÃO DE USO" (nor as the
// DANFCe's "Protocolo de autorização"), whoever asks for the printout.

struct TNFe;

namespace AutorizacaoDANFe {

// Raises EFisNFeException ("NF-e 12 denegada pela SEFAZ ...") when the document's answer
// (procNFe) is a denial; nothing otherwise.
void RecusarDenegada(const TNFe& NFe);

} // namespace AutorizacaoDANFe
