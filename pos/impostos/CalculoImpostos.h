#pragma once

// The taxes of one sale item: ICMS by its situation code, ICMS-ST, PIS, COFINS, IPI and, with the
// tax reform on, IBS, CBS and the selective tax. A pure computation over what the point of sale
// reads (the item's row, two product columns, two company settings, the PIS/COFINS rate types and
// the reform reductions): it touches no database and shows nothing, so it is tested alone.
//
// Every amount is computed exactly and rounded once to two decimals by NBR 5891. The item's base
// is its discounted gross, VLR_OUTROS + VLR_UNIT × QUANTIDADE − VLR_DESCONTO, with the quantity as
// stored (a weighed 0,345 kg keeps its three decimals), so the base equals the item's total.

#include <QString>

#include "platform/money/Currency.h"

namespace Impostos {

// What an item's taxes depend on besides its row: the product, the company and the CST tables
// (TLeitorContextoImpostos reads it from the database).
struct TContextoImpostos
{
    // The product's ICMS situation (its id, which is the code: "0" is CST 00; '' when the product
    // is not found) and base reduction.
    QString ID_CST_ICMS;
    Currency REDBC_ICMS;
    // The product's Simples Nacional situation (CAD_CSOSN_ICMS.ID, 0 for none): CSOSN 900 declares
    // an ICMS of its own; the NF-e wizard computes the Simples substitution from it too.
    int ID_CSOSN_ICMS = 0;
    // The company: 1 and 4 are Simples Nacional (RegimeSimplesNacional).
    int REGIME_TRIB = 1;
    bool GERA_REFORMA_TRIBUTARIA = false;
    // The rate types ('BASICA', 'DIFERENCIADA', 'UNIDADE' ...) of the item's PIS and COFINS
    // situations, or the failure their look-up gave (then the types are not read).
    QString TipoAliquotaPIS;
    QString TipoAliquotaCOFINS;
    QString FalhaTipoAliquota;
    // PRED_IBS and PRED_CBS of the item's active IBS/CBS situation (0 when none).
    Currency PRED_IBS;
    Currency PRED_CBS;
};

// What the computation reads: the item row (VLR_OUTROS and ICMS_ST count 0 when empty) and its
// context.
struct TEntradaImpostos : TContextoImpostos
{
    Currency QUANTIDADE;
    Currency VLR_UNIT;
    Currency VLR_DESCONTO;
    Currency VLR_OUTROS;
    Currency ICMS;
    Currency ICMS_ST;
    Currency PPIS;
    Currency PCOFINS;
    Currency IPI;
    int ID_CST_IBS_CBS = 0;
    Currency ALIQ_IBS_UF;
    Currency ALIQ_IBS_MUN;
    Currency ALIQ_CBS;
    Currency ALIQ_IS;
};

// The seventeen columns it writes.
struct TImpostosItem
{
    Currency BASE_ICMS;
    Currency VLR_ICMS;
    Currency ICMS;
    Currency BICMS_ST;
    Currency VLR_ICMS_ST;
    Currency BASE_PIS_ICMS;
    Currency VPIS;
    Currency BASE_COFINS_ICMS;
    Currency VCOFINS;
    Currency BASE_IPI;
    Currency VLR_IPI;
    Currency VLR_BASE_IBS_CBS;
    Currency VLR_IBS_UF;
    Currency VLR_IBS_MUN;
    Currency VLR_CBS;
    Currency VLR_BASE_IS;
    Currency VLR_IS;
    // The reason PIS and COFINS stayed 0 ('' when computed): the caller shows it and saves the
    // item with zero PIS/COFINS.
    QString FalhaPISCOFINS;
    // False with the reform off: the six reform columns are then left as the row holds them.
    bool CalculouIBSCBS = false;
};

// The whole computation: ICMS, then ICMS-ST where due, PIS/COFINS, IPI and IBS/CBS/IS. The output
// starts from the input's ICMS rate (kept, or 0 where the situation carries none); the reform
// columns stay 0 with the reform off. Raises InvalidArgumentError "Quantidade do item deve ser
// maior que zero." for a quantity not above 0.
[[nodiscard]] TImpostosItem CalcularImpostos(const TEntradaImpostos& e);

// The steps, on the output being built (each reads what the earlier ones wrote).
void CalcularICMSST(const TEntradaImpostos& e, TImpostosItem& s);
void CalcularPISCOFINS(const TEntradaImpostos& e, TImpostosItem& s);
void CalcularIPI(const TEntradaImpostos& e, TImpostosItem& s);
void CalcularIBSCBS(const TEntradaImpostos& e, TImpostosItem& s);
// The Simples Nacional's ICMS (CRT 1 and 4), last: nothing of the company's own and no
// substitution, but for a CSOSN 900 item its base (the item's total), rate and ICMS from the
// item's rate. The counter's NFC-e and the NF-e wizard declare what it leaves.
void CalcularICMSSimples(const TEntradaImpostos& e, TImpostosItem& s);

// The effective rate of an IBS or CBS rate reduced by pRedAliq per cent: rate × (100 − pRedAliq)
// / 100, rounded once to four decimals by NBR 5891 (the rate itself without a reduction). The
// item's amount is its unreduced base × this rate, as the document declares both.
[[nodiscard]] Currency AliquotaEfetiva(Currency aliquota, Currency pRedAliq);

// 'BASICA' and 'DIFERENCIADA' are rates in per cent (true); 'UNIDADE' raises PlatformError "CST
// com alíquota por UNIDADE requer implementação específica. Entre em contato com o suporte
// técnico."; any other type is false.
[[nodiscard]] bool AliquotaCSTPercentual(const QString& aTipo);

} // namespace Impostos
