#pragma once

// The A4 DANFE as the national DANFE manual lays it out, portrait or landscape, as a ReportDocument
// (PDF, system printer, preview): the receipt stub on the first page, at the top or at the foot;
// on every page the header with the logo, the issuer, "DANFE" with entry/exit, number, series and
// "FOLHA n/m", the key's Code 128 barcode and its digits in groups of four with the consultation
// text, the operation's nature, the protocol and the issuer's registrations; on the first page
// the recipient, the invoices, the tax totals (with the IBS/CBS/IS totals when the document has
// them), the carrier and volumes, then the items (continued over the next pages under the header
// and the repeated column captions), ISSQN and the additional data. The marks "SEM VALOR FISCAL"
// (homologation), "CANCELADA" (the cancelled layout) and the contingency text sit below the header
// of every page. Every amount is the XML's own value in pt-BR form.
//
// The event printouts (correction letter, cancellation, any other event) and the voiding printout
// are A4 pages of the same look.

#include <QString>

#include "platform/money/Currency.h"
#include "platform/print/ReportDocument.h"

struct TNFe;
class TEventoNFe;
class TinutNFe;

enum class TPosCanhoto { prCabecalho, prRodape };

// The settings of the A4 printers that change what is printed.
struct TConfigDANFE
{
    QString Logo;                 // picture file; missing or unreadable prints no logo
    QString Sistema;              // the line at the page's foot: system and site texts
    QString Site;
    double MargemSuperior = 8.0;  // millimetres
    double MargemInferior = 8.0;
    double MargemEsquerda = 6.0;
    double MargemDireita = 5.1;
    // Quantity and unit-price masks (",0.00", "###,###,###,##0.0000": the digits after the point
    // give the decimals, a comma the thousands separator); empty masks use the decimals below.
    QString MascaraQuantidade;
    QString MascaraValorUnitario;
    int CasasQuantidade = 2;
    int CasasValorUnitario = 2;
    int CasasAliquota = 2;
    bool ImprimirTributosItem = false;  // the item's approximate tax burden (vTotTrib) column
    bool ImprimirTotalLiquido = false;  // the net total (products less discounts) in the totals
    TPosCanhoto PosCanhoto = TPosCanhoto::prCabecalho;
    bool Paisagem = false;
    QString ProtocoloNFe;          // printed when the document carries no protocol
};

namespace LayoutDANFE
{

// The DANFE of the document; `cancelada` adds the "CANCELADA" mark.
[[nodiscard]] ReportDocument Montar(const TNFe& NFe, const TConfigDANFE& config, bool cancelada);
// Every event of the list, one page each; `NFe` (optional) gives the issuer's name and address.
[[nodiscard]] ReportDocument MontarEventos(const TEventoNFe& eventos, const TNFe* NFe, const TConfigDANFE& config);
[[nodiscard]] ReportDocument MontarInutilizacao(const TinutNFe& inutilizacao, const TConfigDANFE& config);

// A value with the mask's decimals (see TConfigDANFE), else `casas`.
[[nodiscard]] QString FormatarMascara(Currency valor, const QString& mascara, int casas);

} // namespace LayoutDANFE
