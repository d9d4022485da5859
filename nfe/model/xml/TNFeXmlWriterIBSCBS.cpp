// The tax-reform groups: the item's IBS/CBS group with its nested groups, the item's selective
// tax (IS), the referenced document of an item, and the totals IBSCBSTot and ISTot. Every
// amount and rate of these groups is a Double of the model; rates are tcDe4 and amounts tcDe2
// at every layout version.

#include <QDate>

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/GrupoIBSCBS.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNFeXmlWriterGrupos.h"

using namespace nfe_xml;
using enum TFisTipoCampo;

namespace {

// Shared description texts, passed with the CST and class-code fields of both the item's IBSCBS
// group and its gTribRegular group, so each field reuses one QString built once.
const QString DescricaoCST = QStringLiteral("Código da situação tributária ");
const QString DescricaoClasse = QStringLiteral("Código de Classificação Tributária do IBS e CBS");

// Field writers of these groups: a rate (tcDe4, 1-7) or an amount (tcDe2, 1-15).
class TEscritorIBSCBS
{
public:
    // Keeps a reference to the writer and owns nothing. Every instance below is a local inside a
    // writer method, so the writer outlives it.
    explicit TEscritorIBSCBS(TNFeXmlWriter& writer) : w(writer) {}

    // Each TTextoFixo becomes a QString through Literal, which points at the literal instead of
    // copying it. The emitted element is appended to the group at once, so the call order of these
    // helpers is the child order in the XML.
    void Taxa(TXmlElemento& grupo, TTextoFixo id, TTextoFixo tag, double valor, TTextoFixo descricao)
    {
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe4, Literal(id), Literal(tag), 1, 7, 1, valor,
                                             Literal(descricao)));
    }
    // Uses the same tcDe4 format as Taxa, but allows up to 15 digits and passes 0 where Taxa and
    // Valor pass 1. Only the quantity fields of gMonoPadrao, gMonoReten and gMonoRet use it.
    void Quantidade(TXmlElemento& grupo, TTextoFixo id, TTextoFixo tag, double valor,
                    TTextoFixo descricao)
    {
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe4, Literal(id), Literal(tag), 1, 15, 0, valor,
                                             Literal(descricao)));
    }
    // Inside this class the name Valor resolves to this member and hides nfe_xml::Valor. Code here
    // that wants a QVariant from that helper must qualify it. The default size of 15 is overridden
    // only by EstornoCredito.
    void Valor(TXmlElemento& grupo, TTextoFixo id, TTextoFixo tag, double valor, TTextoFixo descricao,
               int max = 15)
    {
        grupo.AdicionarFilho(w.EmitirDecimal(tcDe2, Literal(id), Literal(tag), 1, max, 1, valor,
                                             Literal(descricao)));
    }
    // Returns an empty group element. The caller fills it and must attach it to its parent with
    // AdicionarFilho; a group that is never attached does not reach the XML.
    [[nodiscard]] TXmlElemento Grupo(TTextoFixo nome) { return w.CriarGrupo(Literal(nome)); }

    // The month of an assessment period, "yyyy-mm", from the date's year and month.
    void Competencia(TXmlElemento& grupo, TTextoFixo id, TDateTime data)
    {
        // The time of day is dropped. Only the year and month of the date are used.
        const QDate dia = data.date();
        // The year is zero-padded to 4 digits and the month to 2, so month 3 becomes "03". With a
        // four-digit year the text is always 7 characters, which matches the 7-7 size passed
        // below.
        const QString mes = QStringLiteral("%1-%2").arg(dia.year(), 4, 10, QLatin1Char('0')).arg(dia.month(), 2, 10,
                                                                                              QLatin1Char('0'));
        // The tag is always competApur. Only the id differs between the callers, UB112 for
        // gAjusteCompet and UB132 for gCredPresIBSZFM.
        grupo.AdicionarFilho(w.EmitirCampo(tcStr, Literal(id), QStringLiteral("competApur"), 7, 7, 1, mes));
    }

    // gIBSUF, gIBSMun or gCBS: the rate, the deferral, the returned tax, the rate reduction (always
    // for a government purchase) and the amount.
    TXmlElemento Esfera(TTextoFixo nome, TTextoFixo idTaxa, TTextoFixo tagTaxa, double taxa,
                        TTextoFixo descricaoTaxa, const TgDif& dif, const TgDevTrib& dev, const TgRed& red,
                        TTextoFixo idValor, TTextoFixo tagValor, double valor,
                        TTextoFixo descricaoValor, bool compraGov)
    {
        // The three spheres share one child order: rate, the optional gDif, gDevTrib and gRed
        // groups, then the amount.
        TXmlElemento e = Grupo(nome);
        Taxa(e, idTaxa, tagTaxa, taxa, descricaoTaxa);
        // The deferral group depends only on the percentage. A positive vDif with pDif at zero is
        // not written.
        if (dif.pDif > 0) {
            TXmlElemento g = Grupo(u"gDif");
            Taxa(g, u"UB22", u"pDif", dif.pDif, u"Percentual do diferimento");
            Valor(g, u"UB23", u"vDif", dif.vDif, u"Valor do Diferimento");
            e.AdicionarFilho(g);
        }
        // The returned-tax group is written only for a positive vDevTrib.
        if (dev.vDevTrib > 0) {
            TXmlElemento g = Grupo(u"gDevTrib");
            Valor(g, u"UB25", u"vDevTrib", dev.vDevTrib, u"Valor do tributo devolvido");
            e.AdicionarFilho(g);
        }
        // For a government purchase the group opens even when both rates are zero, and both are
        // passed to Taxa as they are.
        if (red.pRedAliq > 0 || red.pAliqEfet > 0 || compraGov) {
            TXmlElemento g = Grupo(u"gRed");
            Taxa(g, u"UB27", u"pRedAliq", red.pRedAliq, u"Percentual da redução de alíquota");
            Taxa(g, u"UB28", u"pAliqEfet", red.pAliqEfet,
                 u"Aliquota Efetiva do IBS de competência das UF que será aplicada a Base de Cálculo");
            e.AdicionarFilho(g);
        }
        // The sphere's amount is always written last, whether or not any nested group opened
        // before it.
        Valor(e, idValor, tagValor, valor, descricaoValor);
        return e;
    }

    // Used both for an item and for the totals, with the same ids and sizes in each place.
    TXmlElemento EstornoCredito(const TgEstornoCred& estorno)
    {
        TXmlElemento e = Grupo(u"gEstornoCred");
        // The IBS amount keeps the size 1-7 of its layout row.
        Valor(e, u"#1", u"vIBSEstCred", estorno.vIBSEstCred, u"Valor do IBS a ser estornado", 7);
        Valor(e, u"#1", u"vCBSEstCred", estorno.vCBSEstCred, u"Valor do CBS a ser estornado");
        return e;
    }

    // Writes the rate and then only one of the two amounts. A positive vCredPresCondSus wins: with
    // 10 in vCredPresCondSus and 5 in vCredPres, only vCredPresCondSus (10) is written and the 5
    // is left out.
    TXmlElemento CreditoPresumido(TTextoFixo nome, const TgIBSCBSCredPres& cred)
    {
        TXmlElemento e = Grupo(nome);
        Taxa(e, u"UB57", u"pCredPres", cred.pCredPres, u"Percentual do Crédito Presumido");
        if (cred.vCredPresCondSus > 0)
            Valor(e, u"UB59", u"vCredPresCondSus", cred.vCredPresCondSus,
                  u"Valor do Crédito Presumido em condição suspensiva.");
        else
            Valor(e, u"UB58", u"vCredPres", cred.vCredPres, u"Valor do Crédito Presumido");
        return e;
    }

