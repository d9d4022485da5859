// Readers of the tax-reform groups: the selective tax IS and the IBS/CBS of the item with every
// nested group, the item's referenced document, and the totals ISTot and IBSCBSTot. Amounts are
// doubles with every decimal. Each nested group is read whenever present, whatever the CST says.

#include <QDate>
#include <QStringList>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/LeituraNFe.h"
#include "nfe/model/xml/TNFeXmlReaderGrupos.h"

using namespace LeituraNFe;

namespace {

// A year and month ("2026-03") as the first day of that month. "-01" is appended and the result
// must be a YYYY-MM-DD date, so a missing competApur raises too.
TDateTime LerMes(const TXmlElemento& grupo, const char* tag)
{
    // Trace: "2026-03" becomes "2026-03-01", splits into 2026, 03 and 01, and yields 1 March 2026.
    // A missing tag gives "-01", which splits into only two parts and raises. "2026-03-15" gives
    // four parts and raises too. The message quotes the text with "-01" already appended.
    const QString texto = Texto(grupo, tag) + QStringLiteral("-01");
    const QStringList partes = texto.split(u'-');
    const auto numero = [](const QString& parte, qsizetype maximo) {
        // Each part must be non-empty, no longer than maximo and made only of ASCII digits, so
        // signs, spaces and a five-digit year are refused. A refused part becomes -1, which QDate
        // rejects. A one-digit month such as "2026-3" passes and reads as March.
        bool ok = !parte.isEmpty() && parte.size() <= maximo;
        for (const QChar c : parte)
            ok = ok && c >= u'0' && c <= u'9';
        return ok ? parte.toInt() : -1;
    };
    if (partes.size() == 3) {
        const QDate data(numero(partes[0], 4), numero(partes[1], 2), numero(partes[2], 2));
        // isValid also rejects impossible months or days, such as "2026-13".
        if (data.isValid() && data.year() >= 1)
            return TDateTime::fromDate(data);
    }
    throw EFisConversaoException(QStringLiteral("'%1' is not a valid date and time").arg(texto));
}

// gDif, gDevTrib and gRed of a gIBSUF, gIBSMun or gCBS.
template <class G>
void LerAliquota(const TXmlElemento& grupo, G& Grupo)
{
    // Absent subgroups leave their members untouched. No subgroup depends on another, so any mix
    // of the three is read as it stands.
    if (const TXmlElemento gDif = Filho(grupo, "gDif")) {
        Ler(gDif, "pDif", Grupo.gDif.pDif);
        Ler(gDif, "vDif", Grupo.gDif.vDif);
    }
    if (const TXmlElemento gDevTrib = Filho(grupo, "gDevTrib"))
        Ler(gDevTrib, "vDevTrib", Grupo.gDevTrib.vDevTrib);
    if (const TXmlElemento gRed = Filho(grupo, "gRed")) {
        Ler(gRed, "pRedAliq", Grupo.gRed.pRedAliq);
        Ler(gRed, "pAliqEfet", Grupo.gRed.pAliqEfet);
    }
}

// Fills the gIBSCBS block. The shared vBC and vIBS come straight from grupo. The rates of gIBSUF,
// gIBSMun and gCBS each come from their own optional child, together with that child's gDif,
// gDevTrib and gRed through LerAliquota. gTribRegular and gTribCompraGov are further optional
// children with their own rate and value pairs.
void LerGIBSCBS(const TXmlElemento& grupo, TgIBSCBS& G)
{
    Ler(grupo, "vBC", G.vBC);
    if (const TXmlElemento uf = Filho(grupo, "gIBSUF")) {
        Ler(uf, "pIBSUF", G.gIBSUF.pIBSUF);
        LerAliquota(uf, G.gIBSUF);
        Ler(uf, "vIBSUF", G.gIBSUF.vIBSUF);
    }
    if (const TXmlElemento mun = Filho(grupo, "gIBSMun")) {
        Ler(mun, "pIBSMun", G.gIBSMun.pIBSMun);
        LerAliquota(mun, G.gIBSMun);
        Ler(mun, "vIBSMun", G.gIBSMun.vIBSMun);
    }
    Ler(grupo, "vIBS", G.vIBS);
    if (const TXmlElemento cbs = Filho(grupo, "gCBS")) {
        Ler(cbs, "pCBS", G.gCBS.pCBS);
        LerAliquota(cbs, G.gCBS);
        Ler(cbs, "vCBS", G.gCBS.vCBS);
    }
    if (const TXmlElemento regular = Filho(grupo, "gTribRegular")) {
        TgTribRegular& R = G.gTribRegular;
        // CSTReg goes through LerEstrito with the same StrToCSTIBSCBS converter as the main CST in
        // LerIBSCBS.
        LerEstrito(regular, "CSTReg", R.CSTReg, &StrToCSTIBSCBS);
        Ler(regular, "cClassTribReg", R.cClassTribReg);
        Ler(regular, "pAliqEfetRegIBSUF", R.pAliqEfetRegIBSUF);
        Ler(regular, "vTribRegIBSUF", R.vTribRegIBSUF);
        Ler(regular, "pAliqEfetRegIBSMun", R.pAliqEfetRegIBSMun);
        Ler(regular, "vTribRegIBSMun", R.vTribRegIBSMun);
        Ler(regular, "pAliqEfetRegCBS", R.pAliqEfetRegCBS);
        Ler(regular, "vTribRegCBS", R.vTribRegCBS);
    }
    if (const TXmlElemento compraGov = Filho(grupo, "gTribCompraGov")) {
        TgTribCompraGov& C = G.gTribCompraGov;
        Ler(compraGov, "pAliqIBSUF", C.pAliqIBSUF);
        Ler(compraGov, "vTribIBSUF", C.vTribIBSUF);
        Ler(compraGov, "pAliqIBSMun", C.pAliqIBSMun);
        Ler(compraGov, "vTribIBSMun", C.vTribIBSMun);
        Ler(compraGov, "pAliqCBS", C.pAliqCBS);
        Ler(compraGov, "vTribCBS", C.vTribCBS);
    }
}

void LerMono(const TXmlElemento& grupo, TgIBSCBSMono& M)
{
    // The four mono subgroups are independent and each is read only when present. The item totals
    // vTotIBSMonoItem and vTotCBSMonoItem sit directly under grupo and are read either way.
    if (const TXmlElemento padrao = Filho(grupo, "gMonoPadrao")) {
        Ler(padrao, "qBCMono", M.gMonoPadrao.qBCMono);
        Ler(padrao, "adRemIBS", M.gMonoPadrao.adRemIBS);
        Ler(padrao, "adRemCBS", M.gMonoPadrao.adRemCBS);
        Ler(padrao, "vIBSMono", M.gMonoPadrao.vIBSMono);
        Ler(padrao, "vCBSMono", M.gMonoPadrao.vCBSMono);
    }
    if (const TXmlElemento reten = Filho(grupo, "gMonoReten")) {
        Ler(reten, "qBCMonoReten", M.gMonoReten.qBCMonoReten);
        Ler(reten, "adRemIBSReten", M.gMonoReten.adRemIBSReten);
        Ler(reten, "vIBSMonoReten", M.gMonoReten.vIBSMonoReten);
        Ler(reten, "adRemCBSReten", M.gMonoReten.adRemCBSReten);
        Ler(reten, "vCBSMonoReten", M.gMonoReten.vCBSMonoReten);
    }
    if (const TXmlElemento ret = Filho(grupo, "gMonoRet")) {
        Ler(ret, "qBCMonoRet", M.gMonoRet.qBCMonoRet);
        Ler(ret, "adRemIBSRet", M.gMonoRet.adRemIBSRet);
        Ler(ret, "vIBSMonoRet", M.gMonoRet.vIBSMonoRet);
        Ler(ret, "adRemCBSRet", M.gMonoRet.adRemCBSRet);
        Ler(ret, "vCBSMonoRet", M.gMonoRet.vCBSMonoRet);
    }
    if (const TXmlElemento dif = Filho(grupo, "gMonoDif")) {
        Ler(dif, "pDifIBS", M.gMonoDif.pDifIBS);
        Ler(dif, "vIBSMonoDif", M.gMonoDif.vIBSMonoDif);
        Ler(dif, "pDifCBS", M.gMonoDif.pDifCBS);
        Ler(dif, "vCBSMonoDif", M.gMonoDif.vCBSMonoDif);
    }
    Ler(grupo, "vTotIBSMonoItem", M.vTotIBSMonoItem);
    Ler(grupo, "vTotCBSMonoItem", M.vTotCBSMonoItem);
}

// Takes the element as Filho returned it, possibly empty, and does nothing for an absent one.
// Callers pass gIBSCredPres and gCBSCredPres straight through without checking them first.
void LerCredPres(const TXmlElemento& grupo, TgIBSCBSCredPres& C)
{
    if (!grupo)
        return;
    Ler(grupo, "pCredPres", C.pCredPres);
    Ler(grupo, "vCredPres", C.vCredPres);
    Ler(grupo, "vCredPresCondSus", C.vCredPresCondSus);
}

// Same pattern: an absent gEstornoCred leaves E untouched. It serves both the item's IBSCBS and
// the totals' IBSCBSTot.
void LerEstornoCred(const TXmlElemento& grupo, TgEstornoCred& E)
{
    if (!grupo)
        return;
    Ler(grupo, "vIBSEstCred", E.vIBSEstCred);
    Ler(grupo, "vCBSEstCred", E.vCBSEstCred);
}

} // namespace

