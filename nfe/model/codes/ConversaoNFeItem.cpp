/*
 * Pairs each item-level NF-e code with its enum value in one constexpr table per enumeration, and
 * forwards every ToStr/StrTo pair to the TabelaConversao helpers on that table. Because one table
 * serves both directions, editing a row changes what is written and what is read at once. Most
 * pairs are tolerant and use ValorTabelaToStr/StrToValorTabela with an `ok` flag.
 * TTpCredPresIBSZFM and TCSTIS go through the estrito helpers instead, and a static_assert checks
 * their tables at compile time.
 */
#include "nfe/model/codes/ConversaoNFeItem.h"

#include "nfe/model/codes/TabelaConversao.h"

using namespace TabelaConversao;

namespace {

// Rows in reverse member order: "0" is the default.
constexpr TParTabela<TnfIndicadorTotal> tabIndicadorTotal[] = {
    {u"0", TnfIndicadorTotal::itNaoSomaTotalNFe},
    {u"1", TnfIndicadorTotal::itSomaTotalNFe},
};

// "S" is the first row, so by the first-row fallback an unreadable text reads as ieRelevante. The
// empty text maps to ieNenhum, so an absent indEscala and an invalid one end on different members.
constexpr TParTabela<TnfIndEscala> tabIndEscala[] = {
    {u"S", TnfIndEscala::ieRelevante},
    {u"N", TnfIndEscala::ieNaoRelevante},
    {u"", TnfIndEscala::ieNenhum},
};

// The empty row comes first and stands for tcpNenhum, so writing tcpNenhum gives the empty text.
// Codes "0" to "4" follow the remaining members in order.
constexpr TParTabela<TTpCredPresIBSZFM> tabTpCredPresIBSZFM[] = {
    {u"", TTpCredPresIBSZFM::tcpNenhum},
    {u"0", TTpCredPresIBSZFM::tcpSemCredito},
    {u"1", TTpCredPresIBSZFM::tcpBensConsumoFinal},
    {u"2", TTpCredPresIBSZFM::tcpBensCapital},
    {u"3", TTpCredPresIBSZFM::tcpBensIntermediarios},
    {u"4", TTpCredPresIBSZFM::tcpBensInformaticaOutros},
};
// The build fails unless tabelaEstrita, evaluated at compile time with the last member, accepts
// this table. An edit of rows or members that it rejects therefore stops compilation rather than
// surfacing at run time.
static_assert(tabelaEstrita<TTpCredPresIBSZFM::tcpBensInformaticaOutros>(tabTpCredPresIBSZFM));

// The empty text is the last row, for dbiNenhum. An unknown code instead falls back to the first
// row, dbiMargemValorAgregado ("0").
constexpr TParTabela<TnfDeterminacaoBaseIcms> tabDeterminacaoBaseIcms[] = {
    {u"0", TnfDeterminacaoBaseIcms::dbiMargemValorAgregado},
    {u"1", TnfDeterminacaoBaseIcms::dbiPauta},
    {u"2", TnfDeterminacaoBaseIcms::dbiPrecoTabelado},
    {u"3", TnfDeterminacaoBaseIcms::dbiValorOperacao},
    {u"", TnfDeterminacaoBaseIcms::dbiNenhum},
};

// The last row uses dbisNaoInformado, the 255 held outside the named members. An empty modBCST
// therefore reads back as that value and writes out as the empty text, while a text such as "7"
// matches no row.
constexpr TParTabela<TnfDeterminacaoBaseIcmsST> tabDeterminacaoBaseIcmsST[] = {
    {u"0", TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado},
    {u"1", TnfDeterminacaoBaseIcmsST::dbisListaNegativa},
    {u"2", TnfDeterminacaoBaseIcmsST::dbisListaPositiva},
    {u"3", TnfDeterminacaoBaseIcmsST::dbisListaNeutra},
    {u"4", TnfDeterminacaoBaseIcmsST::dbisMargemValorAgregado},
    {u"5", TnfDeterminacaoBaseIcmsST::dbisPauta},
    {u"6", TnfDeterminacaoBaseIcmsST::dbisValordaOperacao},
    {u"", dbisNaoInformado},
};

// The codes jump from "12" to "16" and then to "90".
constexpr TParTabela<TnfMotivoDesoneracaoICMS> tabMotivoDesoneracaoICMS[] = {
    {u"1", TnfMotivoDesoneracaoICMS::mdiTaxi},
    {u"2", TnfMotivoDesoneracaoICMS::mdiDeficienteFisico},
    {u"3", TnfMotivoDesoneracaoICMS::mdiProdutorAgropecuario},
    {u"4", TnfMotivoDesoneracaoICMS::mdiFrotistaLocadora},
    {u"5", TnfMotivoDesoneracaoICMS::mdiDiplomaticoConsular},
    {u"6", TnfMotivoDesoneracaoICMS::mdiAmazoniaLivreComercio},
    {u"7", TnfMotivoDesoneracaoICMS::mdiSuframa},
    {u"8", TnfMotivoDesoneracaoICMS::mdiVendaOrgaosPublicos},
    {u"9", TnfMotivoDesoneracaoICMS::mdiOutros},
    {u"10", TnfMotivoDesoneracaoICMS::mdiDeficienteCondutor},
    {u"11", TnfMotivoDesoneracaoICMS::mdiDeficienteNaoCondutor},
    {u"12", TnfMotivoDesoneracaoICMS::mdiOrgaoFomento},
    {u"16", TnfMotivoDesoneracaoICMS::mdiOlimpiadaRio2016},
    {u"90", TnfMotivoDesoneracaoICMS::mdiSolicitadoFisco},
    {u"", mdiNaoInformado},
};

// Only the codes "1" and "9" exist. Any other text, the empty one included, falls back to
// motTranspColetivo.
constexpr TParTabela<TmotRedAdRem> tabMotRedAdRem[] = {
    {u"1", TmotRedAdRem::motTranspColetivo},
    {u"9", TmotRedAdRem::motOutros},
};

// Rows follow member order, so a member's index and its code differ: ipi01 is the fifth row and is
// written "01". Having "00" first makes ipi00 the fallback for unknown text.
constexpr TParTabela<TnfCstIpi> tabCstIpi[] = {
    {u"00", TnfCstIpi::ipi00},
    {u"49", TnfCstIpi::ipi49},
    {u"50", TnfCstIpi::ipi50},
    {u"99", TnfCstIpi::ipi99},
    {u"01", TnfCstIpi::ipi01},
    {u"02", TnfCstIpi::ipi02},
    {u"03", TnfCstIpi::ipi03},
    {u"04", TnfCstIpi::ipi04},
    {u"05", TnfCstIpi::ipi05},
    {u"51", TnfCstIpi::ipi51},
    {u"52", TnfCstIpi::ipi52},
    {u"53", TnfCstIpi::ipi53},
    {u"54", TnfCstIpi::ipi54},
    {u"55", TnfCstIpi::ipi55},
};

// The empty text stands for ispNenhum and is the first row. An absent indSomaPISST and an unknown
// one both end at ispNenhum.
constexpr TParTabela<TIndSomaPISST> tabIndSomaPISST[] = {
    {u"", TIndSomaPISST::ispNenhum},
    {u"0", TIndSomaPISST::ispPISSTNaoCompoe},
    {u"1", TIndSomaPISST::ispPISSTCompoe},
};

// Same layout as the PIS table: the empty text first for iscNenhum, then "0" and "1".
constexpr TParTabela<TIndSomaCOFINSST> tabIndSomaCOFINSST[] = {
    {u"", TIndSomaCOFINSST::iscNenhum},
    {u"0", TIndSomaCOFINSST::iscCOFINSSTNaoCompoe},
    {u"1", TIndSomaCOFINSST::iscCOFINSSTCompoe},
};

// Codes are single letters. The empty row is first, so ISSQNcSitTribVazio is both the no-value
// result and the fallback.
constexpr TParTabela<TnfISSQNcSitTrib> tabISSQNcSitTrib[] = {
    {u"", TnfISSQNcSitTrib::ISSQNcSitTribVazio},
    {u"N", TnfISSQNcSitTrib::ISSQNcSitTribNORMAL},
    {u"R", TnfISSQNcSitTrib::ISSQNcSitTribRETIDA},
    {u"S", TnfISSQNcSitTrib::ISSQNcSitTribSUBSTITUTA},
    {u"I", TnfISSQNcSitTrib::ISSQNcSitTribISENTA},
};

// Codes "1" to "7" are each one above their member's index. There is no empty row, so an empty
// indISS falls back to iiExigivel.
constexpr TParTabela<TnfindISS> tabIndISS[] = {
    {u"1", TnfindISS::iiExigivel},
    {u"2", TnfindISS::iiNaoIncidencia},
    {u"3", TnfindISS::iiIsencao},
    {u"4", TnfindISS::iiExportacao},
    {u"5", TnfindISS::iiImunidade},
    {u"6", TnfindISS::iiExigSuspDecisaoJudicial},
    {u"7", TnfindISS::iiExigSuspProcessoAdm},
};

// Strict table of two rows. Any text other than the empty one or "000" is rejected by estritoStrTo
// rather than replaced by a default.
constexpr TParTabela<TCSTIS> tabCSTIS[] = {
    {u"", TCSTIS::cstisNenhum},
    {u"000", TCSTIS::cstis000},
};
// Same compile-time check as for the presumed-credit table, with cstis000 as the last member.
static_assert(tabelaEstrita<TCSTIS::cstis000>(tabCSTIS));

} // namespace

