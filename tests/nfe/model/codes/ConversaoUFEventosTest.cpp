/*
 * Checks the state-code and event-type conversions: state codes to letters in both directions,
 * each event member's six-character code and name, reading NF-e event codes, the name-keyed
 * registry of per-document event readers, schema attribute parsing, and layout and schema names.
 * Several tests walk every event member by casting 0 to membrosEvento - 1 and compare the results
 * against fixed counts, so adding, removing or reordering a member changes those counts. The
 * registry tests call RegistrarConversoresEventoNFe themselves. The first one shows that a
 * repeated call adds no second entry, so each test can register without relying on another test
 * having run first.
 */
#include <map>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/codes/EFisException.h"

namespace {

using E = TFisTipoEvento;
// Number of event members, taken as one past teAtualizacaoDataPrevisaoEntrega. This holds only
// while that member is last and the members run from zero without gaps; otherwise the loops below
// skip real members or cast values that name none.
constexpr int membrosEvento = int(E::teAtualizacaoDataPrevisaoEntrega) + 1;

// Reader that takes any text as teCCe with ok true. Registering it under a name already in use
// shows whether the registry replaces the first reader: a replaced NF-e reader would turn 110111
// into teCCe instead of teCancelamento.
TFisTipoEvento conversorQueSempreDaCCe(bool& ok, const QString&)
{
    ok = true;
    return E::teCCe;
}

} // namespace

