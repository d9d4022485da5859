/*
 * Asks an authority for the situation of one NFe by its access key and applies the answer.
 * setNFeChave validates the key and keeps its digits. DefinirURL picks the endpoint from the key's
 * model and state, DefinirDadosMsg writes the consSitNFe request, and TratarResposta reads the
 * reply and decides which protocol, date and message to report. When the situation is processed or
 * cancelled and a loaded document has the key, AtualizarDocumento rewrites its procNFe and XML,
 * builds an NFeDFe text with the events and saves the files; SalvarEventos writes each event to
 * its own file.
 */
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"

#include <QRegularExpression>

#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/ConteudoXml.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/proc/TextoProtocolo.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/autorizacao/ProtocoloNFe.h"
#include "platform/money/Clock.h"

namespace {

// Put in front of the NFeDFe text built in AtualizarDocumento.
const QString DECLARACAO = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// From the first "<procEventoNFe" of the text up to the "</retConsSitNFe" that follows.
QString textoDosEventos(const QString& retWS)
{
    // Empty when there is no event; when no closing retConsSitNFe follows the first event,
    // everything up to the end of the text is kept.
    const qsizetype inicio = retWS.indexOf(QStringLiteral("<procEventoNFe"));
    if (inicio < 0)
        return {};
    const qsizetype fim = retWS.indexOf(QStringLiteral("</retConsSitNFe"), inicio);
    return fim < 0 ? retWS.mid(inicio) : retWS.mid(inicio, fim - inicio);
}

// The value of the first versao attribute of the text.
QString primeiraVersao(const QString& texto)
{
    // Accepts spaces around = and either kind of quote, so versao = '1.00' gives 1.00; with no
    // match the result is empty.
    static const QRegularExpression versao(QStringLiteral("versao\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = versao.match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The content of the element (between the end of its start tag and its end tag).
QString conteudoDoElemento(const QString& elemento, const QString& nome)
{
    // The first > ends the start tag and the last end tag with the name closes the element: for <a
    // x="1">b</a> and the name a, abre is 8 and fecha is 10, giving b. An empty text or a missing
    // end tag gives an empty result.
    const qsizetype abre = elemento.indexOf(u'>');
    const qsizetype fecha = elemento.lastIndexOf(QStringLiteral("</") + nome);
    if (abre < 0 || fecha < abre)
        return {};
    return elemento.mid(abre + 1, fecha - abre - 1);
}

} // namespace

QString TConsSitNFe::GerarXML() const
{
    // The key goes in without escaping; setNFeChave lets only digits into it.
    return QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"") + Versao
           + QStringLiteral("\"><tpAmb>") + TpAmbToStr(tpAmb) + QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chNFe>")
           + chNFe + QStringLiteral("</chNFe></consSitNFe>");
}

QString TConsSitNFe::ObterNomeArquivo() const
{
    return DigitosDFe::SomenteDigitos(chNFe) + QStringLiteral("-ped-sit.xml");
}

TNFeConsulta::TNFeConsulta(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais)
{
    TNFeConsulta::Clear();
}

TNFeConsulta::~TNFeConsulta() = default;

void TNFeConsulta::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stNFeConsulta;
    Layout = TLayOut::LayNfeConsulta;
    ArqEnv = QStringLiteral("ped-sit");
    ArqResp = QStringLiteral("sit");
    Protocolo.clear();
    DhRecbto = {};
    XMotivo.clear();
    versao.clear();
    verAplic.clear();
    // Starts from the configured environment; DefinirURL may take it from the first loaded
    // document instead, and the reply overwrites it.
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    cStat = 0;
    cUF = 0;
    RetNFeDFe.clear();
    FprotNFe = std::make_unique<TProcNFe>();
    FretCancNFe = std::make_unique<TRetCancNFe>();
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::setNFeChave(const QString& AValue)
{
    // FNFeChave holds only validated digits, so an equal value needs no second check.
    if (AValue == FNFeChave)
        return;
    // Separators are dropped before validation; an invalid key throws and leaves the previous key
    // in place.
    const QString digitos = DigitosDFe::SomenteDigitos(AValue);
    if (!ValidarChaveAcesso(digitos))
        throw EFisNFeException(QStringLiteral("Chave \"") + AValue + QStringLiteral("\" inválida."));
    FNFeChave = digitos;
}

QString TNFeConsulta::PrefixoArquivos() const
{
    return FNFeChave.trimmed();
}

QString TNFeConsulta::TagUF() const
{
    return QStringLiteral("<cUF>%1</cUF>").arg(ExtrairUFChave(FNFeChave));
}

void TNFeConsulta::DefinirURL()
{
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    // Model and state come from the key rather than the configuration; the state goes through
    // Autorizador before the parameter lookup.
    const TnfModeloDF modelo = ModeloPorChave(FNFeChave);
    const int uf = ExtrairUFChave(FNFeChave);
    double numeroVersao = VersaoDFToDbl(conf.Geral().VersaoDF());
    // The environment of the first loaded document wins over the configured one; with no
    // documents, the configuration is used.
    TpAmb = FNotasFiscais.Count() > 0 ? FNotasFiscais.Items(0).NFe().Ide.tpAmb : conf.WebServices().Ambiente();

    const QString autorizador = Autorizador(conf, uf);
    // Cleared so that whatever LerServicoDeParams does not fill falls to the defaults in
    // DefinirServicoEAction.
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    FisNFe().LerServicoDeParams(ModeloDFToPrefixo(modelo), autorizador, TpAmb, LayOutToServico(Layout), numeroVersao,
                                URL, Servico, SoapAction);
    VersaoServico = FisNFe().TextoVersaoSchema(numeroVersao);
}

void TNFeConsulta::DefinirServicoEAction()
{
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    if (conf.Geral().VersaoDF() >= TnfVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NFeConsultaProtocolo4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeConsultaNF");
        return;
    }
    // The NfeConsulta name is used only when all four conditions hold: state code 29 in the key,
    // model NFe, layout 3.10 and normal emission.
    const bool bahia310 = ExtrairUFChave(FNFeChave) == 29 && ModeloPorChave(FNFeChave) == TnfModeloDF::moNFe
                          && conf.Geral().VersaoDF() == TnfVersaoDF::ve310
                          && conf.Geral().FormaEmissao() == TFisTipoEmissao::teNormal;
    Servico = NamespaceWsdl() + (bahia310 ? QStringLiteral("NfeConsulta") : QStringLiteral("NfeConsulta2"));
    SoapAction = Servico;
}

void TNFeConsulta::DefinirDadosMsg()
{
    TConsSitNFe pedido;
    pedido.tpAmb = TpAmb;
    pedido.chNFe = FNFeChave;
    pedido.Versao = VersaoServico;
    DadosMsg = pedido.GerarXML();
}

bool TNFeConsulta::TratarResposta()
{
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                                        QStringLiteral("nfeResultMsg")});
    ChecarRespostaVazia();
    // The reader is given the service version; its read result is not checked, and the fields are
    // copied as they were read.
    TRetConsSitNFe r(VersaoServico);
    r.XmlRetorno = RetWS;
    (void)r.LerXml();

