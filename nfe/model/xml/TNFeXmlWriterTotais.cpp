// Returned goods (impostoDevol), presumed credit of a product (gCred), the destination state's
// ICMS share of an item (ICMSUFDest) and the document's totals.

#include "nfe/model/TNFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;

namespace {

// A field of ICMSTot: written from layout `desde` on.
struct TCampoICMSTot
{
    // Element name written in the XML.
    TTextoFixo tag;
    // Identifier under which EmitirDecimal reports the field.
    TTextoFixo id;
    // Lowest infNFe.Versao at which GerarICMSTot writes the row.
    double desde;
    // Occurrence value passed to EmitirDecimal: 1 for the required totals and 0 for the optional
    // ones.
    int ocorrencias;
    TTextoFixo descricao;
    // Pointer to the TICMSTot member read through t.*(c.valor).
    Currency TICMSTot::* valor;
};

// Row order is output order, so a new total must be inserted at its layout position. For example,
// version 2 writes the 15 rows marked 0, version 3.1 adds the four rows marked 3.1 for 19, and
// version 4 writes all 29.
const TCampoICMSTot CamposICMSTot[] = {
    {u"vBC", u"W03", 0, 1, u"Valor da BC do ICMS", &TICMSTot::vBC},
    {u"vICMS", u"W04", 0, 1, u"Valor do ICMS", &TICMSTot::vICMS},
    {u"vICMSDeson", u"W04a", 3.1, 1, u"Valor do ICMS Desoneração", &TICMSTot::vICMSDeson},
    {u"vFCPUFDest", u"W04c", 3.1, 0, u"Valor do ICMS", &TICMSTot::vFCPUFDest},
    {u"vICMSUFDest", u"W04e", 3.1, 0, u"Valor do ICMS", &TICMSTot::vICMSUFDest},
    {u"vICMSUFRemet", u"W04g", 3.1, 0, u"Valor do ICMS", &TICMSTot::vICMSUFRemet},
    {u"vFCP", u"W04h", 4, 1, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)", &TICMSTot::vFCP},
    {u"vBCST", u"W05", 0, 1, u"Valor da BC do ICMS ST", &TICMSTot::vBCST},
    {u"vST", u"W06", 0, 1, u"Valor TOTAL Icms substituição Tributária", &TICMSTot::vST},
    {u"vFCPST", u"W06a", 4, 1, u"Valor do FCP retido por Substituição Tributária", &TICMSTot::vFCPST},
    {u"vFCPSTRet", u"W06b", 4, 1, u"Valor do FCP retido por Substituição Tributária", &TICMSTot::vFCPSTRet},
    {u"qBCMono", u"W06b1", 4, 0, u"Quantidade tributada", &TICMSTot::qBCMono},
    {u"vICMSMono", u"W06c", 4, 0, u"Valor do ICMS próprio", &TICMSTot::vICMSMono},
    {u"qBCMonoReten", u"W06c1", 4, 0, u"Quantidade tributada sujeita a retenção", &TICMSTot::qBCMonoReten},
    {u"vICMSMonoReten", u"W06d", 4, 0, u"Valor do ICMS com retenção", &TICMSTot::vICMSMonoReten},
    {u"qBCMonoRet", u"W06d1", 4, 0, u"Quantidade tributada retida anteriormente", &TICMSTot::qBCMonoRet},
    {u"vICMSMonoRet", u"W06e", 4, 0, u"Valor do ICMS retido anteriormente", &TICMSTot::vICMSMonoRet},
    {u"vProd", u"W07", 0, 1, u"Valor Total Bruto dos Produtos ou Serviços", &TICMSTot::vProd},
    {u"vFrete", u"W08", 0, 1, u"Valor Total do Frete", &TICMSTot::vFrete},
    {u"vSeg", u"W09", 0, 1, u"Valor Total do Seguro", &TICMSTot::vSeg},
    {u"vDesc", u"W10", 0, 1, u"Valor do desconto", &TICMSTot::vDesc},
    {u"vII", u"W11", 0, 1, u"Valor do Imposto de Importação", &TICMSTot::vII},
    {u"vIPI", u"W12", 0, 1, u"Valor do Imposto sobre Produtos Industrializados", &TICMSTot::vIPI},
    {u"vIPIDevol", u"W12a", 4, 1, u"Valor do IPI Devolvido", &TICMSTot::vIPIDevol},
    {u"vPIS", u"W13", 0, 1, u"Valor do PIS", &TICMSTot::vPIS},
    {u"vCOFINS", u"W14", 0, 1, u"Valor do COFINS", &TICMSTot::vCOFINS},
    {u"vOutro", u"W15", 0, 1, u"Outras Despesas Acessórias", &TICMSTot::vOutro},
    {u"vNF", u"W16", 0, 1, u"Valor Total do DF-e", &TICMSTot::vNF},
    {u"vTotTrib", u"W16a", 0, 0, u"Valor Aproximado Total de Tributos", &TICMSTot::vTotTrib},
};

} // namespace

