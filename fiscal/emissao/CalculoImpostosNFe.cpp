#include "fiscal/emissao/CalculoImpostosNFe.h"

#include <algorithm>

#include "core/ItemDaVenda.h"
#include "core/TDadosEmpresa.h"
#include "core/TUtilitarios.h"

namespace ImpostosNFe {

namespace {

const Currency Cem(100);

Impostos::TEntradaImpostos entrada(const TItemNFe& i, const TContextoItemNFe& c)
{
    Impostos::TEntradaImpostos e;
    static_cast<Impostos::TContextoImpostos&>(e) = c;
    e.QUANTIDADE = i.QUANTIDADE;
    e.VLR_UNIT = i.VLR_UNIT;
    e.VLR_DESCONTO = i.VLR_DESCONTO;
    e.VLR_OUTROS = i.VLR_OUTROS;
    e.ICMS = i.ICMS;
    e.ICMS_ST = i.ICMS_ST;
    e.PPIS = i.PPIS;
    e.PCOFINS = i.PCOFINS;
    e.IPI = i.IPI;
    e.ID_CST_IBS_CBS = i.ID_CST_IBS_CBS;
    e.ALIQ_IBS_UF = i.ALIQ_IBS_UF;
    e.ALIQ_IBS_MUN = i.ALIQ_IBS_MUN;
    e.ALIQ_CBS = i.ALIQ_CBS;
    e.ALIQ_IS = i.ALIQ_IS;
    return e;
}

int situacaoSimples(int aId)
{
    return aId >= 1 && aId <= 5 ? 49 : aId;
}

// The Simples Nacional substitution, from the item's rate and margin: CSOSN 201, 202 and 203, and
// a CSOSN 900 with a margin, less the ICMS the operation would owe at the item's rate (the Simples
// company owes none of its own; a CSOSN 900 item its own, Impostos::CalcularICMSSimples).
void calcularSimplesNFe(TItemNFe& aItem, const Impostos::TEntradaImpostos& e)
{
    const int csosn = e.ID_CSOSN_ICMS;
    const bool substituicao = csosn == 201 || csosn == 202 || csosn == 203;
    if (!substituicao && !(csosn == 900 && e.ICMS_ST.arredondarABNT(2) > Currency()))
        return;
    const Currency aliquota = e.ICMS.arredondarABNT(2);
    const Currency base = aItem.VLR_TOTAL + aItem.VLR_OUTROS;
    Impostos::TImpostosItem st;
    st.VLR_ICMS = csosn == 900 ? aItem.VLR_ICMS
                               : (aliquota > Currency() && base > Currency()
                                      ? Currency::multiplicarDividirABNT(base, aliquota, Cem, 2)
                                      : Currency());
    aItem.ICMS = aliquota;
    Impostos::CalcularICMSST(e, st);
    aItem.BICMS_ST = st.BICMS_ST;
    aItem.VLR_ICMS_ST = st.VLR_ICMS_ST;
}

} // namespace

void CalcularTotalItem(TItemNFe& aItem)
{
    if (aItem.QUANTIDADE <= Currency())
        aItem.QUANTIDADE = Currency(1);
    const Currency q = aItem.QUANTIDADE;
    // The price as stored, four decimals included: the document's vUnCom and vProd are these.
    const Currency u = aItem.VLR_UNIT;
    // The rate as typed or ordered, four decimals (an order's 2,125% is 212,50 on 10.000,00).
    Currency d = aItem.DESCONTO;
    if (u <= Currency()) {
        aItem.VLR_DESCONTO = {};
        aItem.VLR_TOTAL = {};
        return;
    }
    if (d < Currency())
        d = {};
    if (d > Cem)
        d = Cem;
    // The counter's rule: the gross rounded once, the discount a percentage of the exact gross
    // rounded once, the total their difference.
    const Currency bruto = TUtilitarios::ValorBrutoItem(q, u);
    aItem.VLR_DESCONTO = d > Currency() ? std::min(ItemDaVenda::Percentual(q, u, d), bruto) : Currency();
    aItem.VLR_TOTAL = bruto - aItem.VLR_DESCONTO;
}

QString CalcularICMS(TItemNFe& aItem, const TContextoItemNFe& aContexto)
{
    if (aContexto.REGIME_TRIB == 1) {
        aItem.IDCSTPIS = situacaoSimples(aItem.IDCSTPIS);
        aItem.IDCSTCOFINS = situacaoSimples(aItem.IDCSTCOFINS);
    }
    const Impostos::TEntradaImpostos e = entrada(aItem, aContexto);
    const Impostos::TImpostosItem s = Impostos::CalcularImpostos(e);
    aItem.ICMS = s.ICMS;
    aItem.BASE_ICMS = s.BASE_ICMS;
    aItem.VLR_ICMS = s.VLR_ICMS;
    aItem.BICMS_ST = s.BICMS_ST;
    aItem.VLR_ICMS_ST = s.VLR_ICMS_ST;
    aItem.BASE_PIS_ICMS = s.BASE_PIS_ICMS;
    aItem.VPIS = s.VPIS;
    aItem.BASE_COFINS_ICMS = s.BASE_COFINS_ICMS;
    aItem.VCOFINS = s.VCOFINS;
    aItem.BASE_IPI = s.BASE_IPI;
    aItem.VLR_IPI = s.VLR_IPI;
    if (s.CalculouIBSCBS) {
        aItem.VLR_BASE_IBS_CBS = s.VLR_BASE_IBS_CBS;
        aItem.VLR_IBS_UF = s.VLR_IBS_UF;
        aItem.VLR_IBS_MUN = s.VLR_IBS_MUN;
        aItem.VLR_CBS = s.VLR_CBS;
        aItem.VLR_BASE_IS = s.VLR_BASE_IS;
        aItem.VLR_IS = s.VLR_IS;
    }
    if (RegimeSimplesNacional(aContexto.REGIME_TRIB))
        calcularSimplesNFe(aItem, e);
    return s.FalhaPISCOFINS;
}

QString CalcularItem(TItemNFe& aItem, const TContextoItemNFe& aContexto)
{
    CalcularTotalItem(aItem);
    return CalcularICMS(aItem, aContexto);
}

} // namespace ImpostosNFe
