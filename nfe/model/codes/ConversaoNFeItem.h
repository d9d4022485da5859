#pragma once

// NF-e code tables of an item (det): totalling, relevant scale and presumed credit of the
// product, and the codes of the item's taxes (ICMS base modes and relief reasons, IPI, PIS and
// COFINS substitution totalling, ISSQN, selective tax).

#include <cstdint>

#include <QString>

enum class TnfIndicadorTotal : std::uint8_t { itSomaTotalNFe, itNaoSomaTotalNFe };

enum class TnfIndEscala : std::uint8_t { ieRelevante, ieNaoRelevante, ieNenhum };

enum class TTpCredPresIBSZFM : std::uint8_t {
    tcpNenhum, tcpSemCredito, tcpBensConsumoFinal, tcpBensCapital, tcpBensIntermediarios,
    tcpBensInformaticaOutros,
};

enum class TnfDeterminacaoBaseIcms : std::uint8_t {
    dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum,
};

enum class TnfDeterminacaoBaseIcmsST : std::uint8_t {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra,
    dbisMargemValorAgregado, dbisPauta, dbisValordaOperacao,
};
// modBCST not informed: held as 255, written as ''. Not one of the named members.
inline constexpr TnfDeterminacaoBaseIcmsST dbisNaoInformado{255};

enum class TnfMotivoDesoneracaoICMS : std::uint8_t {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
    mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos,
    mdiOutros, mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento,
    mdiOlimpiadaRio2016, mdiSolicitadoFisco,
};
// motDesICMS / motDesICMSST not informed: held as 255, written as ''.
inline constexpr TnfMotivoDesoneracaoICMS mdiNaoInformado{255};

enum class TmotRedAdRem : std::uint8_t { motTranspColetivo, motOutros };

// The first four members are 00, 49, 50 and 99; the codes do not follow the member order.
enum class TnfCstIpi : std::uint8_t {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54,
    ipi55,
};

enum class TIndSomaPISST : std::uint8_t { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };

enum class TIndSomaCOFINSST : std::uint8_t {
    iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe,
};

enum class TnfISSQNcSitTrib : std::uint8_t {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA,
};

enum class TnfindISS : std::uint8_t {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade,
    iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm,
};

// ISS withheld; no text form.
enum class TnfindISSRet : std::uint8_t { iirSim, iirNao };

enum class TCSTIS : std::uint8_t { cstisNenhum, cstis000 };
