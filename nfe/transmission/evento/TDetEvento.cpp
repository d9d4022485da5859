/*
 * Copies an event body from another instance for one event type. The fields the types share are
 * always taken over, and a switch then adds only the item lists and values that belong to the
 * given type. Lists of other types and versao keep their current contents. The conditions-of-use
 * text goes through setxCondUso, which puts the correction letter's fixed text in place of an
 * empty value.
 */
#include "nfe/transmission/evento/TDetEvento.h"

void TDetEvento::setxCondUso(const QString& valor)
{
    // An empty value stores XCONDUSO_CCE, so after this setter FxCondUso is never empty.
    FxCondUso = valor.isEmpty() ? QString::fromUtf16(XCONDUSO_CCE) : valor;
}

void TDetEvento::CopiarDoTipo(const TDetEvento& origem, TFisTipoEvento tipo)
{
    descEvento = origem.descEvento;
    xCorrecao = origem.xCorrecao;
    // Going through the setter means an empty source still yields the fixed conditions text.
    setxCondUso(origem.xCondUso());
    nProt = origem.nProt;
    xJust = origem.xJust;
    chNFeRef = origem.chNFeRef;
    cOrgaoAutor = origem.cOrgaoAutor;
    tpAutor = origem.tpAutor;
    verAplic = origem.verAplic;
    dhEmi = origem.dhEmi;
    tpNF = origem.tpNF;
    IE = origem.IE;
    dest = origem.dest;
    vNF = origem.vNF;
    vICMS = origem.vICMS;
    vST = origem.vST;
    itemPedido = origem.itemPedido;
    idPedidoCancelado = origem.idPedidoCancelado;
    dhEntrega = origem.dhEntrega;
    nDoc = origem.nDoc;
    xNome = origem.xNome;
    latGPS = origem.latGPS;
    longGPS = origem.longGPS;
    hashComprovante = origem.hashComprovante;
    dhHashComprovante = origem.dhHashComprovante;
    nProtEvento = origem.nProtEvento;
    tpAutorizacao = origem.tpAutorizacao;
    // The list is cleared and then gets at most one entry, a copy of the source's first, so any
    // further source entries are dropped.
    autXML.Clear();
    if (origem.autXML.Count() > 0)
        autXML.New() = origem.autXML[0];
    dhTentativaEntrega = origem.dhTentativaEntrega;
    nTentativa = origem.nTentativa;
    tpMotivo = origem.tpMotivo;
    xJustMotivo = origem.xJustMotivo;
    hashTentativaEntrega = origem.hashTentativaEntrega;
    dhHashTentativaEntrega = origem.dhHashTentativaEntrega;
    UF = origem.UF;
    detPag = origem.detPag;

    using E = TFisTipoEvento;
    // nProtEvento was already copied above; the generic cancellation copies it again together with
    // tpEventoAut. Types not listed add nothing beyond the shared fields.
    switch (tipo) {
    case E::teCancGenerico:
        tpEventoAut = origem.tpEventoAut;
        nProtEvento = origem.nProtEvento;
        break;
    case E::teImporALCZFM:
        gConsumoZFM = origem.gConsumoZFM;
        break;
    case E::tePerecPerdaRouboFurtoTranspContratFornec:
        gPerecimentoForn = origem.gPerecimentoForn;
        break;
    case E::teFornecNaoRealizPagAntec:
        gItemNaoFornecido = origem.gItemNaoFornecido;
        break;
    case E::teSolicApropCredPres:
        gCredPres = origem.gCredPres;
        break;
    case E::teDestItemConsPessoal:
        gConsumo = origem.gConsumo;
        break;
    case E::tePerecPerdaRouboFurtoTranspContratAqu:
        gPerecimento = origem.gPerecimento;
        break;
    case E::teImobilizacaoItem:
        gImobilizacao = origem.gImobilizacao;
        break;
    case E::teSolicApropCredCombustivel:
        gConsumoComb = origem.gConsumoComb;
        break;
    case E::teSolicApropCredBensServicos:
        gCredito = origem.gCredito;
        break;
    case E::teAtualizacaoDataPrevisaoEntrega:
        dPrevEntrega = origem.dPrevEntrega;
        break;
    // These three types share the single indAceitacao value.
    case E::teAceiteDebitoApuracaoNotaCredito:
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        indAceitacao = origem.indAceitacao;
        break;
    default:
        break;
    }
}