private:
    // Non-owning. All field emission goes through this writer's EmitirDecimal and CriarGrupo.
    TNFeXmlWriter& w;
};

// A free function rather than a member of the escritor, because it also needs EmitirCampo for the
// string fields and EhCompraGovernamental. It asks for the government-purchase flag once and
// passes it to all three Esfera calls.
TXmlElemento GerarGIBSCBS(TNFeXmlWriter& w, TEscritorIBSCBS& c, const TgIBSCBS& g)
{
    const bool compraGov = w.EhCompraGovernamental();
    TXmlElemento e = c.Grupo(u"gIBSCBS");
    // The fixed child order is vBC, gIBSUF, gIBSMun, vIBS, then gCBS. vIBS sits between the IBS
    // spheres and the CBS sphere.
    c.Valor(e, u"UB16", u"vBC", g.vBC, u"Valor da BC do ICMS");
    e.AdicionarFilho(c.Esfera(u"gIBSUF", u"UB18", u"pIBSUF", g.gIBSUF.pIBSUF, u"Alíquota do IBS de competência das UF",
                              g.gIBSUF.gDif, g.gIBSUF.gDevTrib, g.gIBSUF.gRed, u"UB35", u"vIBSUF", g.gIBSUF.vIBSUF,
                              u"Valor do IBS de competência da UF", compraGov));
    e.AdicionarFilho(c.Esfera(u"gIBSMun", u"UB18", u"pIBSMun", g.gIBSMun.pIBSMun,
                              u"Alíquota do IBS de competência do Município", g.gIBSMun.gDif, g.gIBSMun.gDevTrib,
                              g.gIBSMun.gRed, u"UB35", u"vIBSMun", g.gIBSMun.vIBSMun,
                              u"Valor do IBS de competência da UF", compraGov));
    c.Valor(e, u"UB35", u"vIBS", g.vIBS, u"Valor da IBS");
    e.AdicionarFilho(c.Esfera(u"gCBS", u"UB61", u"pCBS", g.gCBS.pCBS, u"Alíquota da CBS", g.gCBS.gDif,
                              g.gCBS.gDevTrib, g.gCBS.gRed, u"UB83", u"vCBS", g.gCBS.vCBS, u"Valor da CBS",
                              compraGov));
    const TgTribRegular& r = g.gTribRegular;
    // Only the CSTReg code decides whether this group is written. The rates and amounts are
    // written as stored, zeros included, once the code is set.
    if (r.CSTReg != TCSTIBSCBS::cstNenhum) {
        TXmlElemento reg = c.Grupo(u"gTribRegular");
        reg.AdicionarFilho(w.EmitirCampo(tcStr, QStringLiteral("#56"), QStringLiteral("CSTReg"), 3, 3, 1,
                                         CSTIBSCBSToStr(r.CSTReg), DescricaoCST));
        reg.AdicionarFilho(w.EmitirCampo(tcStr, QStringLiteral("#57"), QStringLiteral("cClassTribReg"), 6, 6, 1,
                                         r.cClassTribReg, DescricaoClasse));
        c.Taxa(reg, u"#58", u"pAliqEfetRegIBSUF", r.pAliqEfetRegIBSUF, u"Valor da alíquota");
        c.Valor(reg, u"#59", u"vTribRegIBSUF", r.vTribRegIBSUF, u"Valor do Tributo");
        c.Taxa(reg, u"#60", u"pAliqEfetRegIBSMun", r.pAliqEfetRegIBSMun, u"Valor da alíquota");
        c.Valor(reg, u"#61", u"vTribRegIBSMun", r.vTribRegIBSMun, u"Valor do Tributo");
        c.Taxa(reg, u"#62", u"pAliqEfetRegCBS", r.pAliqEfetRegCBS, u"Valor da alíquota");
        c.Valor(reg, u"#63", u"vTribRegCBS", r.vTribRegCBS, u"Valor do Tributo");
        e.AdicionarFilho(reg);
    }
    // The model's gTribCompraGov values are ignored unless the note's gCompraGov makes this a
    // government purchase. When it does, all six fields are written.
    if (compraGov) {
        const TgTribCompraGov& gov = g.gTribCompraGov;
        TXmlElemento compra = c.Grupo(u"gTribCompraGov");
        c.Taxa(compra, u"#1", u"pAliqIBSUF", gov.pAliqIBSUF, u"Aliquota do IBS UF");
        c.Valor(compra, u"#1", u"vTribIBSUF", gov.vTribIBSUF, u"Valor da Tributação do IBS UF");
        c.Taxa(compra, u"#1", u"pAliqIBSMun", gov.pAliqIBSMun, u"Aliquota do IBS Municipal");
        c.Valor(compra, u"#1", u"vTribIBSMun", gov.vTribIBSMun, u"Valor da Tributação do IBS Municipal");
        c.Taxa(compra, u"#1", u"pAliqCBS", gov.pAliqCBS, u"Aliquota do CBS");
        c.Valor(compra, u"#1", u"vTribCBS", gov.vTribCBS, u"Valor da Tributação do CBS");
        e.AdicionarFilho(compra);
    }
    return e;
}

