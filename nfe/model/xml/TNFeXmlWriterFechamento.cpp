// The groups that close infNFe: intermediary, additional information with its notes and
// referenced processes, export, public purchase, sugar-cane supply and the technical
// responsible with the hash of its security code.

#include "nfe/model/TNFe.h"
#include "nfe/model/util/AssinaturaXml.h"
#include "nfe/model/util/ValidacaoCampos.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;

TXmlElemento TNFeXmlWriter::GerarInfIntermed()
{
    const TinfIntermed& intermed = FNFe.infIntermed;
    // The group is written only from 4.00, and only when CNPJ or idCadIntTran is non-blank after
    // trimming. Once the group exists, both fields are passed as mandatory (occurrence 1), even if
    // one of them was blank.
    if (FNFe.infNFe.Versao < 4 || (intermed.CNPJ.trimmed().isEmpty() && intermed.idCadIntTran.trimmed().isEmpty()))
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("infIntermed"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("YB02"), QStringLiteral("CNPJ"), 14, 14, 1, intermed.CNPJ,
                                 QStringLiteral("CNPJ do Intermediador da Transação")));
    e.AdicionarFilho(EmitirCampo(
        tcStr, QStringLiteral("YB03"), QStringLiteral("idCadIntTran"), 2, 60, 1, intermed.idCadIntTran,
        QStringLiteral("Nome do usuário ou identificação do perfil do vendedor no site do intermediador")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarInfAdic()
{
    const TInfAdic& adic = FNFe.InfAdic;
    // The group appears when either text is non-blank after trimming or any of the three lists has
    // an entry. Inside the group, both texts are passed as optional (occurrence 0).
    if (adic.infAdFisco.trimmed().isEmpty() && adic.infCpl.trimmed().isEmpty() && adic.obsCont.Count() == 0
        && adic.obsFisco.Count() == 0 && adic.procRef.Count() == 0)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("infAdic"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Z02"), QStringLiteral("infAdFisco"), 1, 2000, 0,
                                 adic.infAdFisco, QStringLiteral("Informações adicionais de interesse do Fisco")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Z03"), QStringLiteral("infCpl"), 1, 5000, 0, adic.infCpl,
                                 QStringLiteral("Informações complementares de interesse do Contribuinte")));

    // The ids ZO5 and ZO8 carry the letter O, as the layout's own alert ids do.
    if (adic.obsCont.Count() > 10)
        RegistrarAlertaOcorrencias(QStringLiteral("Z04"), QStringLiteral("obsCont"), 10,
                                   QStringLiteral("Observações de interesse do Contribuite"));
    // Going over the limit only records an alert and every entry is still written. For example, 12
    // obsCont give one alert and 12 elements, and obsFisco works the same way.
    for (int i = 0; i < adic.obsCont.Count(); ++i)
        e.AdicionarFilho(GerarObservacao(QStringLiteral("obsCont"), QStringLiteral("ZO5"), QStringLiteral("Z06"),
                                         adic.obsCont[i].xCampo, adic.obsCont[i].xTexto));
    if (adic.obsFisco.Count() > 10)
        RegistrarAlertaOcorrencias(QStringLiteral("Z07"), QStringLiteral("obsFisco"), 10,
                                   QStringLiteral("Observações de interesse do Fisco"));
    for (int i = 0; i < adic.obsFisco.Count(); ++i)
        e.AdicionarFilho(GerarObservacao(QStringLiteral("obsFisco"), QStringLiteral("ZO8"), QStringLiteral("Z09"),
                                         adic.obsFisco[i].xCampo, adic.obsFisco[i].xTexto));

    // Each procRef always carries nProc and indProc. tpAto is added only when it is not taNenhum.
    for (int i = 0; i < adic.procRef.Count(); ++i) {
        const TprocRefCollectionItem& proc = adic.procRef[i];
        TXmlElemento p = CriarGrupo(QStringLiteral("procRef"));
        p.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Z11"), QStringLiteral("nProc"), 1, 60, 1, proc.nProc,
                                     QStringLiteral("Identificador do processo ou ato concessório")));
        p.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Z12"), QStringLiteral("indProc"), 1, 1, 1,
                                     IndicadorProcessoToStr(proc.indProc),
                                     QStringLiteral("Indicador da origem do processo")));
        if (proc.tpAto != TtpAto::taNenhum)
            p.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("Z13"), QStringLiteral("tpAto"), 2, 2, 0,
                                         tpAtoToStr(proc.tpAto), QStringLiteral("Tipo do Ato Concessório")));
        e.AdicionarFilho(p);
    }
    // The over-100 alert is recorded after the loop, and again no entry is dropped.
    if (adic.procRef.Count() > 100)
        RegistrarAlertaOcorrencias(QStringLiteral("Z10"), QStringLiteral("procRef"), 100,
                                   QStringLiteral("Observações de interesse do Fisco"));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarExporta()
{
    const TExporta& exp = FNFe.exporta;
    const bool versao310 = FNFe.infNFe.Versao >= 3.1;
    // The layout version chooses both the tag names and the model fields that are read. From 3.10
    // these are UFSaidaPais and xLocExporta, plus xLocDespacho. Below 3.10 they are UFEmbarq and
    // xLocEmbarq, taken from UFembarq and xLocEmbarq. So a 2.00 model with only UFSaidaPais filled
    // writes no exporta group.
    const QString& uf = versao310 ? exp.UFSaidaPais : exp.UFembarq;
    const QString& local = versao310 ? exp.xLocExporta : exp.xLocEmbarq;
    if (uf.trimmed().isEmpty() && local.trimmed().isEmpty())
        return {};
    const QString tagUF = versao310 ? QStringLiteral("UFSaidaPais") : QStringLiteral("UFEmbarq");
    const QString descricaoUF = QStringLiteral("Sigla da UF onde ocorrerá o embarque dos produtos");
    TXmlElemento e = CriarGrupo(QStringLiteral("exporta"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZA02"), tagUF, 2, 2, 1, uf, descricaoUF));
    // The state abbreviation is also checked by ValidarSiglaUF. A failure only adds an alert, and
    // the element written just above stays in the group.
    if (!ValidarSiglaUF(uf))
        RegistrarAlerta(QStringLiteral("ZA02"), tagUF, ConteudoInvalido, descricaoUF);
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZA03"),
                                 versao310 ? QStringLiteral("xLocExporta") : QStringLiteral("xLocEmbarq"), 1, 60, 1,
                                 local, QStringLiteral("Local onde ocorrerá o embarque dos produtos")));
    if (versao310)
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZA04"), QStringLiteral("xLocDespacho"), 1, 60, 0,
                                     exp.xLocDespacho, QStringLiteral("Local de Despacho")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarCompra()
{
    const TCompra& compra = FNFe.compra;
    // All three fields are optional, and the group appears when any one of them is non-blank after
    // trimming.
    if (compra.xNEmp.trimmed().isEmpty() && compra.xPed.trimmed().isEmpty() && compra.xCont.trimmed().isEmpty())
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("compra"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZB02"), QStringLiteral("xNEmp"), 1, 22, 0, compra.xNEmp,
                                 QStringLiteral("Nota de Empenho")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZB03"), QStringLiteral("xPed"), 1, 60, 0, compra.xPed,
                                 QStringLiteral("Pedido")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZB04"), QStringLiteral("xCont"), 1, 60, 0, compra.xCont,
                                 QStringLiteral("Contrato")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarCana()
{
    const Tcana& cana = FNFe.cana;
    // The group is opened by a non-blank harvest or reference, or by any daily supply or
    // deduction. Once it exists, the three quantity totals and the three values are passed as
    // mandatory.
    if (cana.safra.trimmed().isEmpty() && cana.ref.trimmed().isEmpty() && cana.fordia.Count() == 0
        && cana.deduc.Count() == 0)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("cana"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZC02"), QStringLiteral("safra"), 4, 9, 0, cana.safra,
                                 QStringLiteral("Identificação da safra")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZC03"), QStringLiteral("ref"), 4, 9, 0, cana.ref,
                                 QStringLiteral("Mês e ano de referência")));
    // The children follow the layout's order: safra, ref, each forDia, the quantity totals, each
    // deduc, then vFor, vTotDed and vLiqFor. More than 31 days or more than 10 deductions only
    // adds an alert, and all entries are written.
    if (cana.fordia.Count() > 31)
        RegistrarAlertaOcorrencias(QStringLiteral("ZC04"), QStringLiteral("forDia"), 31,
                                   QStringLiteral("Grupo de Fornecimento diário de cana"));
    for (int i = 0; i < cana.fordia.Count(); ++i) {
        TXmlElemento dia = CriarGrupo(QStringLiteral("forDia"));
        // The day number goes into the dia attribute, not into a child element. Its quantity uses
        // tcDe10.
        dia.DefinirAtributo(QStringLiteral("dia"), QString::number(cana.fordia[i].dia));
        dia.AdicionarFilho(EmitirDecimal(tcDe10, QStringLiteral("ZC06"), QStringLiteral("qtde"), 11, 21, 1,
                                         cana.fordia[i].qtde, QStringLiteral("Quantidade")));
        e.AdicionarFilho(dia);
    }
    e.AdicionarFilho(EmitirCampo(tcDe10, QStringLiteral("ZC07"), QStringLiteral("qTotMes"), 1, 21, 1, cana.qTotMes,
                                 QStringLiteral("Quantidade Total do Mês")));
    e.AdicionarFilho(EmitirCampo(tcDe10, QStringLiteral("ZC08"), QStringLiteral("qTotAnt"), 1, 21, 1, cana.qTotAnt,
                                 QStringLiteral("Quantidade Total Anterior")));
    e.AdicionarFilho(EmitirCampo(tcDe10, QStringLiteral("ZC09"), QStringLiteral("qTotGer"), 1, 21, 1, cana.qTotGer,
                                 QStringLiteral("Quantidade Total Geral")));
    if (cana.deduc.Count() > 10)
        RegistrarAlertaOcorrencias(QStringLiteral("ZC10"), QStringLiteral("deduc"), 10,
                                   QStringLiteral("Grupo de Deduções – Taxas e Contribuições"));
    for (int i = 0; i < cana.deduc.Count(); ++i) {
        TXmlElemento deduc = CriarGrupo(QStringLiteral("deduc"));
        deduc.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("ZC11"), QStringLiteral("xDed"), 1, 60, 1,
                                         cana.deduc[i].xDed, QStringLiteral("Descrição da Dedução")));
        // Deduction values use two decimals (tcDe2), as do the three closing values below.
        deduc.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("ZC12"), QStringLiteral("vDed"), 1, 15, 1,
                                           cana.deduc[i].vDed, QStringLiteral("Valor da Dedução")));
        e.AdicionarFilho(deduc);
    }
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("ZC13"), QStringLiteral("vFor"), 1, 15, 1, cana.vFor,
                                   QStringLiteral("Valor dos Fornecimentos")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("ZC14"), QStringLiteral("vTotDed"), 1, 15, 1,
                                   cana.vTotDed, QStringLiteral("Valor Total da Dedução")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("ZC15"), QStringLiteral("vLiqFor"), 1, 15, 1,
                                   cana.vLiqFor, QStringLiteral("Valor Líquido dos Fornecimentos")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec& resp = FNFe.infRespTec;
    // Unlike the other closing groups, this test uses the untrimmed CNPJ.
    if (resp.CNPJ.isEmpty())
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("infRespTec"));
    // Country 1058 with Obrigatorio set sends the CNPJ through EmitirCNPJ's mandatory,
    // fixed-length path, including its validity alert.
    e.AdicionarFilho(EmitirCNPJ(QStringLiteral("#82"), resp.CNPJ, true, 1058));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("#083"), QStringLiteral("xContato"), 2, 60, 1, resp.xContato,
                                 QStringLiteral("Nome da pessoa a ser contatada")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("#084"), QStringLiteral("email"), 6, 60, 1, resp.email,
                                 QStringLiteral("Endereço de E-mail")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("#085"), QStringLiteral("fone"), 7, 12, 1, resp.fone,
                                 QStringLiteral("Telefone")));
    // The secret code itself is never written: only its hash with this document's key.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        // idCSRT and hashCSRT are added only when the caller has set both IdCSRT and CSRT; if
        // either is missing, the group ends at fone. GerarXml sets FpChaveNFe before infNFe is
        // built, so within a generation the hash follows the current key.
        e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("#086"), QStringLiteral("idCSRT"), 2, 2, 1, IdCSRT,
                                     QStringLiteral("Identificador do código de segurança do responsável técnico")));
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("#087"), QStringLiteral("hashCSRT"), 28, 28, 1,
                                     CalcularHashCSRT(CSRT, FpChaveNFe),
                                     QStringLiteral("Hash do token do código de segurança do responsável técnico")));
    }
    return e;
}
