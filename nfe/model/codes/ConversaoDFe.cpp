/*
 * Holds the code tables of the DFe enumerations and the conversion functions declared in
 * ConversaoDFe.h; all but UnidMedToDescricao are one-line calls into TabelaConversao. Each table
 * is a constexpr array of text and member rows inside the anonymous namespace, so nothing outside
 * this file sees it. Functions that call estritoToStr or estritoStrTo need their table in member
 * order, and each such table is followed by a static_assert on tabelaEstrita, named with the
 * enumeration's last member. Tables read only through ValorTabelaToStr and StrToValorTabela carry
 * no assert, and their first row is the tolerant reader's fallback. Editing a row's text changes
 * both directions of every pair that uses the table.
 */
#include "nfe/model/codes/ConversaoDFe.h"

#include "nfe/model/codes/TabelaConversao.h"

using namespace TabelaConversao;

namespace {

// One table serves the strict and the tolerant pair where both exist: the rows are in member
// order, so a member's strict text is the row at its ordinal.

constexpr TParTabela<TFisTipoAmbiente> tabTipoAmbiente[] = {
    {u"1", TFisTipoAmbiente::taProducao},
    {u"2", TFisTipoAmbiente::taHomologacao},
};
// Fails the build unless tabelaEstrita accepts the table through its last member, taHomologacao; a
// member appended to the enumeration needs its row at the end and its name in this assert.
static_assert(tabelaEstrita<TFisTipoAmbiente::taHomologacao>(tabTipoAmbiente));

// Text equals each member's ordinal, from tiSemGeracao "0" to tiMsgEletronica "5".
constexpr TParTabela<TFisTipoImpressao> tabTipoImpressao[] = {
    {u"0", TFisTipoImpressao::tiSemGeracao},
    {u"1", TFisTipoImpressao::tiRetrato},
    {u"2", TFisTipoImpressao::tiPaisagem},
    {u"3", TFisTipoImpressao::tiSimplificado},
    {u"4", TFisTipoImpressao::tiNFCe},
    {u"5", TFisTipoImpressao::tiMsgEletronica},
};
static_assert(tabelaEstrita<TFisTipoImpressao::tiMsgEletronica>(tabTipoImpressao));

// Read and written only through the tolerant pair, so there is no static_assert; codes start at
// "1", and text that matches no row falls back to teNormal, the first row.
constexpr TParTabela<TFisTipoEmissao> tabTipoEmissao[] = {
    {u"1", TFisTipoEmissao::teNormal},
    {u"2", TFisTipoEmissao::teContingencia},
    {u"3", TFisTipoEmissao::teSCAN},
    {u"4", TFisTipoEmissao::teDPEC},
    {u"5", TFisTipoEmissao::teFSDA},
    {u"6", TFisTipoEmissao::teSVCAN},
    {u"7", TFisTipoEmissao::teSVCRS},
    {u"8", TFisTipoEmissao::teSVCSP},
    {u"9", TFisTipoEmissao::teOffLine},
};

constexpr TParTabela<TFisProcessoEmissao> tabProcessoEmissao[] = {
    {u"0", TFisProcessoEmissao::peAplicativoContribuinte},
    {u"1", TFisProcessoEmissao::peAvulsaFisco},
    {u"2", TFisProcessoEmissao::peAvulsaContribuinte},
    {u"3", TFisProcessoEmissao::peContribuinteAplicativoFisco},
};
static_assert(tabelaEstrita<TFisProcessoEmissao::peContribuinteAplicativoFisco>(tabProcessoEmissao));

constexpr TParTabela<TTipoNFe> tabTipoNFe[] = {
    {u"0", TTipoNFe::tnEntrada},
    {u"1", TTipoNFe::tnSaida},
};
static_assert(tabelaEstrita<TTipoNFe::tnSaida>(tabTipoNFe));

// Only StrToSituacaoDFe reads this table, so it has no strict check and no writer; unknown text
// yields snAutorizado.
constexpr TParTabela<TSituacaoDFe> tabSituacaoDFe[] = {
    {u"1", TSituacaoDFe::snAutorizado},
    {u"2", TSituacaoDFe::snDenegado},
    {u"3", TSituacaoDFe::snCancelado},
    {u"4", TSituacaoDFe::snEncerrado},
};

// Rows stay in member order, tiSim before tiNao, even though that puts "1" ahead of "0": the
// strict writer reads the row at the ordinal, so swapping them would make tiSim write "0". The
// tolerant reader's fallback is therefore tiSim.
constexpr TParTabela<TIndicador> tabIndicador[] = {
    {u"1", TIndicador::tiSim},
    {u"0", TIndicador::tiNao},
};
static_assert(tabelaEstrita<TIndicador::tiNao>(tabIndicador));

// The empty text is a real row, so "" reads as tieNenhum and tieNenhum writes "".
constexpr TParTabela<TIndicadorEx> tabIndicadorEx[] = {
    {u"", TIndicadorEx::tieNenhum},
    {u"1", TIndicadorEx::tieSim},
    {u"0", TIndicadorEx::tieNao},
};
static_assert(tabelaEstrita<TIndicadorEx::tieNao>(tabIndicadorEx));

// Codes skip from "2" to "9"; rows still follow member order, which the strict writer needs.
constexpr TParTabela<TindIEDest> tabIndIEDest[] = {
    {u"1", TindIEDest::inContribuinte},
    {u"2", TindIEDest::inIsento},
    {u"9", TindIEDest::inNaoContribuinte},
};
static_assert(tabelaEstrita<TindIEDest::inNaoContribuinte>(tabIndIEDest));

constexpr TParTabela<TindIncentivo> tabIndIncentivo[] = {
    {u"1", TindIncentivo::iiSim},
    {u"2", TindIncentivo::iiNao},
};
static_assert(tabelaEstrita<TindIncentivo::iiNao>(tabIndIncentivo));

// RTISSNenhum is the enumeration's last member, so its "0" row must stay last here for the strict
// writer, unlike in tabCRegTrib below.
constexpr TParTabela<TRegTribISSQN> tabRegTribISSQN[] = {
    {u"1", TRegTribISSQN::RTISSMicroempresaMunicipal},
    {u"2", TRegTribISSQN::RTISSEstimativa},
    {u"3", TRegTribISSQN::RTISSSociedadeProfissionais},
    {u"4", TRegTribISSQN::RTISSCooperativa},
    {u"5", TRegTribISSQN::RTISSMEI},
    {u"6", TRegTribISSQN::RTISSMEEPP},
    {u"0", TRegTribISSQN::RTISSNenhum},
};
static_assert(tabelaEstrita<TRegTribISSQN::RTISSNenhum>(tabRegTribISSQN));

// cRegTrib: "0" first, so an unknown code gives RTISSNenhum.
constexpr TParTabela<TRegTribISSQN> tabCRegTrib[] = {
    {u"0", TRegTribISSQN::RTISSNenhum},
    {u"1", TRegTribISSQN::RTISSMicroempresaMunicipal},
    {u"2", TRegTribISSQN::RTISSEstimativa},
    {u"3", TRegTribISSQN::RTISSSociedadeProfissionais},
    {u"4", TRegTribISSQN::RTISSCooperativa},
    {u"5", TRegTribISSQN::RTISSMEI},
    {u"6", TRegTribISSQN::RTISSMEEPP},
};

// The empty row leads for tiNaoInformado, so StrToTipoIntegracao gives tiNaoInformado for "" and
// for any text that matches no row.
constexpr TParTabela<TtpIntegra> tabTpIntegra[] = {
    {u"", TtpIntegra::tiNaoInformado},
    {u"1", TtpIntegra::tiPagIntegrado},
    {u"2", TtpIntegra::tiPagNaoIntegrado},
};
static_assert(tabelaEstrita<TtpIntegra::tiPagNaoIntegrado>(tabTpIntegra));

constexpr TParTabela<TIndAceitacao> tabIndAceitacao[] = {
    {u"0", TIndAceitacao::iaNaoAceite},
    {u"1", TIndAceitacao::iaAceite},
};
static_assert(tabelaEstrita<TIndAceitacao::iaAceite>(tabIndAceitacao));

// Shared by tpEnteGovToStr and the strict StrTotpEnteGov: "" maps to tcgNenhum, while any text
// other than "" and "1" to "4" raises.
constexpr TParTabela<TtpEnteGov> tabTpEnteGov[] = {
    {u"", TtpEnteGov::tcgNenhum},
    {u"1", TtpEnteGov::tcgUniao},
    {u"2", TtpEnteGov::tcgEstados},
    {u"3", TtpEnteGov::tcgDistritoFederal},
    {u"4", TtpEnteGov::tcgMunicipios},
};
static_assert(tabelaEstrita<TtpEnteGov::tcgMunicipios>(tabTpEnteGov));

constexpr TParTabela<TtpOperGov> tabTpOperGov[] = {
    {u"", TtpOperGov::togNenhum},
    {u"1", TtpOperGov::togFornecimento},
    {u"2", TtpOperGov::togRecebimentoPag},
};
static_assert(tabelaEstrita<TtpOperGov::togRecebimentoPag>(tabTpOperGov));

// Codes are two-digit text starting at "01"; rows follow member order for ModalidadeToStr.
constexpr TParTabela<TModal> tabModal[] = {
    {u"01", TModal::mdRodoviario},
    {u"02", TModal::mdAereo},
    {u"03", TModal::mdAquaviario},
    {u"04", TModal::mdFerroviario},
    {u"05", TModal::mdDutoviario},
    {u"06", TModal::mdMultimodal},
};
static_assert(tabelaEstrita<TModal::mdMultimodal>(tabModal));

// Upper-case printed names with accents, used only as output by ModalToDescricao; no function
// reads them back, so no member-order check applies.
constexpr TParTabela<TModal> tabModalDescricao[] = {
    {u"RODOVIÁRIO", TModal::mdRodoviario},
    {u"AÉREO", TModal::mdAereo},
    {u"AQUAVIÁRIO", TModal::mdAquaviario},
    {u"FERROVIÁRIO", TModal::mdFerroviario},
    {u"DUTOVIÁRIO", TModal::mdDutoviario},
    {u"MULTIMODAL", TModal::mdMultimodal},
};

// trNaoAplicavel takes "00", so each code is the ordinal in two digits; tabTipoCarroceria below
// follows the same rule.
constexpr TParTabela<TTipoRodado> tabTipoRodado[] = {
    {u"00", TTipoRodado::trNaoAplicavel},
    {u"01", TTipoRodado::trTruck},
    {u"02", TTipoRodado::trToco},
    {u"03", TTipoRodado::trCavaloMecanico},
    {u"04", TTipoRodado::trVAN},
    {u"05", TTipoRodado::trUtilitario},
    {u"06", TTipoRodado::trOutros},
};
static_assert(tabelaEstrita<TTipoRodado::trOutros>(tabTipoRodado));

constexpr TParTabela<TTipoCarroceria> tabTipoCarroceria[] = {
    {u"00", TTipoCarroceria::tcNaoAplicavel},
    {u"01", TTipoCarroceria::tcAberta},
    {u"02", TTipoCarroceria::tcFechada},
    {u"03", TTipoCarroceria::tcGraneleira},
    {u"04", TTipoCarroceria::tcPortaContainer},
    {u"05", TTipoCarroceria::tcSider},
};
static_assert(tabelaEstrita<TTipoCarroceria::tcSider>(tabTipoCarroceria));

// Codes begin at "1" for utRodoTracao, one above the ordinal.
constexpr TParTabela<TUnidTransp> tabUnidTransp[] = {
    {u"1", TUnidTransp::utRodoTracao},
    {u"2", TUnidTransp::utRodoReboque},
    {u"3", TUnidTransp::utNavio},
    {u"4", TUnidTransp::utBalsa},
    {u"5", TUnidTransp::utAeronave},
    {u"6", TUnidTransp::utVagao},
    {u"7", TUnidTransp::utOutros},
};
static_assert(tabelaEstrita<TUnidTransp::utOutros>(tabUnidTransp));

constexpr TParTabela<TUnidCarga> tabUnidCarga[] = {
    {u"1", TUnidCarga::ucContainer},
    {u"2", TUnidCarga::ucULD},
    {u"3", TUnidCarga::ucPallet},
    {u"4", TUnidCarga::ucOutros},
};
static_assert(tabelaEstrita<TUnidCarga::ucOutros>(tabUnidCarga));

// tpTACAgregado is "0" and, as the first row, is also the tolerant reader's fallback.
constexpr TParTabela<TtpProp> tabTpProp[] = {
    {u"0", TtpProp::tpTACAgregado},
    {u"1", TtpProp::tpTACIndependente},
    {u"2", TtpProp::tpOutros},
};
static_assert(tabelaEstrita<TtpProp::tpOutros>(tabTpProp));

// Codes "00" to "05" track the ordinals; the short printed names come from the switch in
// UnidMedToDescricao rather than from a second table.
constexpr TParTabela<TUnidMed> tabUnidMed[] = {
    {u"00", TUnidMed::uM3},
    {u"01", TUnidMed::uKG},
    {u"02", TUnidMed::uTON},
    {u"03", TUnidMed::uUNIDADE},
    {u"04", TUnidMed::uLITROS},
    {u"05", TUnidMed::uMMBTU},
};
static_assert(tabelaEstrita<TUnidMed::uMMBTU>(tabUnidMed));

constexpr TParTabela<TTipoNavegacao> tabTipoNavegacao[] = {
    {u"0", TTipoNavegacao::tnInterior},
    {u"1", TTipoNavegacao::tnCabotagem},
};
static_assert(tabelaEstrita<TTipoNavegacao::tnCabotagem>(tabTipoNavegacao));

} // namespace