// i indexes FNFe.Det. The IPI child group holds only vIPIDevol and is nested after pDevol.
TXmlElemento TNFeXmlWriter::GerarImpostoDevol(int i)
{
    const TDetCollectionItem& item = FNFe.Det[i];
    TXmlElemento e = CriarGrupo(QStringLiteral("impostoDevol"));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("U51"), QStringLiteral("pDevol"), 1, 5, 1, item.pDevol,
                                   QStringLiteral("Percentual da Mercadoria Devolvida")));
    TXmlElemento ipi = CriarGrupo(QStringLiteral("IPI"));
    ipi.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("U61"), QStringLiteral("vIPIDevol"), 1, 15, 1,
                                     item.vIPIDevol, QStringLiteral("Valor do IPI Devolvido")));
    e.AdicionarFilho(ipi);
    return e;
}

// Builds one gCred group per presumed-credit entry of item i, and an empty list for none. More
// than four entries are all written and raise one alert under I05g.
QList<TXmlElemento> TNFeXmlWriter::GerarGCred(int i)
{
    const TCredPresumidoCollection& lista = FNFe.Det[i].Prod.CredPresumido;
    QList<TXmlElemento> grupos;
    for (int c = 0; c < lista.Count(); ++c) {
        const TCredPresumidoCollectionItem& cred = lista[c];
        TXmlElemento e = CriarGrupo(QStringLiteral("gCred"));
        e.AdicionarFilho(
            EmitirCampo(tcStr, QStringLiteral("I05h"), QStringLiteral("cCredPresumido"), 8, 10, 1, cred.cCredPresumido,
                        QStringLiteral("Código de Benefício Fiscal de Crédito Presumido na UF aplicado ao item")));
        // FormatoValor4ou2 sets the format, and FpUsar_tcDe4 sets the upper size bound: 7 when the
        // flag is set, 5 otherwise.
        e.AdicionarFilho(EmitirCampo(FormatoValor4ou2, QStringLiteral("I05i"), QStringLiteral("pCredPresumido"), 1,
                                     FpUsar_tcDe4 ? 7 : 5, 1, cred.pCredPresumido,
                                     QStringLiteral("Percentual do Crédito Presumido")));
        e.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("I05j"), QStringLiteral("vCredPresumido"), 1, 15, 1,
                                     cred.vCredPresumido, QStringLiteral("Valor do Crédito Presumido")));
        grupos.append(e);
    }
    if (lista.Count() > 4)
        RegistrarAlertaOcorrencias(QStringLiteral("I05g"), QStringLiteral("gCred"), 4,
                                   QStringLiteral("Quantidade de Documento Fiscal"));
    return grupos;
}

