/*
 * Converts each item tax-code enumeration to and from its layout text: goods origin, ICMS CST and
 * CSOSN, PIS and COFINS CST, IBS/CBS CST and presumed-credit code. Each enumeration has a constant
 * table of text–member pairs, and each function below passes one table to a TabelaConversao
 * helper. The estrito helpers get a type name for their message. ValorTabelaToStr and
 * StrToValorTabela report through a bool and, for the ICMS CST, see only the leading rows that
 * tolerante picks. The ICMS CST has separate output and input tables because several members share
 * one written text.
 */
#include "nfe/model/codes/ConversaoCST.h"

#include "nfe/model/codes/TabelaConversao.h"

using namespace TabelaConversao;

namespace {

// The empty text pairs with oeVazio and is the last row. The ICMS, CSOSN, IBS/CBS and cCredPres
// tables put their empty member first instead.
constexpr TParTabela<TOrigemMercadoria> tabOrigem[] = {
    {u"0", TOrigemMercadoria::oeNacional},
    {u"1", TOrigemMercadoria::oeEstrangeiraImportacaoDireta},
    {u"2", TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil},
    {u"3", TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior40},
    {u"4", TOrigemMercadoria::oeNacionalProcessosBasicos},
    {u"5", TOrigemMercadoria::oeNacionalConteudoImportacaoInferiorIgual40},
    {u"6", TOrigemMercadoria::oeEstrangeiraImportacaoDiretaSemSimilar},
    {u"7", TOrigemMercadoria::oeEstrangeiraAdquiridaBrasilSemSimilar},
    {u"8", TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70},
    {u"9", TOrigemMercadoria::oeReservadoParaUsoFuturo},
    {u"", TOrigemMercadoria::oeVazio},
};
// Every table is followed by this compile-time check, given its enumeration's last member. A table
// that tabelaEstrita rejects therefore stops the build rather than failing at run time.
static_assert(tabelaEstrita<TOrigemMercadoria::oeVazio>(tabOrigem));

// ICMS CST written to the layout.
constexpr TParTabela<TCSTIcms> tabCSTIcmsSaida[] = {
    {u"", TCSTIcms::cstVazio},
    {u"00", TCSTIcms::cst00},
    {u"10", TCSTIcms::cst10},
    {u"20", TCSTIcms::cst20},
    {u"30", TCSTIcms::cst30},
    {u"40", TCSTIcms::cst40},
    {u"41", TCSTIcms::cst41},
    {u"45", TCSTIcms::cst45},
    {u"50", TCSTIcms::cst50},
    {u"51", TCSTIcms::cst51},
    {u"60", TCSTIcms::cst60},
    {u"70", TCSTIcms::cst70},
    {u"80", TCSTIcms::cst80},
    {u"81", TCSTIcms::cst81},
    {u"90", TCSTIcms::cst90},
    {u"90", TCSTIcms::cstICMSOutraUF},
    {u"SN", TCSTIcms::cstICMSSN},
    {u"10", TCSTIcms::cstPart10},
    {u"90", TCSTIcms::cstPart90},
    {u"41", TCSTIcms::cstRep41},
    {u"60", TCSTIcms::cstRep60},
    {u"02", TCSTIcms::cst02},
    {u"15", TCSTIcms::cst15},
    {u"53", TCSTIcms::cst53},
    {u"61", TCSTIcms::cst61},
    {u"01", TCSTIcms::cst01},
    {u"12", TCSTIcms::cst12},
    {u"13", TCSTIcms::cst13},
    {u"14", TCSTIcms::cst14},
    {u"21", TCSTIcms::cst21},
    {u"72", TCSTIcms::cst72},
    {u"73", TCSTIcms::cst73},
    {u"74", TCSTIcms::cst74},
};
// Several members share a text here: "90" for cst90, cstICMSOutraUF and cstPart90; "10" for cst10
// and cstPart10; "41" for cst41 and cstRep41; "60" for cst60 and cstRep60. In the input table each
// of these texts is paired with the plain member only.
static_assert(tabelaEstrita<TCSTIcms::cst74>(tabCSTIcmsSaida));

// ICMS CST accepted on input: one distinct text per member.
constexpr TParTabela<TCSTIcms> tabCSTIcmsEntrada[] = {
    {u"", TCSTIcms::cstVazio},
    {u"00", TCSTIcms::cst00},
    {u"10", TCSTIcms::cst10},
    {u"20", TCSTIcms::cst20},
    {u"30", TCSTIcms::cst30},
    {u"40", TCSTIcms::cst40},
    {u"41", TCSTIcms::cst41},
    {u"45", TCSTIcms::cst45},
    {u"50", TCSTIcms::cst50},
    {u"51", TCSTIcms::cst51},
    {u"60", TCSTIcms::cst60},
    {u"70", TCSTIcms::cst70},
    {u"80", TCSTIcms::cst80},
    {u"81", TCSTIcms::cst81},
    {u"90", TCSTIcms::cst90},
    {u"91", TCSTIcms::cstICMSOutraUF},
    {u"SN", TCSTIcms::cstICMSSN},
    {u"10part", TCSTIcms::cstPart10},
    {u"90part", TCSTIcms::cstPart90},
    {u"41rep", TCSTIcms::cstRep41},
    {u"60rep", TCSTIcms::cstRep60},
    {u"02", TCSTIcms::cst02},
    {u"15", TCSTIcms::cst15},
    {u"53", TCSTIcms::cst53},
    {u"61", TCSTIcms::cst61},
    {u"01", TCSTIcms::cst01},
    {u"12", TCSTIcms::cst12},
    {u"13", TCSTIcms::cst13},
    {u"14", TCSTIcms::cst14},
    {u"21", TCSTIcms::cst21},
    {u"72", TCSTIcms::cst72},
    {u"73", TCSTIcms::cst73},
    {u"74", TCSTIcms::cst74},
};
// The variants get their own texts here ("91", "10part", "90part", "41rep", "60rep"). Rows stay in
// the same member order as the output table, and tolerante cuts both tables at the same row.
static_assert(tabelaEstrita<TCSTIcms::cst74>(tabCSTIcmsEntrada));

// Texts for display, not for the layout. The rows from cst01 on are empty. cstICMSSN's description
// starts with "90", although its code text is "SN".
constexpr TParTabela<TCSTIcms> tabCSTIcmsDescricao[] = {
    {u"VAZIO", TCSTIcms::cstVazio},
    {u"00 - TRIBUTAÇÃO NORMAL DO ICMS", TCSTIcms::cst00},
    {u"10 - TRIBUTAÇÃO COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA", TCSTIcms::cst10},
    {u"20 - TRIBUTAÇÃO COM REDUÇÃO DE BC DO ICMS", TCSTIcms::cst20},
    {u"30 - TRIBUTAÇÃO ISENTA E COM COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA", TCSTIcms::cst30},
    {u"40 - ICMS ISENÇÃO", TCSTIcms::cst40},
    {u"41 - ICMS NÃO TRIBUTADO", TCSTIcms::cst41},
    {u"45 - ICMS ISENTO, NÃO TRIBUTADO OU DIFERIDO", TCSTIcms::cst45},
    {u"50 - ICMS SUSPENSÃO", TCSTIcms::cst50},
    {u"51 - ICMS DIFERIDO", TCSTIcms::cst51},
    {u"60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA", TCSTIcms::cst60},
    {u"70 - TRIBUTAÇÃO COM REDUÇÃO DE BC E COBRANÇA DO ICMS POR SUBST. TRIBUTÁRIA", TCSTIcms::cst70},
    {u"80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST", TCSTIcms::cst80},
    {u"81 - ICMS DEVIDO À OUTRA UF", TCSTIcms::cst81},
    {u"90 - ICMS OUTROS", TCSTIcms::cst90},
    {u"90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE", TCSTIcms::cstICMSOutraUF},
    {u"90 - SIMPLES NACIONAL", TCSTIcms::cstICMSSN},
    {u"10 - TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA - PARTILHA", TCSTIcms::cstPart10},
    {u"90 - OUTROS - PARTILHA", TCSTIcms::cstPart90},
    {u"41 - NÃO TRIBUTADO - REPASSE", TCSTIcms::cstRep41},
    {u"60 - COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA - REPASSE", TCSTIcms::cstRep60},
    {u"02 - Tributação monofásica própria sobre combustíveis", TCSTIcms::cst02},
    {u"15 - Tributação monofásica própria e com responsabilidade pela retenção sobre combustíveis", TCSTIcms::cst15},
    {u"53 - Tributação monofásica sobre combustíveis com recolhimento diferido", TCSTIcms::cst53},
    {u"61 - Tributação monofásica sobre combustíveis cobrada anteriormente", TCSTIcms::cst61},
    {u"", TCSTIcms::cst01},
    {u"", TCSTIcms::cst12},
    {u"", TCSTIcms::cst13},
    {u"", TCSTIcms::cst14},
    {u"", TCSTIcms::cst21},
    {u"", TCSTIcms::cst72},
    {u"", TCSTIcms::cst73},
    {u"", TCSTIcms::cst74},
};
static_assert(tabelaEstrita<TCSTIcms::cst74>(tabCSTIcmsDescricao));

// The tolerant pair knows the members cstVazio to cst61 only: the first rows of a table.
std::span<const TParTabela<TCSTIcms>> tolerante(const TParTabela<TCSTIcms> (&tabela)[33])
{
    // first() keeps cst61's underlying value plus one rows. The slice ends at cst61 only while
    // each member's value equals its row; cst61 sits at row 24, giving 25 rows, so cst01 to cst74
    // fall outside. The span points into the static table, so it stays valid after return. The
    // fixed array size of 33 stops compilation if either ICMS table changes length.
    return std::span(tabela).first(static_cast<std::size_t>(TCSTIcms::cst61) + 1);
}

// The three-digit CSOSN codes, with the empty text for csosnVazio. CSOSNIcmsToStr and CSOSNToStr
// both write from this one table.
constexpr TParTabela<TCSOSNIcms> tabCSOSN[] = {
    {u"", TCSOSNIcms::csosnVazio},
    {u"101", TCSOSNIcms::csosn101},
    {u"102", TCSOSNIcms::csosn102},
    {u"103", TCSOSNIcms::csosn103},
    {u"201", TCSOSNIcms::csosn201},
    {u"202", TCSOSNIcms::csosn202},
    {u"203", TCSOSNIcms::csosn203},
    {u"300", TCSOSNIcms::csosn300},
    {u"400", TCSOSNIcms::csosn400},
    {u"500", TCSOSNIcms::csosn500},
    {u"900", TCSOSNIcms::csosn900},
};
static_assert(tabelaEstrita<TCSOSNIcms::csosn900>(tabCSOSN));

// Suffix of the ICMSSN group that carries the CSOSN.
constexpr TParTabela<TCSOSNIcms> tabCSOSNGrupo[] = {
    {u"", TCSOSNIcms::csosnVazio},
    {u"101", TCSOSNIcms::csosn101},
    {u"102", TCSOSNIcms::csosn102},
    {u"102", TCSOSNIcms::csosn103},
    {u"201", TCSOSNIcms::csosn201},
    {u"202", TCSOSNIcms::csosn202},
    {u"202", TCSOSNIcms::csosn203},
    {u"102", TCSOSNIcms::csosn300},
    {u"102", TCSOSNIcms::csosn400},
    {u"500", TCSOSNIcms::csosn500},
    {u"900", TCSOSNIcms::csosn900},
};
// Members map onto fewer groups: csosn103, csosn300 and csosn400 share "102", and csosn203 shares
// "202". Only CSOSNIcmsToGrupo uses this table; no function reads a member from it, since "102"
// stands for four members.
static_assert(tabelaEstrita<TCSOSNIcms::csosn900>(tabCSOSNGrupo));

// There is no empty row, so PIS has no empty member to write or read. The rows match tabCSTCofins
// code for code.
constexpr TParTabela<TCSTPis> tabCSTPis[] = {
    {u"01", TCSTPis::pis01},
    {u"02", TCSTPis::pis02},
    {u"03", TCSTPis::pis03},
    {u"04", TCSTPis::pis04},
    {u"05", TCSTPis::pis05},
    {u"06", TCSTPis::pis06},
    {u"07", TCSTPis::pis07},
    {u"08", TCSTPis::pis08},
    {u"09", TCSTPis::pis09},
    {u"49", TCSTPis::pis49},
    {u"50", TCSTPis::pis50},
    {u"51", TCSTPis::pis51},
    {u"52", TCSTPis::pis52},
    {u"53", TCSTPis::pis53},
    {u"54", TCSTPis::pis54},
    {u"55", TCSTPis::pis55},
    {u"56", TCSTPis::pis56},
    {u"60", TCSTPis::pis60},
    {u"61", TCSTPis::pis61},
    {u"62", TCSTPis::pis62},
    {u"63", TCSTPis::pis63},
    {u"64", TCSTPis::pis64},
    {u"65", TCSTPis::pis65},
    {u"66", TCSTPis::pis66},
    {u"67", TCSTPis::pis67},
    {u"70", TCSTPis::pis70},
    {u"71", TCSTPis::pis71},
    {u"72", TCSTPis::pis72},
    {u"73", TCSTPis::pis73},
    {u"74", TCSTPis::pis74},
    {u"75", TCSTPis::pis75},
    {u"98", TCSTPis::pis98},
    {u"99", TCSTPis::pis99},
};
static_assert(tabelaEstrita<TCSTPis::pis99>(tabCSTPis));

constexpr TParTabela<TCSTCofins> tabCSTCofins[] = {
    {u"01", TCSTCofins::cof01},
    {u"02", TCSTCofins::cof02},
    {u"03", TCSTCofins::cof03},
    {u"04", TCSTCofins::cof04},
    {u"05", TCSTCofins::cof05},
    {u"06", TCSTCofins::cof06},
    {u"07", TCSTCofins::cof07},
    {u"08", TCSTCofins::cof08},
    {u"09", TCSTCofins::cof09},
    {u"49", TCSTCofins::cof49},
    {u"50", TCSTCofins::cof50},
    {u"51", TCSTCofins::cof51},
    {u"52", TCSTCofins::cof52},
    {u"53", TCSTCofins::cof53},
    {u"54", TCSTCofins::cof54},
    {u"55", TCSTCofins::cof55},
    {u"56", TCSTCofins::cof56},
    {u"60", TCSTCofins::cof60},
    {u"61", TCSTCofins::cof61},
    {u"62", TCSTCofins::cof62},
    {u"63", TCSTCofins::cof63},
    {u"64", TCSTCofins::cof64},
    {u"65", TCSTCofins::cof65},
    {u"66", TCSTCofins::cof66},
    {u"67", TCSTCofins::cof67},
    {u"70", TCSTCofins::cof70},
    {u"71", TCSTCofins::cof71},
    {u"72", TCSTCofins::cof72},
    {u"73", TCSTCofins::cof73},
    {u"74", TCSTCofins::cof74},
    {u"75", TCSTCofins::cof75},
    {u"98", TCSTCofins::cof98},
    {u"99", TCSTCofins::cof99},
};
static_assert(tabelaEstrita<TCSTCofins::cof99>(tabCSTCofins));

// Three-digit codes, with the empty text for cstNenhum.
constexpr TParTabela<TCSTIBSCBS> tabCSTIBSCBS[] = {
    {u"", TCSTIBSCBS::cstNenhum},
    {u"000", TCSTIBSCBS::cst000},
    {u"010", TCSTIBSCBS::cst010},
    {u"011", TCSTIBSCBS::cst011},
    {u"200", TCSTIBSCBS::cst200},
    {u"220", TCSTIBSCBS::cst220},
    {u"221", TCSTIBSCBS::cst221},
    {u"222", TCSTIBSCBS::cst222},
    {u"400", TCSTIBSCBS::cst400},
    {u"410", TCSTIBSCBS::cst410},
    {u"510", TCSTIBSCBS::cst510},
    {u"515", TCSTIBSCBS::cst515},
    {u"550", TCSTIBSCBS::cst550},
    {u"620", TCSTIBSCBS::cst620},
    {u"800", TCSTIBSCBS::cst800},
    {u"810", TCSTIBSCBS::cst810},
    {u"811", TCSTIBSCBS::cst811},
    {u"820", TCSTIBSCBS::cst820},
    {u"830", TCSTIBSCBS::cst830},
};
static_assert(tabelaEstrita<TCSTIBSCBS::cst830>(tabCSTIBSCBS));

// Two-digit codes 01 to 13, with the empty text for cpNenhum.
constexpr TParTabela<TcCredPres> tabcCredPres[] = {
    {u"", TcCredPres::cpNenhum},
    {u"01", TcCredPres::cp01},
    {u"02", TcCredPres::cp02},
    {u"03", TcCredPres::cp03},
    {u"04", TcCredPres::cp04},
    {u"05", TcCredPres::cp05},
    {u"06", TcCredPres::cp06},
    {u"07", TcCredPres::cp07},
    {u"08", TcCredPres::cp08},
    {u"09", TcCredPres::cp09},
    {u"10", TcCredPres::cp10},
    {u"11", TcCredPres::cp11},
    {u"12", TcCredPres::cp12},
    {u"13", TcCredPres::cp13},
};
static_assert(tabelaEstrita<TcCredPres::cp13>(tabcCredPres));

} // namespace