// Reads the item's IS group; an absent element leaves ISel untouched. CSTIS goes through
// LerEstrito with StrToCSTIS, while the rates, unit, quantity and value go through Ler.
void LerIS(const TXmlElemento& is, TgIS& ISel)
{
    if (!is)
        return;
    LerEstrito(is, "CSTIS", ISel.CSTIS, &StrToCSTIS);
    Ler(is, "cClassTribIS", ISel.cClassTribIS);
    Ler(is, "vBCIS", ISel.vBCIS);
    Ler(is, "pIS", ISel.pIS);
    Ler(is, "pISEspec", ISel.pISEspec);
    Ler(is, "uTrib", ISel.uTrib);
    Ler(is, "qTrib", ISel.qTrib);
    Ler(is, "vIS", ISel.vIS);
}

// Reads the item's IBSCBS: CST, cClassTrib and indDoacao, then every optional group that is
// present. gAjusteCompet and gCredPresIBSZFM each hold a competApur month read by LerMes. If that
// month is missing or malformed, EFisConversaoException is raised and the read ends at that point,
// with the groups before it already filled.
void LerIBSCBS(const TXmlElemento& ibscbs, TIBSCBS& IBSCBS)
{
    if (!ibscbs)
        return;
    LerEstrito(ibscbs, "CST", IBSCBS.CST, &StrToCSTIBSCBS);
    Ler(ibscbs, "cClassTrib", IBSCBS.cClassTrib);
    LerTolerante(ibscbs, "indDoacao", IBSCBS.indDoacao, &StrToIndEx);
    if (const TXmlElemento grupo = Filho(ibscbs, "gIBSCBS"))
        LerGIBSCBS(grupo, IBSCBS.gIBSCBS);
    if (const TXmlElemento mono = Filho(ibscbs, "gIBSCBSMono"))
        LerMono(mono, IBSCBS.gIBSCBSMono);
    if (const TXmlElemento transf = Filho(ibscbs, "gTransfCred")) {
        Ler(transf, "vIBS", IBSCBS.gTransfCred.vIBS);
        Ler(transf, "vCBS", IBSCBS.gTransfCred.vCBS);
    }
    if (const TXmlElemento ajuste = Filho(ibscbs, "gAjusteCompet")) {
        // Example: <competApur>2026-03</competApur> stores the date 1 March 2026 through
        // TDateTime::fromDate.
        IBSCBS.gAjusteCompet.competApur = LerMes(ajuste, "competApur");
        Ler(ajuste, "vIBS", IBSCBS.gAjusteCompet.vIBS);
        Ler(ajuste, "vCBS", IBSCBS.gAjusteCompet.vCBS);
    }
    LerEstornoCred(Filho(ibscbs, "gEstornoCred"), IBSCBS.gEstornoCred);
    if (const TXmlElemento oper = Filho(ibscbs, "gCredPresOper")) {
        TgCredPresOper& C = IBSCBS.gCredPresOper;
        Ler(oper, "vBCCredPres", C.vBCCredPres);
        LerEstrito(oper, "cCredPres", C.cCredPres, &StrTocCredPres);
        LerCredPres(Filho(oper, "gIBSCredPres"), C.gIBSCredPres);
        LerCredPres(Filho(oper, "gCBSCredPres"), C.gCBSCredPres);
    }
    if (const TXmlElemento zfm = Filho(ibscbs, "gCredPresIBSZFM")) {
        TCredPresIBSZFM& Z = IBSCBS.gCredPresIBSZFM;
        Z.competApur = LerMes(zfm, "competApur");
        LerEstrito(zfm, "tpCredPresIBSZFM", Z.tpCredPresIBSZFM, &StrToTpCredPresIBSZFM);
        Ler(zfm, "vCredPresIBSZFM", Z.vCredPresIBSZFM);
    }
}

