// The closing stage: the totals against the item sums, the invoice total and the payment.

#include "nfe/model/TNFe.h"
#include "nfe/model/rules/TNFeValidarRegras.h"
#include "nfe/model/rules/TextosRegrasNFe.h"

using namespace TextosRegrasNFe;

void TNFeValidarRegras::ValidarFechamento()
{
    const TIde& ide = NFe->Ide;
    const QString& ufEmitente = NFe->Emit.EnderEmit.UF;
    // An interstate operation inside the emitter's state; a fuel consumed in another state
    // explains it.
    if (!FSomas.CombustivelOutraUF && ide.idDest == TnfDestinoOperacao::doInterestadual
        && MesmoTexto(NFe->Dest.EnderDest.UF, ufEmitente) && !MesmoTexto(NFe->Dest.CNPJCPF, NFe->Emit.CNPJCPF)
        && MesmoTexto(NFe->Entrega.UF, ufEmitente))
        Falhar(R772);

    ValidarTotais();
    ValidarPagamento();
}

void TNFeValidarRegras::ValidarTotais()
{
    const TSomas& s = FSomas;
    const TICMSTot& total = NFe->Total.ICMSTot;
    const TISSQNtot& issqn = NFe->Total.ISSQNtot;

    // The expected invoice total. Under direct billing of a vehicle the ICMS-ST, FCP-ST,
    // single-phase retained ICMS and returned IPI stay out of it.
    Currency acrescimos = s.vProd;
    for (const Currency parcela : {s.vFrete, s.vSeg, s.vOutro, s.vII, s.vIPI, issqn.vServ, s.vPISST, s.vCOFINSST})
        acrescimos = Mais(acrescimos, parcela);
    if (!s.FaturamentoDireto) {
        for (const Currency parcela : {s.vICMSST, s.vFCPST, s.vICMSMonoReten, s.vIPIDevol})
            acrescimos = Mais(acrescimos, parcela);
    }
    const Currency V = Menos(acrescimos, Mais(s.vDesc, s.vICMSDeson));

    const struct
    {
        Currency soma;
        Currency total;
        const char16_t* texto;
    } comparacoes[] = {
        {s.vBC, total.vBC, R531},
        {s.vICMS, total.vICMS, R532},
        {s.vICMSDeson, total.vICMSDeson, R795},
        {s.vBCST, total.vBCST, R533},
        {s.vICMSST, total.vST, R534},
        {s.vProd, total.vProd, R564},
        {s.vFrete, total.vFrete, R535},
        {s.vSeg, total.vSeg, R536},
        {s.vDesc, total.vDesc, R537},
        {s.vII, total.vII, R601},
        {s.vIPI, total.vIPI, R538},
        {s.vPISICMS, total.vPIS, R602},
        {s.vCOFINSICMS, total.vCOFINS, R603},
        {s.vOutro, total.vOutro, R604},
        {s.vPISISSQN, issqn.vPIS, R608},
        {s.vCOFINSISSQN, issqn.vCOFINS, R609},
        {s.vFCP, total.vFCP, R861},
    };
    for (const auto& c : comparacoes) {
        if (Difere(c.total, c.soma))
            Falhar(c.texto);
    }
    if (NFe->Ide.modelo == 55) {
        if (Difere(total.vFCPST, s.vFCPST))
            Falhar(R862);
        if (Difere(total.vFCPSTRet, s.vFCPSTRet))
            Falhar(R859);
        if (Difere(total.vIPIDevol, s.vIPIDevol))
            Falhar(R863);
    }

    // vNF may leave the desonerated ICMS undeducted. An import has its own total.
    if (!s.Importacao && Difere(total.vNF, V, 0.009) && Difere(total.vNF, Mais(V, s.vICMSDeson), 0.009))
        Falhar(R610);
    if (Difere(total.vTotTrib, s.vTotTrib))
        Falhar(R685);
}

// The payments against vNF, by model, version and finality.
void TNFeValidarRegras::ValidarPagamento()
{
    const TIde& ide = NFe->Ide;
    const TpagCollection& pag = NFe->pag;
    const Currency vNF = NFe->Total.ICMSTot.vNF;
    Currency P;
    for (int i = 0; i < pag.Count(); ++i)
        P = Mais(P, pag[i].vPag);

    if (ide.modelo == 65 && !Versao400()) {
        if (Difere(P, vNF))
            Falhar(R767);
    } else if (Versao400()
               && (ide.finNFe == TnfFinalidadeNFe::fnNormal || ide.finNFe == TnfFinalidadeNFe::fnComplementar)) {
        if (ide.modelo == 65) {
            for (int i = 0; i < pag.Count(); ++i) {
                if (pag[i].tPag == TnfFormaPagamento::fpSemPagamento) {
                    Falhar(R899);
                    break;
                }
            }
            if (Abaixo(P, vNF))
                Falhar(R865);
        }
        if (Zero(pag.vTroco) && Acima(P, vNF))
            Falhar(R866);
        if (Positivo(pag.vTroco) && Difere(Menos(P, pag.vTroco), vNF))
            Falhar(R869);
    } else if (Versao400() && ide.finNFe == TnfFinalidadeNFe::fnDevolucao) {
        // A return pays nothing: every entry other than "sem pagamento" is refused.
        for (int i = 0; i < pag.Count(); ++i) {
            if (pag[i].tPag != TnfFormaPagamento::fpSemPagamento)
                Falhar(R871);
        }
    }
}