// Strict writer: the text is the row at the member's ordinal, which the static_assert above
// guards.
QString TipoAmbienteToStr(TFisTipoAmbiente t) { return estritoToStr(t, tabTipoAmbiente); }
TFisTipoAmbiente StrToTipoAmbiente(const QString& s)
{
    // Raises for any text other than "1" and "2"; the last argument hands estritoStrTo the
    // enumeration's name along with the text.
    return estritoStrTo(s, tabTipoAmbiente, u"TFisTipoAmbiente");
}
// Tolerant writer over the same table; for members in range it gives the same text as
// TipoAmbienteToStr.
QString TpAmbToStr(TFisTipoAmbiente t) { return ValorTabelaToStr(t, tabTipoAmbiente); }
TFisTipoAmbiente StrToTpAmb(bool& ok, const QString& s)
{
    // Unknown text returns taProducao, the first row, and is reported through ok instead of by
    // raising.
    return StrToValorTabela(ok, s, tabTipoAmbiente);
}

// TFisTipoImpressao has a strict and a tolerant writer but only a tolerant reader.
QString TipoImpressaoToStr(TFisTipoImpressao t) { return estritoToStr(t, tabTipoImpressao); }
QString TpImpToStr(TFisTipoImpressao t) { return ValorTabelaToStr(t, tabTipoImpressao); }
TFisTipoImpressao StrToTpImp(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoImpressao);
}

