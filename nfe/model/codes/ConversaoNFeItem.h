#pragma once

// NF-e code tables of an item (det): totalling, relevant scale and presumed credit of the
// product, and the codes of the item's taxes (ICMS base modes and relief reasons, IPI, PIS and
// COFINS substitution totalling, ISSQN, selective tax). Strict StrTo conversions raise
// EFisException; tolerant ones take `ok` first and never raise (see TabelaConversao.h).

#include <cstdint>

#include <QString>

enum class TnfIndicadorTotal : std::uint8_t { itSomaTotalNFe, itNaoSomaTotalNFe };
// The table lists "0" first, so an unknown text gives itNaoSomaTotalNFe.
[[nodiscard]] QString IndicadorTotalToStr(TnfIndicadorTotal t);
[[nodiscard]] TnfIndicadorTotal StrToIndicadorTotal(bool& ok, const QString& s);

enum class TnfIndEscala : std::uint8_t { ieRelevante, ieNaoRelevante, ieNenhum };
[[nodiscard]] QString IndEscalaToStr(TnfIndEscala t);
[[nodiscard]] TnfIndEscala StrToIndEscala(bool& ok, const QString& s);

enum class TTpCredPresIBSZFM : std::uint8_t {
    tcpNenhum, tcpSemCredito, tcpBensConsumoFinal, tcpBensCapital, tcpBensIntermediarios,
    tcpBensInformaticaOutros,
};
[[nodiscard]] QString TpCredPresIBSZFMToStr(TTpCredPresIBSZFM t);
[[nodiscard]] TTpCredPresIBSZFM StrToTpCredPresIBSZFM(const QString& s);

enum class TnfDeterminacaoBaseIcms : std::uint8_t {
    dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum,
};
[[nodiscard]] QString DeterminacaoBaseIcmsToStr(TnfDeterminacaoBaseIcms t);
[[nodiscard]] TnfDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, const QString& s);

enum class TnfDeterminacaoBaseIcmsST : std::uint8_t {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra,
    dbisMargemValorAgregado, dbisPauta, dbisValordaOperacao,
};
// modBCST not informed: held as 255, written as ''. Not one of the named members.
inline constexpr TnfDeterminacaoBaseIcmsST dbisNaoInformado{255};
[[nodiscard]] QString DeterminacaoBaseIcmsSTToStr(TnfDeterminacaoBaseIcmsST t);
[[nodiscard]] TnfDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, const QString& s);

enum class TnfMotivoDesoneracaoICMS : std::uint8_t {
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora,
    mdiDiplomaticoConsular, mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos,
    mdiOutros, mdiDeficienteCondutor, mdiDeficienteNaoCondutor, mdiOrgaoFomento,
    mdiOlimpiadaRio2016, mdiSolicitadoFisco,
};
// motDesICMS / motDesICMSST not informed: held as 255, written as ''.
inline constexpr TnfMotivoDesoneracaoICMS mdiNaoInformado{255};
[[nodiscard]] QString MotivoDesoneracaoICMSToStr(TnfMotivoDesoneracaoICMS t);
[[nodiscard]] TnfMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, const QString& s);

enum class TmotRedAdRem : std::uint8_t { motTranspColetivo, motOutros };
[[nodiscard]] QString motRedAdRemToStr(TmotRedAdRem t);
[[nodiscard]] TmotRedAdRem StrTomotRedAdRem(bool& ok, const QString& s);

// The first four members are 00, 49, 50 and 99; the codes do not follow the member order.
enum class TnfCstIpi : std::uint8_t {
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54,
    ipi55,
};
[[nodiscard]] QString CstIpiToStr(TnfCstIpi t);
[[nodiscard]] TnfCstIpi StrToCstIpi(bool& ok, const QString& s);

enum class TIndSomaPISST : std::uint8_t { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
[[nodiscard]] QString IndSomaPISSTToStr(TIndSomaPISST t);
[[nodiscard]] TIndSomaPISST StrToIndSomaPISST(bool& ok, const QString& s);

enum class TIndSomaCOFINSST : std::uint8_t {
    iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe,
};
[[nodiscard]] QString IndSomaCOFINSSTToStr(TIndSomaCOFINSST t);
[[nodiscard]] TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, const QString& s);

enum class TnfISSQNcSitTrib : std::uint8_t {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA,
    ISSQNcSitTribISENTA,
};
[[nodiscard]] QString ISSQNcSitTribToStr(TnfISSQNcSitTrib t);
[[nodiscard]] TnfISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& s);

enum class TnfindISS : std::uint8_t {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade,
    iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm,
};
[[nodiscard]] QString indISSToStr(TnfindISS t);
[[nodiscard]] TnfindISS StrToindISS(bool& ok, const QString& s);

// ISS withheld; no text form.
enum class TnfindISSRet : std::uint8_t { iirSim, iirNao };

enum class TCSTIS : std::uint8_t { cstisNenhum, cstis000 };
[[nodiscard]] QString CSTISToStr(TCSTIS t);
[[nodiscard]] TCSTIS StrToCSTIS(const QString& s);
