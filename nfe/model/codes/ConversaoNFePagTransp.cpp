/*
 * Converts the payment and transport codes of an NF-e between enum values and their XML text, and
 * turns many of them into printed wording. Each enumeration has a code table that is both read and
 * written; where printing needs it, a parallel description table is used only for writing. Vehicle
 * restriction, colour, species, type and fuel have no enumeration. For those, descricaoDoNumero
 * scans int-keyed tables, and inteiroOuZero first turns text codes into numbers. An unmatched
 * number yields the input followed by a "not defined" suffix. Freight wording depends on the
 * layout version the caller passes.
 */
#include "nfe/model/codes/ConversaoNFePagTransp.h"

#include "nfe/model/codes/TabelaConversao.h"

using namespace TabelaConversao;

namespace {

// After fpOutro ("99") come the codes 20, 21, 22 and 91.
constexpr TParTabela<TnfFormaPagamento> tabFormaPagamento[] = {
    {u"01", TnfFormaPagamento::fpDinheiro},
    {u"02", TnfFormaPagamento::fpCheque},
    {u"03", TnfFormaPagamento::fpCartaoCredito},
    {u"04", TnfFormaPagamento::fpCartaoDebito},
    {u"05", TnfFormaPagamento::fpCreditoLoja},
    {u"10", TnfFormaPagamento::fpValeAlimentacao},
    {u"11", TnfFormaPagamento::fpValeRefeicao},
    {u"12", TnfFormaPagamento::fpValePresente},
    {u"13", TnfFormaPagamento::fpValeCombustivel},
    {u"14", TnfFormaPagamento::fpDuplicataMercantil},
    {u"15", TnfFormaPagamento::fpBoletoBancario},
    {u"16", TnfFormaPagamento::fpDepositoBancario},
    {u"17", TnfFormaPagamento::fpPagamentoInstantaneo},
    {u"18", TnfFormaPagamento::fpTransfBancario},
    {u"19", TnfFormaPagamento::fpProgramaFidelidade},
    {u"90", TnfFormaPagamento::fpSemPagamento},
    {u"98", TnfFormaPagamento::fpRegimeEspecial},
    {u"99", TnfFormaPagamento::fpOutro},
    {u"20", TnfFormaPagamento::fpPagamentoInstantaneoEstatico},
    {u"21", TnfFormaPagamento::fpCreditoEmLojaPorDevolucao},
    {u"22", TnfFormaPagamento::fpFalhaHardware},
    {u"91", TnfFormaPagamento::fpPagamentoPosterior},
};

// Rows line up one-to-one with tabFormaPagamento, so every member has both a code and a printed
// name. Only FormaPagamentoToDescricao reads this table, so these names are never parsed back into
// members.
constexpr TParTabela<TnfFormaPagamento> tabFormaPagamentoDescricao[] = {
    {u"Dinheiro", TnfFormaPagamento::fpDinheiro},
    {u"Cheque", TnfFormaPagamento::fpCheque},
    {u"Cartão de Crédito", TnfFormaPagamento::fpCartaoCredito},
    {u"Cartão de Débito", TnfFormaPagamento::fpCartaoDebito},
    {u"Cartão da Loja (Private Label)", TnfFormaPagamento::fpCreditoLoja},
    {u"Vale Alimentação", TnfFormaPagamento::fpValeAlimentacao},
    {u"Vale Refeição", TnfFormaPagamento::fpValeRefeicao},
    {u"Vale Presente", TnfFormaPagamento::fpValePresente},
    {u"Vale Combustível", TnfFormaPagamento::fpValeCombustivel},
    {u"Duplicata Mercantil", TnfFormaPagamento::fpDuplicataMercantil},
    {u"Boleto Bancário", TnfFormaPagamento::fpBoletoBancario},
    {u"Deposito Bancário", TnfFormaPagamento::fpDepositoBancario},
    {u"PIX - Dinâmico", TnfFormaPagamento::fpPagamentoInstantaneo},
    {u"Transferência Bancária", TnfFormaPagamento::fpTransfBancario},
    {u"Programa Fidelidade", TnfFormaPagamento::fpProgramaFidelidade},
    {u"Sem Pagamento", TnfFormaPagamento::fpSemPagamento},
    {u"Regime Especial NFF", TnfFormaPagamento::fpRegimeEspecial},
    {u"Outro", TnfFormaPagamento::fpOutro},
    {u"PIX - Estático", TnfFormaPagamento::fpPagamentoInstantaneoEstatico},
    {u"Crédito em Loja", TnfFormaPagamento::fpCreditoEmLojaPorDevolucao},
    {u"Falha de hardware do sistema emissor", TnfFormaPagamento::fpFalhaHardware},
    {u"Pagamento Posterior", TnfFormaPagamento::fpPagamentoPosterior},
};

// Codes "01" to "27" follow the members in order, then "99". The last row maps the empty text to
// bcNaoInformado. Being first, "01" (bcVisa) is what an unknown code falls back to.
constexpr TParTabela<TnfBandeiraCartao> tabBandeiraCartao[] = {
    {u"01", TnfBandeiraCartao::bcVisa},
    {u"02", TnfBandeiraCartao::bcMasterCard},
    {u"03", TnfBandeiraCartao::bcAmericanExpress},
    {u"04", TnfBandeiraCartao::bcSorocred},
    {u"05", TnfBandeiraCartao::bcDinersClub},
    {u"06", TnfBandeiraCartao::bcElo},
    {u"07", TnfBandeiraCartao::bcHipercard},
    {u"08", TnfBandeiraCartao::bcAura},
    {u"09", TnfBandeiraCartao::bcCabal},
    {u"10", TnfBandeiraCartao::bcAlelo},
    {u"11", TnfBandeiraCartao::bcBanesCard},
    {u"12", TnfBandeiraCartao::bcCalCard},
    {u"13", TnfBandeiraCartao::bcCredz},
    {u"14", TnfBandeiraCartao::bcDiscover},
    {u"15", TnfBandeiraCartao::bcGoodCard},
    {u"16", TnfBandeiraCartao::bcGreenCard},
    {u"17", TnfBandeiraCartao::bcHiper},
    {u"18", TnfBandeiraCartao::bcJcB},
    {u"19", TnfBandeiraCartao::bcMais},
    {u"20", TnfBandeiraCartao::bcMaxVan},
    {u"21", TnfBandeiraCartao::bcPolicard},
    {u"22", TnfBandeiraCartao::bcRedeCompras},
    {u"23", TnfBandeiraCartao::bcSodexo},
    {u"24", TnfBandeiraCartao::bcValeCard},
    {u"25", TnfBandeiraCartao::bcVerocheque},
    {u"26", TnfBandeiraCartao::bcVR},
    {u"27", TnfBandeiraCartao::bcTicket},
    {u"99", TnfBandeiraCartao::bcOutros},
    {u"", bcNaoInformado},
};

// Unlike the code table, this one has no row for bcNaoInformado, so the two tables do not cover
// the same values.
constexpr TParTabela<TnfBandeiraCartao> tabBandeiraCartaoDescricao[] = {
    {u"Visa", TnfBandeiraCartao::bcVisa},
    {u"MasterCard", TnfBandeiraCartao::bcMasterCard},
    {u"AmericanExpress", TnfBandeiraCartao::bcAmericanExpress},
    {u"Sorocred", TnfBandeiraCartao::bcSorocred},
    {u"Diners Club", TnfBandeiraCartao::bcDinersClub},
    {u"Elo", TnfBandeiraCartao::bcElo},
    {u"Hipercard", TnfBandeiraCartao::bcHipercard},
    {u"Aura", TnfBandeiraCartao::bcAura},
    {u"Cabal", TnfBandeiraCartao::bcCabal},
    {u"Alelo", TnfBandeiraCartao::bcAlelo},
    {u"BanesCard", TnfBandeiraCartao::bcBanesCard},
    {u"CalCard", TnfBandeiraCartao::bcCalCard},
    {u"Credz", TnfBandeiraCartao::bcCredz},
    {u"Discover", TnfBandeiraCartao::bcDiscover},
    {u"GoodCard", TnfBandeiraCartao::bcGoodCard},
    {u"GreenCard", TnfBandeiraCartao::bcGreenCard},
    {u"Hiper", TnfBandeiraCartao::bcHiper},
    {u"JcB", TnfBandeiraCartao::bcJcB},
    {u"Mais", TnfBandeiraCartao::bcMais},
    {u"MaxVan", TnfBandeiraCartao::bcMaxVan},
    {u"Policard", TnfBandeiraCartao::bcPolicard},
    {u"RedeCompras", TnfBandeiraCartao::bcRedeCompras},
    {u"Sodexo", TnfBandeiraCartao::bcSodexo},
    {u"ValeCard", TnfBandeiraCartao::bcValeCard},
    {u"Verocheque", TnfBandeiraCartao::bcVerocheque},
    {u"VR", TnfBandeiraCartao::bcVR},
    {u"Ticket", TnfBandeiraCartao::bcTicket},
    {u"Outros", TnfBandeiraCartao::bcOutros},
};

// After "4" the codes jump to "9" for mfSemFrete. Unknown text falls back to mfContaEmitente
// ("0").
constexpr TParTabela<TnfModalidadeFrete> tabModalidadeFrete[] = {
    {u"0", TnfModalidadeFrete::mfContaEmitente},
    {u"1", TnfModalidadeFrete::mfContaDestinatario},
    {u"2", TnfModalidadeFrete::mfContaTerceiros},
    {u"3", TnfModalidadeFrete::mfProprioRemetente},
    {u"4", TnfModalidadeFrete::mfProprioDestinatario},
    {u"9", TnfModalidadeFrete::mfSemFrete},
};

// Printed wording of the freight mode up to layout 3.10.
constexpr TParTabela<TnfModalidadeFrete> tabModalidadeFreteDescricao310[] = {
    {u"0 - EMITENTE", TnfModalidadeFrete::mfContaEmitente},
    {u"1 - DEST/REM", TnfModalidadeFrete::mfContaDestinatario},
    {u"2 - TERCEIROS", TnfModalidadeFrete::mfContaTerceiros},
    {u"3 - PROP/REMT", TnfModalidadeFrete::mfProprioRemetente},
    {u"4 - PROP/DEST", TnfModalidadeFrete::mfProprioDestinatario},
    {u"9 - SEM FRETE", TnfModalidadeFrete::mfSemFrete},
};

// Printed wording of the freight mode from layout 4.00 on.
constexpr TParTabela<TnfModalidadeFrete> tabModalidadeFreteDescricao400[] = {
    {u"0 - REMETENTE", TnfModalidadeFrete::mfContaEmitente},
    {u"1 - DESTINATARIO", TnfModalidadeFrete::mfContaDestinatario},
    {u"2 - TERCEIROS", TnfModalidadeFrete::mfContaTerceiros},
    {u"3 - PROP/REMT", TnfModalidadeFrete::mfProprioRemetente},
    {u"4 - PROP/DEST", TnfModalidadeFrete::mfProprioDestinatario},
    {u"9 - SEM FRETE", TnfModalidadeFrete::mfSemFrete},
};

// Codes "1" to "13" are each one above their member's index. There is no empty row, so any
// unmatched text falls back to tvMaritima.
constexpr TParTabela<TnfTipoViaTransp> tabTipoViaTransp[] = {
    {u"1", TnfTipoViaTransp::tvMaritima},
    {u"2", TnfTipoViaTransp::tvFluvial},
    {u"3", TnfTipoViaTransp::tvLacustre},
    {u"4", TnfTipoViaTransp::tvAerea},
    {u"5", TnfTipoViaTransp::tvPostal},
    {u"6", TnfTipoViaTransp::tvFerroviaria},
    {u"7", TnfTipoViaTransp::tvRodoviaria},
    {u"8", TnfTipoViaTransp::tvConduto},
    {u"9", TnfTipoViaTransp::tvMeiosProprios},
    {u"10", TnfTipoViaTransp::tvEntradaSaidaFicta},
    {u"11", TnfTipoViaTransp::tvCourier},
    {u"12", TnfTipoViaTransp::tvEmMaos},
    {u"13", TnfTipoViaTransp::tvPorReboque},
};

// Three codes, "1" to "3". Unmatched text falls back to tiContaPropria.
constexpr TParTabela<TnfTipoIntermedio> tabTipoIntermedio[] = {
    {u"1", TnfTipoIntermedio::tiContaPropria},
    {u"2", TnfTipoIntermedio::tiContaOrdem},
    {u"3", TnfTipoIntermedio::tiEncomenda},
};

// Two codes: "0" for iiNacional and "1" for iiImportado. Any other text falls back to iiNacional.
constexpr TParTabela<TindImport> tabIndImport[] = {
    {u"0", TindImport::iiNacional},
    {u"1", TindImport::iiImportado},
};

// Strict table: the empty text comes first for tpgNenhum, then "1" to "7" in member order.
constexpr TParTabela<TtpGuia> tabTpGuia[] = {
    {u"", TtpGuia::tpgNenhum},
    {u"1", TtpGuia::tpgGTA},
    {u"2", TtpGuia::tpgTTA},
    {u"3", TtpGuia::tpgDTA},
    {u"4", TtpGuia::tpgATV},
    {u"5", TtpGuia::tpgPTV},
    {u"6", TtpGuia::tpgGTV},
    {u"7", TtpGuia::tpgGuiaFlorestal},
};
// The build fails unless tabelaEstrita accepts the table with tpgGuiaFlorestal as its last member.
static_assert(tabelaEstrita<TtpGuia::tpgGuiaFlorestal>(tabTpGuia));

// "0" is the lowest code but the last row, for toOutros. The fallback for unknown text is
// therefore toVendaConcessionaria ("1"), not toOutros.
constexpr TParTabela<TnfTipoOperacao> tabTipoOperacao[] = {
    {u"1", TnfTipoOperacao::toVendaConcessionaria},
    {u"2", TnfTipoOperacao::toFaturamentoDireto},
    {u"3", TnfTipoOperacao::toVendaDireta},
    {u"0", TnfTipoOperacao::toOutros},
};

// Same row order as the code table. Each wording begins with its code and a hyphen, for example
// "3-VENDA DIRETA".
constexpr TParTabela<TnfTipoOperacao> tabTipoOperacaoDescricao[] = {
    {u"1-VENDA CONCESSIONÁRIA", TnfTipoOperacao::toVendaConcessionaria},
    {u"2-FAT. DIRETO CONS. FINAL", TnfTipoOperacao::toFaturamentoDireto},
    {u"3-VENDA DIRETA", TnfTipoOperacao::toVendaDireta},
    {u"0-OUTROS", TnfTipoOperacao::toOutros},
};

// Codes "1" to "3" follow member order; cvAcabado is the fallback.
constexpr TParTabela<TnfCondicaoVeiculo> tabCondicaoVeiculo[] = {
    {u"1", TnfCondicaoVeiculo::cvAcabado},
    {u"2", TnfCondicaoVeiculo::cvInacabado},
    {u"3", TnfCondicaoVeiculo::cvSemiAcabado},
};

// Printed forms repeat the code as a prefix, as "2-INACABADO" does.
constexpr TParTabela<TnfCondicaoVeiculo> tabCondicaoVeiculoDescricao[] = {
    {u"1-ACABADO", TnfCondicaoVeiculo::cvAcabado},
    {u"2-INACABADO", TnfCondicaoVeiculo::cvInacabado},
    {u"3-SEMI-ACABADO", TnfCondicaoVeiculo::cvSemiAcabado},
};

// Two codes; "0" (taUsoPermitido) is the fallback.
constexpr TParTabela<TnfTipoArma> tabTipoArma[] = {
    {u"0", TnfTipoArma::taUsoPermitido},
    {u"1", TnfTipoArma::taUsoRestrito},
};

// Printed forms carry the code prefix, in the same row order as the code table.
constexpr TParTabela<TnfTipoArma> tabTipoArmaDescricao[] = {
    {u"0-USO PERMITIDO", TnfTipoArma::taUsoPermitido},
    {u"1-USO RESTRITO", TnfTipoArma::taUsoRestrito},
};

// Keyed by plain int rather than an enum, and read only through descricaoDoNumero. 0 is a real row
// here, so VeiculoRestricaoToDescricao(0) gives "0-NÃO HÁ".
constexpr TParTabela<int> tabVeiculoRestricao[] = {
    {u"0-NÃO HÁ", 0},
    {u"1-ALIENAÇÃO FIDUCIÁRIA", 1},
    {u"2-RESERVA DE DOMICÍLIO", 2},
    {u"3-RESERVA DE DOMÍNIO", 3},
    {u"4-PENHOR DE VEÍCULOS", 4},
    {u"9-OUTRAS", 9},
};

// Colour numbers 1 to 16. No row has 0, so the 0 that inteiroOuZero returns for unreadable text
// never matches and always leads to the "not defined" text.
constexpr TParTabela<int> tabVeiculoCor[] = {
    {u"01-AMARELO", 1},
    {u"02-AZUL", 2},
    {u"03-BEGE", 3},
    {u"04-BRANCA", 4},
    {u"05-CINZA", 5},
    {u"06-DOURADA", 6},
    {u"07-GRENÁ", 7},
    {u"08-LARANJA", 8},
    {u"09-MARROM", 9},
    {u"10-PRATA", 10},
    {u"11-PRETA", 11},
    {u"12-ROSA", 12},
    {u"13-ROXA", 13},
    {u"14-VERDE", 14},
    {u"15-VERMELHA", 15},
    {u"16-FANTASIA", 16},
};

// Species numbers 1 to 7, each printed with a two-digit prefix.
constexpr TParTabela<int> tabVeiculoEspecie[] = {
    {u"01-PASSAGEIRO", 1},
    {u"02-CARGA", 2},
    {u"03-MISTO", 3},
    {u"04-CORRIDA", 4},
    {u"05-TRAÇÃO", 5},
    {u"06-ESPECIAL", 6},
    {u"07-COLEÇÃO", 7},
};

// Vehicle types 1 to 26; the printed prefix is zero-padded to two digits.
constexpr TParTabela<int> tabVeiculoTipo[] = {
    {u"01-BICICLETA", 1},
    {u"02-CICLOMOTOR", 2},
    {u"03-MOTONETA", 3},
    {u"04-MOTOCICLETA", 4},
    {u"05-TRICICLO", 5},
    {u"06-AUTOMÓVEL", 6},
    {u"07-MICROONIBUS", 7},
    {u"08-ONIBUS", 8},
    {u"09-BONDE", 9},
    {u"10-REBOQUE", 10},
    {u"11-SEMI-REBOQUE", 11},
    {u"12-CHARRETE", 12},
    {u"13-CAMIONETA", 13},
    {u"14-CAMINHÃO", 14},
    {u"15-CARROÇA", 15},
    {u"16-CARRO DE MÃO", 16},
    {u"17-CAMINHÃO TRATOR", 17},
    {u"18-TRATOR DE RODAS", 18},
    {u"19-TRATOR DE ESTEIRAS", 19},
    {u"20-TRATOR MISTO", 20},
    {u"21-QUADRICICLO", 21},
    {u"22-CHASSI/PLATAFORMA", 22},
    {u"23-CAMINHONETE", 23},
    {u"24-SIDE-CAR", 24},
    {u"25-UTILITÁRIO", 25},
    {u"26-MOTOR-CASA", 26},
};

// Fuel numbers 1 to 27. As with colours, no row has 0, so unreadable text always ends in the
// fallback.
constexpr TParTabela<int> tabVeiculoCombustivel[] = {
    {u"01-ÁLCOOL", 1},
    {u"02-GASOLINA", 2},
    {u"03-DIESEL", 3},
    {u"04-GASOGÊNIO", 4},
    {u"05-GÁS METANO", 5},
    {u"06-ELETRICO/F INTERNA", 6},
    {u"07-ELETRICO/F EXTERNA", 7},
    {u"08-GASOLINA/GNC", 8},
    {u"09-ÁLCOOL/GNC", 9},
    {u"10-DIESEL / GNC", 10},
    {u"11-VIDE CAMPO OBSERVAÇÃO", 11},
    {u"12-ÁLCOOL/GNV", 12},
    {u"13-GASOLINA/GNV", 13},
    {u"14-DIESEL/GNV", 14},
    {u"15-GÁS NATURAL VEICULAR", 15},
    {u"16-ÁLCOOL/GASOLINA", 16},
    {u"17-GASOLINA/ÁLCOOL/GNV", 17},
    {u"18-GASOLINA/ELÉTRICO", 18},
    {u"19-GASOLINA/ÁLCOOL/ELÉTRICO", 19},
    {u"20-GÁS/NATURAL/LIQUEFEITO", 20},
    {u"21-DIESEL/ELÉTRICO", 21},
    {u"22-HÍBRIDO", 22},
    {u"23-HÍBRIDO PLUG-IN", 23},
    {u"24-ELÉTRICO", 24},
    {u"25-CÉLULA COMBUSTÍVEL", 25},
    {u"26-HÍBRIDO/GÁS NATURAL VEICULAR", 26},
    {u"27-ETANOL/ELÉTRICO", 27},
};

// Codes "0" to "4", then "9" for ipOutros. Unmatched text falls back to ipSEFAZ.
constexpr TParTabela<TnfIndicadorProcesso> tabIndicadorProcesso[] = {
    {u"0", TnfIndicadorProcesso::ipSEFAZ},
    {u"1", TnfIndicadorProcesso::ipJusticaFederal},
    {u"2", TnfIndicadorProcesso::ipJusticaEstadual},
    {u"3", TnfIndicadorProcesso::ipSecexRFB},
    {u"4", TnfIndicadorProcesso::ipCONFAZ},
    {u"9", TnfIndicadorProcesso::ipOutros},
};

// Unlike the vehicle tables, these printed names carry no code prefix.
constexpr TParTabela<TnfIndicadorProcesso> tabIndicadorProcessoDescricao[] = {
    {u"SEFAZ", TnfIndicadorProcesso::ipSEFAZ},
    {u"JUSTIÇA FEDERAL", TnfIndicadorProcesso::ipJusticaFederal},
    {u"JUSTIÇA ESTADUAL", TnfIndicadorProcesso::ipJusticaEstadual},
    {u"SECEX / RFB", TnfIndicadorProcesso::ipSecexRFB},
    {u"CONFAZ", TnfIndicadorProcesso::ipCONFAZ},
    {u"OUTROS", TnfIndicadorProcesso::ipOutros},
};

// The empty text is the first row, for taNenhum, and so is also the fallback. The codes are
// zero-padded and sparse ("08", "10", "12", "14", "15"), so "8" matches no row.
constexpr TParTabela<TtpAto> tabTpAto[] = {
    {u"", TtpAto::taNenhum},
    {u"08", TtpAto::taTermoAcordo},
    {u"10", TtpAto::taRegimeEspecial},
    {u"12", TtpAto::taAutorizacaoEspecifica},
    {u"14", TtpAto::taAjusteSNIEF},
    {u"15", TtpAto::taConvenioICMS},
};

// The description of a listed number, or nothing.
std::optional<QString> descricaoDoNumero(int numero, std::span<const TParTabela<int>> tabela)
{
    // Linear scan, and the first match wins. Numbers are unique within each table, so row order
    // does not change the result.
    for (const auto& linha : tabela) {
        if (linha.valor == numero)
            return paraQString(linha.texto);
    }
    // No row matched. Each caller supplies its own fallback text through value_or.
    return std::nullopt;
}

// A code carried as text is read as a whole number; anything else counts as 0. Leading
// blanks are allowed, trailing ones are not (as callers expect of a number read from text).
int inteiroOuZero(const QString& s)
{
    // An empty text, or one ending in a blank, gives 0 before toInt runs, so "12 " reads as 0
    // rather than 12.
    if (s.isEmpty() || s.back().isSpace())
        return 0;
    bool ok = false;
    // Base 10 is fixed: "09" parses to 9, while "0x1A" fails.
    const int numero = s.toInt(&ok, 10);
    // A failed parse (letters, or a value past the int range) yields 0 rather than a partial
    // number.
    return ok ? numero : 0;
}

} // namespace

