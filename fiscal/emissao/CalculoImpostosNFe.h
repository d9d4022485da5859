#pragma once

// The arithmetic of an NF-e item typed in the back-office wizard: its discount and total, then
// ICMS by situation, ICMS-ST, PIS/COFINS, IPI and, with the tax reform on, IBS, CBS and the
// selective tax. The taxes are the point of sale's own computation, so that a product costs the
// same taxes at the counter and on an NF-e. This part reads no database: the caller gives it what
// the product, the company and the CST tables say.
//
// Every amount is computed exactly and rounded once by NBR 5891; the quantity is used as stored.

#include <QString>

#include "platform/money/Currency.h"
#include "pos/impostos/CalculoImpostos.h"

namespace ImpostosNFe {

// The item row's columns that the computation reads and writes.
struct TItemNFe
{
    QString REFERENCIA_PRODUTO;
    // The product's CODIGO: its taxes are read from it.
    int ID_PRODUTO = 0;
    Currency QUANTIDADE;
    Currency VLR_UNIT;
    Currency DESCONTO; // per cent
    Currency VLR_DESCONTO;
    Currency VLR_TOTAL;
    Currency VLR_OUTROS;
    Currency ICMS;
    Currency BASE_ICMS;
    Currency VLR_ICMS;
    Currency ICMS_ST;
    Currency BICMS_ST;
    Currency VLR_ICMS_ST;
    int IDCSTPIS = 0;
    int IDCSTCOFINS = 0;
    Currency PPIS;
    Currency PCOFINS;
    Currency BASE_PIS_ICMS;
    Currency VPIS;
    Currency BASE_COFINS_ICMS;
    Currency VCOFINS;
    Currency IPI;
    Currency BASE_IPI;
    Currency VLR_IPI;
    int ID_CST_IBS_CBS = 0;
    Currency ALIQ_IBS_UF;
    Currency ALIQ_IBS_MUN;
    Currency ALIQ_CBS;
    Currency ALIQ_IS;
    Currency VLR_BASE_IBS_CBS;
    Currency VLR_IBS_UF;
    Currency VLR_IBS_MUN;
    Currency VLR_CBS;
    Currency VLR_BASE_IS;
    Currency VLR_IS;
};

// What the item's taxes depend on besides its row: the product's ICMS situation and reduction,
// the company's regime and reform switch, the PIS/COFINS rate types, the IBS/CBS reductions.
using TContextoItemNFe = Impostos::TContextoImpostos;

// The item's discount value and net total from its quantity, unit price and discount per cent.
// A quantity not above 0 becomes 1; a discount below 0 counts 0 and above 100 counts 100.
void CalcularTotalItem(TItemNFe& aItem);

// ICMS by situation and regime with its tail: ICMS-ST where due, PIS/COFINS, IPI and, with the
// reform on, IBS/CBS/IS. Returns '' or the text of the PIS/COFINS failure, which the caller shows
// after "Erro ao calcular PIS/COFINS: "; the four PIS/COFINS columns are then 0. In Simples
// Nacional the PIS and COFINS situations 1 to 5 become 49, and the product's CSOSN gives the
// amounts the item declares: 900 its base, rate (the item's ICMS) and ICMS, and a substitution
// where the item has a margin (ICMS_ST); 201, 202 and 203 the substitution, at the item's rate
// on its total raised by the margin, less the ICMS of the operation at that rate.
[[nodiscard]] QString CalcularICMS(TItemNFe& aItem, const TContextoItemNFe& aContexto);

// The whole chain run before an item is posted: the total, then ICMS with its tail.
[[nodiscard]] QString CalcularItem(TItemNFe& aItem, const TContextoItemNFe& aContexto);

} // namespace ImpostosNFe
