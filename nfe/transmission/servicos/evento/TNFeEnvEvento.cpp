/*
 * Sends a batch of events through the shared web-service flow. DefinirURL picks the authority and
 * layout from the first event. DefinirDadosMsg writes the batch from a copy of the caller's
 * TEventoNFe, signs each evento on its own, and validates the batch and each detail.
 * TratarResposta pairs the answers with the events, copies status and protocol into the caller's
 * items, and builds procEventoNFe for the accepted ones. FEventosAssinados links the two steps by
 * keeping each signed event, by position, for the procEventoNFe built later.
 */
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"

#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/TextoXmlUTF8.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/evento/TRetEventoNFe.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"

namespace {

using E = TFisTipoEvento;
using S = TSchemaNFe;

// The schema of an event's detail; nothing for types the engine does not send.
std::optional<TSchemaNFe> esquemaDoEvento(E tipo)
{
    // Listed types map one to one. Anything else goes to the range check below or gets no schema,
    // which Validar rejects.
    switch (tipo) {
    case E::teCCe: return S::schEnvCCe;
    case E::teCancelamento: return S::schcancNFe;
    case E::teManifDestConfirmacao: return S::schManifDestConfirmacao;
    case E::teManifDestCiencia: return S::schManifDestCiencia;
    case E::teManifDestDesconhecimento: return S::schManifDestDesconhecimento;
    case E::teManifDestOperNaoRealizada: return S::schManifDestOperNaoRealizada;
    case E::teEPECNFe: return S::schEnvEPEC;
    case E::tePedProrrog1: return S::schPedProrrog1;
    case E::tePedProrrog2: return S::schPedProrrog2;
    case E::teCanPedProrrog1: return S::schCanPedProrrog1;
    case E::teCanPedProrrog2: return S::schCanPedProrrog2;
    case E::teCancSubst: return S::schCancSubst;
    case E::teComprEntregaNFe: return S::schCompEntrega;
    case E::teCancComprEntregaNFe: return S::schCancCompEntrega;
    case E::teAtorInteressadoNFe: return S::schAtorInteressadoNFe;
    case E::teInsucessoEntregaNFe: return S::schInsucessoEntregaNFe;
    case E::teCancInsucessoEntregaNFe: return S::schCancInsucessoEntregaNFe;
    case E::teConcFinanceira: return S::schConcFinanceira;
    case E::teCancConcFinanceira: return S::schCancConcFinanceira;
    default:
        break;
    }
    // The fifteen types from the event cancellation on have schemas of the same names, in order.
    if (tipo >= E::teCancGenerico && tipo <= E::teAtualizacaoDataPrevisaoEntrega)
        return static_cast<S>(static_cast<int>(S::schCancGenerico) + static_cast<int>(tipo) - static_cast<int>(E::teCancGenerico));
    return std::nullopt;
}

// Types sent to the state of the key (or the contingency authority), to SVRS, or to the
// national environment.
enum class TDestino { Estado, SVRS, ConciliacaoFinanceira, Nacional };

TDestino destinoDoEvento(E tipo)
{
    // Estado leaves the key's authority in place; ConciliacaoFinanceira depends on the configured
    // model and is settled in DefinirURL.
    switch (tipo) {
    case E::teCCe:
    case E::teCancelamento:
    case E::tePedProrrog1:
    case E::tePedProrrog2:
    case E::teCanPedProrrog1:
    case E::teCanPedProrrog2:
    case E::teCancSubst:
        return TDestino::Estado;
    case E::teInsucessoEntregaNFe:
    case E::teCancInsucessoEntregaNFe:
        return TDestino::SVRS;
    case E::teConcFinanceira:
    case E::teCancConcFinanceira:
        return TDestino::ConciliacaoFinanceira;
    default:
        // Besides the listed cases, the range from teCancGenerico to
        // teAtualizacaoDataPrevisaoEntrega goes to SVRS, and every other type, manifestations
        // included, goes to the national environment.
        return tipo >= E::teCancGenerico && tipo <= E::teAtualizacaoDataPrevisaoEntrega ? TDestino::SVRS
                                                                                         : TDestino::Nacional;
    }
}

// The element `tag` (start to end tag) at or after `de`; empty when missing.
QString recortarElemento(const QString& xml, const QString& tag, qsizetype de = 0)
{
    // An opening tag with attributes is searched first, then the bare form. Example: for
    // detEvento, "<detEvento versao="1.00">…</detEvento>" is returned whole, tags included.
    const qsizetype inicio = xml.indexOf(u'<' + tag + u' ', de) >= 0 ? xml.indexOf(u'<' + tag + u' ', de)
                                                                     : xml.indexOf(u'<' + tag + u'>', de);
    if (inicio < 0)
        return {};
    const QString fechamento = QStringLiteral("</") + tag + u'>';
    const qsizetype fim = xml.indexOf(fechamento, inicio);
    // A start without an end gives an empty result rather than the tail of the text.
    return fim < 0 ? QString() : xml.mid(inicio, fim + fechamento.size() - inicio);
}

} // namespace

