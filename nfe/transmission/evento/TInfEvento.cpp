/*
 * Holds the event-type description table and the event's own accessors. One fixed table maps each
 * event type to two texts, descEvento for the request and a label for the screens, and a linear
 * search finds a type's row. DescEvento and DescEventoDoTipo return an empty text for a type
 * without a row, while DescricaoTipoEvento returns "Não Definido". CopiarDe copies every header
 * field and then the detail according to the source's type, and cOrgao falls back to the state
 * code at the start of the access key when no body code was set.
 */
#include "nfe/transmission/evento/TInfEvento.h"

namespace {

// One row per event type, pairing the text sent to the service with the text shown to users.
struct TDescricaoEvento
{
    TFisTipoEvento tipo;
    const char16_t* descEvento; // written as descEvento
    const char16_t* exibicao;   // shown by the screens
};

// Types without a row have no description and show "Não Definido". The last rows belong to the
// other fiscal documents that share the enumeration.
constexpr TDescricaoEvento tabDescricaoEvento[] = {
    {TFisTipoEvento::teCCe, u"Carta de Correcao", u"CARTA DE CORREÇÃO ELETRÔNICA"},
    {TFisTipoEvento::teCancelamento, u"Cancelamento", u"CANCELAMENTO DE NF-e"},
    {TFisTipoEvento::teCancSubst, u"Cancelamento por substituicao", u"Cancelamento por substituicao"},
    {TFisTipoEvento::teEPECNFe, u"EPEC", u"EPEC"},
    {TFisTipoEvento::tePedProrrog1, u"Pedido de Prorrogacao", u"Pedido de Prorrogacao"},
    {TFisTipoEvento::tePedProrrog2, u"Pedido de Prorrogacao", u"Pedido de Prorrogacao"},
    {TFisTipoEvento::teCanPedProrrog1, u"Cancelamento de Pedido de Prorrogacao", u"Cancelamento de Pedido de Prorrogacao"},
    {TFisTipoEvento::teCanPedProrrog2, u"Cancelamento de Pedido de Prorrogacao", u"Cancelamento de Pedido de Prorrogacao"},
    {TFisTipoEvento::teManifDestConfirmacao, u"Confirmacao da Operacao", u"CONFIRMAÇÃO DA OPERAÇÃO"},
    {TFisTipoEvento::teManifDestCiencia, u"Ciencia da Operacao", u"CIÊNCIA DA OPERAÇÃO"},
    {TFisTipoEvento::teManifDestDesconhecimento, u"Desconhecimento da Operacao", u"DESCONHECIMENTO DA OPERAÇÃO"},
    {TFisTipoEvento::teManifDestOperNaoRealizada, u"Operacao nao Realizada", u"OPERAÇÃO NÃO REALIZADA"},
    {TFisTipoEvento::teRegistroCTe, u"CT-e Autorizado para NF-e", u"CT-e Autorizado para NF-e"},
    {TFisTipoEvento::teVistoriaSuframa, u"Vistoria SUFRAMA", u"Vistoria SUFRAMA"},
    {TFisTipoEvento::teConfInternalizacao, u"Confirmacao de Internalizacao da Mercadoria na SUFRAMA", u"Confirmacao de Internalizacao da Mercadoria na SUFRAMA"},
    {TFisTipoEvento::teComprEntrega, u"Comprovante de Entrega do CT-e", u"Comprovante de Entrega do CT-e"},
    {TFisTipoEvento::teMDFeAutorizado, u"MDF-e Autorizado", u"MDF-e Autorizado"},
    {TFisTipoEvento::teComprEntregaNFe, u"Comprovante de Entrega da NF-e", u"Comprovante de Entrega da NF-e"},
    {TFisTipoEvento::teCancComprEntregaNFe, u"Cancelamento Comprovante de Entrega da NF-e", u"Cancelamento Comprovante de Entrega da NF-e"},
    {TFisTipoEvento::teAtorInteressadoNFe, u"Ator interessado na NF-e", u"Ator interessado na NF-e"},
    {TFisTipoEvento::teCTeCancelado, u"CT-e Cancelado", u"CT-e Cancelado"},
    {TFisTipoEvento::teInsucessoEntregaNFe, u"Insucesso na Entrega da NF-e", u"Insucesso na Entrega da NF-e"},
    {TFisTipoEvento::teCancInsucessoEntregaNFe, u"Cancelamento Insucesso na Entrega da NF-e", u"Cancelamento Insucesso na Entrega da NF-e"},
    {TFisTipoEvento::teRegistroPassagemNFe, u"Registro de Passagem NF-e", u"REGISTRO DE PASSAGEM NF-e"},
    {TFisTipoEvento::teConcFinanceira, u"ECONF", u"ECONF"},
    {TFisTipoEvento::teCancConcFinanceira, u"Cancelamento Conciliação Financeira", u"Cancelamento Conciliação Financeira"},
    {TFisTipoEvento::teCancGenerico, u"Cancelamento de Evento", u"Evento de Cancelamento"},
    {TFisTipoEvento::tePagIntegLibCredPresAdq, u"Informação de efetivo pagamento integral para liberar crédito presumido do adquirente", u"Informação de efetivo pagamento integral para liberar crédito presumido do adquirente"},
    {TFisTipoEvento::teImporALCZFM, u"Importação em ALC/ZFM não convertida em isenção", u"Importação em ALC/ZFM não convertida em isenção"},
    {TFisTipoEvento::tePerecPerdaRouboFurtoTranspContratFornec, u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor", u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor"},
    {TFisTipoEvento::teFornecNaoRealizPagAntec, u"Fornecimento não realizado com pagamento antecipado", u"Fornecimento não realizado com pagamento antecipado"},
    {TFisTipoEvento::teSolicApropCredPres, u"Solicitação de Apropriação de crédito presumido", u"Solicitação de Apropriação de crédito presumido"},
    {TFisTipoEvento::teDestItemConsPessoal, u"Destinação de item para consumo pessoal", u"Destinação de item para consumo pessoal"},
    {TFisTipoEvento::tePerecPerdaRouboFurtoTranspContratAqu, u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente", u"Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente"},
    {TFisTipoEvento::teAceiteDebitoApuracaoNotaCredito, u"Aceite de débito na apuração por emissão de nota de crédito", u"Aceite de débito na apuração por emissão de nota de crédito"},
    {TFisTipoEvento::teImobilizacaoItem, u"Imobilização de Item", u"Imobilização de Item"},
    {TFisTipoEvento::teSolicApropCredCombustivel, u"Solicitação de Apropriação de Crédito de Combustível", u"Solicitação de Apropriação de Crédito de Combustível"},
    {TFisTipoEvento::teSolicApropCredBensServicos, u"Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente", u"Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente"},
    {TFisTipoEvento::teManifPedTransfCredIBSSucessao, u"Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão", u"Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão"},
    {TFisTipoEvento::teManifPedTransfCredCBSSucessao, u"Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão", u"Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão"},
    {TFisTipoEvento::teAtualizacaoDataPrevisaoEntrega, u"Atualização da Data de Previsão de Entrega", u"Não Definido"},
    {TFisTipoEvento::teEncerramento, u"Encerramento", u"ENCERRAMENTO"},
    {TFisTipoEvento::teEPEC, u"EPEC", u"EPEC"},
    {TFisTipoEvento::teInclusaoCondutor, u"Inclusao Condutor", u"INCLUSAO CONDUTOR"},
    {TFisTipoEvento::teMultiModal, u"Registro Multimodal", u"REGISTRO MULTIMODAL"},
    {TFisTipoEvento::teRegistroPassagem, u"Registro de Passagem", u"REGISTRO DE PASSAGEM"},
    {TFisTipoEvento::teRegistroPassagemBRId, u"Registro de Passagem BRId", u"REGISTRO DE PASSAGEM BRId"},
    {TFisTipoEvento::teRegistroPassagemNFeCancelado, u"Registro de Passagem para NF-e Cancelado", u"Registro de Passagem para NF-e Cancelado"},
    {TFisTipoEvento::teRegistroPassagemNFeRFID, u"Registro de Passagem para NF-e RFID", u"Registro de Passagem para NF-e RFID"},
    {TFisTipoEvento::teMDFeCancelado, u"MDF-e Cancelado", u"MDF-e Cancelado"},
    {TFisTipoEvento::teMDFeCancelado2, u"MDF-e Cancelado", u"MDF-e Cancelado"},
    {TFisTipoEvento::teEventoFiscoPP1, u"Evento Fisco", u"Evento Fisco"},
    {TFisTipoEvento::teEventoFiscoPP2, u"Evento Fisco", u"Evento Fisco"},
    {TFisTipoEvento::teEventoFiscoCPP1, u"Evento Fisco", u"Evento Fisco"},
    {TFisTipoEvento::teEventoFiscoCPP2, u"Evento Fisco", u"Evento Fisco"},
    {TFisTipoEvento::teCTeAutorizado, u"CT-e Autorizado", u"CT-e Autorizado"},
    {TFisTipoEvento::teMDFeAutorizado2, u"MDF-e Autorizado", u"MDF-e Autorizado"},
};

// Walks the table from the top and returns the first row whose type matches, or null when none
// does, so a type listed twice would always get its first row.
const TDescricaoEvento* descricao(TFisTipoEvento tipo)
{
    for (const auto& linha : tabDescricaoEvento) {
        if (linha.tipo == tipo)
            return &linha;
    }
    // Null is what makes each caller use its own fallback text.
    return nullptr;
}

} // namespace

void TInfEvento::CopiarDe(const TInfEvento& origem)
{
    // The id is copied as it stands; GerarXml sets each event's id again when the request is
    // rebuilt.
    id = origem.id;
    FcOrgao = origem.FcOrgao;
    tpAmb = origem.tpAmb;
    CNPJ = origem.CNPJ;
    chNFe = origem.chNFe;
    dhEvento = origem.dhEvento;
    tpEvento = origem.tpEvento;
    nSeqEvento = origem.nSeqEvento;
    versaoEvento = origem.versaoEvento;
    // Takes the type from the source, so the detail is copied according to the event type being
    // copied.
    detEvento.CopiarDoTipo(origem.detEvento, origem.tpEvento);
}

int TInfEvento::cOrgao() const
{
    // An explicitly set code always wins; zero means unset and leads to the access key.
    if (FcOrgao != 0)
        return FcOrgao;
    // Takes the first two characters of the key as written, without removing formatting; a key
    // starting "35" gives 35, while one starting with a space or letter fails conversion.
    const QString uf = chNFe.left(2);
    bool ok = false;
    const int codigo = uf.toInt(&ok);
    // A key too short or not numeric at its start gives 0.
    return ok ? codigo : 0;
}

QString TInfEvento::DescEvento() const
{
    // The request text has no accents for most NF-e types, but several tax-reform rows and the
    // conciliação cancellation carry accented text.
    return DescEventoDoTipo(tpEvento);
}

QString TInfEvento::TipoEvento() const
{
    return TipoEventoToStr(tpEvento);
}

QString TInfEvento::DescricaoTipoEvento(TFisTipoEvento tipo)
{
    const TDescricaoEvento* linha = descricao(tipo);
    // The fallback is shown only when the type has no row at all; teAtualizacaoDataPrevisaoEntrega
    // has a row whose screen text is this same label.
    return linha ? QString::fromUtf16(linha->exibicao) : QStringLiteral("Não Definido");
}

QString TInfEvento::DescEventoDoTipo(TFisTipoEvento tipo)
{
    const TDescricaoEvento* linha = descricao(tipo);
    // An empty result for a type without a row; GerarDetEvento writes it as descEvento, a required
    // field of 4 to 60 characters.
    return linha ? QString::fromUtf16(linha->descEvento) : QString();
}