QString IndicadorTotalToStr(TnfIndicadorTotal t) { return ValorTabelaToStr(t, tabIndicadorTotal); }
TnfIndicadorTotal StrToIndicadorTotal(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndicadorTotal);
}

QString IndEscalaToStr(TnfIndEscala t) { return ValorTabelaToStr(t, tabIndEscala); }
TnfIndEscala StrToIndEscala(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndEscala);
}

// Strict pair. The text passed to estritoStrTo names the enumeration for that helper; the tolerant
// pairs take no such name.
QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM t) { return estritoToStr(t, tabTpCredPresIBSZFM); }
TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString& s)
{
    return estritoStrTo(s, tabTpCredPresIBSZFM, u"TTpCredPresIBSZFM");
}

QString DeterminacaoBaseIcmsToStr(TnfDeterminacaoBaseIcms t)
{
    return ValorTabelaToStr(t, tabDeterminacaoBaseIcms);
}
TnfDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabDeterminacaoBaseIcms);
}

QString DeterminacaoBaseIcmsSTToStr(TnfDeterminacaoBaseIcmsST t)
{
    return ValorTabelaToStr(t, tabDeterminacaoBaseIcmsST);
}
TnfDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabDeterminacaoBaseIcmsST);
}

QString MotivoDesoneracaoICMSToStr(TnfMotivoDesoneracaoICMS t)
{
    return ValorTabelaToStr(t, tabMotivoDesoneracaoICMS);
}
TnfMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, const QString& s)
{
    // The empty text reads as mdiNaoInformado (255), which has no named member, so callers
    // comparing against named members must test for it separately.
    return StrToValorTabela(ok, s, tabMotivoDesoneracaoICMS);
}

