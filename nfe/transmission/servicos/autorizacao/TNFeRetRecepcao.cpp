/*
 * Queries the result of an asynchronous batch by its receipt number. TNFeConsultaRecibo builds the
 * consReci request, and in LerResposta it repairs the reply's encoding, decodes escaped markup and
 * entities, and copies the header of the TRetConsReciDFe reader into its fields. That reader is
 * owned here and renewed by each subclass's Clear. TNFeRetRecepcao repeats the query while the
 * batch is still in processing (105) and, on 104, applies every protocol to its loaded document.
 * TNFeRecibo makes one query and returns true on 104 without changing any document.
 */
#include "nfe/transmission/servicos/autorizacao/TNFeRetRecepcao.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

#include <QScopeGuard>
#include <QStringDecoder>

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/autorizacao/AutorizacaoComum.h"
#include "nfe/transmission/servicos/autorizacao/ProtocoloNFe.h"
#include "platform/money/Clock.h"

namespace {

bool utf8Valido(const QByteArray& bytes)
{
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is discarded; all that matters is whether the bytes held a malformed UTF-8
    // sequence.
    const QString texto = decodificador.decode(bytes);
    (void)texto;
    return !decodificador.hasError();
}

// Windows-1252 bytes as text (glibc iconv); empty when the conversion fails.
QString deWindows1252(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    // iconv_open signals failure with (iconv_t)-1, not with null.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    const auto fechar = qScopeGuard([cd] { iconv_close(cd); });
    // iconv takes a non-const input pointer, hence the copy.
    QByteArray entrada = bytes;
    // Each Windows-1252 byte becomes at most 3 UTF-8 bytes, so 100 input bytes get 304 bytes of
    // room.
    QByteArray saida(bytes.size() * 3 + 4, '\0');
    char* de = entrada.data();
    size_t restante = static_cast<size_t>(entrada.size());
    char* para = saida.data();
    size_t livre = static_cast<size_t>(saida.size());
    // A byte iconv cannot convert fails the whole text, not just that byte.
    if (iconv(cd, &de, &restante, &para, &livre) == static_cast<size_t>(-1))
        return {};
    // livre is the room left unused, so the text ends where iconv stopped writing.
    saida.truncate(saida.size() - static_cast<qsizetype>(livre));
    return QString::fromUtf8(saida);
}

QString textoDaLinha(const char* rotulo, const QString& valor)
{
    return QString::fromUtf8(rotulo) + QStringLiteral(": ") + valor + QStringLiteral(" \r\n");
}

} // namespace

