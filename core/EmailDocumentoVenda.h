#pragma once

// The customer's e-mail of a sale's fiscal document with what the caller attaches: the lists'
// "Email" of a document as their F7 prints it (its printout made by the caller, a cancellation
// event beside it). The rules of TUtilitarios::EnviarEmailNF hold (a fiscal document only, the
// customer's address, the file of the sale, the wait box); the company's automatic-mail switch is
// the caller's (a list's e-mail is the user's choice).

#include <QStringList>

class TFisNFe;

namespace EmailDocumentoVenda {

// Mails sale aVenda's XML with aAnexos; with aComPdf the engine's DANFE makes the PDF too.
// aManual: a refusal (no document) is told. Raises what the mail raises.
void EnviarAoCliente(int aVenda, TFisNFe& FisNFe1, const QStringList& aAnexos, bool aComPdf, bool aManual = true);

} // namespace EmailDocumentoVenda