// None of the four subgroups below is mandatory, but both item totals at the end are always
// written. So the returned group always has at least those two children.
TXmlElemento GerarGIBSCBSMono(TEscritorIBSCBS& c, const TgIBSCBSMono& m)
{
    TXmlElemento e = c.Grupo(u"gIBSCBSMono");
    // A taxed quantity alone never opens its group.
    const TgMonoPadrao& padrao = m.gMonoPadrao;
    if (padrao.adRemIBS > 0 || padrao.adRemCBS > 0 || padrao.vIBSMono > 0 || padrao.vCBSMono > 0) {
        TXmlElemento g = c.Grupo(u"gMonoPadrao");
        c.Quantidade(g, u"UB85", u"qBCMono", padrao.qBCMono, u"Quantidade tributada");
        c.Taxa(g, u"UB86", u"adRemIBS", padrao.adRemIBS, u"Alíquota ad rem do IBS");
        c.Taxa(g, u"UB87", u"adRemCBS", padrao.adRemCBS, u"Alíqutoa ad rem da CBS");
        c.Valor(g, u"UB88", u"vIBSMono", padrao.vIBSMono, u"Valor do IBS monofásico");
        c.Valor(g, u"UB89", u"vCBSMono", padrao.vCBSMono, u"Valor da CBS monofásica");
        e.AdicionarFilho(g);
    }
    const TgMonoReten& reten = m.gMonoReten;
    // As with gMonoPadrao, a positive qBCMonoReten alone does not open this group. One of its
    // rates or amounts must be above zero.
    if (reten.adRemIBSReten > 0 || reten.vIBSMonoReten > 0 || reten.adRemCBSReten > 0 || reten.vCBSMonoReten > 0) {
        TXmlElemento g = c.Grupo(u"gMonoReten");
        c.Quantidade(g, u"UB91", u"qBCMonoReten", reten.qBCMonoReten, u"Quantidade tributada sujeita a retenção");
        c.Taxa(g, u"UB92", u"adRemIBSReten", reten.adRemIBSReten, u"Alíquota ad rem do imposto sujeito a retenção");
        c.Valor(g, u"UB93", u"vIBSMonoReten", reten.vIBSMonoReten, u"Valor do IBS monofásico sujeito a retenção");
        c.Taxa(g, u"UB92", u"adRemCBSReten", reten.adRemCBSReten, u"Alíquota ad rem do imposto sujeito a retenção");
        c.Valor(g, u"UB93", u"vCBSMonoReten", reten.vCBSMonoReten, u"Valor do IBS monofásico sujeito a retenção");
        e.AdicionarFilho(g);
    }
    const TgMonoRet& ret = m.gMonoRet;
    // Same rule for the previously retained amounts: the quantity qBCMonoRet is not among the
    // tests.
    if (ret.adRemIBSRet > 0 || ret.vIBSMonoRet > 0 || ret.adRemCBSRet > 0 || ret.vCBSMonoRet > 0) {
        TXmlElemento g = c.Grupo(u"gMonoRet");
        c.Quantidade(g, u"UB91", u"qBCMonoRet", ret.qBCMonoRet, u"Quantidade tributada sujeita a retenção");
        c.Taxa(g, u"UB92", u"adRemIBSRet", ret.adRemIBSRet, u"Alíquota ad rem do imposto sujeito a retenção");
        c.Valor(g, u"UB93", u"vIBSMonoRet", ret.vIBSMonoRet, u"Valor do IBS monofásico sujeito a retenção");
        c.Taxa(g, u"UB92", u"adRemCBSRet", ret.adRemCBSRet, u"Alíquota ad rem do imposto sujeito a retenção");
        c.Valor(g, u"UB93", u"vCBSMonoRet", ret.vCBSMonoRet, u"Valor do IBS monofásico sujeito a retenção");
        e.AdicionarFilho(g);
    }
    const TgMonoDif& dif = m.gMonoDif;
    // The deferral subgroup has no quantity field. It opens on any positive percentage or deferred
    // amount of either tax.
    if (dif.pDifIBS > 0 || dif.vIBSMonoDif > 0 || dif.pDifCBS > 0 || dif.vCBSMonoDif > 0) {
        TXmlElemento g = c.Grupo(u"gMonoDif");
        c.Taxa(g, u"UB100", u"pDifIBS", dif.pDifIBS, u"Percentual do diferimento do imposto monofásico");
        c.Valor(g, u"UB101", u"vIBSMonoDif", dif.vIBSMonoDif, u"Valor do IBS mono diferido.");
        c.Taxa(g, u"UB102", u"pDifCBS", dif.pDifCBS, u"Percentual do diferimento do imposto monofásico");
        c.Valor(g, u"UB103", u"vCBSMonoDif", dif.vCBSMonoDif, u"Valor do CBS Mono diferido.");
        e.AdicionarFilho(g);
    }
    c.Valor(e, u"UB104", u"vTotIBSMonoItem", m.vTotIBSMonoItem, u"Total de IBS Monofásico.");
    c.Valor(e, u"UB105", u"vTotCBSMonoItem", m.vTotCBSMonoItem, u"Total da CBS Monofásica");
    return e;
}

} // namespace