// Unlike the other ToStr names in this file, this writer uses the tolerant lookup, since
// tabTipoEmissao has no strict check.
QString TipoEmissaoToStr(TFisTipoEmissao t) { return ValorTabelaToStr(t, tabTipoEmissao); }
TFisTipoEmissao StrToTipoEmissao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoEmissao);
}

QString ProcessoEmissaoToStr(TFisProcessoEmissao t)
{
    return estritoToStr(t, tabProcessoEmissao);
}
QString ProcEmiToStr(TFisProcessoEmissao t) { return ValorTabelaToStr(t, tabProcessoEmissao); }
TFisProcessoEmissao StrToProcEmi(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabProcessoEmissao);
}

QString tpNFToStr(TTipoNFe t) { return estritoToStr(t, tabTipoNFe); }
QString TipoNFeToStr(TTipoNFe t) { return ValorTabelaToStr(t, tabTipoNFe); }
TTipoNFe StrToTipoNFe(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabTipoNFe); }

TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabSituacaoDFe);
}

// Writes "1" for tiSim and "0" for tiNao; there is no strict reader, so StrToIndicador never
// raises.
QString IndicadorToStr(TIndicador t) { return estritoToStr(t, tabIndicador); }
TIndicador StrToIndicador(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndicador);
}