// Unknown text falls back to the first row, fpDinheiro ("01").
QString FormaPagamentoToStr(TnfFormaPagamento t) { return ValorTabelaToStr(t, tabFormaPagamento); }
TnfFormaPagamento StrToFormaPagamento(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabFormaPagamento);
}
// Wording has no reverse conversion; printed names go only from member to text.
QString FormaPagamentoToDescricao(TnfFormaPagamento t)
{
    return ValorTabelaToStr(t, tabFormaPagamentoDescricao);
}

// Writing bcNaoInformado gives the empty text, from the last row of the code table.
QString BandeiraCartaoToStr(TnfBandeiraCartao t) { return ValorTabelaToStr(t, tabBandeiraCartao); }
TnfBandeiraCartao StrToBandeiraCartao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabBandeiraCartao);
}
QString BandeiraCartaoToDescricao(TnfBandeiraCartao t)
{
    return ValorTabelaToStr(t, tabBandeiraCartaoDescricao);
}

QString ModalidadeFreteToStr(TnfModalidadeFrete t)
{
    return ValorTabelaToStr(t, tabModalidadeFrete);
}
TnfModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabModalidadeFrete);
}
// Only ve400 selects the 4.00 wording; ve200, ve300 and ve310 all get the 3.10 wording. For
// example, mfContaEmitente prints "0 - REMETENTE" for ve400 and "0 - EMITENTE" otherwise, while
// codes 2 to 9 print the same in both.
QString ModalidadeFreteToDescricao(TnfModalidadeFrete t, TnfVersaoDF versao)
{
    if (versao == TnfVersaoDF::ve400)
        return ValorTabelaToStr(t, tabModalidadeFreteDescricao400);
    return ValorTabelaToStr(t, tabModalidadeFreteDescricao310);
}