TXmlElemento TNFeXmlWriter::GerarICMSUFDest(int i)
{
    const TICMSUFDest& d = FNFe.Det[i].Imposto.ICMSUFDest;
    // maxTaxa is shared by pFCPUFDest, pICMSUFDest and pICMSInterPart, so the three rates always
    // use the same bound.
    const int maxTaxa = FpUsar_tcDe4 ? 7 : 5;
    TXmlElemento e = CriarGrupo(QStringLiteral("ICMSUFDest"));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("NA03"), QStringLiteral("vBCUFDest"), 1, 15, 1,
                                   d.vBCUFDest, QStringLiteral("Valor da BC do ICMS na UF do destinatário")));
    // vBCFCPUFDest exists only from layout 4 on; earlier versions go straight from vBCUFDest to
    // pFCPUFDest.
    if (FNFe.infNFe.Versao >= 4)
        e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("NA04"), QStringLiteral("vBCFCPUFDest"), 1, 15, 1,
                                       d.vBCFCPUFDest,
                                       QStringLiteral("Valor da BC do ICMS na UF do destinatário")));
    e.AdicionarFilho(EmitirDecimal(FormatoValor4ou2, QStringLiteral("NA05"), QStringLiteral("pFCPUFDest"), 1, maxTaxa, 1,
                                   d.pFCPUFDest,
                                   QStringLiteral("Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza")));
    e.AdicionarFilho(EmitirDecimal(FormatoValor4ou2, QStringLiteral("NA07"), QStringLiteral("pICMSUFDest"), 1, maxTaxa,
                                   1, d.pICMSUFDest, QStringLiteral("Alíquota interna da UF do destinatário")));
    // The interstate rate is one of the layout's fixed two-decimal values at every version.
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("NA09"), QStringLiteral("pICMSInter"), 1, 5, 1,
                                   d.pICMSInter, QStringLiteral("Alíquota interestadual das UF envolvidas")));
    e.AdicionarFilho(EmitirDecimal(FormatoValor4ou2, QStringLiteral("NA11"), QStringLiteral("pICMSInterPart"), 1,
                                   maxTaxa, 1, d.pICMSInterPart,
                                   QStringLiteral("Percentual provisório de partilha entre os Estados")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("NA13"), QStringLiteral("vFCPUFDest"), 1, 15, 1,
                                   d.vFCPUFDest,
                                   QStringLiteral("Valor do ICMS realtivo ao Fundo de Combate à Pobreza")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("NA15"), QStringLiteral("vICMSUFDest"), 1, 15, 1,
                                   d.vICMSUFDest,
                                   QStringLiteral("Valor do ICMS de partilha para a UF do destinatário")));
    e.AdicionarFilho(EmitirDecimal(tcDe2, QStringLiteral("NA17"), QStringLiteral("vICMSUFRemet"), 1, 15, 1,
                                   d.vICMSUFRemet,
                                   QStringLiteral("Valor do ICMS de partilha para a UF do remetente")));
    return e;
}

