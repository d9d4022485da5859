/*
 * Stops the printing of an NF-e or NFC-e whose SEFAZ answer is a denial, by raising an error
 * naming the document, its number, the status and the reason.
 */
#include "fiscal/danfe/AutorizacaoDANFe.h"

#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"

namespace AutorizacaoDANFe {

void RecusarDenegada(const TNFe& NFe)
{
    const int cStat = NFe.procNFe.cStat;
    // Any other status, authorised or not, passes through without a check.
    if (cStat != 110 && cStat != 301 && cStat != 302)
        return;
    const bool nfce = NFe.Ide.modelo == 65;
    // The two-argument arg fills the two lowest placeholders left, %4 with the trimmed reason and
    // %5 with the printout's name.
    throw EFisNFeException(QStringLiteral("%1 nº %2 denegada pela SEFAZ (%3 - %4): o uso foi negado e não há %5 a "
                                          "imprimir.")
                               .arg(nfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
                               .arg(NFe.Ide.nNF)
                               .arg(cStat)
                               .arg(NFe.procNFe.xMotivo.trimmed(), nfce ? QStringLiteral("DANFCe") : QStringLiteral("DANFE")));
}

} // namespace AutorizacaoDANFe