// Both the entity type and the operation type must be set. If either one is still at its Nenhum
// value, the note is not treated as a government purchase.
bool TNFeXmlWriter::EhCompraGovernamental() const
{
    const TgCompraGov& compra = FNFe.Ide.gCompraGov;
    return compra.tpEnteGov != TtpEnteGov::tcgNenhum && compra.tpOperGov != TtpOperGov::togNenhum;
}

TXmlElemento TNFeXmlWriter::GerarIBSCBS(const TIBSCBS& t)
{
    // Without a CST or a class code the item gets an empty element, and the totals flag below
    // stays as it was.
    if (t.CST == TCSTIBSCBS::cstNenhum || t.cClassTrib.isEmpty())
        return {};
    // This flag is set before any field is emitted and is never cleared here. Once any item writes
    // IBSCBS, GerarIBSCBSTot will write the totals, so items must be generated before the totals.
    FpGerarGrupoIBSCBSTot = true;
    TEscritorIBSCBS c(*this);
    // Gates three things below: gTransfCred, gAjusteCompet, and the stock-loss case of the credit
    // reversal.
    const bool modelo55 = FNFe.Ide.modelo == 55;
    TXmlElemento e = CriarGrupo(QStringLiteral("IBSCBS"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("UB12"), QStringLiteral("CST"), 3, 3, 1,
                                 CSTIBSCBSToStr(t.CST), DescricaoCST));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("UB13"), QStringLiteral("cClassTrib"), 6, 6, 1, t.cClassTrib,
                                 DescricaoClasse));
    // Only tieSim yields "1". Any other indicator passes an empty QString, with 0 where the
    // mandatory fields pass 1.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("#3"), QStringLiteral("indDoacao"), 1, 1, 0,
                                 t.indDoacao == TIndicadorEx::tieSim ? QStringLiteral("1") : QString(),
                                 QStringLiteral("Informar quando doação")));
    // Whether gIBSCBS is written depends on both the CST and the note model, through
    // CSTIBSCBSTemGrupo.
    if (CSTIBSCBSTemGrupo(t.CST, FNFe.Ide.modelo))
        e.AdicionarFilho(GerarGIBSCBS(*this, c, t.gIBSCBS));
    // At most one of these three groups is added per item, chosen by the CST. The monophasic group
    // for cst620 does not depend on the model; the other two also need model 55.
    switch (t.CST) {
    case TCSTIBSCBS::cst620:
        e.AdicionarFilho(GerarGIBSCBSMono(c, t.gIBSCBSMono));
        break;
    case TCSTIBSCBS::cst800:
        if (modelo55) {
            TXmlElemento g = c.Grupo(u"gTransfCred");
            c.Valor(g, u"UB85", u"vIBS", t.gTransfCred.vIBS, u"Valor da IBS");
            c.Valor(g, u"UB86", u"vCBS", t.gTransfCred.vCBS, u"Valor da CBS");
            e.AdicionarFilho(g);
        }
        break;
    case TCSTIBSCBS::cst811:
        if (modelo55) {
            TXmlElemento g = c.Grupo(u"gAjusteCompet");
            c.Competencia(g, u"UB112", t.gAjusteCompet.competApur);
            c.Valor(g, u"UB113", u"vIBS", t.gAjusteCompet.vIBS, u"Valor da IBS");
            c.Valor(g, u"UB114", u"vCBS", t.gAjusteCompet.vCBS, u"Valor da CBS");
            e.AdicionarFilho(g);
        }
        break;
    default:
        break;
    }

    const TgEstornoCred& estorno = t.gEstornoCred;
    // The reversal group opens on a positive amount. For model 55 it also opens when the note's
    // debit type is tdPerdaEmEstoque, even with both amounts at zero.
    if (estorno.vIBSEstCred > 0 || estorno.vCBSEstCred > 0
        || (modelo55 && FNFe.Ide.tpNFDebito == TtpNFDebito::tdPerdaEmEstoque))
        e.AdicionarFilho(c.EstornoCredito(estorno));

    const TgCredPresOper& oper = t.gCredPresOper;
    const TCredPresIBSZFM& zfm = t.gCredPresIBSZFM;
    // The operation credit and the ZFM credit exclude each other. When both codes are set, only
    // gCredPresOper is written.
    if (oper.cCredPres != TcCredPres::cpNenhum) {
        TXmlElemento g = c.Grupo(u"gCredPresOper");
        c.Valor(g, u"#1", u"vBCCredPres", oper.vBCCredPres,
                u"Valor da Base de Cálculo do Crédito Presumido da Operação ");
        g.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("#1"), QStringLiteral("cCredPres"), 2, 2, 1,
                                     cCredPresToStr(oper.cCredPres), QStringLiteral("Valor do CBS a ser estornado")));
        // Each tax's subgroup is written only for a positive rate. CreditoPresumido then picks
        // which of its amounts goes out.
        if (oper.gIBSCredPres.pCredPres > 0)
            g.AdicionarFilho(c.CreditoPresumido(u"gIBSCredPres", oper.gIBSCredPres));
        if (oper.gCBSCredPres.pCredPres > 0)
            g.AdicionarFilho(c.CreditoPresumido(u"gCBSCredPres", oper.gCBSCredPres));
        e.AdicionarFilho(g);
    } else if (zfm.tpCredPresIBSZFM != TTpCredPresIBSZFM::tcpNenhum) {
        TXmlElemento g = c.Grupo(u"gCredPresIBSZFM");
        c.Competencia(g, u"UB132", zfm.competApur);
        g.AdicionarFilho(EmitirCampo(
            tcStr, QStringLiteral("UB133"), QStringLiteral("tpCredPresIBSZFM"), 1, 15, 1,
            TpCredPresIBSZFMToStr(zfm.tpCredPresIBSZFM),
            QStringLiteral("Classificação de acordo com o art. 450, § 1º, da LC 214/25 para o cálculo do crédito "
                           "presumido na ZFM")));
        c.Valor(g, u"UB134", u"vCredPresIBSZFM", zfm.vCredPresIBSZFM,
                u"Valor do crédito presumido calculado sobre o saldo devedor apurado");
        e.AdicionarFilho(g);
    }
    return e;
}