    versao = r.versao;
    TpAmb = r.tpAmb;
    verAplic = r.verAplic;
    cStat = r.cStat;
    XMotivo = r.xMotivo;
    cUF = r.cUF;
    Msg = XMotivo;
    // Precedence for Protocolo, DhRecbto and Msg: first a retCancNFe with a positive cStat, then
    // any cancellation or substitution event, where the last one found wins. The authorisation
    // protocol with a non-empty nProt is used only when neither is present.
    bool cancelada = false;

    if (r.retCancNFe.cStat > 0) {
        *FretCancNFe = r.retCancNFe;
        cancelada = true;
        Protocolo = r.retCancNFe.nProt;
        DhRecbto = r.retCancNFe.dhRecbto;
        Msg = r.xMotivo;
    }

    // The authorisation protocol is always copied, empty or not, and takes the versao from the
    // answer's header.
    TProcNFe& prot = *FprotNFe;
    prot.tpAmb = r.protNFe.tpAmb;
    prot.verAplic = r.protNFe.verAplic;
    prot.chNFe = r.protNFe.chDFe;
    prot.dhRecbto = r.protNFe.dhRecbto;
    prot.nProt = r.protNFe.nProt;
    prot.digVal = r.protNFe.digVal;
    prot.cStat = r.protNFe.cStat;
    prot.xMotivo = r.protNFe.xMotivo;
    prot.Versao = versao;
    prot.cMsg = r.protNFe.cMsg;
    prot.xMsg = r.protNFe.xMsg;

