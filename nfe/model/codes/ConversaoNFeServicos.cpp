/*
 * Holds the NF-e tables that tie web-service layouts to service names and schemas, schemas to
 * their names and event codes, NF-e event codes to event types, and the coded fields of event and
 * CSC messages, each as a constant array in the anonymous namespace. All public functions but two
 * are one-line wrappers that hand their table to a TabelaConversao helper: ValorTabelaToStr,
 * StrToValorTabela (reporting through `ok`) or estritoToStr. LayOutToSchema scans its own struct
 * array instead. RegistrarConversoresEventoNFe connects this file to the event-code registry in
 * ConversaoUFEventos.cpp, so StrToTipoEventoDFe can reach StrToTpEventoNFe by the document name.
 */
#include "nfe/model/codes/ConversaoNFeServicos.h"

#include "nfe/model/codes/TabelaConversao.h"

using namespace TabelaConversao;

namespace {

// Service names of the first seventeen layouts; "RecepcaoEvento" reads as the last of its
// three rows, LayNFeEventoAN.
constexpr TParTabela<TLayOut> tabServico[] = {
    {u"NfeRecepcao", TLayOut::LayNfeRecepcao},
    {u"NfeRetRecepcao", TLayOut::LayNfeRetRecepcao},
    {u"NfeCancelamento", TLayOut::LayNfeCancelamento},
    {u"NfeInutilizacao", TLayOut::LayNfeInutilizacao},
    {u"NfeConsultaProtocolo", TLayOut::LayNfeConsulta},
    {u"NfeStatusServico", TLayOut::LayNfeStatusServico},
    {u"NfeConsultaCadastro", TLayOut::LayNfeCadastro},
    {u"RecepcaoEvento", TLayOut::LayNFeCCe},
    {u"RecepcaoEvento", TLayOut::LayNFeEvento},
    {u"RecepcaoEvento", TLayOut::LayNFeEventoAN},
    {u"NfeConsultaDest", TLayOut::LayNFeConsNFeDest},
    {u"NfeDownloadNF", TLayOut::LayNFeDownloadNFe},
    {u"NfeAutorizacao", TLayOut::LayNfeAutorizacao},
    {u"NfeRetAutorizacao", TLayOut::LayNfeRetAutorizacao},
    {u"AdministrarCSCNFCe", TLayOut::LayAdministrarCSCNFCe},
    {u"NFeDistribuicaoDFe", TLayOut::LayDistDFeInt},
    {u"EventoEPEC", TLayOut::LayNFCeEPEC},
};

// Plain struct array rather than a TParTabela, because both sides are enums and LayOutToSchema
// only reads layout to schema. Several layouts share a schema (LayNfeRecepcao and
// LayNfeAutorizacao both give schNfe; the three event layouts give schenvEvento), so no reverse
// lookup can be built from it.
constexpr struct
{
    // Key of the row; LayOutToSchema compares it with ==, and the first row that matches wins.
    TLayOut layout;
    // Result returned for that layout; schErro here and the fall-through of LayOutToSchema give
    // the same value.
    TSchemaNFe schema;
} tabSchemaDoLayOut[] = {
    {TLayOut::LayNfeRecepcao, TSchemaNFe::schNfe},
    {TLayOut::LayNfeRetRecepcao, TSchemaNFe::schconsReciNFe},
    {TLayOut::LayNfeCancelamento, TSchemaNFe::schcancNFe},
    {TLayOut::LayNfeInutilizacao, TSchemaNFe::schInutNFe},
    {TLayOut::LayNfeConsulta, TSchemaNFe::schconsSitNFe},
    {TLayOut::LayNfeStatusServico, TSchemaNFe::schconsStatServ},
    {TLayOut::LayNfeCadastro, TSchemaNFe::schconsCad},
    {TLayOut::LayNFeCCe, TSchemaNFe::schenvEvento},
    {TLayOut::LayNFeEvento, TSchemaNFe::schenvEvento},
    {TLayOut::LayNFeEventoAN, TSchemaNFe::schenvEvento},
    {TLayOut::LayNFeConsNFeDest, TSchemaNFe::schconsNFeDest},
    {TLayOut::LayNFeDownloadNFe, TSchemaNFe::schdownloadNFe},
    {TLayOut::LayNfeAutorizacao, TSchemaNFe::schNfe},
    {TLayOut::LayNfeRetAutorizacao, TSchemaNFe::schretEnviNFe},
    {TLayOut::LayAdministrarCSCNFCe, TSchemaNFe::schadmCscNFCe},
    {TLayOut::LayDistDFeInt, TSchemaNFe::schdistDFeInt},
    {TLayOut::LayNFCeEPEC, TSchemaNFe::scheventoEPEC},
    {TLayOut::LayNFeURLQRCode, TSchemaNFe::schErro},
    {TLayOut::LayURLConsultaNFe, TSchemaNFe::schErro},
    {TLayOut::LayURLConsultaNFCe, TSchemaNFe::schErro},
};

// The member names of TSchemaNFe, in member order; SchemaNFeToStr drops their "sch".
constexpr TParTabela<TSchemaNFe> tabNomeSchemaNFe[] = {
    {u"schErro", TSchemaNFe::schErro},
    {u"schNfe", TSchemaNFe::schNfe},
    {u"schcancNFe", TSchemaNFe::schcancNFe},
    {u"schInutNFe", TSchemaNFe::schInutNFe},
    {u"schEnvCCe", TSchemaNFe::schEnvCCe},
    {u"schEnvEventoCancNFe", TSchemaNFe::schEnvEventoCancNFe},
    {u"schEnvConfRecebto", TSchemaNFe::schEnvConfRecebto},
    {u"schEnvEPEC", TSchemaNFe::schEnvEPEC},
    {u"schconsReciNFe", TSchemaNFe::schconsReciNFe},
    {u"schconsSitNFe", TSchemaNFe::schconsSitNFe},
    {u"schconsStatServ", TSchemaNFe::schconsStatServ},
    {u"schconsCad", TSchemaNFe::schconsCad},
    {u"schenvEvento", TSchemaNFe::schenvEvento},
    {u"schconsNFeDest", TSchemaNFe::schconsNFeDest},
    {u"schdownloadNFe", TSchemaNFe::schdownloadNFe},
    {u"schretEnviNFe", TSchemaNFe::schretEnviNFe},
    {u"schadmCscNFCe", TSchemaNFe::schadmCscNFCe},
    {u"schdistDFeInt", TSchemaNFe::schdistDFeInt},
    {u"scheventoEPEC", TSchemaNFe::scheventoEPEC},
    {u"schCancSubst", TSchemaNFe::schCancSubst},
    {u"schPedProrrog1", TSchemaNFe::schPedProrrog1},
    {u"schPedProrrog2", TSchemaNFe::schPedProrrog2},
    {u"schCanPedProrrog1", TSchemaNFe::schCanPedProrrog1},
    {u"schCanPedProrrog2", TSchemaNFe::schCanPedProrrog2},
    {u"schManifDestConfirmacao", TSchemaNFe::schManifDestConfirmacao},
    {u"schManifDestCiencia", TSchemaNFe::schManifDestCiencia},
    {u"schManifDestDesconhecimento", TSchemaNFe::schManifDestDesconhecimento},
    {u"schManifDestOperNaoRealizada", TSchemaNFe::schManifDestOperNaoRealizada},
    {u"schCompEntrega", TSchemaNFe::schCompEntrega},
    {u"schCancCompEntrega", TSchemaNFe::schCancCompEntrega},
    {u"schAtorInteressadoNFe", TSchemaNFe::schAtorInteressadoNFe},
    {u"schInsucessoEntregaNFe", TSchemaNFe::schInsucessoEntregaNFe},
    {u"schCancInsucessoEntregaNFe", TSchemaNFe::schCancInsucessoEntregaNFe},
    {u"schConcFinanceira", TSchemaNFe::schConcFinanceira},
    {u"schCancConcFinanceira", TSchemaNFe::schCancConcFinanceira},
    {u"schCancGenerico", TSchemaNFe::schCancGenerico},
    {u"schPagIntegLibCredPresAdq", TSchemaNFe::schPagIntegLibCredPresAdq},
    {u"schImporALCZFM", TSchemaNFe::schImporALCZFM},
    {u"schPerecPerdaRouboFurtoTranspContratFornec", TSchemaNFe::schPerecPerdaRouboFurtoTranspContratFornec},
    {u"schFornecNaoRealizPagAntec", TSchemaNFe::schFornecNaoRealizPagAntec},
    {u"schSolicApropCredPres", TSchemaNFe::schSolicApropCredPres},
    {u"schDestItemConsPessoal", TSchemaNFe::schDestItemConsPessoal},
    {u"schPerecPerdaRouboFurtoTranspContratAqu", TSchemaNFe::schPerecPerdaRouboFurtoTranspContratAqu},
    {u"schAceiteDebitoApuracaoNotaCredito", TSchemaNFe::schAceiteDebitoApuracaoNotaCredito},
    {u"schImobilizacaoItem", TSchemaNFe::schImobilizacaoItem},
    {u"schSolicApropCredCombustivel", TSchemaNFe::schSolicApropCredCombustivel},
    {u"schSolicApropCredBensServicos", TSchemaNFe::schSolicApropCredBensServicos},
    {u"schManifPedTransfCredIBSSucessao", TSchemaNFe::schManifPedTransfCredIBSSucessao},
    {u"schManifPedTransfCredCBSSucessao", TSchemaNFe::schManifPedTransfCredCBSSucessao},
    {u"schAtualizacaoDataPrevisaoEntrega", TSchemaNFe::schAtualizacaoDataPrevisaoEntrega},
};
// Compile-time check, so a table that tabelaEstrita rejects against
// schAtualizacaoDataPrevisaoEntrega stops the build rather than failing at run time.
// SchemaNFeToStr goes through estritoToStr on this table, which is why its rows must keep pace
// with TSchemaNFe.
static_assert(tabelaEstrita<TSchemaNFe::schAtualizacaoDataPrevisaoEntrega>(tabNomeSchemaNFe));

// Schema to event code with an "e" prefix. Rows are not in numeric order (e110130 follows e210240,
// e112150 is last), so lookups must not assume sorting. Schemas with no row here, such as schNfe
// or schconsCad, are not event schemas. schcancNFe is the schema for e110111, so the cancellation
// event shares its schema with the older cancellation layout.
constexpr TParTabela<TSchemaNFe> tabSchemaEvento[] = {
    {u"e110001", TSchemaNFe::schCancGenerico},
    {u"e110110", TSchemaNFe::schEnvCCe},
    {u"e110111", TSchemaNFe::schcancNFe},
    {u"e110112", TSchemaNFe::schCancSubst},
    {u"e110140", TSchemaNFe::schEnvEPEC},
    {u"e111500", TSchemaNFe::schPedProrrog1},
    {u"e111501", TSchemaNFe::schPedProrrog2},
    {u"e111502", TSchemaNFe::schCanPedProrrog1},
    {u"e111503", TSchemaNFe::schCanPedProrrog2},
    {u"e210200", TSchemaNFe::schManifDestConfirmacao},
    {u"e210210", TSchemaNFe::schManifDestCiencia},
    {u"e210220", TSchemaNFe::schManifDestDesconhecimento},
    {u"e210240", TSchemaNFe::schManifDestOperNaoRealizada},
    {u"e110130", TSchemaNFe::schCompEntrega},
    {u"e110131", TSchemaNFe::schCancCompEntrega},
    {u"e110150", TSchemaNFe::schAtorInteressadoNFe},
    {u"e110192", TSchemaNFe::schInsucessoEntregaNFe},
    {u"e110193", TSchemaNFe::schCancInsucessoEntregaNFe},
    {u"e110750", TSchemaNFe::schConcFinanceira},
    {u"e110751", TSchemaNFe::schCancConcFinanceira},
    {u"e112110", TSchemaNFe::schPagIntegLibCredPresAdq},
    {u"e112120", TSchemaNFe::schImporALCZFM},
    {u"e112130", TSchemaNFe::schPerecPerdaRouboFurtoTranspContratFornec},
    {u"e112140", TSchemaNFe::schFornecNaoRealizPagAntec},
    {u"e211110", TSchemaNFe::schSolicApropCredPres},
    {u"e211120", TSchemaNFe::schDestItemConsPessoal},
    {u"e211124", TSchemaNFe::schPerecPerdaRouboFurtoTranspContratAqu},
    {u"e211128", TSchemaNFe::schAceiteDebitoApuracaoNotaCredito},
    {u"e211130", TSchemaNFe::schImobilizacaoItem},
    {u"e211140", TSchemaNFe::schSolicApropCredCombustivel},
    {u"e211150", TSchemaNFe::schSolicApropCredBensServicos},
    {u"e212110", TSchemaNFe::schManifPedTransfCredIBSSucessao},
    {u"e212120", TSchemaNFe::schManifPedTransfCredCBSSucessao},
    {u"e112150", TSchemaNFe::schAtualizacaoDataPrevisaoEntrega},
};

// NF-e event codes, including those other documents register against an NF-e.
constexpr TParTabela<TFisTipoEvento> tabTpEventoNFe[] = {
    {u"-99999", TFisTipoEvento::teNaoMapeado},
    {u"110110", TFisTipoEvento::teCCe},
    {u"110111", TFisTipoEvento::teCancelamento},
    {u"110112", TFisTipoEvento::teCancSubst},
    {u"110140", TFisTipoEvento::teEPECNFe},
    {u"111500", TFisTipoEvento::tePedProrrog1},
    {u"111501", TFisTipoEvento::tePedProrrog2},
    {u"111502", TFisTipoEvento::teCanPedProrrog1},
    {u"111503", TFisTipoEvento::teCanPedProrrog2},
    {u"210200", TFisTipoEvento::teManifDestConfirmacao},
    {u"210210", TFisTipoEvento::teManifDestCiencia},
    {u"210220", TFisTipoEvento::teManifDestDesconhecimento},
    {u"210240", TFisTipoEvento::teManifDestOperNaoRealizada},
    {u"610600", TFisTipoEvento::teRegistroCTe},
    {u"610614", TFisTipoEvento::teMDFeAutorizadoComCTe},
    {u"790700", TFisTipoEvento::teAverbacaoExportacao},
    {u"990900", TFisTipoEvento::teVistoriaSuframa},
    {u"990910", TFisTipoEvento::teConfInternalizacao},
    {u"110180", TFisTipoEvento::teComprEntrega},
    {u"610554", TFisTipoEvento::teRegPasAutMDFeComCte},
    {u"610510", TFisTipoEvento::teRegPasNfeProMDFe},
    {u"610615", TFisTipoEvento::teCancelamentoMDFeAutComCTe},
    {u"610610", TFisTipoEvento::teMDFeAutorizado},
    {u"110130", TFisTipoEvento::teComprEntregaNFe},
    {u"110131", TFisTipoEvento::teCancComprEntregaNFe},
    {u"110150", TFisTipoEvento::teAtorInteressadoNFe},
    {u"610130", TFisTipoEvento::teComprEntregaCTe},
    {u"610131", TFisTipoEvento::teCancComprEntregaCTe},
    {u"610601", TFisTipoEvento::teCTeCancelado},
    {u"110192", TFisTipoEvento::teInsucessoEntregaNFe},
    {u"110193", TFisTipoEvento::teCancInsucessoEntregaNFe},
    {u"610514", TFisTipoEvento::teRegPasNfeProMDFeCte},
    {u"610500", TFisTipoEvento::teRegistroPassagemNFe},
    {u"110750", TFisTipoEvento::teConcFinanceira},
    {u"110751", TFisTipoEvento::teCancConcFinanceira},
    {u"510630", TFisTipoEvento::teRegistroPassagemMDFe},
    {u"110001", TFisTipoEvento::teCancGenerico},
    {u"112110", TFisTipoEvento::tePagIntegLibCredPresAdq},
    {u"112120", TFisTipoEvento::teImporALCZFM},
    {u"112130", TFisTipoEvento::tePerecPerdaRouboFurtoTranspContratFornec},
    {u"112140", TFisTipoEvento::teFornecNaoRealizPagAntec},
    {u"211110", TFisTipoEvento::teSolicApropCredPres},
    {u"211120", TFisTipoEvento::teDestItemConsPessoal},
    {u"211124", TFisTipoEvento::tePerecPerdaRouboFurtoTranspContratAqu},
    {u"211128", TFisTipoEvento::teAceiteDebitoApuracaoNotaCredito},
    {u"211130", TFisTipoEvento::teImobilizacaoItem},
    {u"211140", TFisTipoEvento::teSolicApropCredCombustivel},
    {u"211150", TFisTipoEvento::teSolicApropCredBensServicos},
    {u"212110", TFisTipoEvento::teManifPedTransfCredIBSSucessao},
    {u"212120", TFisTipoEvento::teManifPedTransfCredCBSSucessao},
    {u"112150", TFisTipoEvento::teAtualizacaoDataPrevisaoEntrega},
};

// Codes 4 and 7 have no row, so reading "4" or "7" finds nothing in this table.
constexpr TParTabela<TnfTipoAutor> tabTipoAutor[] = {
    {u"1", TnfTipoAutor::taEmpresaEmitente},
    {u"2", TnfTipoAutor::taEmpresaDestinataria},
    {u"3", TnfTipoAutor::taEmpresa},
    {u"5", TnfTipoAutor::taFisco},
    {u"6", TnfTipoAutor::taRFB},
    {u"9", TnfTipoAutor::taOutros},
    {u"8", TnfTipoAutor::taEmpresaSucessora},
};

constexpr TParTabela<TAutorizacao> tabAutorizacao[] = {
    {u"0", TAutorizacao::taNaoPermite},
    {u"1", TAutorizacao::taPermite},
    {u"", TAutorizacao::taNaoInformar},
};

// Codes 1 to 4 follow member order, so the code is the member's position plus one (tmInexistente,
// position 2, is "3").
constexpr TParTabela<TtpMotivo> tabTpMotivo[] = {
    {u"1", TtpMotivo::tmNaoEncontrado},
    {u"2", TtpMotivo::tmRecusa},
    {u"3", TtpMotivo::tmInexistente},
    {u"4", TtpMotivo::tmOutro},
};

// Codes 1 to 3 in member order: ioNovoCSC, position 1, is written as "2".
constexpr TParTabela<TnfIndOperacao> tabIndOperacao[] = {
    {u"1", TnfIndOperacao::ioConsultaCSC},
    {u"2", TnfIndOperacao::ioNovoCSC},
    {u"3", TnfIndOperacao::ioRevogaCSC},
};

} // namespace