TXmlElemento TNFeXmlWriter::GerarIS(const TgIS& is)
{
    // Mirrors GerarIBSCBS: without a CST or a class code there is no IS group, and
    // FpGerarGrupoISTot is not set by this item.
    if (is.CSTIS == TCSTIS::cstisNenhum || is.cClassTribIS.isEmpty())
        return {};
    FpGerarGrupoISTot = true;
    TXmlElemento e = CriarGrupo(QStringLiteral("IS"));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("UB02"), QStringLiteral("CSTIS"), 3, 3, 1,
                                 CSTISToStr(is.CSTIS),
                                 QStringLiteral("Código da situação tributária do Imposto Seletivo")));
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("UB03"), QStringLiteral("cClassTribIS"), 6, 6, 1,
                                 is.cClassTribIS,
                                 QStringLiteral("Código de classificação tributária do Imposto Seletivo")));
    // A unit made only of spaces does not count. A positive qTrib alone does, and uTrib is then
    // written as stored even if it is blank.
    const bool unidade = !is.uTrib.trimmed().isEmpty() || is.qTrib > 0;
    // With no unit and no positive base, rate, specific rate or amount, the group holds only CSTIS
    // and cClassTribIS.
    if (!unidade && is.vBCIS <= 0 && is.pIS <= 0 && is.pISEspec <= 0 && is.vIS <= 0)
        return e;
    e.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("UB05"), QStringLiteral("vBCIS"), 1, 15, 1, is.vBCIS,
                                 QStringLiteral("Valor da base de cálculo do Imposto Seletivo")));
    e.AdicionarFilho(EmitirCampo(tcDe4, QStringLiteral("UB06"), QStringLiteral("pIS"), 1, 7, 1, is.pIS,
                                 QStringLiteral("Alíquota do Imposto Seletivo (percentual)")));
    e.AdicionarFilho(EmitirCampo(tcDe4, QStringLiteral("UB07"), QStringLiteral("pISEspec"), 1, 7, 0, is.pISEspec,
                                 QStringLiteral("Alíquota do Imposto Seletivo (por valor)")));
    // The unit and the quantity are written together or not at all, between pISEspec and vIS.
    if (unidade) {
        e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("UB09"), QStringLiteral("uTrib"), 1, 6, 1, is.uTrib,
                                     QStringLiteral("Unidade de medida do Imposto Seletivo")));
        e.AdicionarFilho(EmitirCampo(tcDe4, QStringLiteral("UB10"), QStringLiteral("qTrib"), 1, 15, 1, is.qTrib,
                                     QStringLiteral("Quantidade na unidade do Imposto Seletivo")));
    }
    e.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("UB11"), QStringLiteral("vIS"), 1, 15, 1, is.vIS,
                                 QStringLiteral("Valor do Imposto Seletivo")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarDFeReferenciado(const TDFeReferenciado& ref)
{
    // A key of spaces counts as empty, and then no group is written.
    if (ref.chaveAcesso.trimmed().isEmpty())
        return {};
    const QString descricao = QStringLiteral("Chave de acesso do DF-e referenciado");
    TXmlElemento e = CriarGrupo(QStringLiteral("DFeReferenciado"));
    // The key is emitted as stored. Trimming is used only for the emptiness test above.
    e.AdicionarFilho(EmitirCampo(tcStr, QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), 44, 44, 1,
                                 ref.chaveAcesso, descricao));
    // An invalid key still yields the group. The check only records an alert against VB02, and
    // generation goes on.
    if (!ValidarChaveAcesso(ref.chaveAcesso))
        RegistrarAlerta(QStringLiteral("VB02"), QStringLiteral("chaveAcesso"), ConteudoInvalido, descricao);
    e.AdicionarFilho(EmitirCampo(tcInt, QStringLiteral("VB03"), QStringLiteral("nItem"), 1, 3, 0, ref.nItem,
                                 NumeroDoItem));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarISTot()
{
    // Depends on GerarIS having run for the items first. The amount comes from the model's totals
    // and is not summed here.
    if (!FpGerarGrupoISTot)
        return {};
    TXmlElemento e = CriarGrupo(QStringLiteral("ISTot"));
    e.AdicionarFilho(EmitirCampo(tcDe2, QStringLiteral("W34"), QStringLiteral("vIS"), 1, 15, 1, FNFe.Total.ISTot.vIS,
                                 QStringLiteral("Valor total do Imposto Seletivo")));
    return e;
}