TNFeEnvEvento::TNFeEnvEvento(TFisNFe& AOwner, TEventoNFe& AEventos)
    : TNFeWebService(AOwner), FEventos(AEventos), FEventoRetorno(std::make_unique<TRetEventoNFe>())
{
    TNFeEnvEvento::Clear();
}

TNFeEnvEvento::~TNFeEnvEvento() = default;

void TNFeEnvEvento::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stNFeEvento;
    Layout = TLayOut::LayNFeEvento;
    ArqEnv = QStringLiteral("ped-eve");
    ArqResp = QStringLiteral("eve");
    cStat = 0;
    xMotivo.clear();
    TpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    FEventoRetorno = std::make_unique<TRetEventoNFe>();
    FEventosAssinados.clear();
}

// The first event's id (its type, the document's key and its sequence), so that a document's
// events are found by its key; the batch number when there is none.
QString TNFeEnvEvento::PrefixoArquivos() const
{
    // Only the id's digits are kept. An empty id, or no event at all, falls back to idLote, so
    // batch 42 gives the prefix "42".
    const QString id = FEventos.Evento.Count() > 0 ? DigitosDFe::SomenteDigitos(FEventos.Evento[0].InfEvento.id) : QString();
    return id.isEmpty() ? QString::number(idLote) : id;
}

// The authority of the first event's type: its key's state (or the contingency authority), the
// shared SVRS, or the national environment.
void TNFeEnvEvento::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // Without events every endpoint field stays empty and nothing else is set.
    if (FEventos.Evento.Count() == 0)
        return;

    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    const TInfEventoCollectionItem& primeiro = FEventos.Evento[0];
    const TInfEvento& evento = primeiro.InfEvento;
    Layout = TLayOut::LayNFeEvento;
    double versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    // The first event's environment, CNPJ and IE hold for the whole batch. TpAmb is written into
    // every copied event, and FCNPJ and FIE pick the event folder.
    TpAmb = evento.tpAmb;
    const TnfModeloDF modelo = ModeloPorChave(evento.chNFe);
    FCNPJ = evento.CNPJ;
    FIE = evento.detEvento.IE;

    QString autorizador = Autorizador(conf, ExtrairUFChave(evento.chNFe));

    // An EPEC while UF code 35 and the NFC-e model are configured keeps the key's authority but
    // uses the NFC-e EPEC layout. Every other case goes by destinoDoEvento.
    if (evento.tpEvento == E::teEPECNFe && conf.WebServices().UFCodigo() == 35
        && conf.Geral().ModeloDF() == TnfModeloDF::moNFCe) {
        Layout = TLayOut::LayNFCeEPEC;
    } else {
        switch (destinoDoEvento(evento.tpEvento)) {
        case TDestino::Estado:
            break;
        case TDestino::SVRS:
            autorizador = QStringLiteral("SVRS");
            break;
        case TDestino::ConciliacaoFinanceira:
            // For the NF-e model the authority is SVRS. Otherwise it is the key's state
            // abbreviation, replacing whatever Autorizador returned.
            if (conf.Geral().ModeloDF() == TnfModeloDF::moNFe)
                autorizador = QStringLiteral("SVRS");
            else
                autorizador = CodigoUFToSigla(ExtrairUFChave(evento.chNFe));
            break;
        case TDestino::Nacional:
            Layout = TLayOut::LayNFeEventoAN;
            autorizador = QStringLiteral("AN");
            break;
        }
    }

    FisNFe().LerServicoDeParams(ModeloDFToPrefixo(modelo), autorizador, TpAmb, LayOutToServico(Layout), versao, URL,
                                Servico, SoapAction);
    VersaoServico = FisNFe().TextoVersaoSchema(versao);
}