// The groups are appended in this fixed order, ending with vNFTot. GerarISSQNtot and GerarRetTrib
// return an empty element when none of their values is positive.
TXmlElemento TNFeXmlWriter::GerarTotal()
{
    TXmlElemento e = CriarGrupo(QStringLiteral("total"));
    e.AdicionarFilho(GerarICMSTot());
    e.AdicionarFilho(GerarISSQNtot());
    e.AdicionarFilho(GerarRetTrib());
    e.AdicionarFilho(GerarISTot());
    e.AdicionarFilho(GerarIBSCBSTot());
    e.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("W60"), QStringLiteral("vNFTot"), 1, 15, 0, FNFe.Total.vNFTot,
                                 QStringLiteral("Valor Total da NF considerando os impostos por fora IBS, CBS e IS")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarICMSTot()
{
    const TICMSTot& t = FNFe.Total.ICMSTot;
    const double versao = FNFe.infNFe.Versao;
    TXmlElemento e = CriarGrupo(QStringLiteral("ICMSTot"));
    // Each row is emitted as a two-decimal value with bounds 1 to 15 when the version reaches its
    // desde.
    for (const TCampoICMSTot& c : CamposICMSTot) {
        if (versao >= c.desde)
            e.AdicionarFilho(EmitirDecimal(tcDe2, Literal(c.id), Literal(c.tag), 1, 15,
                                           c.ocorrencias, t.*(c.valor), Literal(c.descricao)));
    }
    return e;
}

TXmlElemento TNFeXmlWriter::GerarISSQNtot()
{
    const TISSQNtot& t = FNFe.Total.ISSQNtot;
    // The group is omitted only when Positivo is false for all five base values. For example, a
    // document with only vDeducao filled gets no ISSQNtot, even at 3.1.
    if (!Positivo(t.vServ) && !Positivo(t.vBC) && !Positivo(t.vISS) && !Positivo(t.vPIS) && !Positivo(t.vCOFINS))
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("ISSQNtot"));
    // Every value in this group goes through the same call: tcDe2, bounds 1 to 15 and occurrence
    // 0.
    const auto valor = [this, &e](TTextoFixo id, TTextoFixo tag, Currency v, TTextoFixo descricao) {
        e.AdicionarFilho(EmitirDecimal(tcDe2, Literal(id), Literal(tag), 1, 15, 0, v,
                                       Literal(descricao)));
    };
    valor(u"W18", u"vServ", t.vServ,
          u"Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do Serviço");
    valor(u"W19", u"vBC", t.vBC, u"Valor da BC do ICMS");
    valor(u"W20", u"vISS", t.vISS, u"Valor do Imposto sobre Serviço");
    valor(u"W21", u"vPIS", t.vPIS, u"Valor do PIS");
    valor(u"W22", u"vCOFINS", t.vCOFINS, u"Valor do COFINS");
    // dCompet and the fields W22b to W22g are written only from 3.1 on, and dCompet passes
    // occurrence 1.
    if (FNFe.infNFe.Versao >= 3.1) {
        e.AdicionarFilho(EmitirCampo(tcDat, QStringLiteral("W22a"), QStringLiteral("dCompet"), 10, 10, 1,
                                     Valor(t.dCompet), QStringLiteral("Data da Prestação do Serviço")));
        valor(u"W22b", u"vDeducao", t.vDeducao, u"Valor da Dedução");
        valor(u"W22c", u"vOutro", t.vOutro, u"Valor Outras Deduções");
        valor(u"W22d", u"vDescIncond", t.vDescIncond, u"Valor Desconto Incondicionado");
        valor(u"W22e", u"vDescCond", t.vDescCond, u"Valor Desconto Condicionado");
        valor(u"W22f", u"vISSRet", t.vISSRet, u"Valor Retenção ISS");
        // cRegTrib is written only when a regime is set; RTISSNenhum leaves the element out.
        if (t.cRegTrib != TRegTribISSQN::RTISSNenhum)
            e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("W22g"), QStringLiteral("cRegTrib"), 1, 1, 0,
                                         RegTribISSQNToStr(t.cRegTrib),
                                         QStringLiteral("Código do Regime Especial de Tributação")));
    }
    return e;
}

TXmlElemento TNFeXmlWriter::GerarRetTrib()
{
    const TretTrib& t = FNFe.Total.retTrib;
    // The local table copies the seven retTrib values so that the positivity test and the emission
    // walk the same rows.
    const struct
    {
        TTextoFixo tag;
        TTextoFixo id;
        Currency valor;
        TTextoFixo descricao;
    } campos[] = {
        {u"vRetPIS", u"W24", t.vRetPIS, u"Valor Retido do PIS"},
        {u"vRetCOFINS", u"W25", t.vRetCOFINS, u"Valor Retido do COFINS"},
        {u"vRetCSLL", u"W26", t.vRetCSLL, u"Valor Retido da CONTRIBUIÇÃO SOCIAL SOBRE O LUCRO LÍQUIDO"},
        {u"vBCIRRF", u"W27", t.vBCIRRF, u"Base de Cálculo do IRRF"},
        {u"vIRRF", u"W28", t.vIRRF, u"Valor do Imposto de Renda Retido na Fonte"},
        {u"vBCRetPrev", u"W29", t.vBCRetPrev, u"Base de Cálculo da Retenção da Previdência Social"},
        {u"vRetPrev", u"W30", t.vRetPrev, u"Valor da Retenção da Previdência Social"},
    };
    // A single positive value is enough to write the group. Once it is written, all seven fields
    // are passed to EmitirDecimal, zeros included.
    bool algum = false;
    for (const auto& c : campos)
        algum = algum || Positivo(c.valor);
    if (!algum)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("retTrib"));
    for (const auto& c : campos)
        e.AdicionarFilho(EmitirDecimal(tcDe2, Literal(c.id), Literal(c.tag), 1, 15, 0,
                                       c.valor, Literal(c.descricao)));
    return e;
}
