// Every tolerant code table through its public pair: each code reads back with ok true (the
// last row of a shared code winning), an unknown text gives the table's first row with ok
// false, nothing is trimmed, and codes with letters read in either letter case.

#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"

namespace {

// One tolerant pair: the reader reports failure by clearing ok instead of raising. The enumeration
// is cast to int so that all types share one vector.
struct CasoTolerante
{
    // Label used in failure messages. A "strict writer" row pairs a second writer with the same
    // tolerant reader.
    const char* nome;
    // Values whose code is written and read back: each member from 0 to the last, plus 255 for
    // tables with that not-informed value.
    std::vector<int> valores;
    std::function<QString(int)> toStr;
    std::function<int(bool&, const QString&)> strTo;
    // Member the reader returns with ok false for unknown text, from the table's first row. It is
    // not always the first member: indTot's default itNaoSomaTotalNFe is also its last member.
    int padrao;
    std::map<int, int> lidoComo; // value whose code reads back as another value
};

// com255 appends 255 after the contiguous members, for tables whose not-informed value sits
// outside that range.
template <typename E>
CasoTolerante tolerante(const char* nome, QString (*toStr)(E), E (*strTo)(bool&, const QString&),
                        E ultimo, E padrao, std::initializer_list<std::pair<E, E>> lidoComo = {},
                        bool com255 = false)
{
    CasoTolerante caso{nome, {}, [toStr](int v) { return toStr(static_cast<E>(v)); },
                       [strTo](bool& ok, const QString& s) { return int(strTo(ok, s)); },
                       int(padrao), {}};
    // Assumes the members run from zero to ultimo without gaps; a gap would make the writer
    // produce the empty text for a missing value.
    for (int v = 0; v <= int(ultimo); ++v)
        caso.valores.push_back(v);
    if (com255)
        caso.valores.push_back(255);
    for (const auto& [de, para] : lidoComo)
        caso.lidoComo[int(de)] = int(para);
    return caso;
}

// Swaps the case of every letter, so "10PART" becomes "10part". Characters without case, such as
// digits, pass through unchanged.
QString trocarCaixa(const QString& s)
{
    QString r;
    for (const QChar c : s)
        r += c.isUpper() ? c.toLower() : c.toUpper();
    return r;
}

using C = TCSTIcms;
using L = TLayOut;

// A "strict writer" row feeds codes from a second writer to the same tolerant reader, so both
// writers must produce codes that reader accepts. Rows without lidoComo expect each member's code
// to read back as that member, so giving two members one code fails unless it is listed. For the
// service names, the names written for LayNFeCCe and LayNFeEvento read back as LayNFeEventoAN.
const std::vector<CasoTolerante> casos = {
    // Shared document codes.
    tolerante("tpAmb", TpAmbToStr, StrToTpAmb, TFisTipoAmbiente::taHomologacao,
              TFisTipoAmbiente::taProducao),
    tolerante("tpImp", TpImpToStr, StrToTpImp, TFisTipoImpressao::tiMsgEletronica,
              TFisTipoImpressao::tiSemGeracao),
    tolerante("tpImp strict writer", TipoImpressaoToStr, StrToTpImp,
              TFisTipoImpressao::tiMsgEletronica, TFisTipoImpressao::tiSemGeracao),
    tolerante("tpEmis", TipoEmissaoToStr, StrToTipoEmissao, TFisTipoEmissao::teOffLine,
              TFisTipoEmissao::teNormal),
    tolerante("procEmi", ProcEmiToStr, StrToProcEmi,
              TFisProcessoEmissao::peContribuinteAplicativoFisco,
              TFisProcessoEmissao::peAplicativoContribuinte),
    tolerante("procEmi strict writer", ProcessoEmissaoToStr, StrToProcEmi,
              TFisProcessoEmissao::peContribuinteAplicativoFisco,
              TFisProcessoEmissao::peAplicativoContribuinte),
    tolerante("tpNF", TipoNFeToStr, StrToTipoNFe, TTipoNFe::tnSaida, TTipoNFe::tnEntrada),
    tolerante("tpNF strict writer", tpNFToStr, StrToTipoNFe, TTipoNFe::tnSaida,
              TTipoNFe::tnEntrada),
    tolerante("TIndicador", IndicadorToStr, StrToIndicador, TIndicador::tiNao, TIndicador::tiSim),
    tolerante("TIndicadorEx", IndExToStr, StrToIndEx, TIndicadorEx::tieNao,
              TIndicadorEx::tieNenhum),
    tolerante("TIndicadorEx strict writer", IndicadorExToStr, StrToIndEx, TIndicadorEx::tieNao,
              TIndicadorEx::tieNenhum),
    tolerante("indIEDest", IndIEDestToStr, StrToIndIEDest, TindIEDest::inNaoContribuinte,
              TindIEDest::inContribuinte),
    tolerante("indIEDest strict writer", IndicadorIEDestToStr, StrToIndIEDest,
              TindIEDest::inNaoContribuinte, TindIEDest::inContribuinte),
    tolerante("indIncentivo", IndIncentivoToStr, StrToIndIncentivo, TindIncentivo::iiNao,
              TindIncentivo::iiSim),
    tolerante("indIncentivo strict writer", IndicadorIncentivoToStr, StrToIndIncentivo,
              TindIncentivo::iiNao, TindIncentivo::iiSim),
    tolerante("cRegTrib", CRegTribToStr, StrToCRegTrib, TRegTribISSQN::RTISSNenhum,
              TRegTribISSQN::RTISSNenhum),
    tolerante("cRegTrib strict writer", RegTribISSQNToStr, StrToCRegTrib,
              TRegTribISSQN::RTISSNenhum, TRegTribISSQN::RTISSNenhum),
    tolerante("tpIntegra", TipoIntegracaoToStr, StrToTipoIntegracao,
              TtpIntegra::tiPagNaoIntegrado, TtpIntegra::tiNaoInformado),
    tolerante("tpIntegra strict writer", tpIntegraToStr, StrToTipoIntegracao,
              TtpIntegra::tiPagNaoIntegrado, TtpIntegra::tiNaoInformado),
    tolerante("modal", ModalToStr, StrToModal, TModal::mdMultimodal, TModal::mdRodoviario),
    tolerante("modal strict writer", ModalidadeToStr, StrToModal, TModal::mdMultimodal,
              TModal::mdRodoviario),
    tolerante("tpRod", TipoRodadoToStr, StrToTpRod, TTipoRodado::trOutros,
              TTipoRodado::trNaoAplicavel),
    tolerante("tpCar", TipoCarroceriaToStr, StrToTpCar, TTipoCarroceria::tcSider,
              TTipoCarroceria::tcNaoAplicavel),
    tolerante("tpUnidTransp", UnidTranspToStr, StrToTpUnidTransp, TUnidTransp::utOutros,
              TUnidTransp::utRodoTracao),
    tolerante("tpUnidCarga", UnidCargaToStr, StrToTpUnidCarga, TUnidCarga::ucOutros,
              TUnidCarga::ucContainer),
    tolerante("tpProp", TipoProprietarioToStr, StrToTpProp, TtpProp::tpOutros,
              TtpProp::tpTACAgregado),
    tolerante("cUnid", UnidMedToStr, StrToCUnid, TUnidMed::uMMBTU, TUnidMed::uM3),
    tolerante("tpNav", TipoNavegacaoToStr, StrToTpNav, TTipoNavegacao::tnCabotagem,
              TTipoNavegacao::tnInterior),
    // Tax situation codes. The tolerant ICMS pair knows cstVazio to cst61 only: later members
    // are written '' and so read back as cstVazio.
    tolerante("orig", OrigToStr, StrToOrig, TOrigemMercadoria::oeVazio,
              TOrigemMercadoria::oeNacional),
    tolerante("ICMS CST", ICMSCSTToStr, StrToICMSCST, C::cst61, C::cstVazio,
              {{C::cstICMSOutraUF, C::cst90}, {C::cstPart10, C::cst10}, {C::cstPart90, C::cst90},
               {C::cstRep41, C::cst41}, {C::cstRep60, C::cst60}}),
    tolerante("CSOSN", CSOSNToStr, StrToCSOSN, TCSOSNIcms::csosn900, TCSOSNIcms::csosnVazio),
    tolerante("PIS CST", PISCSTToStr, StrToPISCST, TCSTPis::pis99, TCSTPis::pis01),
    tolerante("COFINS CST", COFINSCSTToStr, StrToCOFINSCST, TCSTCofins::cof99, TCSTCofins::cof01),
    // Identification.
    tolerante("mod", ModeloDFToStr, StrToModeloDF, TnfModeloDF::moNFCe, TnfModeloDF::moNFe),
    tolerante("indPag", IndicadorPagamentoToStr, StrToIndPag, TnfIndicadorPagamento::ipNenhum,
              TnfIndicadorPagamento::ipVista),
    tolerante("idDest", DestinoOperacaoToStr, StrToDestinoOperacao,
              TnfDestinoOperacao::doExterior, TnfDestinoOperacao::doInterna),
    tolerante("indFinal", ConsumidorFinalToStr, StrToConsumidorFinal,
              TnfConsumidorFinal::cfConsumidorFinal, TnfConsumidorFinal::cfNao),
    tolerante("indPres", PresencaCompradorToStr, StrToPresencaComprador,
              TnfPresencaComprador::pcOutros, TnfPresencaComprador::pcNao),
    tolerante("finNFe", FinalidadeNFeToStr, StrToFinalidadeNFe, TnfFinalidadeNFe::fnDebito,
              TnfFinalidadeNFe::fnNormal),
    tolerante("indIntermed", indIntermedToStr, StrToindIntermed,
              TindIntermed::iiOperacaoComIntermediador, TindIntermed::iiSemOperacao),
    tolerante("CRT", CRTToStr, StrToCRT, TnfCRT::crtMEI, TnfCRT::crtRegimeNormal),
    tolerante("refECF mod", ECFModRefToStr, StrToECFModRef, TnfECFModRef::ECFModRef2D,
              TnfECFModRef::ECFModRefVazio),
    // Items and taxes.
    tolerante("indTot", IndicadorTotalToStr, StrToIndicadorTotal,
              TnfIndicadorTotal::itNaoSomaTotalNFe, TnfIndicadorTotal::itNaoSomaTotalNFe),
    tolerante("indEscala", IndEscalaToStr, StrToIndEscala, TnfIndEscala::ieNenhum,
              TnfIndEscala::ieRelevante),
    tolerante("modBC", DeterminacaoBaseIcmsToStr, StrToDeterminacaoBaseIcms,
              TnfDeterminacaoBaseIcms::dbiNenhum, TnfDeterminacaoBaseIcms::dbiMargemValorAgregado),
    tolerante("modBCST", DeterminacaoBaseIcmsSTToStr, StrToDeterminacaoBaseIcmsST,
              TnfDeterminacaoBaseIcmsST::dbisValordaOperacao,
              TnfDeterminacaoBaseIcmsST::dbisPrecoTabelado, {}, true),
    tolerante("motDesICMS", MotivoDesoneracaoICMSToStr, StrToMotivoDesoneracaoICMS,
              TnfMotivoDesoneracaoICMS::mdiSolicitadoFisco, TnfMotivoDesoneracaoICMS::mdiTaxi,
              {}, true),
    tolerante("motRedAdRem", motRedAdRemToStr, StrTomotRedAdRem, TmotRedAdRem::motOutros,
              TmotRedAdRem::motTranspColetivo),
    tolerante("IPI CST", CstIpiToStr, StrToCstIpi, TnfCstIpi::ipi55, TnfCstIpi::ipi00),
    tolerante("indSomaPISST", IndSomaPISSTToStr, StrToIndSomaPISST,
              TIndSomaPISST::ispPISSTCompoe, TIndSomaPISST::ispNenhum),
    tolerante("indSomaCOFINSST", IndSomaCOFINSSTToStr, StrToIndSomaCOFINSST,
              TIndSomaCOFINSST::iscCOFINSSTCompoe, TIndSomaCOFINSST::iscNenhum),
    tolerante("cSitTrib", ISSQNcSitTribToStr, StrToISSQNcSitTrib,
              TnfISSQNcSitTrib::ISSQNcSitTribISENTA, TnfISSQNcSitTrib::ISSQNcSitTribVazio),
    tolerante("indISS", indISSToStr, StrToindISS, TnfindISS::iiExigSuspProcessoAdm,
              TnfindISS::iiExigivel),
    // Payment, transport, product sub-groups.
    tolerante("tPag", FormaPagamentoToStr, StrToFormaPagamento,
              TnfFormaPagamento::fpPagamentoPosterior, TnfFormaPagamento::fpDinheiro),
    tolerante("tBand", BandeiraCartaoToStr, StrToBandeiraCartao, TnfBandeiraCartao::bcOutros,
              TnfBandeiraCartao::bcVisa, {}, true),
    tolerante("modFrete", ModalidadeFreteToStr, StrToModalidadeFrete,
              TnfModalidadeFrete::mfSemFrete, TnfModalidadeFrete::mfContaEmitente),
    tolerante("tpViaTransp", TipoViaTranspToStr, StrToTipoViaTransp,
              TnfTipoViaTransp::tvPorReboque, TnfTipoViaTransp::tvMaritima),
    tolerante("tpIntermedio", TipoIntermedioToStr, StrToTipoIntermedio,
              TnfTipoIntermedio::tiEncomenda, TnfTipoIntermedio::tiContaPropria),
    tolerante("indImport", indImportToStr, StrToindImport, TindImport::iiImportado,
              TindImport::iiNacional),
    tolerante("tpOp", TipoOperacaoToStr, StrToTipoOperacao, TnfTipoOperacao::toOutros,
              TnfTipoOperacao::toVendaConcessionaria),
    tolerante("condVeic", CondicaoVeiculoToStr, StrToCondicaoVeiculo,
              TnfCondicaoVeiculo::cvSemiAcabado, TnfCondicaoVeiculo::cvAcabado),
    tolerante("tpArma", TipoArmaToStr, StrToTipoArma, TnfTipoArma::taUsoRestrito,
              TnfTipoArma::taUsoPermitido),
    tolerante("indProc", IndicadorProcessoToStr, StrToIndicadorProcesso,
              TnfIndicadorProcesso::ipOutros, TnfIndicadorProcesso::ipSEFAZ),
    tolerante("tpAto", tpAtoToStr, StrTotpAto, TtpAto::taConvenioICMS, TtpAto::taNenhum),
    // Engine services and events. The layouts after LayNFCeEPEC have no service name.
    tolerante("service name", LayOutToServico, ServicoToLayOut, L::LayNFCeEPEC,
              L::LayNfeRecepcao,
              {{L::LayNFeCCe, L::LayNFeEventoAN}, {L::LayNFeEvento, L::LayNFeEventoAN}}),
    tolerante("tpAutor", TipoAutorToStr, StrToTipoAutor, TnfTipoAutor::taEmpresaSucessora,
              TnfTipoAutor::taEmpresaEmitente),
    tolerante("tpAutorizacao", AutorizacaoToStr, StrToAutorizacao, TAutorizacao::taNaoInformar,
              TAutorizacao::taNaoPermite),
    tolerante("tpMotivo", tpMotivoToStr, StrTotpMotivo, TtpMotivo::tmOutro,
              TtpMotivo::tmNaoEncontrado),
    tolerante("indOp", IndOperacaoToStr, StrToIndOperacao, TnfIndOperacao::ioRevogaCSC,
              TnfIndOperacao::ioConsultaCSC),
};

} // namespace