void TNFeEnvEvento::DefinirServicoEAction()
{
    // From ve400 on, values found by DefinirURL win and the standard names fill only what is
    // missing. Older layouts always use RecepcaoEvento, with the service as the action.
    if (ConfiguracoesNFe().Geral().VersaoDF() >= TnfVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NFeRecepcaoEvento4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeRecepcaoEvento");
        return;
    }
    Servico = NamespaceWsdl() + QStringLiteral("RecepcaoEvento");
    SoapAction = Servico;
}

void TNFeEnvEvento::DefinirDadosMsg()
{
    // A fresh writer for each batch: the accent switch of the tax-reform types stays with it.
    TEventoNFe lote;
    lote.idLote = idLote;
    for (int i = 0; i < FEventos.Evento.Count(); ++i) {
        TInfEvento& copia = lote.Evento.New().InfEvento;
        copia.CopiarDe(FEventos.Evento[i].InfEvento);
        // Copies are used, so the caller's events keep their own tpAmb; only the ids come back
        // after validation.
        copia.tpAmb = TpAmb;
    }
    lote.Versao = VersaoServico;
    CopiarOpcoesEscritor(lote.Opcoes());
    InstalarTimeZoneConf(ConfiguracoesNFe().WebServices().TimeZoneConf());
    lote.GerarXml();

    const QString texto = lote.XmlEnvio;
    // The writer's text is split at the first "<evento ". The header before it loses its closing
    // tag, which is added back after the signed events.
    const qsizetype inicioEventos = texto.indexOf(QStringLiteral("<evento "));
    QString cabecalho = inicioEventos < 0 ? texto : texto.left(inicioEventos);
    cabecalho.remove(QStringLiteral("</envEvento>"));

    FEventosAssinados.clear();
    QString assinados;
    for (qsizetype de = inicioEventos; de >= 0;) {
        // Each evento runs to the next "</evento>" (9 characters, hence fim + 9) and is signed
        // alone. AssinarDados leaves the signed text in DadosMsg, which is then kept by position
        // in FEventosAssinados.
        const qsizetype fim = texto.indexOf(QStringLiteral("</evento>"), de);
        if (fim < 0)
            break;
        AssinarDados(texto.mid(de, fim + 9 - de), QStringLiteral("evento"), QStringLiteral("infEvento"),
                     QStringLiteral("Falha ao assinar o Envio de Evento "));
        FEventosAssinados.append(DadosMsg);
        assinados += DadosMsg;
        de = texto.indexOf(QStringLiteral("<evento "), fim);
    }
    // A declaration leading the signed text is moved ahead of the header, so the message opens
    // with it rather than with the first event.
    if (assinados.startsWith(QStringLiteral("<?xml"))) {
        const qsizetype fimDeclaracao = assinados.indexOf(QStringLiteral("?>")) + 2;
        cabecalho.prepend(assinados.left(fimDeclaracao));
        assinados.remove(0, fimDeclaracao);
    }
    DadosMsg = cabecalho + assinados + QStringLiteral("</envEvento>");
    // Runs only once DadosMsg holds the whole batch, since Validar checks DadosMsg itself.
    Validar(FEventosAssinados, lote);
}

