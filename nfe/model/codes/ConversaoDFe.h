#pragma once

// Enumerations shared by every electronic fiscal document: environment, print format,
// emission, indicators, government purchase and the transport-document fields, with their
// layout codes. Strict pairs raise EFisException; tolerant pairs never raise (see
// TabelaConversao.h).

#include <cstdint>

#include <QString>

enum class TFisTipoAmbiente : std::uint8_t { taProducao, taHomologacao };

enum class TFisTipoImpressao : std::uint8_t {
    tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica,
};

enum class TFisTipoEmissao : std::uint8_t {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine,
};

enum class TFisProcessoEmissao : std::uint8_t {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco,
};

enum class TTipoNFe : std::uint8_t { tnEntrada, tnSaida };

enum class TSituacaoDFe : std::uint8_t { snAutorizado, snDenegado, snCancelado, snEncerrado };

enum class TFisTagAssinatura : std::uint8_t {
    taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada,
};

enum class TPosRecibo : std::uint8_t { prCabecalho, prRodape, prEsquerda };

enum class TPosReciboLayout : std::uint8_t { prlPadrao, prlBarra };

enum class TIndicador : std::uint8_t { tiSim, tiNao };

enum class TIndicadorEx : std::uint8_t { tieNenhum, tieSim, tieNao };

enum class TindIEDest : std::uint8_t { inContribuinte, inIsento, inNaoContribuinte };

enum class TindIncentivo : std::uint8_t { iiSim, iiNao };

enum class TRegTribISSQN : std::uint8_t {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa,
    RTISSMEI, RTISSMEEPP, RTISSNenhum,
};

enum class TtpIntegra : std::uint8_t { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };

enum class TIndAceitacao : std::uint8_t { iaNaoAceite, iaAceite };

enum class TtpEnteGov : std::uint8_t {
    tcgNenhum, tcgUniao, tcgEstados, tcgDistritoFederal, tcgMunicipios,
};

enum class TtpOperGov : std::uint8_t { togNenhum, togFornecimento, togRecebimentoPag };

enum class TModal : std::uint8_t {
    mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal,
};

enum class TTipoRodado : std::uint8_t {
    trNaoAplicavel, trTruck, trToco, trCavaloMecanico, trVAN, trUtilitario, trOutros,
};

enum class TTipoCarroceria : std::uint8_t {
    tcNaoAplicavel, tcAberta, tcFechada, tcGraneleira, tcPortaContainer, tcSider,
};

enum class TUnidTransp : std::uint8_t {
    utRodoTracao, utRodoReboque, utNavio, utBalsa, utAeronave, utVagao, utOutros,
};

enum class TUnidCarga : std::uint8_t { ucContainer, ucULD, ucPallet, ucOutros };

enum class TtpProp : std::uint8_t { tpTACAgregado, tpTACIndependente, tpOutros };

enum class TUnidMed : std::uint8_t { uM3, uKG, uTON, uUNIDADE, uLITROS, uMMBTU };

enum class TTipoNavegacao : std::uint8_t { tnInterior, tnCabotagem };