QString DecodificarRetornoRecibo(const QString& texto)
{
    QString t = texto;
    // Escaped markup is decoded only when the text begins escaped. &amp; is replaced last, so
    // "&amp;lt;" becomes "&lt;" and not "<".
    if (t.startsWith(QStringLiteral("&lt;"))) {
        t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    // This entity is decoded in every text, before the '&' test below.
    t.replace(QStringLiteral("&#45;"), QStringLiteral("-"));
    static const struct
    {
        const char16_t* base;
        const char16_t* minusculas; // letter + acute, grave, circ, tilde, uml
    } letras[] = {
        {u"a", u"áàâãä"}, {u"e", u"éèêẽë"}, {u"i", u"íìîĩï"}, {u"o", u"óòôõö"}, {u"u", u"úùûũü"},
    };
    static const char* sinais[] = {"acute", "grave", "circ", "tilde", "uml"};
    // Without an '&' there are no entities left to decode.
    if (!t.contains(u'&'))
        return t;
    // Each base letter paired with each accent name gives an entity, and the character is picked
    // by position. For example "o" with "tilde" (s = 3) turns "&otilde;" into "õ" and "&Otilde;"
    // into "Õ".
    for (const auto& l : letras) {
        const QString minusculas = QString::fromUtf16(l.minusculas);
        for (int s = 0; s < 5; ++s) {
            const QString base = QString::fromUtf16(l.base);
            const QString nome = QString::fromLatin1(sinais[s]);
            const QChar letra = minusculas.at(s);
            t.replace(u'&' + base + nome + u';', QString(letra));
            t.replace(u'&' + base.toUpper() + nome + u';', QString(letra.toUpper()));
        }
    }
    t.replace(QStringLiteral("&ccedil;"), QStringLiteral("ç"));
    t.replace(QStringLiteral("&Ccedil;"), QStringLiteral("Ç"));
    t.replace(QStringLiteral("&ntilde;"), QStringLiteral("ñ"));
    t.replace(QStringLiteral("&Ntilde;"), QStringLiteral("Ñ"));
    return t;
}

// The reader is created here with the default suffix, and the subclasses replace it in Clear.
TNFeConsultaRecibo::TNFeConsultaRecibo(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNFeRetorno(std::make_unique<TRetConsReciDFe>()), FNotasFiscais(ANotasFiscais)
{
}

TNFeConsultaRecibo::~TNFeConsultaRecibo() = default;

// Neither the reader nor Recibo is reset here; the subclasses renew the reader.
void TNFeConsultaRecibo::Clear()
{
    TNFeWebService::Clear();
    Layout = TLayOut::LayNfeRetAutorizacao;
    ArqEnv = QStringLiteral("ped-rec");
    ArqResp = QStringLiteral("pro-rec");
    versao.clear();
    // This is the configured environment until DefinirURL takes the address's.
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    verAplic.clear();
    cStat = 0;
    cUF = 0;
    xMotivo.clear();
    cMsg = 0;
    xMsg.clear();
}

void TNFeConsultaRecibo::PrepararServico()
{
    FVersaoDF = AutorizacaoComum::VersaoDoLote(ConfiguracoesNFe(), FNotasFiscais);
    TNFeWebService::PrepararServico();
    if (FVersaoDF >= TnfVersaoDF::ve400)
        HeaderElement.clear();
}

void TNFeConsultaRecibo::DefinirURL()
{
    const AutorizacaoComum::TEndereco e = AutorizacaoComum::DefinirEndereco(
        FisNFe(), FNotasFiscais, FVersaoDF, TLayOut::LayNfeRetAutorizacao, TLayOut::LayNfeRetRecepcao);
    Layout = e.Layout;
    TpAmb = e.TpAmb;
    URL = e.URL;
    Servico = e.Servico;
    SoapAction = e.SoapAction;
    VersaoServico = e.VersaoServico;
}

void TNFeConsultaRecibo::DefinirServicoEAction()
{
    // At 4.00 a service or action the address already gave is kept; below 4.00 both are rebuilt
    // from the layout.
    if (FVersaoDF >= TnfVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NFeRetAutorizacao4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeRetAutorizacaoLote");
        return;
    }
    Servico = NamespaceWsdl()
              + (Layout == TLayOut::LayNfeRetAutorizacao ? QStringLiteral("NfeRetAutorizacao")
                                                          : QStringLiteral("NfeRetRecepcao2"));
    SoapAction = Servico;
}

void TNFeConsultaRecibo::DefinirDadosMsg()
{
    // The namespace is passed as the whole attribute text, for example xmlns="<uri>".
    TConsReciDFe pedido(VersaoServico, QStringLiteral("NFe"),
                        QStringLiteral("xmlns=\"") + FisNFe().GetNameSpaceURI() + u'"');
    pedido.tpAmb = TpAmb;
    // A receipt that is not 15 digits only adds an alert in GerarXML, so the request goes out
    // regardless.
    pedido.nRec = Recibo.trimmed();
    (void)pedido.GerarXML();
    DadosMsg = pedido.XmlEnvio;
}

void TNFeConsultaRecibo::LerResposta()
{
    // A reply that is not UTF-8 came in Windows-1252: read from its bytes.
    QString retorno = RetornoWS;
    const QByteArray& bruto = SSL().RespostaBruta();
    // The reply is converted only when the raw bytes are not valid UTF-8 and RetornoWS is exactly
    // their UTF-8 reading. If the conversion fails, RetornoWS is kept.
    if (!bruto.isEmpty() && !utf8Valido(bruto) && QString::fromUtf8(bruto) == RetornoWS) {
        const QString convertido = deWindows1252(bruto);
        if (!convertido.isEmpty())
            retorno = convertido;
    }
    RetWS = RecortarRetorno(retorno, {QStringLiteral("nfeRetAutorizacaoResult"),
                                      QStringLiteral("nfeRetAutorizacaoLoteResult"), QStringLiteral("nfeResultMsg"),
                                      QStringLiteral("nfeRetRecepcao2Result")});
    ChecarRespostaVazia();

    TRetConsReciDFe& r = *FNFeRetorno;
    // Entities are decoded before the reader sees the text. The read result is not checked, so the
    // fields take whatever the reader holds.
    r.XmlRetorno = DecodificarRetornoRecibo(RetWS);
    (void)r.LerXML();
    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    cUF = r.cUF;
    xMotivo = r.xMotivo;
    cMsg = r.cMsg;
    xMsg = r.xMsg;
    Msg = xMotivo;
}

TNFeRetRecepcao::TNFeRetRecepcao(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeConsultaRecibo(AOwner, ANotasFiscais)
{
    TNFeRetRecepcao::Clear();
}

void TNFeRetRecepcao::Clear()
{
    TNFeConsultaRecibo::Clear();
    ZerarCodigosTransmissao();
    Status = TStatusFisNFe::stNFeRetRecepcao;
    OciosoAoConcluir = false;
    Protocolo.clear();
    ChaveNFe.clear();

    // Fields written by the previous answer's protocols are wiped from those documents' procNFe
    // before the reader is replaced; tpAmb and XML_prot are left as they are. At construction the
    // base's new reader holds no protocols.
    const TProtDFeCollection& anteriores = FNFeRetorno->ProtDFe;
    for (int i = 0; i < anteriores.Count(); ++i) {
        NotaFiscal* nota = ProtocoloNFe::DocumentoDaChave(NotasFiscais(), anteriores[i].chDFe);
        if (nota == nullptr)
            continue;
        TProcNFe& proc = nota->NFe().procNFe;
        proc.verAplic.clear();
        proc.chNFe.clear();
        proc.dhRecbto = {};
        proc.nProt.clear();
        proc.digVal.clear();
        proc.cStat = 0;
        proc.xMotivo.clear();
        proc.cMsg = 0;
        proc.xMsg.clear();
    }
    FNFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

QString TNFeRetRecepcao::PrefixoArquivos() const
{
    // Files are named by the receipt only, never by the batch number.
    return Recibo.trimmed();
}

bool TNFeRetRecepcao::Executar()
{
    TFisNFe& fisNFe = FisNFe();
    fisNFe.SetStatus(TStatusFisNFe::stNFeRetRecepcao);
    // The guard sets the component back to idle on every exit, including an exception.
    const auto ocioso = qScopeGuard([&fisNFe] { fisNFe.SetStatus(TStatusFisNFe::stIdle); });

    const TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
    // There is one wait before the first query, then at least 1000 between repeats, whatever
    // IntervaloTentativas says.
    TFisDFe::Aguardar(ws.AguardarConsultaRet());
    const int intervalo = std::max(1000, ws.IntervaloTentativas());
    bool emProcessamento = TNFeConsultaRecibo::Executar();
    // The query repeats while its result is true, which TratarResposta gives only for 105. With
    // Tentativas 3 there are at most 4 queries.
    for (int tentativas = 0; emProcessamento && tentativas < ws.Tentativas(); ++tentativas) {
        TFisDFe::Aguardar(intervalo);
        emProcessamento = TNFeConsultaRecibo::Executar();
    }
    // Any status other than 104, batch processed, ends without touching the documents; this
    // includes a batch still at 105 after the last try.
    if (cStat != 104)
        return false;
    return AplicarProtocolos();
}

bool TNFeRetRecepcao::TratarResposta()
{
    LerResposta();
    // True means the batch is still in processing, which keeps Executar querying.
    return cStat == 105;
}

bool TNFeRetRecepcao::AplicarProtocolos()
{
    TRetConsReciDFe& r = *FNFeRetorno;
    const TProtDFeCollection& protocolos = r.ProtDFe;
    if (protocolos.Count() > 0) {
        // Msg takes the first protocol's reason, and is overwritten below when some document is
        // not confirmed.
        Msg = protocolos[0].xMotivo;
        xMotivo = Msg;
    }

    // Every digest is checked before any document changes.
    for (int i = 0; i < protocolos.Count(); ++i) {
        if (NotaFiscal* nota = ProtocoloNFe::DocumentoDaChave(NotasFiscais(), protocolos[i].chDFe))
            ProtocoloNFe::ConferirDigest(FisNFe(), *nota, protocolos[i].digVal, protocolos[i].chDFe);
    }
    // Protocols for documents that are not loaded are skipped and stay only in the reader.
    for (int i = 0; i < protocolos.Count(); ++i) {
        const TProtDFeCollectionItem& p = protocolos[i];
        NotaFiscal* nota = ProtocoloNFe::DocumentoDaChave(NotasFiscais(), p.chDFe);
        if (nota == nullptr)
            continue;
        TProcNFe protocolo;
        protocolo.tpAmb = p.tpAmb;
        protocolo.verAplic = p.verAplic;
        protocolo.chNFe = p.chDFe;
        protocolo.dhRecbto = p.dhRecbto;
        protocolo.nProt = p.nProt;
        protocolo.digVal = p.digVal;
        protocolo.cStat = p.cStat;
        protocolo.xMotivo = p.xMotivo;
        protocolo.cMsg = p.cMsg;
        protocolo.xMsg = p.xMsg;
        protocolo.XML_prot = p.XMLprotDFe;
        ProtocoloNFe::Aplicar(FisNFe(), *nota, protocolo, VersaoServico);
    }

    bool algumaConfirmada = false;
    QString naoConfirmadas;
    TNotasFiscais& notas = NotasFiscais();
    // Every document in the collection is checked, not only those with a protocol. Each
    // unconfirmed one adds "nNF->cStat-Msg", for example "12->539-" followed by its message.
    for (int i = 0; i < notas.Count(); ++i) {
        const NotaFiscal& nota = notas.Items(i);
        if (nota.Confirmada()) {
            algumaConfirmada = true;
            continue;
        }
        naoConfirmadas += QString::number(nota.NFe().Ide.nNF) + QStringLiteral("->") + QString::number(nota.cStat())
                          + u'-' + nota.Msg() + QStringLiteral("\r\n");
    }
    if (!naoConfirmadas.isEmpty())
        Msg = QStringLiteral("Nota(s) não confirmadas:\r\n") + naoConfirmadas;

    // cStat ends as the first protocol's status, for example 100 in place of the batch's 104.
    if (protocolos.Count() > 0) {
        ChaveNFe = protocolos[0].chDFe;
        Protocolo = protocolos[0].nProt;
        cStat = protocolos[0].cStat;
    }
    // Returns true when at least one document is confirmed, even if others were rejected.
    return algumaConfirmada;
}

QString TNFeRetRecepcao::TextoResultado() const
{
    // The receipt shown is the one in the answer, not Recibo.
    return textoDaLinha("Versão Layout", versao) + textoDaLinha("Ambiente", TpAmbToStr(TpAmb))
           + textoDaLinha("Versão Aplicativo", verAplic) + textoDaLinha("Recibo", FNFeRetorno->nRec)
           + textoDaLinha("Status Código", QString::number(cStat)) + textoDaLinha("Status Descrição", xMotivo)
           + textoDaLinha("UF", CodigoUFToSigla(cUF)) + textoDaLinha("cMsg", QString::number(cMsg))
           + textoDaLinha("xMsg", xMsg);
}

TNFeRecibo::TNFeRecibo(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais) : TNFeConsultaRecibo(AOwner, ANotasFiscais)
{
    TNFeRecibo::Clear();
}

void TNFeRecibo::Clear()
{
    TNFeConsultaRecibo::Clear();
    Status = TStatusFisNFe::stNFeRecibo;
    FNFeRetorno = std::make_unique<TRetConsReciDFe>(QStringLiteral("NFe"));
}

bool TNFeRecibo::TratarResposta()
{
    LerResposta();
    // A single query: true only for 104, and the protocols stay in the reader without changing any
    // document.
    return cStat == 104;
}

QString TNFeRecibo::TextoResultado() const
{
    return textoDaLinha("Versão Layout", versao) + textoDaLinha("Ambiente", TpAmbToStr(TpAmb))
           + textoDaLinha("Versão Aplicativo", verAplic) + textoDaLinha("Recibo", FNFeRetorno->nRec)
           + textoDaLinha("Status Código", QString::number(cStat)) + textoDaLinha("Status Descrição", xMotivo)
           + textoDaLinha("UF", CodigoUFToSigla(cUF));
}