// The batch against the layout's schema, then each event's detail against its own type's
// schema; a batch of two types checks each detail against its own.
void TNFeEnvEvento::Validar(const QStringList& eventosAssinados, const TEventoNFe& lote)
{
    Msg.clear();
    const double versao = FisNFe().NumeroVersaoSchema(VersaoServico);
    const bool loteValido = SSL().Validar(DadosMsg, FisNFe().GerarNomeArqSchema(Layout, versao), Msg);

    // An empty batch, or any event type without a detail schema, fails here before any detail is
    // checked.
    bool comEsquema = lote.Evento.Count() > 0;
    for (int i = 0; i < lote.Evento.Count(); ++i)
        comEsquema = comEsquema && esquemaDoEvento(lote.Evento[i].InfEvento.tpEvento).has_value();

    if (!loteValido || !comEsquema) {
        // A message from the batch check takes precedence over the missing-schema text.
        if (!comEsquema && Msg.isEmpty())
            Msg = QStringLiteral("Schema do Evento não foi definido");
        throw EFisNFeException(QStringLiteral("Falha na validação da Mensagem do Evento: ") + Msg);
    }

    const QString namespaceNFe = QString::fromUtf16(NAMESPACE_NFE);
    for (int i = 0; i < lote.Evento.Count(); ++i) {
        const QString detalhe = recortarElemento(eventosAssinados.value(i), QStringLiteral("detEvento"));
        const qsizetype fimAbertura = detalhe.indexOf(u'>');
        // The detail is rebuilt with its own versao and namespace, keeping everything after its
        // opening tag, so its type's schema can check it outside the signed event.
        const QString isolado = QStringLiteral("<detEvento versao=\"") + VersaoServico + QStringLiteral("\" xmlns=\"")
                                + namespaceNFe + QStringLiteral("\">") + detalhe.mid(fimAbertura + 1);
        QString erro;
        const QString esquema = FisNFe().GerarNomeArqSchemaEvento(*esquemaDoEvento(lote.Evento[i].InfEvento.tpEvento),
                                                                   versao);
        if (!SSL().Validar(isolado, esquema, erro))
            throw EFisNFeException(QStringLiteral("Falha na validação dos dados do Evento: ") + erro);
    }
    // The ids the writer produced go back to the caller's events by position. PrefixoArquivos and
    // GerarProcEvento name files from these ids.
    for (int i = 0; i < lote.Evento.Count() && i < FEventos.Evento.Count(); ++i)
        FEventos.Evento[i].InfEvento.id = lote.Evento[i].InfEvento.id;
}

bool TNFeEnvEvento::TratarResposta()
{
    // idLote is recorded on the caller's batch first, so it is kept even when the reply is
    // refused.
    FEventos.idLote = idLote;
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("nfeRecepcaoEventoResult"),
                                        QStringLiteral("nfeRecepcaoEventoNFResult"), QStringLiteral("nfeResultMsg")});
    ChecarRespostaVazia();
    FEventoRetorno->XmlRetorno = RetWS;
    (void)FEventoRetorno->LerXml();
    cStat = FEventoRetorno->cStat;
    xMotivo = FEventoRetorno->xMotivo;
    Msg = xMotivo;
    TpAmb = FEventoRetorno->tpAmb;
    // Any batch status other than 128 returns false with no event updated, though cStat, xMotivo
    // and TpAmb still come from the reply.
    if (cStat != 128)
        return false;

    // Each event takes the first answer not yet given to another event with its key, type and
    // sequence; failing that (the reply may leave type and sequence out), the first unused one
    // with its key. Two events on one key never share an answer.
    const TRetInfEventoCollection& respostas = FEventoRetorno->retEvento;
    QList<bool> usada(respostas.Count(), false);
    const auto procurar = [&](const TInfEvento& evento, bool exata) {
        const QString chave = DigitosDFe::SomenteDigitos(evento.chNFe);
        for (int j = 0; j < respostas.Count(); ++j) {
            const TRetInfEvento& r = respostas[j].RetInfEvento;
            if (usada[j] || DigitosDFe::SomenteDigitos(r.chNFe) != chave)
                continue;
            if (!exata || (r.tpEvento == evento.tpEvento && r.nSeqEvento == evento.nSeqEvento))
                return j;
        }
        return -1;
    };
    for (int i = 0; i < FEventos.Evento.Count(); ++i) {
        const TInfEvento& evento = FEventos.Evento[i].InfEvento;
        // Example: two cancellations on one key, with sequences 1 and 2 and answered in reverse
        // order, are paired by the exact pass. If the reply left tpEvento and nSeqEvento out, the
        // fallback gives them the answers in reply order.
        int j = procurar(evento, true);
        if (j < 0)
            j = procurar(evento, false);
        // An event with no answer left keeps its RetInfEvento untouched.
        if (j < 0)
            continue;
        usada[j] = true;
        const TRetInfEvento& r = respostas[j].RetInfEvento;
        TRetInfEvento& destino = FEventos.Evento[i].RetInfEvento;
        destino.tpAmb = r.tpAmb;
        destino.nProt = r.nProt;
        destino.dhRegEvento = r.dhRegEvento;
        destino.cStat = r.cStat;
        destino.xMotivo = r.xMotivo;
        // Only answers with status 135, 136 or 155 get a procEventoNFe; other statuses are copied
        // without one.
        if (r.cStat == 135 || r.cStat == 136 || r.cStat == 155)
            GerarProcEvento(i, j);
    }
    return true;
}

