// Every strict pair: each member's code converts back to it (except the five ICMS members that
// share an output code), and a text the table does not hold exactly raises EFisException with
// "Valor string inválido para <type>: <text>".

#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <QStringList>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeItem.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/codes/EFisException.h"

namespace {

// One strict conversion pair with its enumeration cast to int, so pairs of different types share
// one vector of cases.
struct CasoEstrito
{
    // Count of members, int(ultimo) + 1. This assumes the members are numbered from zero without
    // gaps.
    int membros;
    std::function<QString(int)> toStr;
    std::function<int(const QString&)> strTo;
    // Type name expected in the exception text. It is passed in because it is not always spelled
    // like the enumeration: TCSTPis reports TCSTPIS.
    QString tipoNaMensagem;
    QStringList rejeitados; // besides the texts every case tries
    // Maps a member to the member its written code reads back as, for example cstPart10 read back
    // as cst10.
    std::map<int, int> lidoComo;
};

template <typename E>
CasoEstrito estrito(QString (*toStr)(E), E (*strTo)(const QString&), E ultimo,
                    const char16_t* tipoNaMensagem, QStringList rejeitados = {},
                    std::initializer_list<std::pair<E, E>> lidoComo = {})
{
    // The lambdas capture the function pointers and cast through int, so the struct carries no
    // template parameter.
    CasoEstrito caso{int(ultimo) + 1,
                     [toStr](int v) { return toStr(static_cast<E>(v)); },
                     [strTo](const QString& s) { return int(strTo(s)); },
                     QString::fromUtf16(tipoNaMensagem), rejeitados, {}};
    for (const auto& [de, para] : lidoComo)
        caso.lidoComo[int(de)] = int(para);
    return caso;
}

using C = TCSTIcms;

// An empty QString among the refused texts marks a table with no empty code. Tables such as
// TCSTIcms, TtpEnteGov and TnfIndicadorPagamento accept the empty text, so it must not be listed
// for them.
const std::vector<CasoEstrito> casos = {
    estrito(TipoAmbienteToStr, StrToTipoAmbiente, TFisTipoAmbiente::taHomologacao,
            u"TFisTipoAmbiente", {u"01"_qs, u" 1"_qs, u"0"_qs, u"3"_qs}),
    estrito(IndAceitacaoToStr, StrToIndAceitacao, TIndAceitacao::iaAceite, u"TIndAceitacao",
            {QString()}),
    estrito(tpEnteGovToStr, StrTotpEnteGov, TtpEnteGov::tcgMunicipios, u"TtpEnteGov",
            {u"5"_qs, u"01"_qs}),
    estrito(tpOperGovToStr, StrTotpOperGov, TtpOperGov::togRecebimentoPag, u"TtpOperGov"),
    estrito(OrigemMercadoriaToStr, StrToOrigemMercadoria, TOrigemMercadoria::oeVazio,
            u"TOrigemMercadoria", {u"10"_qs}),
    estrito(CSTIcmsToStr, StrToCSTIcms, C::cst74, u"TCSTIcms",
            {u"sn"_qs, u"10PART"_qs, u"90Part"_qs, u"0"_qs},
            {{C::cstICMSOutraUF, C::cst90}, {C::cstPart10, C::cst10}, {C::cstPart90, C::cst90},
             {C::cstRep41, C::cst41}, {C::cstRep60, C::cst60}}),
    estrito(CSOSNIcmsToStr, StrToCSOSNIcms, TCSOSNIcms::csosn900, u"TCSOSNIcms", {u"104"_qs}),
    estrito(CSTPisToStr, StrToCSTPis, TCSTPis::pis99, u"TCSTPIS", {QString(), u"1"_qs}),
    estrito(CSTCofinsToStr, StrToCSTCofins, TCSTCofins::cof99, u"TCSTCofins",
            {QString(), u"57"_qs}),
    estrito(CSTIBSCBSToStr, StrToCSTIBSCBS, TCSTIBSCBS::cst830, u"TCSTIBSCBS",
            {u"0"_qs, u"00"_qs}),
    estrito(cCredPresToStr, StrTocCredPres, TcCredPres::cp13, u"TcCredPres", {u"1"_qs, u"14"_qs}),
    estrito(IndPagToStr, StrToIndicadorPagamento, TnfIndicadorPagamento::ipNenhum,
            u"TnfIndicadorPagamento", {u"3"_qs}),
    estrito(tpNFDebitoToStr, StrTotpNFDebito, TtpNFDebito::tdDesenquadramentodoSN,
            u"TtpNFDebito", {u"1"_qs, u"09"_qs}),
    estrito(tpNFCreditoToStr, StrTotpNFCredito, TtpNFCredito::tcTransferenciaCreditoSucessao,
            u"TtpNFCredito", {u"1"_qs, u"06"_qs}),
    estrito(TpCredPresIBSZFMToStr, StrToTpCredPresIBSZFM,
            TTpCredPresIBSZFM::tcpBensInformaticaOutros, u"TTpCredPresIBSZFM", {u"5"_qs}),
    estrito(CSTISToStr, StrToCSTIS, TCSTIS::cstis000, u"TCSTIS", {u"0"_qs}),
    estrito(tpGuiaToStr, StrTotpGuia, TtpGuia::tpgGuiaFlorestal, u"TtpGuia", {u"8"_qs}),
};

} // namespace