// Both directions read the same tabServico, so renaming a service here changes both what is
// written and what is recognised. The three URL layouts have no row.
QString LayOutToServico(TLayOut t) { return ValorTabelaToStr(t, tabServico); }
TLayOut ServicoToLayOut(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabServico); }

// Linear scan over the twenty rows, returning the first match. For example, LayNfeRetAutorizacao
// reaches the fourteenth row and gives schretEnviNFe, and LayNFeURLQRCode meets its own row and
// gives schErro.
TSchemaNFe LayOutToSchema(TLayOut t)
{
    for (const auto& linha : tabSchemaDoLayOut) {
        if (linha.layout == t)
            return linha.schema;
    }
    // A layout with no row also ends as schErro, so callers cannot tell "no schema" from "unlisted
    // layout"; both mean there is nothing to validate against.
    return TSchemaNFe::schErro;
}

// estritoToStr gives the full member name, and mid(3) cuts the first three characters. This works
// only because every row's text begins with "sch": schInutNFe gives "InutNFe", and schErro gives
// "Erro".
QString SchemaNFeToStr(TSchemaNFe t) { return estritoToStr(t, tabNomeSchemaNFe).mid(3); }

// Reads tabSchemaEvento, so schEnvCCe gives "e110110" and schCancGenerico gives "e110001".
QString SchemaEventoToStr(TSchemaNFe t) { return ValorTabelaToStr(t, tabSchemaEvento); }