QString TipoViaTranspToStr(TnfTipoViaTransp t) { return ValorTabelaToStr(t, tabTipoViaTransp); }
TnfTipoViaTransp StrToTipoViaTransp(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoViaTransp);
}

QString TipoIntermedioToStr(TnfTipoIntermedio t) { return ValorTabelaToStr(t, tabTipoIntermedio); }
TnfTipoIntermedio StrToTipoIntermedio(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoIntermedio);
}

QString indImportToStr(TindImport t) { return ValorTabelaToStr(t, tabIndImport); }
TindImport StrToindImport(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndImport);
}

// Strict pair: a text outside "" and "1" to "7" is rejected rather than replaced by a default.
QString tpGuiaToStr(TtpGuia t) { return estritoToStr(t, tabTpGuia); }
TtpGuia StrTotpGuia(const QString& s) { return estritoStrTo(s, tabTpGuia, u"TtpGuia"); }

// "0" reads as toOutros, but an unknown code reads as toVendaConcessionaria, because the first row
// decides the fallback.
QString TipoOperacaoToStr(TnfTipoOperacao t) { return ValorTabelaToStr(t, tabTipoOperacao); }
TnfTipoOperacao StrToTipoOperacao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabTipoOperacao);
}
QString TipoOperacaoToDescricao(TnfTipoOperacao t)
{
    return ValorTabelaToStr(t, tabTipoOperacaoDescricao);
}

