/*
 * Keeps the tables shared by every document type: IBGE state codes with their two-letter
 * abbreviations, the event codes and names of TFisTipoEvento, and the TSchemaDFe names. It also
 * keeps a run-time registry that maps a document name to that document's own event-code reader.
 * Lookups scan the constant arrays linearly. The state functions compare numbers or exact text,
 * while the registry and StrToSchemaDFe compare ASCII upper-cased text, so "nfe" and "NFe" meet.
 * RegistrarStrToTpEventoDFe fills the registry, and StrToTipoEventoDFe and ConversoresTpEventoDFe
 * read it. A document must be registered before it is read, or StrToTipoEventoDFe gives
 * teNaoMapeado for it.
 */
#include "nfe/model/codes/ConversaoUFEventos.h"

#include <stdexcept>

using namespace TabelaConversao;

namespace {

// IBGE state codes.
constexpr TParTabela<int> tabCodigosUF[] = {
    {u"AC", 12}, {u"AL", 27}, {u"AP", 16}, {u"AM", 13}, {u"BA", 29}, {u"CE", 23},
    {u"DF", 53}, {u"ES", 32}, {u"GO", 52}, {u"MA", 21}, {u"MT", 51}, {u"MS", 50},
    {u"MG", 31}, {u"PA", 15}, {u"PB", 25}, {u"PR", 41}, {u"PE", 26}, {u"PI", 22},
    {u"RJ", 33}, {u"RN", 24}, {u"RS", 43}, {u"RO", 11}, {u"RR", 14}, {u"SC", 42},
    {u"SP", 35}, {u"SE", 28}, {u"TO", 17},
};

// Event codes, in member order. Seven codes appear twice.
constexpr TParTabela<TFisTipoEvento> tabTipoEvento[] = {
    {u"-99999", TFisTipoEvento::teNaoMapeado},
    {u"110110", TFisTipoEvento::teCCe},
    {u"110111", TFisTipoEvento::teCancelamento},
    {u"210200", TFisTipoEvento::teManifDestConfirmacao},
    {u"210210", TFisTipoEvento::teManifDestCiencia},
    {u"210220", TFisTipoEvento::teManifDestDesconhecimento},
    {u"210240", TFisTipoEvento::teManifDestOperNaoRealizada},
    {u"110112", TFisTipoEvento::teEncerramento},
    {u"110113", TFisTipoEvento::teEPEC},
    {u"110114", TFisTipoEvento::teInclusaoCondutor},
    {u"110160", TFisTipoEvento::teMultiModal},
    {u"310620", TFisTipoEvento::teRegistroPassagem},
    {u"510620", TFisTipoEvento::teRegistroPassagemBRId},
    {u"110140", TFisTipoEvento::teEPECNFe},
    {u"610600", TFisTipoEvento::teRegistroCTe},
    {u"610501", TFisTipoEvento::teRegistroPassagemNFeCancelado},
    {u"610550", TFisTipoEvento::teRegistroPassagemNFeRFID},
    {u"610601", TFisTipoEvento::teCTeCancelado},
    {u"610611", TFisTipoEvento::teMDFeCancelado},
    {u"990900", TFisTipoEvento::teVistoriaSuframa},
    {u"111500", TFisTipoEvento::tePedProrrog1},
    {u"111501", TFisTipoEvento::tePedProrrog2},
    {u"111502", TFisTipoEvento::teCanPedProrrog1},
    {u"111503", TFisTipoEvento::teCanPedProrrog2},
    {u"411500", TFisTipoEvento::teEventoFiscoPP1},
    {u"411501", TFisTipoEvento::teEventoFiscoPP2},
    {u"411502", TFisTipoEvento::teEventoFiscoCPP1},
    {u"411503", TFisTipoEvento::teEventoFiscoCPP2},
    {u"610500", TFisTipoEvento::teRegistroPassagemNFe},
    {u"990910", TFisTipoEvento::teConfInternalizacao},
    {u"000000", TFisTipoEvento::teCTeAutorizado},
    {u"610610", TFisTipoEvento::teMDFeAutorizado},
    {u"610110", TFisTipoEvento::tePrestDesacordo},
    {u"110170", TFisTipoEvento::teGTV},
    {u"310610", TFisTipoEvento::teMDFeAutorizado2},
    {u"110115", TFisTipoEvento::teNaoEmbarque},
    {u"310611", TFisTipoEvento::teMDFeCancelado2},
    {u"610614", TFisTipoEvento::teMDFeAutorizadoComCTe},
    {u"610510", TFisTipoEvento::teRegPasNfeProMDFe},
    {u"610514", TFisTipoEvento::teRegPasNfeProMDFeCte},
    {u"610554", TFisTipoEvento::teRegPasAutMDFeComCte},
    {u"610615", TFisTipoEvento::teCancelamentoMDFeAutComCTe},
    {u"790700", TFisTipoEvento::teAverbacaoExportacao},
    {u"240130", TFisTipoEvento::teAutCteComplementar},
    {u"240131", TFisTipoEvento::teCancCteComplementar},
    {u"240140", TFisTipoEvento::teCTeSubstituicao},
    {u"240150", TFisTipoEvento::teCTeAnulacao},
    {u"240160", TFisTipoEvento::teLiberacaoEPEC},
    {u"240170", TFisTipoEvento::teLiberacaoPrazoCanc},
    {u"440130", TFisTipoEvento::teAutorizadoRedespacho},
    {u"440140", TFisTipoEvento::teautorizadoRedespIntermed},
    {u"440150", TFisTipoEvento::teAutorizadoSubcontratacao},
    {u"440160", TFisTipoEvento::teautorizadoServMultimodal},
    {u"110112", TFisTipoEvento::teCancSubst},
    {u"110116", TFisTipoEvento::teAlteracaoPoltrona},
    {u"110180", TFisTipoEvento::teComprEntrega},
    {u"110181", TFisTipoEvento::teCancComprEntrega},
    {u"110115", TFisTipoEvento::teInclusaoDFe},
    {u"240140", TFisTipoEvento::teAutorizadoSubstituicao},
    {u"240150", TFisTipoEvento::teAutorizadoAjuste},
    {u"240170", TFisTipoEvento::teLiberacaoPrazoCancelado},
    {u"110116", TFisTipoEvento::tePagamentoOperacao},
    {u"110117", TFisTipoEvento::teExcessoBagagem},
    {u"310112", TFisTipoEvento::teEncerramentoFisco},
    {u"110130", TFisTipoEvento::teComprEntregaNFe},
    {u"110131", TFisTipoEvento::teCancComprEntregaNFe},
    {u"110150", TFisTipoEvento::teAtorInteressadoNFe},
    {u"610130", TFisTipoEvento::teComprEntregaCTe},
    {u"610131", TFisTipoEvento::teCancComprEntregaCTe},
    {u"110117", TFisTipoEvento::teConfirmaServMDFe},
    {u"110118", TFisTipoEvento::teAlteracaoPagtoServMDFe},
    {u"610111", TFisTipoEvento::teCancPrestDesacordo},
    {u"110190", TFisTipoEvento::teInsucessoEntregaCTe},
    {u"110191", TFisTipoEvento::teCancInsucessoEntregaCTe},
    {u"110192", TFisTipoEvento::teInsucessoEntregaNFe},
    {u"110193", TFisTipoEvento::teCancInsucessoEntregaNFe},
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
// Compile-time check of the event table against its last member. Because seven code texts repeat,
// the table serves member-to-code writing; this file offers no reader over it, and reading codes
// goes through the per-document registry instead.
static_assert(tabelaEstrita<TFisTipoEvento::teAtualizacaoDataPrevisaoEntrega>(tabTipoEvento));

// Event names: the member name without "te", but for three spellings and eleven members
// that have no name.
constexpr TParTabela<TFisTipoEvento> tabNomeEvento[] = {
    {u"NaoMapeado", TFisTipoEvento::teNaoMapeado},
    {u"CCe", TFisTipoEvento::teCCe},
    {u"Cancelamento", TFisTipoEvento::teCancelamento},
    {u"ManifDestConfirmacao", TFisTipoEvento::teManifDestConfirmacao},
    {u"ManifDestCiencia", TFisTipoEvento::teManifDestCiencia},
    {u"ManifDestDesconhecimento", TFisTipoEvento::teManifDestDesconhecimento},
    {u"ManifDestOperNaoRealizada", TFisTipoEvento::teManifDestOperNaoRealizada},
    {u"Encerramento", TFisTipoEvento::teEncerramento},
    {u"EPEC", TFisTipoEvento::teEPEC},
    {u"InclusaoCondutor", TFisTipoEvento::teInclusaoCondutor},
    {u"MultiModal", TFisTipoEvento::teMultiModal},
    {u"RegistroPassagem", TFisTipoEvento::teRegistroPassagem},
    {u"RegistroPassagemBRId", TFisTipoEvento::teRegistroPassagemBRId},
    {u"EPECNFe", TFisTipoEvento::teEPECNFe},
    {u"RegistroCTe", TFisTipoEvento::teRegistroCTe},
    {u"RegistroPassagemNFeCancelado", TFisTipoEvento::teRegistroPassagemNFeCancelado},
    {u"RegistroPassagemNFeRFID", TFisTipoEvento::teRegistroPassagemNFeRFID},
    {u"CTeCancelado", TFisTipoEvento::teCTeCancelado},
    {u"MDFeCancelado", TFisTipoEvento::teMDFeCancelado},
    {u"VistoriaSuframa", TFisTipoEvento::teVistoriaSuframa},
    {u"PedProrrog1", TFisTipoEvento::tePedProrrog1},
    {u"PedProrrog2", TFisTipoEvento::tePedProrrog2},
    {u"CanPedProrrog1", TFisTipoEvento::teCanPedProrrog1},
    {u"CanPedProrrog2", TFisTipoEvento::teCanPedProrrog2},
    {u"EventoFiscoPP1", TFisTipoEvento::teEventoFiscoPP1},
    {u"EventoFiscoPP2", TFisTipoEvento::teEventoFiscoPP2},
    {u"EventoFiscoCPP1", TFisTipoEvento::teEventoFiscoCPP1},
    {u"EventoFiscoCPP2", TFisTipoEvento::teEventoFiscoCPP2},
    {u"RegistroPassagemNFe", TFisTipoEvento::teRegistroPassagemNFe},
    {u"ConfInternalizacao", TFisTipoEvento::teConfInternalizacao},
    {u"CTeAutorizado", TFisTipoEvento::teCTeAutorizado},
    {u"MDFeAutorizado", TFisTipoEvento::teMDFeAutorizado},
    {u"PrestDesacordo", TFisTipoEvento::tePrestDesacordo},
    {u"GTV", TFisTipoEvento::teGTV},
    {u"MDFeAutorizado2", TFisTipoEvento::teMDFeAutorizado2},
    {u"NaoEmbarque", TFisTipoEvento::teNaoEmbarque},
    {u"MDFeCancelado2", TFisTipoEvento::teMDFeCancelado2},
    {u"MDFeAutorizadoComCTe", TFisTipoEvento::teMDFeAutorizadoComCTe},
    {u"RegPasNfeProMDFe", TFisTipoEvento::teRegPasNfeProMDFe},
    {u"RegPasNfeProMDFeCte", TFisTipoEvento::teRegPasNfeProMDFeCte},
    {u"RegPasAutMDFeComCte", TFisTipoEvento::teRegPasAutMDFeComCte},
    {u"CancelamentoMDFeAutComCTe", TFisTipoEvento::teCancelamentoMDFeAutComCTe},
    {u"AverbacaoExportacao", TFisTipoEvento::teAverbacaoExportacao},
    {u"AutCteComplementar", TFisTipoEvento::teAutCteComplementar},
    {u"CancCteComplementar", TFisTipoEvento::teCancCteComplementar},
    {u"CTeSubstituicao", TFisTipoEvento::teCTeSubstituicao},
    {u"CTeAnulacao", TFisTipoEvento::teCTeAnulacao},
    {u"LiberacaoEPEC", TFisTipoEvento::teLiberacaoEPEC},
    {u"LiberacaoPrazoCanc", TFisTipoEvento::teLiberacaoPrazoCanc},
    {u"AutorizadoRedespacho", TFisTipoEvento::teAutorizadoRedespacho},
    {u"AutorizadoRedespIntermed", TFisTipoEvento::teautorizadoRedespIntermed},
    {u"AutorizadoSubcontratacao", TFisTipoEvento::teAutorizadoSubcontratacao},
    {u"AutorizadoServMultimodal", TFisTipoEvento::teautorizadoServMultimodal},
    {u"CancelamentoPorSubstituicao", TFisTipoEvento::teCancSubst},
    {u"AlteracaoPoltrona", TFisTipoEvento::teAlteracaoPoltrona},
    {u"ExcessoBagagem", TFisTipoEvento::teExcessoBagagem},
    {u"EncerramentoFisco", TFisTipoEvento::teEncerramentoFisco},
    {u"ComprEntregaNFe", TFisTipoEvento::teComprEntregaNFe},
    {u"CancComprEntregaNFe", TFisTipoEvento::teCancComprEntregaNFe},
    {u"AtorInteressadoNFe", TFisTipoEvento::teAtorInteressadoNFe},
    {u"ComprEntregaCTe", TFisTipoEvento::teComprEntregaCTe},
    {u"CancComprEntregaCTe", TFisTipoEvento::teCancComprEntregaCTe},
    {u"CancPrestDesacordo", TFisTipoEvento::teCancPrestDesacordo},
    {u"InsucessoEntregaCTe", TFisTipoEvento::teInsucessoEntregaCTe},
    {u"CancInsucessoEntregaCTe", TFisTipoEvento::teCancInsucessoEntregaCTe},
    {u"ConcFinanceira", TFisTipoEvento::teConcFinanceira},
    {u"CancConcFinanceira", TFisTipoEvento::teCancConcFinanceira},
    {u"RegistroPassagemMDFe", TFisTipoEvento::teRegistroPassagemMDFe},
    {u"CancGenerico", TFisTipoEvento::teCancGenerico},
    {u"PagIntegLibCredPresAdq", TFisTipoEvento::tePagIntegLibCredPresAdq},
    {u"ImporALCZFM", TFisTipoEvento::teImporALCZFM},
    {u"PerecPerdaRouboFurtoTranspContratFornec", TFisTipoEvento::tePerecPerdaRouboFurtoTranspContratFornec},
    {u"FornecNaoRealizPagAntec", TFisTipoEvento::teFornecNaoRealizPagAntec},
    {u"SolicApropCredPres", TFisTipoEvento::teSolicApropCredPres},
    {u"DestItemConsPessoal", TFisTipoEvento::teDestItemConsPessoal},
    {u"PerecPerdaRouboFurtoTranspContratAqu", TFisTipoEvento::tePerecPerdaRouboFurtoTranspContratAqu},
    {u"AceiteDebitoApuracaoNotaCredito", TFisTipoEvento::teAceiteDebitoApuracaoNotaCredito},
    {u"ImobilizacaoItem", TFisTipoEvento::teImobilizacaoItem},
    {u"SolicApropCredCombustivel", TFisTipoEvento::teSolicApropCredCombustivel},
    {u"SolicApropCredBensServicos", TFisTipoEvento::teSolicApropCredBensServicos},
    {u"ManifPedTransfCredIBSSucessao", TFisTipoEvento::teManifPedTransfCredIBSSucessao},
    {u"ManifPedTransfCredCBSSucessao", TFisTipoEvento::teManifPedTransfCredCBSSucessao},
    {u"AtualizacaoDataPrevisaoEntrega", TFisTipoEvento::teAtualizacaoDataPrevisaoEntrega},
};

// Member names of TSchemaDFe, in member order.
constexpr TParTabela<TSchemaDFe> tabSchemaDFe[] = {
    {u"schresNFe", TSchemaDFe::schresNFe},
    {u"schresEvento", TSchemaDFe::schresEvento},
    {u"schprocNFe", TSchemaDFe::schprocNFe},
    {u"schprocEventoNFe", TSchemaDFe::schprocEventoNFe},
    {u"schresCTe", TSchemaDFe::schresCTe},
    {u"schprocCTe", TSchemaDFe::schprocCTe},
    {u"schprocCTeOS", TSchemaDFe::schprocCTeOS},
    {u"schprocEventoCTe", TSchemaDFe::schprocEventoCTe},
    {u"schresMDFe", TSchemaDFe::schresMDFe},
    {u"schprocMDFe", TSchemaDFe::schprocMDFe},
    {u"schprocEventoMDFe", TSchemaDFe::schprocEventoMDFe},
    {u"schresBPe", TSchemaDFe::schresBPe},
    {u"schprocBPe", TSchemaDFe::schprocBPe},
    {u"schprocEventoBPe", TSchemaDFe::schprocEventoBPe},
    {u"schprocGTVe", TSchemaDFe::schprocGTVe},
    {u"schprocCTeSimp", TSchemaDFe::schprocCTeSimp},
};
// Build-time check of tabSchemaDFe against schprocCTeSimp, the last member. StrToSchemaDFe relies
// on every member having a row, since a missing row would make a valid name throw.
static_assert(tabelaEstrita<TSchemaDFe::schprocCTeSimp>(tabSchemaDFe));

// Only a..z change; every other character stays as it is.
QString maiusculasAscii(QString s)
{
    // Works on the by-value copy in place, changing each QChar through the reference. For example,
    // 'b' (0x62) minus 'a' (0x61) plus 'A' (0x41) gives 0x42, 'B'. Accented letters such as 'ç'
    // and digits pass through, so "nfe" becomes "NFE" and "ç1" stays "ç1".
    for (auto& c : s) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return s;
}

// A function-local static is built on its first call, so a registration made from any start-up
// code finds the list already constructed, whatever the order of static initialisation. Every
// reader and writer of the registry goes through this accessor.
QList<TStrToTpEventoDFe>& registroTpEvento()
{
    static QList<TStrToTpEventoDFe> registro;
    return registro;
}

} // namespace

// The span covers all 27 rows of a namespace-scope constexpr array, so it stays valid for the
// whole run.
std::span<const TParTabela<int>> TabelaCodigosUF()
{
    return tabCodigosUF;
}

// Returns the abbreviation of the first row with this number; 35 gives "SP". A number with no row,
// such as 0 or 90, gives a null QString.
QString CodigoUFToSigla(int codigo)
{
    for (const auto& uf : tabCodigosUF) {
        if (uf.valor == codigo)
            return paraQString(uf.texto);
    }
    return QString();
}

// 90 and 91 are answered as "DF" before the table is searched; every other code is handled as in
// CodigoUFToSigla, so 53 also gives "DF".
QString CodigoUFParaSigla(int codigo)
{
    if (codigo == 90 || codigo == 91)
        return QStringLiteral("DF");
    return CodigoUFToSigla(codigo);
}

// Exact, case-sensitive comparison: "SP" gives 35, but "sp" and " SP" give 0. No row holds 0, so 0
// marks "not found".
int SiglaUFParaCodigo(const QString& sigla)
{
    for (const auto& uf : tabCodigosUF) {
        if (vista(uf.texto) == sigla)
            return uf.valor;
    }
    return 0;
}

// Strict writing: teEncerramento and teCancSubst both give "110112", because each member finds its
// own row even where code texts repeat.
QString TipoEventoToStr(TFisTipoEvento t) { return estritoToStr(t, tabTipoEvento); }
// Same table and helper as TipoEventoToStr, so the two always return the same text.
QString TpEventoToStr(TFisTipoEvento t) { return estritoToStr(t, tabTipoEvento); }
// Reads tabNomeEvento, where teCancSubst is named "CancelamentoPorSubstituicao" rather than its
// member name without "te".
QString TipoEventoToNome(TFisTipoEvento t) { return ValorTabelaToStr(t, tabNomeEvento); }

// Registration is keyed on the upper-cased name, and the first converter for a name wins. A later
// call with "nfe", "NFe" or "NFE" returns at the loop below, even with a different converter.
// Entries keep their registration order.
void RegistrarStrToTpEventoDFe(TStrToTpEvento conversor, const QString& nomeDFe)
{
    const QString nome = maiusculasAscii(nomeDFe);
    auto& registro = registroTpEvento();
    for (const auto& entrada : registro) {
        if (entrada.NomeDFe == nome)
            return;
    }
    registro.append({conversor, nome});
}

const QList<TStrToTpEventoDFe>& ConversoresTpEventoDFe()
{
    return registroTpEvento();
}

// The document name is upper-cased like the registered ones, and the first matching entry's reader
// decides both the result and `ok`. For a name never registered, the function returns teNaoMapeado
// without writing `ok`, so the caller sees whatever value `ok` held before the call.
TFisTipoEvento StrToTipoEventoDFe(bool& ok, const QString& s, const QString& nomeDFe)
{
    const QString nome = maiusculasAscii(nomeDFe);
    for (const auto& entrada : registroTpEvento()) {
        if (entrada.NomeDFe == nome)
            return entrada.StrToTpEventoMethod(ok, s);
    }
    return TFisTipoEvento::teNaoMapeado;
}

// Takes the text before the first '_' and adds "sch" if it is missing, then compares ASCII
// upper-cased forms. For example, "resNFe_v1.01.xsd" gives "resNFe", then "schresNFe", then
// "SCHRESNFE", which matches schresNFe. The "sch" test is case-sensitive, so "SCHprocNFe" becomes
// "schSCHprocNFe" and throws. Empty text, or text starting with '_', becomes just "sch" and throws
// as well.
TSchemaDFe StrToSchemaDFe(const QString& s)
{
    QString nome = s.left(s.indexOf(u'_')); // left(-1) is the whole text
    if (!nome.startsWith(u"sch"))
        nome.prepend(u"sch");
    const QString procurado = maiusculasAscii(nome);
    for (const auto& linha : tabSchemaDFe) {
        if (maiusculasAscii(paraQString(linha.texto)) == procurado)
            return linha.valor;
    }
    // Throws std::runtime_error, not EFisException, and the message quotes the name after "sch"
    // was added: "xyz" is reported as "schxyz".
    throw std::runtime_error(
        QStringLiteral("\"%1\" não é um valor TSchemaDFe válido.").arg(nome).toStdString());
}