TEST(CodigoUFToSigla, EveryStateCodeGivesItsLettersAndOtherCodesGiveEmpty)
{
    // Codes outside the 27 states give the empty text: 0, 99, the negative of SP's 35, and 91,
    // which CodigoUFParaSigla would read as DF.
    const struct { int codigo; const char16_t* sigla; } casos[] = {
        {12, u"AC"}, {27, u"AL"}, {16, u"AP"}, {13, u"AM"}, {29, u"BA"}, {23, u"CE"},
        {53, u"DF"}, {32, u"ES"}, {52, u"GO"}, {21, u"MA"}, {51, u"MT"}, {50, u"MS"},
        {31, u"MG"}, {15, u"PA"}, {25, u"PB"}, {41, u"PR"}, {26, u"PE"}, {22, u"PI"},
        {33, u"RJ"}, {24, u"RN"}, {43, u"RS"}, {11, u"RO"}, {14, u"RR"}, {42, u"SC"},
        {35, u"SP"}, {28, u"SE"}, {17, u"TO"},
        {0, u""}, {99, u""}, {-35, u""}, {91, u""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CodigoUFToSigla(caso.codigo), QString::fromUtf16(caso.sigla)) << caso.codigo;
    // The table holds the 27 states and no entry for 90 or 91, so its size pins that no entry was
    // added or dropped.
    EXPECT_EQ(TabelaCodigosUF().size(), 27u);
}

// The two helpers of the event and builder code, as one table: code to letters with the national
// authority's codes read as DF, and letters back to the code.
TEST(CodigoUFParaSigla, StatesBothWaysNationalCodesAsDFAndWhatNamesNoState)
{
    const struct { int codigo; const char16_t* sigla; } estados[] = {
        {12, u"AC"}, {27, u"AL"}, {16, u"AP"}, {13, u"AM"}, {29, u"BA"}, {23, u"CE"},
        {53, u"DF"}, {32, u"ES"}, {52, u"GO"}, {21, u"MA"}, {51, u"MT"}, {50, u"MS"},
        {31, u"MG"}, {15, u"PA"}, {25, u"PB"}, {41, u"PR"}, {26, u"PE"}, {22, u"PI"},
        {33, u"RJ"}, {24, u"RN"}, {43, u"RS"}, {11, u"RO"}, {14, u"RR"}, {42, u"SC"},
        {35, u"SP"}, {28, u"SE"}, {17, u"TO"},
    };
    // Each state must survive both directions, so the two helpers agree on every pair.
    for (const auto& e : estados) {
        const QString sigla = QString::fromUtf16(e.sigla);
        EXPECT_EQ(CodigoUFParaSigla(e.codigo), sigla) << e.codigo;
        EXPECT_EQ(SiglaUFParaCodigo(sigla), e.codigo) << sigla.toStdString();
    }
    // Only CodigoUFParaSigla folds 90 and 91 into DF, while CodigoUFToSigla keeps 90 empty. Moving
    // a caller from one helper to the other changes its output for these codes.
    EXPECT_EQ(CodigoUFParaSigla(90), u"DF"_qs);
    EXPECT_EQ(CodigoUFParaSigla(91), u"DF"_qs);
    EXPECT_EQ(CodigoUFToSigla(90), QString());
    // 92, just past the folded pair, and a negative state code give the empty text.
    for (const int codigo : {0, 99, -53, 92})
        EXPECT_EQ(CodigoUFParaSigla(codigo), QString()) << codigo;
    // Reading letters is exact: lower case, a leading space, a third letter and the empty text all
    // give 0, as does a two-letter text that names no state.
    for (const char16_t* sigla : {u"EX", u"", u"sp", u"XX", u" SP", u"SPX"})
        EXPECT_EQ(SiglaUFParaCodigo(QString::fromUtf16(sigla)), 0) << QString::fromUtf16(sigla).toStdString();
}

TEST(TipoEvento, CodesAndTheSevenCodesSharedByTwoMembers)
{
    std::map<QString, std::vector<E>> membrosPorCodigo;
    // Groups every member under its written code so that duplicates show up. Members are pushed in
    // ascending order, so each vector lists the lower member first.
    for (int i = 0; i < membrosEvento; ++i) {
        const auto evento = static_cast<E>(i);
        const QString codigo = TipoEventoToStr(evento);
        // TpEventoToStr must agree with TipoEventoToStr for every member.
        EXPECT_EQ(TpEventoToStr(evento), codigo);
        EXPECT_EQ(codigo.size(), 6) << i;
        membrosPorCodigo[codigo].push_back(evento);
    }
    EXPECT_EQ(TipoEventoToStr(E::teNaoMapeado), u"-99999"_qs);
    // One past the last member gives the empty text, not a code.
    EXPECT_EQ(TipoEventoToStr(E{membrosEvento}), QString());

    // Exactly these seven codes are shared. A new member reusing any other code, or a shared code
    // becoming unique, fails the comparison. Each pair must be written in member order, because
    // the grouping loop fills it that way.
    const std::map<QString, std::vector<E>> compartilhados = {
        {u"110112"_qs, {E::teEncerramento, E::teCancSubst}},
        {u"110115"_qs, {E::teNaoEmbarque, E::teInclusaoDFe}},
        {u"110116"_qs, {E::teAlteracaoPoltrona, E::tePagamentoOperacao}},
        {u"110117"_qs, {E::teExcessoBagagem, E::teConfirmaServMDFe}},
        {u"240140"_qs, {E::teCTeSubstituicao, E::teAutorizadoSubstituicao}},
        {u"240150"_qs, {E::teCTeAnulacao, E::teAutorizadoAjuste}},
        {u"240170"_qs, {E::teLiberacaoPrazoCanc, E::teLiberacaoPrazoCancelado}},
    };
    std::map<QString, std::vector<E>> achados;
    for (const auto& [codigo, membros] : membrosPorCodigo) {
        if (membros.size() > 1)
            achados[codigo] = membros;
    }
    EXPECT_EQ(achados, compartilhados);
}

TEST(TipoEvento, NamesWithTheThreeSpellingsAndElevenEmptyNames)
{
    // Names mostly drop the te prefix. The teautorizado members gain a capital A, teCancSubst is
    // spelled out in full, and eleven members have the empty name.
    const std::map<E, const char16_t*> nomes = {
        {E::teNaoMapeado, u"NaoMapeado"},
        {E::teCCe, u"CCe"},
        {E::teManifDestConfirmacao, u"ManifDestConfirmacao"},
        {E::teAtualizacaoDataPrevisaoEntrega, u"AtualizacaoDataPrevisaoEntrega"},
        {E::teautorizadoRedespIntermed, u"AutorizadoRedespIntermed"},
        {E::teautorizadoServMultimodal, u"AutorizadoServMultimodal"},
        {E::teCancSubst, u"CancelamentoPorSubstituicao"},
        {E::teComprEntrega, u""}, {E::teCancComprEntrega, u""}, {E::teInclusaoDFe, u""},
        {E::teAutorizadoSubstituicao, u""}, {E::teAutorizadoAjuste, u""},
        {E::teLiberacaoPrazoCancelado, u""}, {E::tePagamentoOperacao, u""},
        {E::teConfirmaServMDFe, u""}, {E::teAlteracaoPagtoServMDFe, u""},
        {E::teInsucessoEntregaNFe, u""}, {E::teCancInsucessoEntregaNFe, u""},
    };
    for (const auto& [evento, nome] : nomes)
        EXPECT_EQ(TipoEventoToNome(evento), QString::fromUtf16(nome)) << int(evento);
    // Counts the members with a non-empty name. The 83 pins that total, so a member gaining or
    // losing a name must update it.
    int comNome = 0;
    for (int i = 0; i < membrosEvento; ++i)
        comNome += TipoEventoToNome(static_cast<E>(i)).isEmpty() ? 0 : 1;
    EXPECT_EQ(comNome, 83);
}

TEST(TipoEvento, NFeEventCodes)
{
    bool ok = false;
    EXPECT_EQ(StrToTpEventoNFe(ok, u"110111"_qs), E::teCancelamento);
    EXPECT_TRUE(ok);
    // -99999 reads as teNaoMapeado with ok true, while the unknown 999999 gives the same member
    // with ok false, so only ok tells the two apart.
    EXPECT_EQ(StrToTpEventoNFe(ok, u"-99999"_qs), E::teNaoMapeado);
    EXPECT_TRUE(ok);
    // 110112 is shared by teEncerramento and teCancSubst; the NF-e reader resolves it to
    // teCancSubst.
    EXPECT_EQ(StrToTpEventoNFe(ok, u"110112"_qs), E::teCancSubst);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoNFe(ok, u"999999"_qs), E::teNaoMapeado);
    EXPECT_FALSE(ok);
    // Every NF-e code read gives a member that writes the same code.
    std::set<QString> aceitos;
    // Writes every member's code and reads it back with the NF-e reader, skipping codes the reader
    // refuses. A shared code lands in the set once, so 51 counts distinct codes, not members.
    for (int i = 0; i < membrosEvento; ++i) {
        const QString codigo = TipoEventoToStr(static_cast<E>(i));
        const E lido = StrToTpEventoNFe(ok, codigo);
        if (ok) {
            EXPECT_EQ(TipoEventoToStr(lido), codigo);
            aceitos.insert(codigo);
        }
    }
    EXPECT_EQ(aceitos.size(), 51u);
}