TEST(ConversoesTolerantes, EveryCodeReadsBackWithOkTrue)
{
    for (const auto& caso : casos) {
        for (const int valor : caso.valores) {
            // Each value's written code must read back as the value, or as its lidoComo target,
            // with ok true.
            const QString codigo = caso.toStr(valor);
            const auto desvio = caso.lidoComo.find(valor);
            const int esperado = desvio == caso.lidoComo.end() ? valor : desvio->second;
            // ok starts false, so the reader must set it true itself.
            bool ok = false;
            EXPECT_EQ(caso.strTo(ok, codigo), esperado) << caso.nome << " " << valor;
            EXPECT_TRUE(ok) << caso.nome << " " << valor;
            // Letters in the code read in the other letter case too.
            if (codigo.toUpper() != codigo.toLower()) {
                ok = false;
                EXPECT_EQ(caso.strTo(ok, trocarCaixa(codigo)), esperado) << caso.nome << " " << valor;
                EXPECT_TRUE(ok) << caso.nome << " " << valor;
            }
        }
    }
}

TEST(ConversoesTolerantes, UnknownOrPaddedTextGivesTheFirstRowWithOkFalse)
{
    for (const auto& caso : casos) {
        // Unknown texts plus the last value's code with a space before or after it, showing that
        // the reader does not trim.
        for (const QString& texto : {u"?"_qs, u"x"_qs, u" "_qs + caso.toStr(caso.valores.back()),
                                     caso.toStr(caso.valores.back()) + u" "_qs}) {
            // ok starts true, so the reader must clear it.
            bool ok = true;
            EXPECT_EQ(caso.strTo(ok, texto), caso.padrao) << caso.nome << " '" << texto.toStdString() << "'";
            EXPECT_FALSE(ok) << caso.nome << " '" << texto.toStdString() << "'";
        }
        // A value outside the table is written as ''.
        EXPECT_EQ(caso.toStr(254), QString()) << caso.nome;
    }
}

