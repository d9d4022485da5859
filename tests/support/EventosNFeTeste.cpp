/*
 * Builds fixed NF-e event data for tests. Access keys and event times all fall on 14/03/2025.
 * Preencher writes the header fields every event shares and then the one detail group its type
 * selects. TiposComEsquema pairs each type with a schema file name and a key model. DetalheIsolado
 * cuts one detEvento out of a serialized batch so it can be validated on its own. Preencher falls
 * back to Chave when no key is given, and Chave and Momento both go through dia, so keys and event
 * times share one date.
 */
#include "tests/support/EventosNFeTeste.h"

#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/evento/TDetEvento.h"

namespace EventosNFeTeste {

namespace {

using E = TFisTipoEvento;

// Same document as Chave's default documento, so an event filled with the default key names the
// key's own issuer as its author CNPJ.
const QString CNPJ_EMITENTE = QStringLiteral("11222333000181");
const QString CNPJ_TERCEIRO = QStringLiteral("11222333000262");
// PROTOCOLO fills nProt in events that point at the note's authorization; PROTOCOLO_EVENTO fills
// nProtEvento in events that cancel an earlier event.
const QString PROTOCOLO = QStringLiteral("135250000000001");
const QString PROTOCOLO_EVENTO = QStringLiteral("135250000000002");

// Day d of March 2025 at 11:00; dia(13) is used for delivery times so they fall before the event
// moment, dia(14).
TDateTime dia(int d)
{
    return TDateTime::fromDateTime(QDate(2025, 3, d), QTime(11, 0));
}

} // namespace

// The issue date is dia(14) and the other generator arguments are fixed, so keys built here differ
// only in state, model, series, number and document.
QString Chave(int cUF, int modelo, int serie, int nNF, const QString& documento)
{
    return GerarChaveAcesso(cUF, dia(14), documento, serie, nNF, 1, 12345678, modelo);
}

TDateTime Momento()
{
    return dia(14);
}

// tpAutor starts as the issuer. Types without a case (teManifDestConfirmacao, teManifDestCiencia,
// tePagIntegLibCredPresAdq) keep just the header and that default author.
void Preencher(TInfEvento& evento, TFisTipoEvento tipo, const QString& chave)
{
    evento.tpAmb = TFisTipoAmbiente::taHomologacao;
    evento.CNPJ = CNPJ_EMITENTE;
    // An empty chave falls back to Chave() with its defaults: state 35, model 55, series 1, number
    // 123.
    evento.chNFe = chave.isEmpty() ? Chave() : chave;
    evento.dhEvento = Momento();
    evento.tpEvento = tipo;
    evento.nSeqEvento = 1;

    TDetEvento& d = evento.detEvento;
    d.cOrgaoAutor = 35;
    d.verAplic = QStringLiteral("Zavo 1.0");
    d.tpAutor = TnfTipoAutor::taEmpresaEmitente;
    // Appends one item numbered 1 with vIBS 12.5 and vCBS 8.75 to the given list and returns a
    // reference to it, so each case adds only its own gControleEstoque fields to that same item.
    const auto umItem = [](auto& lista) -> auto& {
        auto& item = lista.New();
        item.nItem = 1;
        item.vIBS = 12.5;
        item.vCBS = 8.75;
        return item;
    };

    switch (tipo) {
    case E::teCCe:
        d.xCorrecao = QStringLiteral("Endereco de entrega: Rua das Flores, 100");
        d.setxCondUso(QString());
        break;
    case E::teCancelamento:
        d.nProt = PROTOCOLO;
        d.xJust = QStringLiteral("Cancelamento por erro de digitacao do valor");
        break;
    case E::teCancSubst:
        d.nProt = PROTOCOLO;
        d.xJust = QStringLiteral("Substituida por outra NFC-e emitida depois");
        // The replacing note's key, model 65 number 124, differs from the default key being
        // cancelled.
        d.chNFeRef = Chave(35, 65, 1, 124);
        break;
    case E::teManifDestDesconhecimento:
    case E::teManifDestOperNaoRealizada:
        d.xJust = QStringLiteral("Mercadoria nao foi entregue ao destinatario");
        break;
    case E::teEPECNFe:
        d.dhEmi = dia(14);
        d.tpNF = TTipoNFe::tnSaida;
        d.IE = QStringLiteral("110042490114");
        d.dest.UF = QStringLiteral("SP");
        d.dest.CNPJCPF = CNPJ_TERCEIRO;
        d.vNF = Currency(100);
        d.vICMS = Currency(18);
        break;
    case E::tePedProrrog1:
    case E::tePedProrrog2: {
        d.nProt = PROTOCOLO;
        auto& item = d.itemPedido.New();
        item.numItem = 1;
        item.qtdeItem = Currency(2);
        break;
    }
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2:
        // Built from evento.chNFe, so it relies on chNFe being assigned above: the prefix, then
        // the key text, then "01".
        d.idPedidoCancelado = QStringLiteral("ID111500") + evento.chNFe + QStringLiteral("01");
        d.nProt = PROTOCOLO;
        break;
    case E::teComprEntregaNFe:
        d.dhEntrega = dia(13);
        d.nDoc = QStringLiteral("12345678909");
        d.xNome = QStringLiteral("Fulano de Tal");
        d.latGPS = -23.550520;
        d.longGPS = -46.633308;
        d.hashComprovante = QStringLiteral("cUGCrVw25H0S9hK8jdl/sbwxTSQ=");
        d.dhHashComprovante = dia(13);
        break;
    case E::teCancComprEntregaNFe:
    case E::teCancInsucessoEntregaNFe:
    case E::teCancConcFinanceira:
        d.nProtEvento = PROTOCOLO_EVENTO;
        break;
    case E::teAtorInteressadoNFe:
        d.autXML.New().CNPJCPF = CNPJ_TERCEIRO;
        d.tpAutorizacao = TAutorizacao::taPermite;
        break;
    case E::teInsucessoEntregaNFe:
        d.dhTentativaEntrega = dia(13);
        d.nTentativa = 1;
        d.tpMotivo = TtpMotivo::tmOutro;
        d.xJustMotivo = QStringLiteral("Endereco nao localizado pelo entregador");
        d.hashTentativaEntrega = QStringLiteral("cUGCrVw25H0S9hK8jdl/sbwxTSQ=");
        d.dhHashTentativaEntrega = dia(13);
        d.UF = QStringLiteral("SP");
        break;
    case E::teConcFinanceira: {
        auto& p = d.detPag.New();
        p.indPag = TnfIndicadorPagamento::ipVista;
        p.tPag = TnfFormaPagamento::fpCartaoCredito;
        p.vPag = Currency(100);
        p.dPag = TDateTime::fromDate(QDate(2025, 3, 14));
        p.CNPJPag = CNPJ_TERCEIRO;
        p.UFPag = QStringLiteral("SP");
        p.CNPJIF = CNPJ_TERCEIRO;
        p.tBand = TnfBandeiraCartao::bcVisa;
        p.cAut = QStringLiteral("123456");
        p.CNPJReceb = CNPJ_EMITENTE;
        p.UFReceb = QStringLiteral("SP");
        break;
    }
    case E::teCancGenerico:
        d.tpEventoAut = QStringLiteral("211110");
        d.nProtEvento = PROTOCOLO_EVENTO;
        break;
    case E::teImporALCZFM: {
        auto& item = umItem(d.gConsumoZFM);
        item.gControleEstoque.qtde = 2;
        item.gControleEstoque.unidade = QStringLiteral("UN");
        break;
    }
    case E::tePerecPerdaRouboFurtoTranspContratFornec: {
        auto& item = umItem(d.gPerecimentoForn);
        item.gControleEstoque.qPerecimento = 2;
        item.gControleEstoque.uPerecimento = QStringLiteral("UN");
        item.gControleEstoque.vIBS = 12.5;
        item.gControleEstoque.vCBS = 8.75;
        break;
    }
    case E::teFornecNaoRealizPagAntec: {
        auto& item = umItem(d.gItemNaoFornecido);
        item.gControleEstoque.qNaoFornecida = 2;
        item.gControleEstoque.uNaoFornecida = QStringLiteral("UN");
        break;
    }
    case E::teSolicApropCredPres: {
        auto& item = d.gCredPres.New();
        item.nItem = 1;
        item.vBC = 100;
        item.gIBS = {TcCredPres::cp01, 1.5, 1.5};
        item.gCBS = {TcCredPres::cp02, 2.25, 2.25};
        break;
    }
    case E::teDestItemConsPessoal: {
        // Recipient-side events override the issuer author set above; each case from here through
        // teSolicApropCredBensServicos does the same.
        d.tpAutor = TnfTipoAutor::taEmpresaDestinataria;
        auto& item = umItem(d.gConsumo);
        item.gControleEstoque.qConsumo = 2;
        item.gControleEstoque.uConsumo = QStringLiteral("UN");
        item.DFeReferenciado.chaveAcesso = Chave(35, 55, 1, 99);
        item.DFeReferenciado.nItem = 1;
        break;
    }
    case E::tePerecPerdaRouboFurtoTranspContratAqu: {
        d.tpAutor = TnfTipoAutor::taEmpresaDestinataria;
        auto& item = umItem(d.gPerecimento);
        item.gControleEstoque.qPerecimento = 2;
        item.gControleEstoque.uPerecimento = QStringLiteral("UN");
        break;
    }
    case E::teAceiteDebitoApuracaoNotaCredito:
        d.tpAutor = TnfTipoAutor::taEmpresaDestinataria;
        d.indAceitacao = TIndAceitacao::iaAceite;
        break;
    case E::teImobilizacaoItem: {
        d.tpAutor = TnfTipoAutor::taEmpresaDestinataria;
        auto& item = umItem(d.gImobilizacao);
        item.gControleEstoque.qImobilizado = 2;
        item.gControleEstoque.uImobilizado = QStringLiteral("UN");
        break;
    }
    case E::teSolicApropCredCombustivel: {
        d.tpAutor = TnfTipoAutor::taEmpresaDestinataria;
        auto& item = umItem(d.gConsumoComb);
        item.gControleEstoque.qComb = 2;
        item.gControleEstoque.uComb = QStringLiteral("L");
        break;
    }
    case E::teSolicApropCredBensServicos: {
        d.tpAutor = TnfTipoAutor::taEmpresaDestinataria;
        auto& item = d.gCredito.New();
        item.nItem = 1;
        item.vCredIBS = 12.5;
        item.vCredCBS = 8.75;
        break;
    }
    case E::teManifPedTransfCredIBSSucessao:
    case E::teManifPedTransfCredCBSSucessao:
        // Succession manifestations are authored by the successor company instead.
        d.tpAutor = TnfTipoAutor::taEmpresaSucessora;
        d.indAceitacao = TIndAceitacao::iaAceite;
        break;
    case E::teAtualizacaoDataPrevisaoEntrega:
        d.dPrevEntrega = TDateTime::fromDate(QDate(2025, 4, 1));
        break;
    default:
        break;
    }
}

// Each entry's file is "e" + TipoEventoToStr(tipo) + suffix + "_v1.00.xsd". The model is 55 unless
// given, and the 32 listed types take no suffix.
QList<TEsquemaEvento> TiposComEsquema()
{
    QList<TEsquemaEvento> tipos;
    const auto com = [&tipos](E tipo, int modelo = 55, const QString& sufixo = {}) {
        tipos.append({tipo, QStringLiteral("e") + TipoEventoToStr(tipo) + sufixo + QStringLiteral("_v1.00.xsd"),
                      modelo});
    };
    for (const E tipo :
         {E::teCCe, E::teCancelamento, E::teCancSubst, E::teManifDestConfirmacao, E::teManifDestCiencia,
          E::teManifDestDesconhecimento, E::teManifDestOperNaoRealizada, E::tePedProrrog1, E::tePedProrrog2,
          E::teCanPedProrrog1, E::teCanPedProrrog2, E::teComprEntregaNFe, E::teCancComprEntregaNFe,
          E::teAtorInteressadoNFe, E::teInsucessoEntregaNFe, E::teCancInsucessoEntregaNFe, E::teConcFinanceira,
          E::teCancConcFinanceira, E::teCancGenerico, E::tePagIntegLibCredPresAdq,
          E::tePerecPerdaRouboFurtoTranspContratFornec, E::teFornecNaoRealizPagAntec, E::teSolicApropCredPres,
          E::teDestItemConsPessoal, E::tePerecPerdaRouboFurtoTranspContratAqu, E::teAceiteDebitoApuracaoNotaCredito,
          E::teImobilizacaoItem, E::teSolicApropCredCombustivel, E::teSolicApropCredBensServicos,
          E::teManifPedTransfCredIBSSucessao, E::teManifPedTransfCredCBSSucessao,
          E::teAtualizacaoDataPrevisaoEntrega})
        com(tipo);
    // EPEC has one schema per model, so it is appended twice: suffix "NFe" with model 55 and
    // "NFCe" with model 65, for 34 entries in all.
    com(E::teEPECNFe, 55, QStringLiteral("NFe"));
    com(E::teEPECNFe, 65, QStringLiteral("NFCe"));
    return tipos;
}

// Finds the (indice+1)-th "<detEvento " by searching from just past the previous hit, starting at
// 0; indice 1 takes the second. A missing occurrence gives an empty string.
QString DetalheIsolado(const QString& xmlLote, int indice)
{
    qsizetype inicio = -1;
    for (int i = 0; i <= indice; ++i) {
        inicio = xmlLote.indexOf(QStringLiteral("<detEvento "), inicio + 1);
        if (inicio < 0)
            return {};
    }
    // The original opening tag's attributes are dropped; only the text after its '>' is kept.
    const qsizetype fimAbertura = xmlLote.indexOf(u'>', inicio);
    const qsizetype fim = xmlLote.indexOf(QStringLiteral("</detEvento>"), fimAbertura);
    if (fimAbertura < 0 || fim < 0)
        return {};
    const QString versao = QStringLiteral("1.00");
    // The opening tag is rebuilt with versao 1.00 and the NF-e namespace. mid takes fim + 12 -
    // fimAbertura - 1 characters, 12 being the length of "</detEvento>", so the closing tag is
    // kept. Example: '>' at 40 and the closing tag at 100 give 71 characters, positions 41 through
    // 111.
    return QStringLiteral("<detEvento versao=\"") + versao
           + QStringLiteral("\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
           + xmlLote.mid(fimAbertura + 1, fim + 12 - fimAbertura - 1);
}

} // namespace EventosNFeTeste