TEST(RegistroTpEvento, StartUpRegistrationOnceAndLookUpInAnyLetterCase)
{
    // Registering twice must leave one entry named NFE. The name is stored in upper case, as the
    // comparison with "NFE" requires.
    RegistrarConversoresEventoNFe();
    RegistrarConversoresEventoNFe();
    int registrosNFe = 0;
    for (const auto& entrada : ConversoresTpEventoDFe())
        registrosNFe += entrada.NomeDFe == u"NFE" ? 1 : 0;
    EXPECT_EQ(registrosNFe, 1);

    bool ok = false;
    // Lookup upper-cases the requested name too, so "nfe" finds the NFE entry.
    EXPECT_EQ(StrToTipoEventoDFe(ok, u"110110"_qs, u"nfe"_qs), E::teCCe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoEventoDFe(ok, u"999999"_qs, u"NFe"_qs), E::teNaoMapeado);
    EXPECT_FALSE(ok);

    // A later converter under the same name in another case is ignored.
    RegistrarStrToTpEventoDFe(conversorQueSempreDaCCe, u"nfe"_qs);
    // The first reader stays in place: 110111 still gives teCancelamento and 999999 still sets ok
    // false, so the later registration under "nfe" did not replace it.
    EXPECT_EQ(StrToTipoEventoDFe(ok, u"110111"_qs, u"nFe"_qs), E::teCancelamento);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoEventoDFe(ok, u"999999"_qs, u"nFe"_qs), E::teNaoMapeado);
    EXPECT_FALSE(ok);
}

TEST(RegistroTpEvento, UnregisteredDocumentTypeLeavesOkAsTheCallerSetIt)
{
    RegistrarConversoresEventoNFe();
    // With no reader for CTe, the lookup returns teNaoMapeado and leaves ok at whatever the caller
    // set, for both starting values. A caller must therefore set ok before the call.
    for (const bool antes : {true, false}) {
        bool ok = antes;
        EXPECT_EQ(StrToTipoEventoDFe(ok, u"110110"_qs, u"CTe"_qs), E::teNaoMapeado);
        EXPECT_EQ(ok, antes);
    }
    // Only ASCII letters are upper-cased: "NFé" is not "NFE".
    RegistrarStrToTpEventoDFe(conversorQueSempreDaCCe, u"nFé"_qs);
    bool ok = false;
    // "nFé" became "NFé", a separate entry, because é is not upper-cased. "NFé" finds that entry,
    // while "NFÉ" does not, since É and é stay different.
    EXPECT_EQ(StrToTipoEventoDFe(ok, u"110111"_qs, u"NFé"_qs), E::teCCe);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTipoEventoDFe(ok, u"110111"_qs, u"NFÉ"_qs), E::teNaoMapeado);
}