QString IndicadorExToStr(TIndicadorEx t) { return estritoToStr(t, tabIndicadorEx); }
QString IndExToStr(TIndicadorEx t) { return ValorTabelaToStr(t, tabIndicadorEx); }
TIndicadorEx StrToIndEx(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndicadorEx);
}

QString IndicadorIEDestToStr(TindIEDest t) { return estritoToStr(t, tabIndIEDest); }
QString IndIEDestToStr(TindIEDest t) { return ValorTabelaToStr(t, tabIndIEDest); }
TindIEDest StrToIndIEDest(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndIEDest);
}

QString IndicadorIncentivoToStr(TindIncentivo t) { return estritoToStr(t, tabIndIncentivo); }
QString IndIncentivoToStr(TindIncentivo t) { return ValorTabelaToStr(t, tabIndIncentivo); }
TindIncentivo StrToIndIncentivo(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndIncentivo);
}

QString RegTribISSQNToStr(TRegTribISSQN t) { return estritoToStr(t, tabRegTribISSQN); }
// Writes from tabCRegTrib, whose rows are not in member order, so only the tolerant lookup can use
// it; both tables give each member the same text.
QString CRegTribToStr(TRegTribISSQN t) { return ValorTabelaToStr(t, tabCRegTrib); }
TRegTribISSQN StrToCRegTrib(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabCRegTrib);
}

