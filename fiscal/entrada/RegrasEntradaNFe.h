#pragma once

// The rules of a supplier's NF-e turned into a purchase that need no database: the entry CFOP
// of an item, the recipient check, the tax codes read as integers, the freight share of an item
// and the three item values the user keeps in step (fraction, margin, sale price).

#include <optional>

#include <QString>

#include "platform/money/Currency.h"

namespace RegrasEntradaNFe {

// The program's resale CFOP, the CSOSN that replaces the invoice's, and the entry CFOP.
struct TCfopEntrada
{
    int CFOP = 0;
    int IDCSOSNICMS = 0;
    int CFOP_ENTRADA = 0;
};

// By the supplier's CFOP of the item: 5101/5102, 6101/6102, 5401/5403/5405, 6401/6403/6405;
// any other is a plain resale inside the state.
[[nodiscard]] TCfopEntrada CfopEntrada(int CFOPFornecedor);

// The 44-digit access key of an infNFe Id: "NFe" (any case) followed by exactly 44 digits.
// Nothing for anything else; the key names files under the data root, so a "../" never passes.
[[nodiscard]] std::optional<QString> ChaveDoId(const QString& Id);

// The authorisation protocol carried with the document (nfeProc). Nothing when it authorises
// this very document: cStat 100 or 150, its chNFe the document's key and its digVal the
// DigestValue of the document's signature; else the message that stops the import.
[[nodiscard]] std::optional<QString> ConferirProtocolo(int cStat, const QString& chNFe, const QString& digVal,
                                                       const QString& ChaveDocumento, const QString& DigestValue);

// A tax code of the invoice (orig, CST) as an integer; Padrao when the text is not a number.
[[nodiscard]] int CodigoNumerico(const QString& Texto, int Padrao);

// The recipient of the invoice against the company. Nothing when it is addressed to the company;
// else the message that stops the import. CNPJs compare without blanks, ".", "/" and "-"; IEs
// without blanks, "." and "-"; an empty IE or "ISENTO" (any case) passes the IE test.
[[nodiscard]] std::optional<QString> ConferirDestinatario(const QString& CNPJEmpresa, const QString& IEEmpresa,
                                                          const QString& CNPJDestinatario,
                                                          const QString& IEDestinatario);

// The item's share of the freight: PFRETE_VALOR = freight x unit value / purchase total (per
// unit, not per line) and PFRETE = PFRETE_VALOR / line total x 100, each rounded once to four
// decimals by NBR 5891; 0 when a divisor is not above 0.
struct TFreteItem
{
    Currency PFRETE_VALOR;
    Currency PFRETE;
};
[[nodiscard]] TFreteItem FreteDoItem(Currency FreteValor, Currency VlUnitario, Currency VlTotal, Currency TotalNF);

// Whether the carrier is owed the freight apart: a freight above 0 and instalments that leave it
// out (their sum is the invoice's value less the freight, to the cent). Otherwise (instalments
// that cover the invoice's value, or none) nobody but the supplier is owed it.
[[nodiscard]] bool FreteForaDasParcelas(Currency ValorNota, Currency Frete, Currency SomaParcelas, int Parcelas);

// The editable values of a purchase item and the unit value they derive from. Null columns are
// empty optionals.
struct TPrecoItem
{
    Currency VL_UNITARIO;
    std::optional<Currency> QTDE_FRACIONADO;
    std::optional<Currency> VLR_FRACIONADO;
    std::optional<Currency> MG_LUCRO;
    std::optional<Currency> PRC_VENDA;
};

// Recomputes VLR_FRACIONADO (unit value / fraction, cleared unless both are above 0), then by
// the column the user last left: "PRC_VENDA" gives the margin over the base, "MG_LUCRO" the
// price (cleared for a margin not above 0), "QTDE_FRACIONADO" or "VLR_FRACIONADO" the price
// from the kept margin. The base is VLR_FRACIONADO when above 0, else the unit value; a base not
// above 0 changes nothing but VLR_FRACIONADO. Each value is rounded once to four decimals by
// NBR 5891.
void CalcularPrecos(TPrecoItem& Item, const QString& CampoAnterior);

// True for the four item columns whose exit recomputes the prices.
[[nodiscard]] bool CampoDePreco(const QString& Campo);

} // namespace RegrasEntradaNFe
