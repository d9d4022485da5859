/*
 * Declares each DFe enumeration next to its conversion functions, whose bodies in ConversaoDFe.cpp
 * go through code tables. A type may have a strict pair, a tolerant pair, both, or only one
 * direction; where both exist they usually share one table, but TRegTribISSQN uses two. The names
 * do not tell strict from tolerant in a fixed way, so check which one a call site uses before
 * relying on an exception or on ok. The strict writer reads the row at a member's ordinal, so
 * reordering the members of such an enumeration means reordering its table too.
 */
#pragma once

// Enumerations shared by every electronic fiscal document: environment, print format,
// emission, indicators, government purchase and the transport-document fields, with their
// layout codes. Strict StrTo conversions raise EFisException; tolerant ones take `ok` first,
// never raise and fall back to their table's first row (see TabelaConversao.h).

#include <cstdint>

#include <QString>

// Identification and emission.

enum class TFisTipoAmbiente : std::uint8_t { taProducao, taHomologacao };
// Strict writer: "1" for taProducao, "2" for taHomologacao.
[[nodiscard]] QString TipoAmbienteToStr(TFisTipoAmbiente t);
// Raises for any text other than "1" or "2"; StrToTpAmb reads the same codes without raising.
[[nodiscard]] TFisTipoAmbiente StrToTipoAmbiente(const QString& s);
[[nodiscard]] QString TpAmbToStr(TFisTipoAmbiente t);
[[nodiscard]] TFisTipoAmbiente StrToTpAmb(bool& ok, const QString& s);

enum class TFisTipoImpressao : std::uint8_t {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica,
};
[[nodiscard]] QString TipoImpressaoToStr(TFisTipoImpressao t);
[[nodiscard]] QString TpImpToStr(TFisTipoImpressao t);
[[nodiscard]] TFisTipoImpressao StrToTpImp(bool& ok, const QString& s);

enum class TFisTipoEmissao : std::uint8_t {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine,
};
// Only the tolerant pair exists: codes run "1" to "9", and unknown text reads as teNormal.
[[nodiscard]] QString TipoEmissaoToStr(TFisTipoEmissao t);
[[nodiscard]] TFisTipoEmissao StrToTipoEmissao(bool& ok, const QString& s);

enum class TFisProcessoEmissao : std::uint8_t {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco,
};
[[nodiscard]] QString ProcessoEmissaoToStr(TFisProcessoEmissao t);
[[nodiscard]] QString ProcEmiToStr(TFisProcessoEmissao t);
[[nodiscard]] TFisProcessoEmissao StrToProcEmi(bool& ok, const QString& s);

enum class TTipoNFe : std::uint8_t { tnEntrada, tnSaida };
[[nodiscard]] QString tpNFToStr(TTipoNFe t);
[[nodiscard]] QString TipoNFeToStr(TTipoNFe t);
[[nodiscard]] TTipoNFe StrToTipoNFe(bool& ok, const QString& s);

enum class TSituacaoDFe : std::uint8_t { snAutorizado, snDenegado, snCancelado, snEncerrado };
// Reader only; codes are "1" to "4", and unknown text reads as snAutorizado.
[[nodiscard]] TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s);

// No code: settings and printout layout.
enum class TFisTagAssinatura : std::uint8_t {
    taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada,
};
enum class TPosRecibo : std::uint8_t { prCabecalho, prRodape, prEsquerda };
enum class TPosReciboLayout : std::uint8_t { prlPadrao, prlBarra };

// Indicators.

enum class TIndicador : std::uint8_t { tiSim, tiNao };
// Text runs against the ordinals: tiSim writes "1" and tiNao writes "0".
[[nodiscard]] QString IndicadorToStr(TIndicador t);
[[nodiscard]] TIndicador StrToIndicador(bool& ok, const QString& s);

enum class TIndicadorEx : std::uint8_t { tieNenhum, tieSim, tieNao };
// tieNenhum writes the empty string, and "" reads back as tieNenhum.
[[nodiscard]] QString IndicadorExToStr(TIndicadorEx t);
[[nodiscard]] QString IndExToStr(TIndicadorEx t);
[[nodiscard]] TIndicadorEx StrToIndEx(bool& ok, const QString& s);

enum class TindIEDest : std::uint8_t { inContribuinte, inIsento, inNaoContribuinte };
[[nodiscard]] QString IndicadorIEDestToStr(TindIEDest t);
[[nodiscard]] QString IndIEDestToStr(TindIEDest t);
[[nodiscard]] TindIEDest StrToIndIEDest(bool& ok, const QString& s);