// Each enumeration has a pair on estritoToStr and estritoStrTo. The last argument of estritoStrTo
// names the type in its message.
QString OrigemMercadoriaToStr(TOrigemMercadoria t) { return estritoToStr(t, tabOrigem); }
TOrigemMercadoria StrToOrigemMercadoria(const QString& s)
{
    return estritoStrTo(s, tabOrigem, u"TOrigemMercadoria");
}
// This second pair uses the same table through ValorTabelaToStr and StrToValorTabela, so a member
// gets the same text from either pair. Reading reports through ok.
QString OrigToStr(TOrigemMercadoria t) { return ValorTabelaToStr(t, tabOrigem); }
TOrigemMercadoria StrToOrig(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabOrigem);
}

// Writes from the output table. cstRep41 gives "41", the same text as cst41.
QString CSTIcmsToStr(TCSTIcms t) { return estritoToStr(t, tabCSTIcmsSaida); }
TCSTIcms StrToCSTIcms(const QString& s)
{
    // Reads from the input table, where "41" is paired with cst41 only. Writing then reading a
    // variant member therefore does not give that member back.
    return estritoStrTo(s, tabCSTIcmsEntrada, u"TCSTIcms");
}
QString ICMSCSTToStr(TCSTIcms t)
{
    // Unlike CSTIcmsToStr, this sees only the tolerante slice of the output table, rows cstVazio
    // to cst61. Members cst01 to cst74 have no row in it.
    return ValorTabelaToStr(t, tolerante(tabCSTIcmsSaida));
}
TCSTIcms StrToICMSCST(bool& ok, const QString& s)
{
    // Only the first 25 rows of the input table are searched. "10part" and "91" are among them;
    // "01" and "74" are not.
    return StrToValorTabela(ok, s, tolerante(tabCSTIcmsEntrada));
}
// A strict lookup on the description table. Members cst01 to cst74 get the empty text of their
// rows.
QString ICMSCSTToDescricao(TCSTIcms t) { return estritoToStr(t, tabCSTIcmsDescricao); }