    if (r.procEventoNFe.Count() > 0) {
        *FprocEventoNFe = r.procEventoNFe;
        // Walks every answer of every event; a later cancellation overwrites the fields an earlier
        // one set.
        for (int i = 0; i < r.procEventoNFe.Count(); ++i) {
            const TRetInfEventoCollection& respostas = r.procEventoNFe[i].RetEventoNFe.retEvento;
            for (int j = 0; j < respostas.Count(); ++j) {
                const TRetInfEvento& resposta = respostas[j].RetInfEvento;
                if (resposta.tpEvento == TFisTipoEvento::teCancelamento || resposta.tpEvento == TFisTipoEvento::teCancSubst) {
                    cancelada = true;
                    Protocolo = resposta.nProt;
                    DhRecbto = resposta.dhRegEvento;
                    Msg = resposta.xMotivo;
                }
            }
        }
    }

    if (!cancelada && !r.protNFe.nProt.isEmpty()) {
        Protocolo = r.protNFe.nProt;
        DhRecbto = r.protNFe.dhRecbto;
        Msg = r.protNFe.xMotivo;
    }

    // Any other status returns false before any document or file is touched.
    const bool resultado = TFisNFe::CstatProcessado(cStat) || TFisNFe::CstatCancelada(cStat);
    if (!resultado)
        return false;

    const QString eventos = textoDosEventos(RetWS);
    const QString versaoEventos = primeiraVersao(eventos);
    // With no loaded documents, the only possible effect is saving the events, and only when
    // ExtrairEventos and SalvarEvento are both on.
    if (FNotasFiscais.Count() == 0) {
        if (ExtrairEventos && ConfiguracoesNFe().Arquivos().SalvarEvento() && !eventos.isEmpty())
            SalvarEventos(eventos, versaoEventos);
        return true;
    }
    // When no document has this key, every document stays unchanged and the method still returns
    // true.
    if (NotaFiscal* nota = ProtocoloNFe::DocumentoDaChave(FNotasFiscais, FNFeChave))
        AtualizarDocumento(*nota, r, eventos, versaoEventos);
    return true;
}