enum class TindIncentivo : std::uint8_t { iiSim, iiNao };
[[nodiscard]] QString IndicadorIncentivoToStr(TindIncentivo t);
[[nodiscard]] QString IndIncentivoToStr(TindIncentivo t);
[[nodiscard]] TindIncentivo StrToIndIncentivo(bool& ok, const QString& s);

// The tolerant table lists "0" RTISSNenhum first, so that is StrToCRegTrib's default.
enum class TRegTribISSQN : std::uint8_t {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
    RTISSMEI, RTISSMEEPP, RTISSNenhum,
};
[[nodiscard]] QString RegTribISSQNToStr(TRegTribISSQN t);
[[nodiscard]] QString CRegTribToStr(TRegTribISSQN t);
[[nodiscard]] TRegTribISSQN StrToCRegTrib(bool& ok, const QString& s);

enum class TtpIntegra : std::uint8_t { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
[[nodiscard]] QString tpIntegraToStr(TtpIntegra t);
[[nodiscard]] QString TipoIntegracaoToStr(TtpIntegra t);
[[nodiscard]] TtpIntegra StrToTipoIntegracao(bool& ok, const QString& s);

enum class TIndAceitacao : std::uint8_t { iaNaoAceite, iaAceite };
[[nodiscard]] QString IndAceitacaoToStr(TIndAceitacao t);
// No tolerant reader: "" raises like any other text besides "0" or "1".
[[nodiscard]] TIndAceitacao StrToIndAceitacao(const QString& s);

// Government purchase (gCompraGov).

enum class TtpEnteGov : std::uint8_t {
    tcgNenhum, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios,
};
[[nodiscard]] QString tpEnteGovToStr(TtpEnteGov t);
// Strict: "" gives tcgNenhum, "1" to "4" give the other members, and anything else raises.
[[nodiscard]] TtpEnteGov StrTotpEnteGov(const QString& s);

enum class TtpOperGov : std::uint8_t { togNenhum, togFornecimento, togRecebimentoPag };
[[nodiscard]] QString tpOperGovToStr(TtpOperGov t);
[[nodiscard]] TtpOperGov StrTotpOperGov(const QString& s);

// Transport-document fields.

enum class TModal : std::uint8_t {
    mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal,
};
[[nodiscard]] QString ModalidadeToStr(TModal t);
[[nodiscard]] QString ModalToStr(TModal t);
[[nodiscard]] TModal StrToModal(bool& ok, const QString& s);
// Returns the accented upper-case name of the mode, not its code.
[[nodiscard]] QString ModalToDescricao(TModal t);

enum class TTipoRodado : std::uint8_t {
    trNaoAplicavel, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros,
};
[[nodiscard]] QString TipoRodadoToStr(TTipoRodado t);
// Two-digit codes from "00"; unknown text reads as trNaoAplicavel.
[[nodiscard]] TTipoRodado StrToTpRod(bool& ok, const QString& s);

enum class TTipoCarroceria : std::uint8_t {
    tcNaoAplicavel, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider,
};
[[nodiscard]] QString TipoCarroceriaToStr(TTipoCarroceria t);
[[nodiscard]] TTipoCarroceria StrToTpCar(bool& ok, const QString& s);

enum class TUnidTransp : std::uint8_t {
    utRodoTracao, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros,
};
[[nodiscard]] QString UnidTranspToStr(TUnidTransp t);
[[nodiscard]] TUnidTransp StrToTpUnidTransp(bool& ok, const QString& s);

enum class TUnidCarga : std::uint8_t { ucContainer, ucULD, ucPallet, ucOutros };
[[nodiscard]] QString UnidCargaToStr(TUnidCarga t);
[[nodiscard]] TUnidCarga StrToTpUnidCarga(bool& ok, const QString& s);

enum class TtpProp : std::uint8_t { tpTACAgregado, tpTACIndependente, tpOutros };
[[nodiscard]] QString TipoProprietarioToStr(TtpProp t);
[[nodiscard]] TtpProp StrToTpProp(bool& ok, const QString& s);

// Codes are "00" for uM3 through "05" for uMMBTU.
enum class TUnidMed : std::uint8_t { uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };
[[nodiscard]] QString UnidMedToStr(TUnidMed t);
[[nodiscard]] TUnidMed StrToCUnid(bool& ok, const QString& s);
// "NÃO DEFINIDO" for an ordinal outside the enumeration.
[[nodiscard]] QString UnidMedToDescricao(TUnidMed t);

enum class TTipoNavegacao : std::uint8_t { tnInterior, tnCabotagem };
[[nodiscard]] QString TipoNavegacaoToStr(TTipoNavegacao t);
[[nodiscard]] TTipoNavegacao StrToTpNav(bool& ok, const QString& s);