TEST(ConversoesEstritas, EveryMemberRoundTripsButTheFiveSharedIcmsCodes)
{
    for (const auto& caso : casos) {
        for (int membro = 0; membro < caso.membros; ++membro) {
            const auto desvio = caso.lidoComo.find(membro);
            // The expected member is the one written, or its lidoComo target for the five shared
            // ICMS members.
            const int esperado = desvio == caso.lidoComo.end() ? membro : desvio->second;
            EXPECT_EQ(caso.strTo(caso.toStr(membro)), esperado)
                << caso.tipoNaMensagem.toStdString() << " " << membro;
        }
        // Writing one past the last member gives the empty text instead of raising.
        EXPECT_EQ(caso.toStr(caso.membros), QString()) << caso.tipoNaMensagem.toStdString();
    }
}

TEST(ConversoesEstritas, UnknownTextRaisesWithTheTypeAndTheTextUnchanged)
{
    for (const auto& caso : casos) {
        // Besides the per-type texts, "?" and "x" must be refused by every table.
        QStringList textos = caso.rejeitados;
        textos << u"?"_qs << u"x"_qs;
        // Nothing is trimmed and letter case counts.
        const QString ultimo = caso.toStr(caso.membros - 1);
        // The last member's code, padded with a space on either side, must be refused. The message
        // repeats the padded text with its space.
        textos << u" "_qs + ultimo << ultimo + u" "_qs;
        for (const QString& texto : textos) {
            try {
                (void)caso.strTo(texto);
                ADD_FAILURE() << caso.tipoNaMensagem.toStdString() << " accepted '"
                              << texto.toStdString() << "'";
            } catch (const EFisException& e) {
                EXPECT_EQ(e.mensagem(),
                          u"Valor string inválido para "_qs + caso.tipoNaMensagem + u": "_qs + texto);
            }
        }
    }
}

TEST(ConversoesEstritas, PinnedMessagesAndCodes)
{
    // Returns the exception's message, or a marker text when nothing is raised, so the comparison
    // fails and shows that.
    const auto mensagem = [](const auto& conversao) -> QString {
        try {
            (void)conversao();
        } catch (const EFisException& e) {
            return e.mensagem();
        }
        return u"(no exception)"_qs;
    };
    EXPECT_EQ(mensagem([] { return StrToTipoAmbiente(u"01"_qs); }),
              u"Valor string inválido para TFisTipoAmbiente: 01"_qs);
    // The empty text is refused for PIS, and the message ends with ": " followed by nothing.
    EXPECT_EQ(mensagem([] { return StrToCSTPis(QString()); }),
              u"Valor string inválido para TCSTPIS: "_qs);
    // "91" reads straight to cstICMSOutraUF, although the code written for cstICMSOutraUF reads
    // back as cst90.
    EXPECT_EQ(StrToCSTIcms(u"91"_qs), C::cstICMSOutraUF);
    // In these tables the empty text is a valid code, giving the empty or none member with no
    // exception.
    EXPECT_EQ(StrToCSTIcms(QString()), C::cstVazio);
    EXPECT_EQ(StrToCSTIcms(u"01"_qs), C::cst01);
    EXPECT_EQ(StrTotpEnteGov(QString()), TtpEnteGov::tcgNenhum);
    EXPECT_EQ(StrToIndicadorPagamento(QString()), TnfIndicadorPagamento::ipNenhum);
    // These none members write "0", not the empty text.
    EXPECT_EQ(TpCredPresIBSZFMToStr(TTpCredPresIBSZFM::tcpSemCredito), u"0"_qs);
    EXPECT_EQ(RegTribISSQNToStr(TRegTribISSQN::RTISSNenhum), u"0"_qs);
    // Codes the layout 4.00 schema no longer accepts stay in the tables.
    EXPECT_EQ(TipoEmissaoToStr(TFisTipoEmissao::teSVCSP), u"8"_qs);
}