TEST(SchemaDFe, SchemaAttributeToMember)
{
    using S = TSchemaDFe;
    // The part before the first underscore gets sch in front and is matched to a member regardless
    // of letter case, so "RESNFE_v1" gives schresNFe. A text that already starts with lower-case
    // sch keeps it, as "schprocNFe" shows.
    const struct { const char16_t* texto; S schema; } aceitos[] = {
        {u"resNFe_v1.01.xsd", S::schresNFe},
        {u"procEventoNFe_v1.00.xsd", S::schprocEventoNFe},
        {u"schprocNFe", S::schprocNFe},
        {u"RESNFE_v1", S::schresNFe},
        {u"procCTeSimp_v4.00.xsd", S::schprocCTeSimp},
        {u"resEvento_v1.01.xsd", S::schresEvento},
    };
    for (const auto& caso : aceitos)
        EXPECT_EQ(StrToSchemaDFe(QString::fromUtf16(caso.texto)), caso.schema);

    // The quoted name in each message is what lookup tried. "SCHresNFe_v1" gets sch added again
    // because only lower-case sch counts as the prefix, and an empty text or one starting with an
    // underscore becomes just "sch".
    const struct { const char16_t* texto; const char16_t* nome; } recusados[] = {
        {u"SCHresNFe_v1", u"schSCHresNFe"},
        {u"", u"sch"},
        {u"_resNFe", u"sch"},
        {u"resNFé_v1", u"schresNFé"},
        {u"retNFe_v1.00.xsd", u"schretNFe"},
    };
    for (const auto& caso : recusados) {
        const QString texto = QString::fromUtf16(caso.texto);
        // EFisException is caught before std::runtime_error, so a refusal raised as EFisException
        // is reported as a failure even if it derives from std::runtime_error. The expected
        // refusal is a std::runtime_error carrying this exact message.
        try {
            (void)StrToSchemaDFe(texto);
            ADD_FAILURE() << "accepted " << texto.toStdString();
        } catch (const EFisException&) {
            ADD_FAILURE() << "raised EFisException for " << texto.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      u"\""_qs + QString::fromUtf16(caso.nome) + u"\" não é um valor TSchemaDFe válido."_qs);
        }
    }
}

TEST(ServicosNFe, LayoutsSchemasAndEventSchemaNames)
{
    using L = TLayOut;
    using S = TSchemaNFe;
    // Both reception and authorisation layouts map to schNfe. Layouts with no schema, and the
    // value 20, give schErro.
    const struct { L layout; S schema; } schemas[] = {
        {L::LayNfeRecepcao, S::schNfe}, {L::LayNfeAutorizacao, S::schNfe},
        {L::LayNfeRetAutorizacao, S::schretEnviNFe}, {L::LayNfeRetRecepcao, S::schconsReciNFe},
        {L::LayNFeCCe, S::schenvEvento}, {L::LayNFeEventoAN, S::schenvEvento},
        {L::LayNFCeEPEC, S::scheventoEPEC}, {L::LayNFeURLQRCode, S::schErro},
        {L::LayURLConsultaNFCe, S::schErro}, {L{20}, S::schErro},
    };
    for (const auto& caso : schemas)
        EXPECT_EQ(LayOutToSchema(caso.layout), caso.schema) << int(caso.layout);

    // SchemaNFeToStr drops the sch prefix. SchemaEventoToStr gives "e" plus the event code for
    // event schemas and the empty text for the others, and the value 50 gives empty for both.
    const struct { S schema; const char16_t* nome; const char16_t* evento; } nomes[] = {
        {S::schErro, u"Erro", u""},
        {S::schNfe, u"Nfe", u""},
        {S::schconsReciNFe, u"consReciNFe", u""},
        {S::schEnvEventoCancNFe, u"EnvEventoCancNFe", u""},
        {S::schEnvCCe, u"EnvCCe", u"e110110"},
        {S::schcancNFe, u"cancNFe", u"e110111"},
        {S::schEnvEPEC, u"EnvEPEC", u"e110140"},
        {S::schCancGenerico, u"CancGenerico", u"e110001"},
        {S::schAtualizacaoDataPrevisaoEntrega, u"AtualizacaoDataPrevisaoEntrega", u"e112150"},
        {S{50}, u"", u""},
    };
    for (const auto& caso : nomes) {
        EXPECT_EQ(SchemaNFeToStr(caso.schema), QString::fromUtf16(caso.nome));
        EXPECT_EQ(SchemaEventoToStr(caso.schema), QString::fromUtf16(caso.evento));
    }
}