TEST(ConversoesTolerantes, PinnedRowsAndDefaults)
{
    bool ok = false;
    // CRT: '' and "3" both mean crtRegimeNormal; the last row writes it.
    EXPECT_EQ(CRTToStr(TnfCRT::crtRegimeNormal), u"3"_qs);
    EXPECT_EQ(StrToCRT(ok, QString()), TnfCRT::crtRegimeNormal);
    EXPECT_TRUE(ok);
    // Defaults that are not the enumeration's first member.
    EXPECT_EQ(StrToCRegTrib(ok, u"7"_qs), TRegTribISSQN::RTISSNenhum);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToIndicadorTotal(ok, u"x"_qs), TnfIndicadorTotal::itNaoSomaTotalNFe);
    EXPECT_FALSE(ok);
    // Codes out of member order.
    EXPECT_EQ(CstIpiToStr(TnfCstIpi::ipi01), u"01"_qs);
    EXPECT_EQ(StrToCstIpi(ok, u"5"_qs), TnfCstIpi::ipi00);
    EXPECT_FALSE(ok);
    // Payment codes skip numbers: fpPagamentoInstantaneoEstatico writes "20" and "91" reads as
    // fpPagamentoPosterior. "06" is no code, so it gives the default fpDinheiro.
    EXPECT_EQ(FormaPagamentoToStr(TnfFormaPagamento::fpPagamentoInstantaneoEstatico), u"20"_qs);
    EXPECT_EQ(StrToFormaPagamento(ok, u"91"_qs), TnfFormaPagamento::fpPagamentoPosterior);
    EXPECT_EQ(StrToFormaPagamento(ok, u"06"_qs), TnfFormaPagamento::fpDinheiro);
    EXPECT_FALSE(ok);
    // These codes differ from the member positions: taEmpresaSucessora is "8", toOutros is "0" and
    // itSomaTotalNFe is "1".
    EXPECT_EQ(TipoAutorToStr(TnfTipoAutor::taEmpresaSucessora), u"8"_qs);
    EXPECT_EQ(TipoOperacaoToStr(TnfTipoOperacao::toOutros), u"0"_qs);
    EXPECT_EQ(IndicadorTotalToStr(TnfIndicadorTotal::itSomaTotalNFe), u"1"_qs);
    // The not-informed value 255.
    EXPECT_EQ(StrToBandeiraCartao(ok, QString()), bcNaoInformado);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToBandeiraCartao(ok, u"28"_qs), TnfBandeiraCartao::bcVisa);
    EXPECT_FALSE(ok);
    // The empty text likewise reads as the not-informed base for the ST tax, with ok true.
    EXPECT_EQ(StrToDeterminacaoBaseIcmsST(ok, QString()), dbisNaoInformado);
    EXPECT_TRUE(ok);
    // "16" is a listed code. "13" is not, so it gives the default mdiTaxi with ok false.
    EXPECT_EQ(StrToMotivoDesoneracaoICMS(ok, u"16"_qs),
              TnfMotivoDesoneracaoICMS::mdiOlimpiadaRio2016);
    EXPECT_EQ(StrToMotivoDesoneracaoICMS(ok, u"13"_qs), TnfMotivoDesoneracaoICMS::mdiTaxi);
    EXPECT_FALSE(ok);
    // The not-informed motive writes the empty text.
    EXPECT_EQ(MotivoDesoneracaoICMSToStr(mdiNaoInformado), QString());
    // Codes of one digit are not the two-digit codes.
    EXPECT_EQ(StrToModal(ok, u"1"_qs), TModal::mdRodoviario);
    EXPECT_FALSE(ok);
    // "8" is unknown for tpAto, so it gives the default taNenhum.
    EXPECT_EQ(StrTotpAto(ok, u"8"_qs), TtpAto::taNenhum);
    EXPECT_FALSE(ok);
    // "NFCe" is not a code of the model table, so it gives the default moNFe with ok false.
    EXPECT_EQ(StrToModeloDF(ok, u"NFCe"_qs), TnfModeloDF::moNFe);
    EXPECT_FALSE(ok);
    // The empty text is a listed code in several tables.
    EXPECT_EQ(StrToCSOSN(ok, QString()), TCSOSNIcms::csosnVazio);
    EXPECT_TRUE(ok);
    // "10" and "N" are unknown here, giving the origin default oeNacional and the indicator
    // default tiSim with ok false.
    EXPECT_EQ(StrToOrig(ok, u"10"_qs), TOrigemMercadoria::oeNacional);
    EXPECT_FALSE(ok);
    EXPECT_EQ(StrToIndicador(ok, u"N"_qs), TIndicador::tiSim);
    EXPECT_FALSE(ok);
}