TXmlElemento TNFeXmlWriter::GerarIBSCBSTot()
{
    // Written only when an item of this generation wrote IBSCBS; the totals are the model's.
    if (!FpGerarGrupoIBSCBSTot)
        return {};
    // The totals are read from the model as they are. Nothing here adds up the items' values.
    const TIBSCBSTot& t = FNFe.Total.IBSCBSTot;
    TEscritorIBSCBS c(*this);
    TXmlElemento e = CriarGrupo(QStringLiteral("IBSCBSTot"));
    c.Valor(e, u"W35", u"vBCIBSCBS", t.vBCIBSCBS, u"Valor total da BC do IBS e da CBS");

    const TgIBSTot& ibs = t.gIBS;
    // The group opens when vIBS, either credit amount, or a deferral or returned amount of either
    // sphere is positive. Once it is open, both sphere subgroups and all three amounts are
    // written, zero ones included.
    if (ibs.vIBS > 0 || ibs.vCredPres > 0 || ibs.vCredPresCondSus > 0 || ibs.gIBSUFTot.vDif > 0
        || ibs.gIBSUFTot.vDevTrib > 0 || ibs.gIBSMunTot.vDif > 0 || ibs.gIBSMunTot.vDevTrib > 0) {
        TXmlElemento g = c.Grupo(u"gIBS");
        TXmlElemento uf = c.Grupo(u"gIBSUF");
        c.Valor(uf, u"W38", u"vDif", ibs.gIBSUFTot.vDif, u"Valor do Diferimento");
        c.Valor(uf, u"W39", u"vDevTrib", ibs.gIBSUFTot.vDevTrib, u"Valor do tributo devolvido");
        c.Valor(uf, u"W41", u"vIBSUF", ibs.gIBSUFTot.vIBSUF, u"Valor do IBS de competência da UF");
        g.AdicionarFilho(uf);
        TXmlElemento mun = c.Grupo(u"gIBSMun");
        c.Valor(mun, u"W43", u"vDif", ibs.gIBSMunTot.vDif, u"Valor do Diferimento");
        c.Valor(mun, u"W44", u"vDevTrib", ibs.gIBSMunTot.vDevTrib, u"Valor do tributo devolvido");
        c.Valor(mun, u"W46", u"vIBSMun", ibs.gIBSMunTot.vIBSMun, u"Valor do IBS de competência do Município");
        g.AdicionarFilho(mun);
        c.Valor(g, u"W48", u"vIBS", ibs.vIBS, u"Valor da IBS");
        c.Valor(g, u"W48", u"vCredPres", ibs.vCredPres, u"Valor do Crédito Presumido");
        c.Valor(g, u"W49", u"vCredPresCondSus", ibs.vCredPresCondSus,
                u"Valor do Crédito Presumido em condição suspensiva.");
        e.AdicionarFilho(g);
    }
    const TgCBSTot& cbs = t.gCBS;
    // Any positive CBS amount, credit or deferral opens the group, and then all five fields are
    // written.
    if (cbs.vCBS > 0 || cbs.vDif > 0 || cbs.vDevTrib > 0 || cbs.vCredPres > 0 || cbs.vCredPresCondSus > 0) {
        TXmlElemento g = c.Grupo(u"gCBS");
        c.Valor(g, u"W53", u"vDif", cbs.vDif, u"Valor do Diferimento");
        c.Valor(g, u"W54", u"vDevTrib", cbs.vDevTrib, u"Valor do tributo devolvido");
        c.Valor(g, u"W56", u"vCBS", cbs.vCBS, u"Valor da CBS");
        c.Valor(g, u"W56a", u"vCredPres", cbs.vCredPres, u"Valor total do crédito presumido");
        c.Valor(g, u"W56b", u"vCredPresCondSus", cbs.vCredPresCondSus,
                u"Valor do Crédito Presumido em condição suspensiva.");
        e.AdicionarFilho(g);
    }
    const TgMono& mono = t.gMono;
    // Any of the six monophasic amounts above zero opens the group. The fields go out in pairs:
    // standard, then under retention, then previously retained.
    if (mono.vIBSMono > 0 || mono.vCBSMono > 0 || mono.vIBSMonoReten > 0 || mono.vCBSMonoReten > 0
        || mono.vIBSMonoRet > 0 || mono.vCBSMonoRet > 0) {
        TXmlElemento g = c.Grupo(u"gMono");
        c.Valor(g, u"W58", u"vIBSMono", mono.vIBSMono, u"Valor do IBS monofásico");
        c.Valor(g, u"W59", u"vCBSMono", mono.vCBSMono, u"Valor da CBS monofásica");
        c.Valor(g, u"W58", u"vIBSMonoReten", mono.vIBSMonoReten, u"Valor do IBS monofásico sujeito a retenção");
        c.Valor(g, u"W59", u"vCBSMonoReten", mono.vCBSMonoReten, u"Valor total da CBS monofásica sujeita a retenção");
        c.Valor(g, u"W58", u"vIBSMonoRet", mono.vIBSMonoRet, u"Valor do IBS monofásico retido anteriormente");
        c.Valor(g, u"W59", u"vCBSMonoRet", mono.vCBSMonoRet, u"Valor da CBS monofásica retida anteriormente");
        e.AdicionarFilho(g);
    }
    // Unlike the item group, the totals reversal has no stock-loss case. It is written only when
    // one of its amounts is positive.
    if (t.gEstornoCred.vIBSEstCred > 0 || t.gEstornoCred.vCBSEstCred > 0)
        e.AdicionarFilho(c.EstornoCredito(t.gEstornoCred));
    return e;
}
