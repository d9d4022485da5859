#pragma once

// What an NF-e says of its sale's money, in one place for every reader: the builder's payment
// group, the closing's posting, the payment tab's instalments and the send's checks. A return or
// an adjustment says "no payment" (tPag 90): its closing posts nothing and it takes no
// instalments. Every other document is paid its total as the document declares it (vNF): the
// sale's total less the selective tax, which the layout keeps outside vNF (in vNFTot), so the
// payments, the instalments and the money posted add up to vNF.
//
//     if (!DinheiroNFe::SemPagamento(venda.FINALIDADE))
//         valor = DinheiroNFe::TotalDocumento(venda.TOTAL_NF, venda.VLR_IS, reforma);

#include <QString>

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "platform/money/Currency.h"

class Connection;

namespace DinheiroNFe {

// FINALIDADE "2" (adjustment) and "3" (return) carry no payment; blank, "0" and "1" do.
[[nodiscard]] bool SemPagamento(const QString& AFinalidade);
[[nodiscard]] bool SemPagamento(TnfFinalidadeNFe AFinalidade);

// The document's vNF: TOTAL_NF at two decimals, less the selective tax when the company declares
// the tax reform (AReforma), whose total the wizard adds to TOTAL_NF.
[[nodiscard]] Currency TotalDocumento(Currency ATOTAL_NF, Currency AVLR_IS, bool AReforma);

// The same for sale AVenda as stored, with the active company's reform setting; 0 for a sale
// whose document carries no payment or that does not exist.
[[nodiscard]] Currency ValorAPagar(Connection& AConexao, int AVenda);

} // namespace DinheiroNFe