TEST(ConversoesTolerantes, IcmsCstTolerantPairKnowsTheFirst25MembersOnly)
{
    bool ok = true;
    // The tolerant ICMS pair has no row for cst01: "01" gives the default cstVazio with ok false,
    // and cst01 writes the empty text. The strict pair, by contrast, reads "01" as cst01.
    EXPECT_EQ(StrToICMSCST(ok, u"01"_qs), C::cstVazio);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ICMSCSTToStr(C::cst01), QString());
    // Letter codes match in either case: lower-case "sn" gives cstICMSSN.
    EXPECT_EQ(StrToICMSCST(ok, u"sn"_qs), C::cstICMSSN);
    EXPECT_TRUE(ok);
    // "10PART" reads as cstPart10, yet the code written for cstPart10 reads back as cst10, so this
    // text is accepted but never written.
    EXPECT_EQ(StrToICMSCST(ok, u"10PART"_qs), C::cstPart10);
    EXPECT_TRUE(ok);
    // "91" reads as cstICMSOutraUF, which writes "90", and "90" then reads as cst90.
    EXPECT_EQ(StrToICMSCST(ok, u"91"_qs), C::cstICMSOutraUF);
    EXPECT_EQ(ICMSCSTToStr(C::cstICMSOutraUF), u"90"_qs);
    EXPECT_EQ(StrToICMSCST(ok, u"90"_qs), C::cst90);
}

TEST(ConversoesTolerantes, ServiceNamesOfLayouts)
{
    bool ok = false;
    // The event reception name reads as LayNFeEventoAN, the same layout the CCe and event layouts
    // resolve to.
    EXPECT_EQ(ServicoToLayOut(ok, u"RecepcaoEvento"_qs), L::LayNFeEventoAN);
    EXPECT_TRUE(ok);
    // Service names match regardless of letter case.
    EXPECT_EQ(ServicoToLayOut(ok, u"nfeautorizacao"_qs), L::LayNfeAutorizacao);
    EXPECT_TRUE(ok);
    // A name with an extra suffix is unknown: it gives the default LayNfeRecepcao with ok false.
    EXPECT_EQ(ServicoToLayOut(ok, u"NFeAutorizacao4"_qs), L::LayNfeRecepcao);
    EXPECT_FALSE(ok);
    // These URL layouts have no service name and write the empty text.
    for (const L semNome : {L::LayNFeURLQRCode, L::LayURLConsultaNFe, L::LayURLConsultaNFCe})
        EXPECT_EQ(LayOutToServico(semNome), QString());
}