QString CondicaoVeiculoToStr(TnfCondicaoVeiculo t)
{
    return ValorTabelaToStr(t, tabCondicaoVeiculo);
}
TnfCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabCondicaoVeiculo);
}
QString CondicaoVeiculoToDescricao(TnfCondicaoVeiculo t)
{
    return ValorTabelaToStr(t, tabCondicaoVeiculoDescricao);
}

QString TipoArmaToStr(TnfTipoArma t) { return ValorTabelaToStr(t, tabTipoArma); }
TnfTipoArma StrToTipoArma(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabTipoArma); }
QString TipoArmaToDescricao(TnfTipoArma t) { return ValorTabelaToStr(t, tabTipoArmaDescricao); }

// An unmatched number is printed glued to the suffix with no space, so 7 gives "7NÃO DEFINIDO".
QString VeiculoRestricaoToDescricao(int tpRest)
{
    return descricaoDoNumero(tpRest, tabVeiculoRestricao)
        .value_or(QString::number(tpRest) + QStringLiteral("NÃO DEFINIDO"));
}

// The lookup uses the parsed number but the fallback echoes the original text. "3" gives
// "03-BEGE", while "abc" gives "abcNÃO DEFINIDA".
QString VeiculoCorToDescricao(const QString& cCorDENATRAN)
{
    return descricaoDoNumero(inteiroOuZero(cCorDENATRAN), tabVeiculoCor)
        .value_or(cCorDENATRAN + QStringLiteral("NÃO DEFINIDA"));
}