QString motRedAdRemToStr(TmotRedAdRem t) { return ValorTabelaToStr(t, tabMotRedAdRem); }
TmotRedAdRem StrTomotRedAdRem(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabMotRedAdRem);
}

QString CstIpiToStr(TnfCstIpi t) { return ValorTabelaToStr(t, tabCstIpi); }
// Lookup goes by text, not by position: "49" gives ipi49, the second member, and "01" gives the
// fifth.
TnfCstIpi StrToCstIpi(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabCstIpi); }

QString IndSomaPISSTToStr(TIndSomaPISST t) { return ValorTabelaToStr(t, tabIndSomaPISST); }
TIndSomaPISST StrToIndSomaPISST(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndSomaPISST);
}

QString IndSomaCOFINSSTToStr(TIndSomaCOFINSST t)
{
    return ValorTabelaToStr(t, tabIndSomaCOFINSST);
}
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndSomaCOFINSST);
}

QString ISSQNcSitTribToStr(TnfISSQNcSitTrib t) { return ValorTabelaToStr(t, tabISSQNcSitTrib); }
TnfISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabISSQNcSitTrib);
}

QString indISSToStr(TnfindISS t) { return ValorTabelaToStr(t, tabIndISS); }
TnfindISS StrToindISS(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabIndISS); }

QString CSTISToStr(TCSTIS t) { return estritoToStr(t, tabCSTIS); }
// Strict like TTpCredPresIBSZFM: the empty text and "000" are the only accepted inputs.
TCSTIS StrToCSTIS(const QString& s) { return estritoStrTo(s, tabCSTIS, u"TCSTIS"); }
