#include "pos/impostos/CalculoImpostos.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/TDadosEmpresa.h"
#include "platform/money/RoundHalfEven.h"
#include "platform/money/Errors.h"

namespace Impostos {

namespace {

const Currency Cem(100);
const Currency Um(1);

// (a × b + soma) × fator ÷ divisor computed exactly and rounded once by NBR 5891 to two decimals:
// a discounted line total, or one with a margin over it. Raises std::overflow_error beyond range.
Currency exatoABNT2(Currency a, Currency b, Currency soma, Currency fator, Currency divisor)
{
    constexpr __int128 Escala = Currency::Escala;
    __int128 parcial = 0;
    __int128 numerador = 0;
    // a × b + soma in units of 10^-8; times fator.raw in units of 10^-12; divided by divisor.raw
    // × 10^6 it gives cents.
    if (__builtin_mul_overflow(static_cast<__int128>(a.raw()), static_cast<__int128>(b.raw()), &parcial) ||
        __builtin_add_overflow(parcial, static_cast<__int128>(soma.raw()) * Escala, &parcial) ||
        __builtin_mul_overflow(parcial, static_cast<__int128>(fator.raw()), &numerador))
        throw std::overflow_error("Valor monetário fora do limite permitido.");
    const __int128 centavos = divideRoundHalfEven(numerador, static_cast<__int128>(divisor.raw()) * 1000000);
    const __int128 raw = centavos * 100;
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("Valor monetário fora do limite permitido.");
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

// The discounted gross with the other expenses: VLR_OUTROS + VLR_UNIT × q − VLR_DESCONTO, rounded
// once to 2. It is the item's total, so the taxes stand on what the customer pays.
Currency baseItem(const TEntradaImpostos& e)
{
    return exatoABNT2(e.VLR_UNIT, e.QUANTIDADE, e.VLR_OUTROS - e.VLR_DESCONTO, Um, Um);
}

// `aliquota` per cent of `valor`, rounded once to 2; 0 when either is not positive, the value itself
// above 100 %.
Currency percentual(Currency aliquota, Currency valor)
{
    if (aliquota <= Currency() || valor <= Currency())
        return {};
    if (aliquota > Cem)
        return valor;
    return Currency::multiplicarDividirABNT(valor, aliquota, Cem, 2);
}

// `aliquota` per cent of `base`, rounded once to 2, without the limits above; 0 for a rate not
// above 0.
Currency aplicar(Currency base, Currency aliquota)
{
    return aliquota > Currency() ? Currency::multiplicarDividirABNT(base, aliquota, Cem, 2) : Currency();
}

// `base` less `reducao` per cent, rounded once to 2.
Currency reduzir(Currency base, Currency reducao)
{
    return reducao > Currency() ? Currency::multiplicarDividirABNT(base, Cem - reducao, Cem, 2) : base;
}

enum class Tratamento { Zero, Base, BaseReduzida, Gross };

} // namespace

bool AliquotaCSTPercentual(const QString& aTipo)
{
    if (aTipo == u"BASICA" || aTipo == u"DIFERENCIADA")
        return true;
    if (aTipo == u"UNIDADE")
        throw PlatformError(QStringLiteral("CST com alíquota por UNIDADE requer implementação específica. Entre em "
                                           "contato com o suporte técnico."));
    return false;
}

void CalcularICMSST(const TEntradaImpostos& e, TImpostosItem& s)
{
    // ICMS_ST is the value-added margin; the substitution is charged at the item's own ICMS rate
    // (the rate of the operation inside the state) on the base raised by the margin, less the
    // item's own ICMS: 100,00 at 18 % with a 30 % margin is 130,00 × 18 % − 18,00 = 5,40. The
    // base is the own ICMS's, other charges included: (gross − discount + other charges) × (1 + margin).
    const Currency margem = e.ICMS_ST.arredondarABNT(2);
    const Currency aliquota = e.ICMS.arredondarABNT(2);
    if (margem <= Currency() || aliquota <= Currency()) {
        s.BICMS_ST = {};
        s.VLR_ICMS_ST = {};
        return;
    }
    s.BICMS_ST = exatoABNT2(e.VLR_UNIT, e.QUANTIDADE, e.VLR_OUTROS - e.VLR_DESCONTO, Cem + margem, Cem);
    s.VLR_ICMS_ST =
        std::max(Currency(), exatoABNT2(s.BICMS_ST, aliquota, -(s.VLR_ICMS.arredondarABNT(2) * 100), Um, Cem));
}

void CalcularPISCOFINS(const TEntradaImpostos& e, TImpostosItem& s)
{
    s.BASE_PIS_ICMS = {};
    s.VPIS = {};
    s.BASE_COFINS_ICMS = {};
    s.VCOFINS = {};
    s.FalhaPISCOFINS.clear();
    if (e.REGIME_TRIB == 1)
        return;
    const Currency aliqPIS = e.PPIS.arredondarABNT(2);
    const Currency aliqCOFINS = e.PCOFINS.arredondarABNT(2);
    // The ICMS is excluded from the PIS/COFINS base.
    const Currency base = std::max(Currency(), (s.BASE_ICMS - s.VLR_ICMS).arredondarABNT(2));
    bool percentualPIS = false;
    bool percentualCOFINS = false;
    try {
        if (!e.FalhaTipoAliquota.isEmpty())
            throw PlatformError(e.FalhaTipoAliquota);
        percentualPIS = AliquotaCSTPercentual(e.TipoAliquotaPIS);
        percentualCOFINS = AliquotaCSTPercentual(e.TipoAliquotaCOFINS);
    } catch (const PlatformError& erro) {
        s.FalhaPISCOFINS = erro.mensagem();
        return;
    }
    if (percentualPIS && aliqPIS > Currency()) {
        s.BASE_PIS_ICMS = base;
        s.VPIS = percentual(aliqPIS, base);
    }
    if (percentualCOFINS && aliqCOFINS > Currency()) {
        s.BASE_COFINS_ICMS = base;
        s.VCOFINS = percentual(aliqCOFINS, base);
    }
}

void CalcularIPI(const TEntradaImpostos& e, TImpostosItem& s)
{
    const Currency aliquota = e.IPI.arredondarABNT(2);
    if (aliquota > Currency()) {
        s.BASE_IPI = s.BASE_ICMS.arredondarABNT(2);
        s.VLR_IPI = percentual(aliquota, s.BASE_IPI);
    } else {
        s.BASE_IPI = {};
        s.VLR_IPI = {};
    }
}

// A Simples Nacional company (CRT 1 and 4) owes no ICMS of its own on the item and declares no
// substitution by a CST: only a CSOSN 900 item declares its own base (the item's total), its rate
// and its ICMS, from the item's rate. What the normal regime's computation by the product's CST
// left (a CRT 4 company came through it) does not stay.
void CalcularICMSSimples(const TEntradaImpostos& e, TImpostosItem& s)
{
    s.ICMS = {};
    s.BASE_ICMS = {};
    s.VLR_ICMS = {};
    s.BICMS_ST = {};
    s.VLR_ICMS_ST = {};
    if (e.ID_CSOSN_ICMS != 900)
        return;
    const Currency aliquota = e.ICMS.arredondarABNT(2);
    s.ICMS = aliquota;
    const Currency base = baseItem(e);
    if (aliquota <= Currency() || base <= Currency())
        return;
    s.BASE_ICMS = base;
    s.VLR_ICMS = Currency::multiplicarDividirABNT(base, aliquota, Cem, 2);
}

Currency AliquotaEfetiva(Currency aliquota, Currency pRedAliq)
{
    if (pRedAliq <= Currency())
        return aliquota;
    return Currency::multiplicarDividirABNT(aliquota, Cem - std::min(pRedAliq, Cem), Cem, 4);
}

void CalcularIBSCBS(const TEntradaImpostos& e, TImpostosItem& s)
{
    const Currency r = baseItem(e);
    // Each tax keeps its own reduction: the base stays whole and the rate is reduced, as the
    // document's reduction group declares them (amount = base × effective rate).
    const Currency reducaoIBS = e.ID_CST_IBS_CBS >= 1 ? e.PRED_IBS : Currency();
    const Currency reducaoCBS = e.ID_CST_IBS_CBS >= 1 ? e.PRED_CBS : Currency();
    s.CalculouIBSCBS = true;
    s.VLR_BASE_IBS_CBS = r;
    s.VLR_IBS_UF = aplicar(r, AliquotaEfetiva(e.ALIQ_IBS_UF, reducaoIBS));
    s.VLR_IBS_MUN = aplicar(r, AliquotaEfetiva(e.ALIQ_IBS_MUN, reducaoIBS));
    s.VLR_CBS = aplicar(r, AliquotaEfetiva(e.ALIQ_CBS, reducaoCBS));
    // The selective tax stands on the same base.
    if (e.ALIQ_IS > Currency()) {
        s.VLR_BASE_IS = r;
        s.VLR_IS = aplicar(r, e.ALIQ_IS);
    } else {
        s.VLR_BASE_IS = {};
        s.VLR_IS = {};
    }
}

TImpostosItem CalcularImpostos(const TEntradaImpostos& e)
{
    if (e.QUANTIDADE <= Currency())
        throw InvalidArgumentError(QStringLiteral("Quantidade do item deve ser maior que zero."));
    TImpostosItem s;
    s.ICMS = e.ICMS;
    if (e.REGIME_TRIB == 1) {
        s.ICMS = {};
    } else {
        const Currency r = e.ICMS.arredondarABNT(2);
        const QString& cst = e.ID_CST_ICMS;
        Tratamento tratamento = Tratamento::Zero;
        bool st = false;
        bool zeraAliquota = true;
        if (cst == u"0") {
            tratamento = Tratamento::Gross;
        } else if (cst == u"10") {
            tratamento = Tratamento::Base;
            st = r > Currency();
        } else if (cst == u"20" || cst == u"70") {
            tratamento = Tratamento::BaseReduzida;
            st = cst == u"70" && r > Currency();
        } else if (cst == u"51" || cst == u"90") {
            tratamento = Tratamento::Base;
        } else if (cst == u"30") {
            // No own ICMS; the rate stays on the item when it carries a substitution, whose rate
            // it is.
            st = true;
            zeraAliquota = e.ICMS_ST.arredondarABNT(2) <= Currency();
        }
        if (tratamento != Tratamento::Zero)
            zeraAliquota = false;
        if (tratamento != Tratamento::Zero && r > Currency()) {
            const Currency b = baseItem(e);
            if (tratamento == Tratamento::Gross) {
                s.BASE_ICMS = b;
                s.VLR_ICMS = percentual(r, b);
            } else {
                s.BASE_ICMS = tratamento == Tratamento::BaseReduzida ? reduzir(b, e.REDBC_ICMS.arredondarABNT(4)) : b;
                s.VLR_ICMS = Currency::multiplicarDividirABNT(s.BASE_ICMS, r, Cem, 2);
            }
        }
        if (zeraAliquota)
            s.ICMS = {};
        if (st)
            CalcularICMSST(e, s);
    }
    CalcularPISCOFINS(e, s);
    CalcularIPI(e, s);
    if (e.GERA_REFORMA_TRIBUTARIA)
        CalcularIBSCBS(e, s);
    // After PIS/COFINS and IPI, which a CRT 4 company still computes on the CST's base.
    if (RegimeSimplesNacional(e.REGIME_TRIB))
        CalcularICMSSimples(e, s);
    return s;
}

} // namespace Impostos
