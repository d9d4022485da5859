#pragma once

// What the two builders of fiscal documents from a sale share: the NF-e of the back office
// (TdmNFe::GerarNFe) and the counter's NFC-e (TGeradorNFCe). The key's numeric code, the card
// brand and scale indicator read from what the registers store, and the tax-reform groups of an
// item with the warnings that stop a build.

#include <optional>
#include <stdexcept>

#include <QString>
#include <QStringList>

#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "platform/money/Currency.h"
#include "pos/impostos/CalculoImpostos.h"

class TDadosEmpresa;
struct TCompraItemFiscal;
struct TDetCollectionItem;
struct TEmit;
struct TICMS;
struct TNFe;
struct TProd;

// The silent abort of a build: the user has already read why (a warning); the caller stops
// without a further message and no document is generated.
class EGeracaoAbortada : public std::runtime_error
{
public:
    EGeracaoAbortada() : std::runtime_error("Operation aborted") {}
};

namespace GeracaoDFe {

// The digits of a text, in order.
[[nodiscard]] QString Digitos(const QString& texto);
// The trimmed text as a whole number; `padrao` when it is none.
[[nodiscard]] int Inteiro(const QString& texto, int padrao = 0);

// The customer's ICMS contributor indicator (CAD_CLIENTES.CONTRIBUINTE_ICMS: 1 contributor, 2
// exempt, 9 not a contributor) as the NF-e declares it: a blank one reads as a contributor when
// the customer has a state registration (AIE, any form), else as not a contributor, whose
// document the authority accepts without one.
[[nodiscard]] int ContribuinteICMS(const QString& ACONTRIBUINTE_ICMS, const QString& AIE);

// The issuer from the company: documents, names, municipal registration and address (the
// postal code's digits as a number); the country, CNAE and CRT are the caller's.
void PreencherEmitente(TEmit& emit, const TDadosEmpresa& empresa);

// cEAN and cEANTrib from the barcode, "SEM GTIN" when it is blank or no valid GTIN; the scale
// indicator, with the maker's CNPJ of the product when not relevant (left out without one).
void PreencherBarrasEscala(TProd& prod, const QString& produto, const QString& barras, const QString& INDESCALA);

// The item's ICMS situation as the product register holds it, for every recipient and both
// models: the CST (a product with none reads "00"; none under CRT 1 and 4, whose group is the
// CSOSN's), the CSOSN under the Simples regimes (CRT 1, 2, 4), and for a reduced base (CST 20, 70)
// the reduction percentage REDBC_ICMS at two decimals.
// What a document cannot carry is refused at item entry (TDadosFiscaisProduto::FalhaICMS).
void PreencherSituacaoICMS(TICMS& icms, int regime, int cst, int csosn, Currency REDBC_ICMS);

// The substitution withheld before, from the last purchase per unit × the quantity sold: its
// retained figures, or, with none, the ST its supplier retained as substitute. False when the
// purchase carries neither (the item goes without them and is named).
[[nodiscard]] bool CopiarRetencaoCompra(TICMS& icms, const TCompraItemFiscal& compra, Currency quantidade);

// An item under CST 60 or CSOSN 500 whose product no posted purchase of the company gives the
// retained ST: "nº <item> (<description>)", as the notice names it.
QString ItemSemRetido(int nItem, const QString& xProd);
// The notice a document's build gives when such items went without the retained ST (empty when
// none): the document carries none of another product's figures.
QString MsgSemRetido(const QStringList& AItens);

// The reform sums of the groups a document carries: the IBS/CBS base and amounts of the items
// whose gIBSCBS group is written, the selective tax of those whose IS group is.
struct TSomaReforma
{
    Currency base, ibsUF, ibsMun, cbs, seletivo;
};

// The reform totals from the groups written: ISTot when the selective tax is above 0; IBSCBSTot
// and vNFTot when any IBS or CBS value is.
void PreencherTotaisReforma(TNFe& nfe, const TSomaReforma& soma, Currency vNFTot);

// The key's numeric code from the secure random source: eight digits, never nNF and never
// nNF + 10 (the code an old rule derived from the number).
[[nodiscard]] int CodigoNumericoChave(int nNF);

// The document's payment kind (tPag) of a payment form's kind (CAD_FORMAPAGTO.TIPO_PAGAMENTO:
// "FPDINHEIRO", "FPCREDITOLOJA" ...; blanks and case do not matter); nothing for a kind the
// document carries no payment group of.
[[nodiscard]] std::optional<TnfFormaPagamento> FormaPagamento(const QString& ATipo);

// tBand of the national two-digit code stored by the sale or the card row ("01" Visa, "1" read
// as "01", "99" others); not informed for a blank or unknown code.
[[nodiscard]] TnfBandeiraCartao BandeiraPorCodigo(const QString& codigo);

// The product's INDESCALA: 'SIM' or 'S' relevant, 'NAO' or 'N' not relevant, anything else
// (empty included) no indicator. Case and blanks do not matter.
[[nodiscard]] TnfIndEscala IndicadorEscala(const QString& INDESCALA);

// The effective rate of a reduced IBS or CBS rate: the counter's own rule, so that the amounts
// computed and the rate declared agree.
using Impostos::AliquotaEfetiva;

// The reform columns of one sale item (trimmed texts) and the reductions of its IBS/CBS
// situation (0 when it has none).
struct TReformaItem
{
    Currency ALIQ_IBS_UF, ALIQ_IBS_MUN, ALIQ_CBS, ALIQ_IS;
    Currency VLR_BASE_IBS_CBS, VLR_IBS_UF, VLR_IBS_MUN, VLR_CBS, VLR_BASE_IS, VLR_IS;
    QString CST_IBS_CBS, CCLASS_TRIB, CST_IS, CCLASS_TRIB_IS;
    Currency PRED_IBS, PRED_CBS;
};

// Reads the item's reform columns from a row that has them (a Query or an EditBuffer).
template <class Linha>
[[nodiscard]] TReformaItem LerReformaItem(const Linha& linha)
{
    const auto valor = [&linha](const char* coluna) { return linha.field(QLatin1String(coluna)).asCurrency(); };
    const auto texto = [&linha](const char* coluna) {
        return linha.field(QLatin1String(coluna)).asString().trimmed();
    };
    TReformaItem r;
    r.ALIQ_IBS_UF = valor("ALIQ_IBS_UF");
    r.ALIQ_IBS_MUN = valor("ALIQ_IBS_MUN");
    r.ALIQ_CBS = valor("ALIQ_CBS");
    r.ALIQ_IS = valor("ALIQ_IS");
    r.VLR_BASE_IBS_CBS = valor("VLR_BASE_IBS_CBS");
    r.VLR_IBS_UF = valor("VLR_IBS_UF");
    r.VLR_IBS_MUN = valor("VLR_IBS_MUN");
    r.VLR_CBS = valor("VLR_CBS");
    r.VLR_BASE_IS = valor("VLR_BASE_IS");
    r.VLR_IS = valor("VLR_IS");
    r.CST_IBS_CBS = texto("CST_IBS_CBS");
    r.CCLASS_TRIB = texto("CCLASS_TRIB");
    r.CST_IS = texto("CST_IS");
    r.CCLASS_TRIB_IS = texto("CCLASS_TRIB_IS");
    return r;
}

// Fills the item's IBSCBS group when an IBS or CBS rate is set, and its selective-tax group when
// both its rate and value are; where a reduction is set, gRed gets it with the effective rate
// (IBS and CBS each their own). Adds to `soma` what the document of model `modelo` carries of the
// item. A blank or unknown code or classification shows its warning (TSistemaMensagens::Atencao,
// "Item n - Produto: ..." first) and raises EGeracaoAbortada.
void PreencherReformaItem(TDetCollectionItem& det, const TReformaItem& r, int nItem, const QString& xProd, int modelo,
                          TSomaReforma& soma);

} // namespace GeracaoDFe
