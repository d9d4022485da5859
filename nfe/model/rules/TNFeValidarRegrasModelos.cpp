// The stages only an NF-e (model 55) or only an NFC-e (model 65) gets.

#include "nfe/model/TNFe.h"
#include "nfe/model/rules/TNFeValidarRegras.h"
#include "nfe/model/rules/TextosRegrasNFe.h"
#include "nfe/model/util/ValidadorDocumentos.h"

using namespace TextosRegrasNFe;

namespace {

// True as soon as one item carries a non-empty referenced-document key; an empty item collection
// gives false. Rule 321 uses it so that a return whose items point at the returned document counts
// as referenced even with no NFref entry.
bool TemChaveReferenciada(const TDetCollection& itens)
{
    for (int i = 0; i < itens.Count(); ++i) {
        if (!itens[i].DFeReferenciado.chaveAcesso.isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Returns and complementary documents, dates, print format, recipient and destination, the
// payment group by version, vehicles of interstate operations, and the invoice with instalments.
void TNFeValidarRegras::ValidarModelo55()
{
    const TIde& ide = NFe->Ide;
    const TEmit& emit = NFe->Emit;
    const TDest& dest = NFe->Dest;

    // A return whose items point at the returned document's key needs no document reference.
    if (!TemChaveReferenciada(NFe->Det) && ide.finNFe == TnfFinalidadeNFe::fnDevolucao && ide.NFref.Count() == 0)
        Falhar(R321);

    // An unset date (0) lies far before Agora and never fails 504.
    if (MaisDe30Dias(ide.dSaiEnt, FAgora))
        Falhar(R504);
    // The Definida guard is what keeps an unset exit date (0) from failing 505: such a date lies
    // more than 30 days before any real Agora, so without the guard every document without a date
    // would be refused.
    if (Definida(ide.dSaiEnt) && MaisDe30Dias(FAgora, ide.dSaiEnt))
        Falhar(R505);
    // Compared in whole milliseconds, so an exit at exactly the emission instant passes; only a
    // strictly earlier one fails 506.
    if (Definida(ide.dSaiEnt) && Ms(ide.dSaiEnt) < Ms(ide.dEmi))
        Falhar(R506);
    if (ide.tpImp == TFisTipoImpressao::tiNFCe || ide.tpImp == TFisTipoImpressao::tiMsgEletronica)
        Falhar(R710);
    if (ide.tpEmis == TFisTipoEmissao::teOffLine)
        Falhar(R711);

    // A complementary document needs exactly one reference: none fails 254, two or more fail 255,
    // and only with exactly one are that reference's issuer and state checked.
    const bool complementar = ide.finNFe == TnfFinalidadeNFe::fnComplementar;
    if (complementar && ide.NFref.Count() == 0)
        Falhar(R254);
    if (complementar && ide.NFref.Count() > 1)
        Falhar(R255);
    if (complementar && ide.NFref.Count() == 1) {
        const TNFrefCollectionItem& ref = ide.NFref[0];
        // Each kind of reference is compared only when its own CNPJ field is filled, so an empty
        // field never fails 269.
        if ((!ref.RefNF.CNPJ.isEmpty() && !MesmoTexto(ref.RefNF.CNPJ, emit.CNPJCPF))
            || (!ref.RefNFP.CNPJCPF.isEmpty() && !MesmoTexto(ref.RefNFP.CNPJCPF, emit.CNPJCPF)))
            Falhar(R269);
        // CodigoDaUF gives 0 for unknown letters or "EX". Only references with nNF above 0 are
        // compared. For example, an emitter in "SP" gives 35, and a reference with nNF 10 and cUF
        // 33 fails 678.
        const int ufEmitente = CodigoDaUF(emit.EnderEmit.UF);
        if ((ref.RefNF.nNF > 0 && ref.RefNF.cUF != ufEmitente) || (ref.RefNFP.nNF > 0 && ref.RefNFP.cUF != ufEmitente))
            Falhar(R678);
    }
    if (ide.indPres == TnfPresencaComprador::pcEntregaDomicilio)
        Falhar(R794);

    // Up to 11 digits is taken as a CPF and checked. "123.456.789-09" gives 11 digits and goes to
    // EhCPFValido, while 14 digits of a CNPJ, or no digits at all, skip rule 237.
    const QString digitosDest = Digitos(dest.CNPJCPF);
    if (!digitosDest.isEmpty() && digitosDest.length() <= 11 && !EhCPFValido(dest.CNPJCPF))
        Falhar(R237);
    if (ide.idDest == TnfDestinoOperacao::doInterestadual && EmBranco(dest.CNPJCPF))
        Falhar(R721);
    if (ide.idDest == TnfDestinoOperacao::doInterna && !EmBranco(dest.idEstrangeiro)
        && ide.indFinal != TnfConsumidorFinal::cfConsumidorFinal)
        Falhar(R723);
    if (EmBranco(dest.xNome))
        Falhar(R724);
    if (EmBranco(dest.EnderDest.xLgr))
        Falhar(R726);
    // A foreign state must come with the municipality code of places abroad. Any other cMun fails
    // 509.
    if (EhEX(dest.EnderDest.UF) && dest.EnderDest.cMun != MunicipioExterior)
        Falhar(R509);
    if (ide.idDest == TnfDestinoOperacao::doExterior && !EhEX(dest.EnderDest.UF))
        Falhar(R727);
    if (ide.idDest == TnfDestinoOperacao::doInterestadual && EhEX(dest.EnderDest.UF))
        Falhar(R771);
    if (ide.idDest == TnfDestinoOperacao::doInterna && !MesmoTexto(dest.EnderDest.UF, emit.EnderEmit.UF)
        && ide.indPres != TnfPresencaComprador::pcPresencial)
        Falhar(R773);
    if (ide.idDest == TnfDestinoOperacao::doExterior && dest.indIEDest != TindIEDest::inNaoContribuinte)
        Falhar(R790);

    // Before layout 4.00 the payment group must be absent (768), and the return skips every later
    // rule, the invoice check included. From 4.00 on the group is required (769).
    if (!Versao400()) {
        if (NFe->pag.Count() > 0)
            Falhar(R768);
        return;
    }
    if (NFe->pag.Count() == 0)
        Falhar(R769);

    if (ide.indPres == TnfPresencaComprador::pcPresencialForaEstabelecimento && ide.NFref.Count() == 0)
        Falhar(R864);
    const TveicTransp& veiculo = NFe->Transp.veicTransp;
    if (ide.idDest == TnfDestinoOperacao::doInterestadual
        && (!EmBranco(veiculo.placa) || !EmBranco(veiculo.UF) || !EmBranco(veiculo.RNTC)
            || NFe->Transp.Reboque.Count() > 0))
        Falhar(R868);

    // Reached only under 4.00, and only for normal and complementary documents. Returns,
    // adjustments and credit or debit documents skip the invoice rules.
    if (ide.finNFe == TnfFinalidadeNFe::fnNormal || complementar)
        ValidarFaturaDuplicatas();
}

// The invoice and its instalments: due dates in order from the emission day on, and instalments
// that cover the net value.
void TNFeValidarRegras::ValidarFaturaDuplicatas()
{
    const TFat& fat = NFe->Cobr.Fat;
    // Menos saturates rather than raising, so absurd vOrig or vDesc values still reach rules 902
    // and 851.
    const Currency liquidoCalculado = Menos(fat.vOrig, fat.vDesc);
    if (Acima(fat.vDesc, fat.vOrig))
        Falhar(R895);
    if (Difere(fat.vLiq, liquidoCalculado))
        Falhar(R902);

    const TDupCollection& duplicatas = NFe->Cobr.Dup;
    // Due dates are measured against 00:00 of the emission day. An instalment due later on that
    // same day therefore passes 894.
    const std::int64_t inicioEmissao = DiaCivil(NFe->Ide.dEmi);
    // Starting from the emission day makes the first instalment's order check match 894, so one
    // due before emission fails both 894 and 867. After that, each due date must not precede the
    // previous one, while equal dates pass. For example, due on the 10th and then the 5th fails
    // 867 on the second.
    std::int64_t vencimentoAnterior = inicioEmissao;
    Currency soma;
    for (int i = 0; i < duplicatas.Count(); ++i) {
        const TDupCollectionItem& dup = duplicatas[i];
        const std::int64_t vencimento = Ms(dup.dVenc);
        if (dup.nDup.isEmpty())
            Falhar(R857);
        if (vencimento < inicioEmissao)
            Falhar(R894);
        if (vencimento < vencimentoAnterior)
            Falhar(R867);
        vencimentoAnterior = vencimento;
        soma = Mais(soma, dup.vDup);
    }
    // Instalments adding up to more than the net value pass.
    if (duplicatas.Count() > 0 && ((Positivo(fat.vLiq) && Abaixo(soma, fat.vLiq)) || Abaixo(soma, liquidoCalculado)))
        Falhar(R851);
}

// A consumer sale at the counter or delivered at home: no contributor recipient, late emission,
// entry or interstate operation, contingency service, freight (except home delivery), vehicle,
// billing, purchase or sugar-cane data.
void TNFeValidarRegras::ValidarModelo65()
{
    const TIde& ide = NFe->Ide;
    const TDest& dest = NFe->Dest;
    const TTransp& transp = NFe->Transp;
    const bool entregaDomicilio = ide.indPres == TnfPresencaComprador::pcEntregaDomicilio;

    // Any indicator other than non-contributor fails 789.
    if (dest.indIEDest != TindIEDest::inNaoContribuinte)
        Falhar(R789);
    // Off-line and the other contingency kinds are sent later and are not late for this rule.
    if (Ms(ide.dEmi) < Ms(FAgora) - 600 * 1000
        && (ide.tpEmis == TFisTipoEmissao::teNormal || ide.tpEmis == TFisTipoEmissao::teSCAN
            || ide.tpEmis == TFisTipoEmissao::teSVCAN || ide.tpEmis == TFisTipoEmissao::teSVCRS))
        Falhar(R704);
    // An NFC-e carries no exit date, so any set date fails 705.
    if (Definida(ide.dSaiEnt))
        Falhar(R705);
    if (ide.tpNF == TTipoNFe::tnEntrada)
        Falhar(R706);
    if (ide.idDest != TnfDestinoOperacao::doInterna)
        Falhar(R707);
    if (ide.tpImp != TFisTipoImpressao::tiNFCe && ide.tpImp != TFisTipoImpressao::tiMsgEletronica)
        Falhar(R709);
    if (ide.tpEmis == TFisTipoEmissao::teSCAN)
        Falhar(R782);
    if (ide.tpEmis == TFisTipoEmissao::teSVCAN || ide.tpEmis == TFisTipoEmissao::teSVCRS)
        Falhar(R783);
    if (ide.finNFe != TnfFinalidadeNFe::fnNormal)
        Falhar(R715);
    // Only the explicit "not final consumer" value fails 716.
    if (ide.indFinal == TnfConsumidorFinal::cfNao)
        Falhar(R716);
    // Presence must be in person or home delivery. Delivery is also the one case that allows
    // freight and carrier data below.
    if (ide.indPres != TnfPresencaComprador::pcPresencial && !entregaDomicilio)
        Falhar(R717);
    // The states that refuse home delivery: the list holds only the placeholder "XX".
    if (entregaDomicilio && NFe->Emit.EnderEmit.UF == u"XX")
        Falhar(R785);
    if (ide.NFref.Count() > 0)
        Falhar(R708);
    if (!EmBranco(NFe->Emit.IEST))
        Falhar(R718);
    if (entregaDomicilio && EmBranco(NFe->Entrega.xLgr) && EmBranco(dest.EnderDest.xLgr))
        Falhar(R787);
    if (!EmBranco(dest.IE))
        Falhar(R729);
    if (!EmBranco(dest.ISUF))
        Falhar(R730);

    // Home delivery allows freight and carrier data, and then requires the carrier.
    if (transp.modFrete != TnfModalidadeFrete::mfSemFrete && !entregaDomicilio)
        Falhar(R753);
    // Without home delivery, any filled carrier field fails 754. With home delivery, both the
    // carrier's document and its name are required (786).
    const TTransporta& transporta = transp.Transporta;
    if (!entregaDomicilio
        && (!EmBranco(transporta.CNPJCPF) || !EmBranco(transporta.xNome) || !EmBranco(transporta.IE)
            || !EmBranco(transporta.xEnder) || !EmBranco(transporta.xMun) || !EmBranco(transporta.UF)))
        Falhar(R754);
    if (entregaDomicilio && (EmBranco(transporta.CNPJCPF) || EmBranco(transporta.xNome)))
        Falhar(R786);
    const TretTransp& retencao = transp.retTransp;
    // Amounts fail 755 only when positive. A filled CFOP or a positive municipality code fails as
    // well.
    if (Positivo(retencao.vServ) || Positivo(retencao.vBCRet) || Positivo(retencao.pICMSRet)
        || Positivo(retencao.vICMSRet) || !EmBranco(retencao.CFOP) || retencao.cMunFG > 0)
        Falhar(R755);
    if (!EmBranco(transp.veicTransp.placa) || !EmBranco(transp.veicTransp.UF) || !EmBranco(transp.veicTransp.RNTC))
        Falhar(R756);
    if (transp.Reboque.Count() > 0)
        Falhar(R757);
    if (!EmBranco(transp.vagao))
        Falhar(R758);
    if (!EmBranco(transp.balsa))
        Falhar(R759);

    // Any invoice number, positive invoice amount or instalment fails 760.
    const TFat& fat = NFe->Cobr.Fat;
    if (!EmBranco(fat.nFat) || Positivo(fat.vOrig) || Positivo(fat.vDesc) || Positivo(fat.vLiq)
        || NFe->Cobr.Dup.Count() > 0)
        Falhar(R760);
    // The payment group is required for model 65 too, reported with the NFC-e's own text of rule
    // 769.
    if (NFe->pag.Count() == 0)
        Falhar(R769_65);
    if (!EmBranco(NFe->compra.xNEmp) || !EmBranco(NFe->compra.xPed) || !EmBranco(NFe->compra.xCont))
        Falhar(R762);
    // Any harvest, reference month, daily supply or deduction entry fails 763.
    if (!EmBranco(NFe->cana.safra) || !EmBranco(NFe->cana.ref) || NFe->cana.fordia.Count() > 0
        || NFe->cana.deduc.Count() > 0)
        Falhar(R763);
}