QString tpIntegraToStr(TtpIntegra t) { return estritoToStr(t, tabTpIntegra); }
QString TipoIntegracaoToStr(TtpIntegra t) { return ValorTabelaToStr(t, tabTpIntegra); }
TtpIntegra StrToTipoIntegracao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTpIntegra);
}

QString IndAceitacaoToStr(TIndAceitacao t) { return estritoToStr(t, tabIndAceitacao); }
// Strict reader only: any text other than "0" or "1", the empty string included, raises.
TIndAceitacao StrToIndAceitacao(const QString& s)
{
    return estritoStrTo(s, tabIndAceitacao, u"TIndAceitacao");
}

QString tpEnteGovToStr(TtpEnteGov t) { return estritoToStr(t, tabTpEnteGov); }
TtpEnteGov StrTotpEnteGov(const QString& s)
{
    return estritoStrTo(s, tabTpEnteGov, u"TtpEnteGov");
}

QString tpOperGovToStr(TtpOperGov t) { return estritoToStr(t, tabTpOperGov); }
TtpOperGov StrTotpOperGov(const QString& s)
{
    return estritoStrTo(s, tabTpOperGov, u"TtpOperGov");
}

QString ModalidadeToStr(TModal t) { return estritoToStr(t, tabModal); }
QString ModalToStr(TModal t) { return ValorTabelaToStr(t, tabModal); }
TModal StrToModal(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabModal); }
// Looks the member up in tabModalDescricao, so the result is a printed name such as "AÉREO" for
// mdAereo, not a code.
QString ModalToDescricao(TModal t) { return ValorTabelaToStr(t, tabModalDescricao); }

QString TipoRodadoToStr(TTipoRodado t) { return estritoToStr(t, tabTipoRodado); }
TTipoRodado StrToTpRod(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoRodado);
}

QString TipoCarroceriaToStr(TTipoCarroceria t) { return estritoToStr(t, tabTipoCarroceria); }
TTipoCarroceria StrToTpCar(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoCarroceria);
}

QString UnidTranspToStr(TUnidTransp t) { return estritoToStr(t, tabUnidTransp); }
TUnidTransp StrToTpUnidTransp(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabUnidTransp);
}

QString UnidCargaToStr(TUnidCarga t) { return estritoToStr(t, tabUnidCarga); }
TUnidCarga StrToTpUnidCarga(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabUnidCarga);
}

QString TipoProprietarioToStr(TtpProp t) { return estritoToStr(t, tabTpProp); }
TtpProp StrToTpProp(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabTpProp); }

QString UnidMedToStr(TUnidMed t) { return estritoToStr(t, tabUnidMed); }
TUnidMed StrToCUnid(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabUnidMed); }

// Hand-written switch instead of a table; every member has a case, so the final return is reached
// only by an ordinal outside the enumeration.
QString UnidMedToDescricao(TUnidMed t)
{
    switch (t) {
    case TUnidMed::uM3: return QStringLiteral("M3");
    case TUnidMed::uKG: return QStringLiteral("KG");
    case TUnidMed::uTON: return QStringLiteral("TON");
    // The abbreviations differ from the member names: uUNIDADE prints "UND" and uLITROS prints
    // "LT".
    case TUnidMed::uUNIDADE: return QStringLiteral("UND");
    case TUnidMed::uLITROS: return QStringLiteral("LT");
    case TUnidMed::uMMBTU: return QStringLiteral("MMBTU");
    }
    return QStringLiteral("NÃO DEFINIDO");
}

// "0" is tnInterior and "1" tnCabotagem, in member order for the strict writer.
QString TipoNavegacaoToStr(TTipoNavegacao t) { return estritoToStr(t, tabTipoNavegacao); }
TTipoNavegacao StrToTpNav(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoNavegacao);
}