// Only the exact capitals "R" and "N" are recognised. Lowercase or padded text gets "NÃO
// DEFINIDA", which, unlike the other vehicle fallbacks, does not repeat the input.
QString VeiculoVINToDescricao(const QString& VIN)
{
    if (VIN == u"R")
        return QStringLiteral("R-REMARCADO");
    if (VIN == u"N")
        return QStringLiteral("N-NORMAL");
    return QStringLiteral("NÃO DEFINIDA");
}

// Same lookup as for restriction, with the feminine suffix: 9 gives "9NÃO DEFINIDA".
QString VeiculoEspecieToDescricao(int espVeic)
{
    return descricaoDoNumero(espVeic, tabVeiculoEspecie)
        .value_or(QString::number(espVeic) + QStringLiteral("NÃO DEFINIDA"));
}

// Same pattern with the masculine suffix: 30 gives "30NÃO DEFINIDO".
QString VeiculoTipoToDescricao(int tpVeic)
{
    return descricaoDoNumero(tpVeic, tabVeiculoTipo)
        .value_or(QString::number(tpVeic) + QStringLiteral("NÃO DEFINIDO"));
}

// Text input, as for colour: "09" and "9" both give "09-ÁLCOOL/GNC", while "12 " fails the blank
// check and gives "12 NÃO DEFINIDO".
QString VeiculoCombustivelToDescricao(const QString& tpComb)
{
    return descricaoDoNumero(inteiroOuZero(tpComb), tabVeiculoCombustivel)
        .value_or(tpComb + QStringLiteral("NÃO DEFINIDO"));
}

QString IndicadorProcessoToStr(TnfIndicadorProcesso t)
{
    return ValorTabelaToStr(t, tabIndicadorProcesso);
}
TnfIndicadorProcesso StrToIndicadorProcesso(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndicadorProcesso);
}
// Printed names are the bare origin, such as "CONFAZ", with no code.
QString IndicadorProcessoToDescricao(TnfIndicadorProcesso t)
{
    return ValorTabelaToStr(t, tabIndicadorProcessoDescricao);
}

// Unmatched text, such as "8", falls back to the first row, taNenhum.
QString tpAtoToStr(TtpAto t) { return ValorTabelaToStr(t, tabTpAto); }
TtpAto StrTotpAto(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabTpAto); }
