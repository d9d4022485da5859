/*
 * Sends the collection's signed documents as one enviNFe batch and reads the answer.
 * PrepararServico checks the batch size and fixes the layout version, DefinirURL and
 * DefinirServicoEAction choose the endpoint, and DefinirDadosMsg builds the body. TratarResposta
 * then reads either a receipt (asynchronous) or a single protocol (synchronous). Both reply
 * readers are owned here and created by Clear, and the results are copied from them into the
 * public fields.
 */
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TRetConsSitNFe.h"
#include "nfe/transmission/proc/TextoProtocolo.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/autorizacao/AutorizacaoComum.h"
#include "nfe/transmission/servicos/autorizacao/MensagensAutorizacao.h"
#include "nfe/transmission/servicos/autorizacao/ProtocoloNFe.h"
#include "platform/crypto/Gzip.h"

namespace {

constexpr int MaximoNFe = 50;
constexpr int MaximoNFCe = 1;
// The limit is 500 * 1024 = 512000 characters of DadosMsg, counted after gzip and Base64 when
// Zipado.
constexpr qsizetype TamanhoMaximoDados = 500 * 1024;

} // namespace

TNFeRecepcao::TNFeRecepcao(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    // Qualified so the constructor runs this class's Clear, which also creates the two readers
    // that RetornoAssincrono and RetornoSincrono dereference.
    TNFeRecepcao::Clear();
}

TNFeRecepcao::~TNFeRecepcao() = default;

void TNFeRecepcao::Clear()
{
    TNFeWebService::Clear();
    ZerarCodigosTransmissao();
    Status = TStatusFisNFe::stNFeRecepcao;
    Layout = TLayOut::LayNfeAutorizacao;
    ArqEnv = QStringLiteral("env-lot");
    ArqResp = QStringLiteral("rec");
    Recibo.clear();
    versao.clear();
    verAplic.clear();
    // This is only the configured environment; DefinirURL replaces it with the address's.
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cStat = 0;
    xMotivo.clear();
    cUF = 0;
    dhRecbto = {};
    TMed = 0;
    Protocolo.clear();
    FRetEnvDFe = std::make_unique<TretEnvDFe>();
    FRetConsSitNFe = std::make_unique<TRetConsSitNFe>(QString());
}

bool TNFeRecepcao::Assincrono() const
{
    // An NF-e below layout 3.10 is treated as asynchronous even with Sincrono set. FModelo comes
    // from DefinirURL, so before that call the default NF-e model applies.
    return !Sincrono || (FModelo == TnfModeloDF::moNFe && FVersaoDF < TnfVersaoDF::ve310);
}

QString TNFeRecepcao::PrefixoArquivos() const
{
    // An asynchronous batch is named by its batch number. A synchronous one is named by its
    // receipt once an answer has brought one, and by the batch number before that.
    const QString lote = Lote.trimmed();
    if (!Sincrono)
        return lote;
    const QString recibo = Recibo.trimmed();
    return recibo.isEmpty() ? lote : recibo;
}

void TNFeRecepcao::PrepararServico()
{
    const int quantidade = FNotasFiscais.Count();
    // An NFC-e batch is forced to synchronous and may hold one document. Other models may hold up
    // to 50, so 51 documents are rejected with the count in the message.
    if (ConfiguracoesNFe().Geral().ModeloDF() == TnfModeloDF::moNFCe) {
        Sincrono = true;
        if (quantidade > MaximoNFCe)
            LevantarExcecao(QStringLiteral("ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. "
                                           "Quantidade atual: ")
                            + QString::number(quantidade));
    } else if (quantidade > MaximoNFe) {
        LevantarExcecao(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. "
                                       "Quantidade atual: ")
                        + QString::number(quantidade));
    }
    FVersaoDF = AutorizacaoComum::VersaoDoLote(ConfiguracoesNFe(), FNotasFiscais);
    TNFeWebService::PrepararServico();
    // The header is cleared after the base step, so nothing the base step put into HeaderElement
    // is sent at 4.00.
    if (FVersaoDF >= TnfVersaoDF::ve400)
        HeaderElement.clear();
}

void TNFeRecepcao::DefinirURL()
{
    AutorizacaoComum::TEndereco endereco =
        AutorizacaoComum::DefinirEndereco(FisNFe(), FNotasFiscais, FVersaoDF, TLayOut::LayNfeAutorizacao,
                                          TLayOut::LayNfeRecepcao);
    FModelo = endereco.Modelo;
    Layout = endereco.Layout;
    TpAmb = endereco.TpAmb;
    URL = endereco.URL;
    Servico = endereco.Servico;
    SoapAction = endereco.SoapAction;
    VersaoServico = endereco.VersaoServico;
}