void TNFeConsulta::AtualizarDocumento(NotaFiscal& nota, const TRetConsSitNFe& r, const QString& eventos,
                                      const QString& versaoEventos)
{
    TConfiguracoesNFe& conf = ConfiguracoesNFe();
    const bool situacaoCancelada = TFisNFe::CstatCancelada(cStat);
    // Decides whether the document is rewritten. For example, a cancelled situation with
    // AtualizarXMLCancelado off first gives false, but a processed status in protNFe sets it back
    // to true, and the authorisation branch below is then taken.
    bool atualizar = !r.XMLprotNFe.isEmpty();
    if (situacaoCancelada && !conf.Geral().AtualizarXMLCancelado())
        atualizar = false;
    if (!atualizar && TFisNFe::CstatProcessado(r.protNFe.cStat))
        atualizar = true;

    // The reply's digest goes to ConferirDigest before any field of the document changes.
    ProtocoloNFe::ConferirDigest(FisNFe(), nota, r.protNFe.digVal, FNFeChave);

    TProcNFe& proc = nota.NFe().procNFe;
    // cStat is written even when nothing else is updated.
    proc.cStat = cStat;
    if (atualizar) {
        // Cancelled and allowed to update: the fields come from this component, so Protocolo and
        // DhRecbto are the cancellation values chosen in TratarResposta.
        if (situacaoCancelada && conf.Geral().AtualizarXMLCancelado()) {
            proc.tpAmb = TpAmb;
            proc.verAplic = verAplic;
            proc.chNFe = FNFeChave;
            proc.dhRecbto = DhRecbto;
            proc.nProt = Protocolo;
            proc.digVal = r.protNFe.digVal;
            proc.cStat = cStat;
            proc.xMotivo = XMotivo;
            proc.Versao = versao;
            // Written from these fields, not from the authorisation's protocol text.
            proc.XML_prot.clear();
            (void)nota.GerarXML();
        } else {
            proc.tpAmb = r.protNFe.tpAmb;
            proc.verAplic = r.protNFe.verAplic;
            proc.chNFe = r.protNFe.chDFe;
            proc.dhRecbto = r.protNFe.dhRecbto;
            proc.nProt = r.protNFe.nProt;
            proc.digVal = r.protNFe.digVal;
            proc.cStat = r.protNFe.cStat;
            proc.xMotivo = r.protNFe.xMotivo;
            proc.cMsg = r.protNFe.cMsg;
            proc.xMsg = r.protNFe.xMsg;
            proc.Versao = versao;
            // The protocol as the authority wrote it, single quotes made double.
            QString protocolo = TextoProtocolo::Trecho(RetWS, QStringLiteral("protNFe"), QStringLiteral("protNFe"));
            // The text cut from the raw reply is preferred; the reader's protNFe text is used only
            // when the cut is empty.
            if (protocolo.isEmpty())
                protocolo = r.XMLprotNFe;
            protocolo.replace(u'\'', u'"');
            proc.XML_prot = protocolo;
            // The version falls back to VersaoServico when the reply had none; an empty result
            // keeps the previous XMLOriginal.
            const QString nfeProc = ProtocoloNFe::GerarNFeProc(nota.XMLOriginal(), protocolo,
                                                               versao.isEmpty() ? VersaoServico : versao);
            if (!nfeProc.isEmpty())
                nota.setXMLOriginal(nfeProc);
        }
    }

    // Rebuilt on each call, and left empty when there are no events.
    RetNFeDFe.clear();
    if (!eventos.isEmpty()) {
        // The content of nfeProc in the document's XML becomes the content of procNFe; when the
        // XML has no nfeProc, procNFe is written empty.
        const QString nfeProc = conteudoDoElemento(TextoProtocolo::Trecho(nota.XMLOriginal(), QStringLiteral("nfeProc"),
                                                                          QStringLiteral("nfeProc")),
                                                   QStringLiteral("nfeProc"));
        RetNFeDFe = DECLARACAO + QStringLiteral("<NFeDFe><procNFe versao=\"") + versao + QStringLiteral("\">")
                    + nfeProc + QStringLiteral("</procNFe>") + eventos + QStringLiteral("</NFeDFe>");
    }

    // Files are written only for an updated document and only with saving enabled.
    if (!atualizar || !conf.Arquivos().Salvar())
        return;
    TArquivosConfNFe& arquivos = conf.Arquivos();
    const TNFe& nfe = nota.NFe();
    // The folder date is the emission date when EmissaoPathNFe is set, and the current time
    // otherwise.
    const TDateTime data = arquivos.EmissaoPathNFe() ? nfe.Ide.dEmi : TDateTime::agora();
    const QString pasta = arquivos.GetPathNFe(data, nfe.Emit.CNPJCPF, nfe.Emit.IE, nfe.Ide.modelo);
    if (!RetNFeDFe.isEmpty())
        FisNFe().Gravar(FNFeChave + QStringLiteral("-NFeDFe.xml"), RetNFeDFe, pasta);
    ProtocoloNFe::Salvar(FisNFe(), nota);
    if (ExtrairEventos && !eventos.isEmpty())
        SalvarEventos(eventos, versaoEventos);
}