// Reads the referenced key and item number; an absent element leaves the target untouched.
void LerDFeReferenciado(const TXmlElemento& dfeReferenciado, TDFeReferenciado& DFeReferenciado)
{
    if (!dfeReferenciado)
        return;
    Ler(dfeReferenciado, "chaveAcesso", DFeReferenciado.chaveAcesso);
    Ler(dfeReferenciado, "nItem", DFeReferenciado.nItem);
}

// Only vIS is read, and an absent ISTot leaves it untouched.
void LerISTot(const TXmlElemento& isTot, TISTot& ISTot)
{
    if (isTot)
        Ler(isTot, "vIS", ISTot.vIS);
}

// Reads the totals' IBSCBSTot. gIBS keeps its UF and Mun figures apart, while gCBS has a single
// level. Each of gIBS, gCBS and gMono is read only when present, and gEstornoCred goes through
// LerEstornoCred, which does its own check.
void LerIBSCBSTot(const TXmlElemento& ibscbsTot, TIBSCBSTot& T)
{
    if (!ibscbsTot)
        return;
    Ler(ibscbsTot, "vBCIBSCBS", T.vBCIBSCBS);
    if (const TXmlElemento gIBS = Filho(ibscbsTot, "gIBS")) {
        // Inside gIBS the layout's gIBSUF and gIBSMun are the model's gIBSUFTot and gIBSMunTot.
        if (const TXmlElemento uf = Filho(gIBS, "gIBSUF")) {
            Ler(uf, "vDif", T.gIBS.gIBSUFTot.vDif);
            Ler(uf, "vDevTrib", T.gIBS.gIBSUFTot.vDevTrib);
            Ler(uf, "vIBSUF", T.gIBS.gIBSUFTot.vIBSUF);
        }
        if (const TXmlElemento mun = Filho(gIBS, "gIBSMun")) {
            Ler(mun, "vDif", T.gIBS.gIBSMunTot.vDif);
            Ler(mun, "vDevTrib", T.gIBS.gIBSMunTot.vDevTrib);
            Ler(mun, "vIBSMun", T.gIBS.gIBSMunTot.vIBSMun);
        }
        Ler(gIBS, "vIBS", T.gIBS.vIBS);
        Ler(gIBS, "vCredPres", T.gIBS.vCredPres);
        Ler(gIBS, "vCredPresCondSus", T.gIBS.vCredPresCondSus);
    }
    if (const TXmlElemento gCBS = Filho(ibscbsTot, "gCBS")) {
        Ler(gCBS, "vDif", T.gCBS.vDif);
        Ler(gCBS, "vDevTrib", T.gCBS.vDevTrib);
        Ler(gCBS, "vCBS", T.gCBS.vCBS);
        Ler(gCBS, "vCredPres", T.gCBS.vCredPres);
        Ler(gCBS, "vCredPresCondSus", T.gCBS.vCredPresCondSus);
    }
    if (const TXmlElemento gMono = Filho(ibscbsTot, "gMono")) {
        Ler(gMono, "vIBSMono", T.gMono.vIBSMono);
        Ler(gMono, "vCBSMono", T.gMono.vCBSMono);
        Ler(gMono, "vIBSMonoReten", T.gMono.vIBSMonoReten);
        Ler(gMono, "vCBSMonoReten", T.gMono.vCBSMonoReten);
        Ler(gMono, "vIBSMonoRet", T.gMono.vIBSMonoRet);
        Ler(gMono, "vCBSMonoRet", T.gMono.vCBSMonoRet);
    }
    LerEstornoCred(Filho(ibscbsTot, "gEstornoCred"), T.gEstornoCred);
}