void TNFeRecepcao::DefinirServicoEAction()
{
    const bool v400 = FVersaoDF >= TnfVersaoDF::ve400;
    if (v400) {
        // At 4.00 a service or action already given by the address is kept; only empty ones get
        // these defaults.
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NFeAutorizacao4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeAutorizacaoLote");
    } else {
        // Below 4.00 both are always rebuilt from the layout, with the same text for service and
        // action.
        Servico = NamespaceWsdl()
                  + (Layout == TLayOut::LayNfeAutorizacao ? QStringLiteral("NfeAutorizacao") : QStringLiteral("NfeRecepcao2"));
        SoapAction = Servico;
    }
    if (Zipado) {
        // The action gets a zip suffix: at 4.00 "…/nfeAutorizacaoLote" becomes
        // "…/nfeAutorizacaoLoteZIP", and below 4.00 "…NfeAutorizacao" becomes
        // "…NfeAutorizacaoLoteZip".
        SoapAction += v400 ? QStringLiteral("ZIP") : QStringLiteral("LoteZip");
        BodyElement = QStringLiteral("nfeDadosMsgZip");
    } else {
        BodyElement = QStringLiteral("nfeDadosMsg");
    }
}

void TNFeRecepcao::DefinirDadosMsg()
{
    QString indSinc;
    // indSinc is left out only for the NfeRecepcao2 layout of an NF-e below 3.10.
    if (Layout == TLayOut::LayNfeAutorizacao || FModelo == TnfModeloDF::moNFCe || FVersaoDF >= TnfVersaoDF::ve310)
        indSinc = QStringLiteral("<indSinc>") + (Sincrono ? u'1' : u'0') + QStringLiteral("</indSinc>");

    QString documentos;
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
        const QString& assinado = FNotasFiscais.Items(i).XMLAssinado();
        // Only the NFe element of each signed text is taken, from "<NFe" through "</NFe>" (6
        // characters, hence fim + 6). A text that lacks either tag is left out of the batch.
        const qsizetype inicio = assinado.indexOf(QStringLiteral("<NFe"));
        const qsizetype fim = inicio < 0 ? -1 : assinado.indexOf(QStringLiteral("</NFe>"), inicio);
        if (fim >= 0)
            documentos += assinado.mid(inicio, fim + 6 - inicio);
    }

    // The batch number is escaped, while the signed documents go in unchanged.
    DadosMsg = QStringLiteral("<enviNFe xmlns=\"") + FisNFe().GetNameSpaceURI() + QStringLiteral("\" versao=\"")
               + VersaoServico + QStringLiteral("\"><idLote>") + Lote.trimmed().toHtmlEscaped()
               + QStringLiteral("</idLote>") + indSinc + documentos + QStringLiteral("</enviNFe>");

    if (Zipado) {
        // The declaration is added before gzip, and the compressed bytes are then sent as Base64,
        // which is plain Latin-1 text.
        const QByteArray texto =
            QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + DadosMsg.toUtf8();
        DadosMsg = QString::fromLatin1(Gzip::compactar(texto).toBase64());
    }

    // The reported size is truncated to whole Kbytes, so 600000 characters shows as 585.
    if (DadosMsg.size() > TamanhoMaximoDados)
        LevantarExcecao(QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: ")
                        + QString::number(DadosMsg.size() / 1024) + QStringLiteral(" Kbytes"));
    // A receipt from an earlier exchange is dropped so it is not taken for this one.
    Recibo.clear();
}

bool TNFeRecepcao::TratarResposta()
{
    RetWS = RecortarRetorno(RetornoWS,
                            {QStringLiteral("nfeAutorizacaoLoteResult"), QStringLiteral("nfeAutorizacaoResult"),
                             QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
                             QStringLiteral("nfeResultMsgZip"), QStringLiteral("nfeRecepcaoLote2Result")});
    ChecarRespostaVazia();

    // A synchronous answer carries a protocol rather than a receipt, so a separate reader handles
    // it.
    if (!Assincrono())
        return TratarRespostaSincrona();

    TretEnvDFe& r = *FRetEnvDFe;
    r.XmlRetorno = RetWS;
    (void)r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
    cUF = r.cUF;
    dhRecbto = r.infRec.dhRecbto;
    TMed = r.infRec.tMed;
    Msg = xMotivo;
    Recibo = r.infRec.nRec.trimmed();
    // Only 103, batch received, returns true; Recibo then holds the number the receipt query
    // needs.
    return cStat == 103;
}