void TNFeConsulta::SalvarEventos(const QString& eventos, const QString& versaoEventos)
{
    // Each procEventoNFe in the text is cut out, rewrapped with versaoEventos and the component's
    // namespace, and saved under its own name.
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    const QString abre = QStringLiteral("<procEventoNFe");
    const QString fecha = QStringLiteral("</procEventoNFe>");
    static const QRegularExpression id52(QStringLiteral("^[0-9]{52}$"));
    qsizetype de = 0;
    for (;;) {
        const qsizetype inicio = eventos.indexOf(abre, de);
        if (inicio < 0)
            break;
        const qsizetype fim = eventos.indexOf(fecha, inicio);
        // An event without a closing tag ends the loop, and the events after it are not saved.
        if (fim < 0)
            break;
        de = fim + fecha.size();
        const QString cortado = eventos.mid(inicio, de - inicio);
        const QString xml = QStringLiteral("<procEventoNFe versao=\"") + versaoEventos + QStringLiteral("\" xmlns=\"")
                            + FisNFe().GetNameSpaceURI() + QStringLiteral("\">")
                            + conteudoDoElemento(cortado, QStringLiteral("procEventoNFe")) + fecha;

        // The name comes from the reply: used only when it is the 52 digits of an event id.
        QString nome;
        // The offset 6 skips Id="ID; a result shorter than 52 characters or one holding non-digits
        // fails the pattern, and a yyyyMMddHHmmss time stamp becomes the name instead.
        const qsizetype posId = cortado.indexOf(QStringLiteral("Id=\"ID"));
        if (posId >= 0)
            nome = cortado.mid(posId + 6, 52);
        if (!id52.match(nome).hasMatch())
            nome = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));

        bool ok = false;
        const TFisTipoEvento tipo =
            StrToTpEventoNFe(ok, TextoProtocolo::Conteudo(cortado, QStringLiteral("tpEvento")).trimmed());
        // The event folder uses the CNPJ in the event, or its CPF when there is no CNPJ.
        QString documento = TextoProtocolo::Conteudo(cortado, QStringLiteral("CNPJ")).trimmed();
        if (documento.isEmpty())
            documento = TextoProtocolo::Conteudo(cortado, QStringLiteral("CPF")).trimmed();
        // Only the first 10 characters are read as yyyy-MM-dd; a date that cannot be parsed passes
        // an empty TDateTime.
        const QDate dia = QDate::fromString(TextoProtocolo::Conteudo(cortado, QStringLiteral("dhEvento")).trimmed().left(10),
                                            QStringLiteral("yyyy-MM-dd"));
        QString pasta = arquivos.GetPathEvento(tipo, documento, {}, dia.isValid() ? TDateTime::fromDate(dia) : TDateTime());
        if (!pasta.endsWith(u'/'))
            pasta += u'/';
        // SalvarEvento is checked again here, so a call from AtualizarDocumento writes nothing
        // while it is off.
        if (arquivos.SalvarEvento())
            FisNFe().Gravar(nome + QStringLiteral("-procEventoNFe.xml"), xml, pasta);
    }
}

QString TNFeConsulta::TextoResultado() const
{
    // Each line reads label, colon, value, then a space and CRLF.
    const auto linha = [](const char* rotulo, const QString& valor) {
        return QString::fromUtf8(rotulo) + QStringLiteral(": ") + valor + QStringLiteral(" \r\n");
    };
    // The key appears twice, as Identificador and as Chave Acesso; Digest Value comes from the
    // stored authorisation protocol.
    return linha("Versão Layout", versao) + linha("Identificador", FNFeChave) + linha("Ambiente", TpAmbToStr(TpAmb))
           + linha("Versão Aplicativo", verAplic) + linha("Status Código", QString::number(cStat))
           + linha("Status Descrição", XMotivo) + linha("UF", CodigoUFToSigla(cUF)) + linha("Chave Acesso", FNFeChave)
           + linha("Recebimento", TextoDataHora(DhRecbto)) + linha("Protocolo", Protocolo)
           + linha("Digest Value", FprotNFe->digVal);
}