// procEventoNFe: the signed event as it was sent and the answer as it came. Its file is named
// from the event id this engine wrote, never from the reply.
void TNFeEnvEvento::GerarProcEvento(int indice, int resposta)
{
    // The version comes from the LayNFeEvento parameters for every event, whatever layout
    // DefinirURL chose.
    const QString versao = FisNFe().LerVersaoDeParams(TLayOut::LayNFeEvento);
    const QString assinado = FEventosAssinados.value(indice);
    TRetInfEvento& r = FEventoRetorno->retEvento[resposta].RetInfEvento;
    TInfEventoCollectionItem& item = FEventos.Evento[indice];

    // The evento is rebuilt from the infEvento and Signature cut out of this event's signed text,
    // then wrapped together with r.XML, the answer's own text.
    const QString xml = QStringLiteral("<procEventoNFe versao=\"") + versao + QStringLiteral("\" xmlns=\"")
                        + QString::fromUtf16(NAMESPACE_NFE) + QStringLiteral("\"><evento versao=\"") + versao
                        + QStringLiteral("\">") + recortarElemento(assinado, QStringLiteral("infEvento"))
                        + recortarElemento(assinado, QStringLiteral("Signature"))
                        + QStringLiteral("</evento><retEvento versao=\"") + versao + QStringLiteral("\">") + r.XML
                        + QStringLiteral("</retEvento></procEventoNFe>");

    // Kept with the answer before its file is written: a file that fails leaves the event in hand.
    r.XML = NormalizarXmlUTF8(xml);
    item.RetInfEvento.XML = r.XML;
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    if (arquivos.SalvarEvento()) {
        // Example: an id whose digits are D gives the file D-procEventoNFe.xml. It goes in the
        // folder for the first event's type and the batch's CNPJ and IE, and the path is kept on
        // both the answer and the caller's item.
        const QString nome = DigitosDFe::SomenteDigitos(item.InfEvento.id) + QStringLiteral("-procEventoNFe.xml");
        QString pasta = arquivos.GetPathEvento(FEventos.Evento[0].InfEvento.tpEvento, FCNPJ, FIE);
        // A slash is added when missing so the stored path joins folder and name.
        if (!pasta.endsWith(u'/'))
            pasta += u'/';
        FisNFe().Gravar(nome, xml, pasta);
        r.NomeArquivo = pasta + nome;
        item.RetInfEvento.NomeArquivo = r.NomeArquivo;
    }
}

QString TNFeEnvEvento::TextoResultado() const
{
    QString texto = QStringLiteral("Versão Layout: ") + FEventoRetorno->versao + QStringLiteral(" \r\nAmbiente: ")
                    + TpAmbToStr(FEventoRetorno->tpAmb) + QStringLiteral(" \r\nVersão Aplicativo: ")
                    + FEventoRetorno->verAplic + QStringLiteral(" \r\nStatus Código: ")
                    + QString::number(FEventoRetorno->cStat) + QStringLiteral(" \r\nStatus Descrição: ")
                    + FEventoRetorno->xMotivo + QStringLiteral(" \r\n");
    // The reception time is the first answer's, and appears only when the reply carried any
    // answer.
    if (FEventoRetorno->retEvento.Count() > 0)
        texto += QStringLiteral("Recebimento: ") + TextoDataHora(FEventoRetorno->retEvento[0].RetInfEvento.dhRegEvento)
                 + QStringLiteral(" \r\n");
    return texto;
}