// Searches only the NF-e codes in tabTpEventoNFe, where each code has a single row. For example,
// "110112" resolves to teCancSubst here, while the shared table in ConversaoUFEventos.cpp lists
// 110112 for both teEncerramento and teCancSubst. "-99999" reads as teNaoMapeado.
TFisTipoEvento StrToTpEventoNFe(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTpEventoNFe);
}

// RegistrarStrToTpEventoDFe upper-cases the name to "NFE" and keeps the first entry for a name. A
// repeated call finds "NFE" already present and returns without adding, so the registry holds this
// reader once.
void RegistrarConversoresEventoNFe()
{
    RegistrarStrToTpEventoDFe(StrToTpEventoNFe, QStringLiteral("NFe"));
}

// Writes the author code from tabTipoAutor: taEmpresaSucessora, the last member, is written as
// "8".
QString TipoAutorToStr(TnfTipoAutor t) { return ValorTabelaToStr(t, tabTipoAutor); }
TnfTipoAutor StrToTipoAutor(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoAutor);
}

// taPermite is written as "1" and taNaoPermite as "0".
QString AutorizacaoToStr(TAutorizacao t) { return ValorTabelaToStr(t, tabAutorizacao); }
TAutorizacao StrToAutorizacao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabAutorizacao);
}

QString tpMotivoToStr(TtpMotivo t) { return ValorTabelaToStr(t, tabTpMotivo); }
TtpMotivo StrTotpMotivo(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabTpMotivo); }

// Writes the CSC operation indicator; ioRevogaCSC is written as "3".
QString IndOperacaoToStr(TnfIndOperacao t) { return ValorTabelaToStr(t, tabIndOperacao); }
TnfIndOperacao StrToIndOperacao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndOperacao);
}