QString CSOSNIcmsToStr(TCSOSNIcms t) { return estritoToStr(t, tabCSOSN); }
TCSOSNIcms StrToCSOSNIcms(const QString& s) { return estritoStrTo(s, tabCSOSN, u"TCSOSNIcms"); }
QString CSOSNToStr(TCSOSNIcms t) { return ValorTabelaToStr(t, tabCSOSN); }
TCSOSNIcms StrToCSOSN(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabCSOSN); }
// Gives the ICMSSN group suffix; for example, csosn300 gives "102" and csosn203 gives "202".
QString CSOSNIcmsToGrupo(TCSOSNIcms t) { return estritoToStr(t, tabCSOSNGrupo); }

QString CSTPisToStr(TCSTPis t) { return estritoToStr(t, tabCSTPis); }
// The message spells the type "TCSTPIS".
TCSTPis StrToCSTPis(const QString& s) { return estritoStrTo(s, tabCSTPis, u"TCSTPIS"); }
QString PISCSTToStr(TCSTPis t) { return ValorTabelaToStr(t, tabCSTPis); }
TCSTPis StrToPISCST(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabCSTPis); }

QString CSTCofinsToStr(TCSTCofins t) { return estritoToStr(t, tabCSTCofins); }
TCSTCofins StrToCSTCofins(const QString& s)
{
    return estritoStrTo(s, tabCSTCofins, u"TCSTCofins");
}
// Same table as CSTCofinsToStr, so both give the same text for a member.
QString COFINSCSTToStr(TCSTCofins t) { return ValorTabelaToStr(t, tabCSTCofins); }
TCSTCofins StrToCOFINSCST(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabCSTCofins);
}

// IBS/CBS CST and cCredPres have only the estrito pair, with no variant that reports through a
// bool.
QString CSTIBSCBSToStr(TCSTIBSCBS t) { return estritoToStr(t, tabCSTIBSCBS); }
TCSTIBSCBS StrToCSTIBSCBS(const QString& s)
{
    return estritoStrTo(s, tabCSTIBSCBS, u"TCSTIBSCBS");
}

// Reading "" gives cpNenhum's row, the first in tabcCredPres.
QString cCredPresToStr(TcCredPres t) { return estritoToStr(t, tabcCredPres); }
TcCredPres StrTocCredPres(const QString& s)
{
    return estritoStrTo(s, tabcCredPres, u"TcCredPres");
}