bool TNFeRecepcao::TratarRespostaSincrona()
{
    // The synchronous answer carries one protocol as a situation answer does: read it as one.
    QString texto = RetWS;
    // The root is renamed, with case ignored, so TRetConsSitNFe recognises it; for example
    // "retEnviNFe" becomes "retConsSitNFe" in both the opening and closing tags.
    if (texto.contains(QStringLiteral("retEnviNFe"), Qt::CaseInsensitive))
        texto.replace(QStringLiteral("retEnviNFe"), QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);
    else
        texto.replace(QStringLiteral("retConsReciNFe"), QStringLiteral("retConsSitNFe"), Qt::CaseInsensitive);

    TRetConsSitNFe& r = *FRetConsSitNFe;
    r.XmlRetorno = texto;
    (void)r.LerXml();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    dhRecbto = r.dhRecbto;
    Recibo = r.nRec.trimmed();
    cUF = r.cUF;
    // The protocol's status and reason take priority over the batch's when present, so cStat can
    // hold 100 while the batch said 104.
    cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
    xMotivo = r.protNFe.xMotivo.isEmpty() ? r.xMotivo : r.protNFe.xMotivo;
    Msg = xMotivo;
    ArqResp = Recibo.isEmpty() ? QStringLiteral("pro-lot") : QStringLiteral("pro-rec");

    // Returns false both for a batch not processed (not 104) and for a processed batch whose
    // protocol is a rejection; in either case Protocolo is not set here.
    if (r.cStat != 104 || !TFisNFe::CstatProcessado(r.protNFe.cStat))
        return false;

    Protocolo = r.protNFe.nProt;
    NotaFiscal* nota = ProtocoloNFe::DocumentoDaChave(FNotasFiscais, r.protNFe.chDFe);
    // A protocol that matches no loaded document still returns true, with Protocolo set but
    // nothing applied.
    if (nota == nullptr)
        return true;
    // The digest is checked first, so a mismatch raises before Aplicar touches the document.
    ProtocoloNFe::ConferirDigest(FisNFe(), *nota, r.protNFe.digVal, r.protNFe.chDFe);

    TProcNFe protocolo;
    protocolo.tpAmb = r.tpAmb;
    protocolo.verAplic = r.verAplic;
    protocolo.chNFe = r.protNFe.chDFe;
    protocolo.dhRecbto = r.protNFe.dhRecbto;
    protocolo.nProt = r.protNFe.nProt;
    protocolo.digVal = r.protNFe.digVal;
    protocolo.cStat = r.protNFe.cStat;
    protocolo.xMotivo = r.protNFe.xMotivo;
    protocolo.cMsg = r.protNFe.cMsg;
    protocolo.xMsg = r.protNFe.xMsg;
    // The protocol as the authority wrote it, not as the reader would write it again.
    protocolo.XML_prot = TextoProtocolo::Trecho(RetWS, QStringLiteral("protNFe"), QStringLiteral("protNFe"));
    // If the raw slice is not found in RetWS, the reader's own text of the protocol is used.
    if (protocolo.XML_prot.isEmpty())
        protocolo.XML_prot = r.XMLprotNFe;
    ProtocoloNFe::Aplicar(FisNFe(), *nota, protocolo, VersaoServico);
    return true;
}

QString TNFeRecepcao::TextoResultado() const
{
    // Each line is "label: value " ended by CR LF, for example "Status Código: 104 \r\n".
    const auto linha = [](const char* rotulo, const QString& valor) {
        return QString::fromUtf8(rotulo) + QStringLiteral(": ") + valor + QStringLiteral(" \r\n");
    };
    QString texto = linha("Versão Layout", versao) + linha("Ambiente", TpAmbToStr(TpAmb))
                    + linha("Versão Aplicativo", verAplic);
    if (!Assincrono()) {
        const TRetConsSitNFe& r = *FRetConsSitNFe;
        // The key comes from the answer's chNFe, or from its protocol when that is empty.
        const QString chave = r.chNfe.isEmpty() ? r.protNFe.chDFe : r.chNfe;
        texto += linha("Status Código", QString::number(cStat)) + linha("Status Descrição", xMotivo)
                 + linha("UF", CodigoUFToSigla(cUF)) + linha("dhRecbto", TextoDataHora(dhRecbto))
                 + linha("chNFe", chave);
    } else {
        texto += linha("Status Código", QString::number(cStat)) + linha("Status Descrição", xMotivo)
                 + linha("UF", CodigoUFToSigla(cUF)) + linha("Recibo", Recibo) + linha("Recebimento", TextoDataHora(dhRecbto))
                 + linha("Tempo Médio", QString::number(TMed));
    }
    return texto;
}
