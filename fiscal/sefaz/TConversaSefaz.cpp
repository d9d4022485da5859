/*
 * Carries each exchange between a sale's fiscal document and the tax authority (SEFAZ), and turns
 * the answers into outcomes the callers record. Recusa first checks, from the sale's stored
 * situation, whether a send, cancellation, correction letter or query is allowed. Enviar and
 * LerEnvio send the document and classify the answer, and ask the situation query when the answer
 * points to a duplicate. Cancelar, EnviarCCe and Inutilizar send events and voidings, and
 * Consultar, ConsultarGemea and Situacao read the situation query. Every call goes through one
 * TFisNFe engine whose WebServices and EventoNFe hold the last answer, so each method reads them
 * right after its own request.
 */
#include "fiscal/sefaz/TConversaSefaz.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TTransicaoVenda.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"
#include "platform/db/Connection.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/TDateTime.h"

namespace {

using S = TSituacaoVenda::TSituacao;
using L = TSituacaoNFCe::TLeitura;

// Zero-pads to six digits for the messages that name voided numbers, e.g. 42 gives "000042".
QString seis(int ANumero) { return QStringLiteral("%1").arg(ANumero, 6, 10, QLatin1Char('0')); }

// Keeps only the digit characters, so a formatted CNPJ such as "12.345/0001-9" reaches the engine
// as "1234500019".
QString digitos(const QString& ATexto)
{
    QString r;
    for (const QChar c : ATexto)
        if (c.isDigit())
            r += c;
    return r;
}

// A failure with no answer of the authority at all: the request may have been processed.
bool semResposta(TFisNFe& ANFe, const std::exception& AErro)
{
    // True when the exception is a timeout, or when the SSL layer holds any nonzero HTTP result
    // code or internal error code.
    return dynamic_cast<const EFisDFeExceptionTimeOut*>(&AErro) != nullptr || ANFe.SSL().HTTPResultCode() != 0
        || ANFe.SSL().InternalErrorCode() != 0;
}

// A cancellation the authority registered, in an event's answer.
bool cancelamentoRegistrado(int ACStat) { return ACStat == 135 || ACStat == 155; }

} // namespace

// A sale missing from the database gets its own message. Any other sale's stored situation is
// reduced to its answers and judged by the overload below.
QString TConversaSefaz::Recusa(Connection& AConexao, int AVenda, TPedido APedido)
{
    const TSituacaoVenda::TLeitura leitura = TSituacaoVenda::Ler(AConexao, AVenda);
    if (!leitura.Existe)
        return QStringLiteral("A venda %1 não existe mais neste banco de dados: nada foi enviado à SEFAZ.").arg(AVenda);
    return Recusa(AVenda, TSituacaoVenda::Respostas(leitura), APedido);
}

// Returns an empty string when the request is allowed. Otherwise it returns one message naming the
// sale, its situation's description and the request refused.
QString TConversaSefaz::Recusa(int AVenda, const TSituacaoVenda::TRespostas& ASituacao, TPedido APedido)
{
    bool pode = false;
    QString pedido;
    switch (APedido) {
    case TPedido::Envio:
        // A document still to be sent, or an issued NF-e whose closing waits (its contingency
        // document sent, its adoption asked about).
        pode = ASituacao.Transmitivel || ASituacao.AguardaFechamento;
        pedido = QStringLiteral("envio, reenvio, recuperação ou adoção do documento fiscal");
        break;
    case TPedido::Cancelamento:
        // Only a document the authority holds authorised has an event to cancel it, and only a
        // situation the table lets the cancellation move.
        pode = ASituacao.Cancelavel && ASituacao.Documento == TSituacaoVenda::TDocumento::Autorizado
            && TTransicaoVenda::PodeFazer(TTransicaoVenda::TOperacao::Cancelamento, ASituacao.Situacao);
        pedido = QStringLiteral("cancelamento do documento fiscal na SEFAZ");
        break;
    case TPedido::CartaCorrecao:
        // A correction letter needs only an authorised document that is not closed; no transition
        // is checked.
        pode = ASituacao.Documento == TSituacaoVenda::TDocumento::Autorizado && !ASituacao.Encerrada;
        pedido = QStringLiteral("carta de correção");
        break;
    case TPedido::Consulta:
        // Whatever the query finds must be recordable: a send's move (an authorisation, or an
        // authorised NFC-e's answer stored again) or the query's own.
        pode = TTransicaoVenda::PodeFazer(TTransicaoVenda::TOperacao::Transmissao, ASituacao.Situacao)
            || ASituacao.Consultavel;
        pedido = QStringLiteral("recuperação do documento fiscal pela consulta à SEFAZ");
        break;
    }
    if (pode)
        return {};
    return QStringLiteral("A venda %1 está na situação \"%2\" e não aceita %3: nada foi enviado à SEFAZ.")
        .arg(AVenda)
        .arg(QString::fromUtf8(ASituacao.Descricao), pedido);
}

// Retida and Recusada both map to Indefinida, so a reader of this situation cannot tell those two
// apart.
TSituacaoNFCe::TResposta TConversaSefaz::TResposta::Situacao() const
{
    using T = TSituacaoNFCe::TSituacao;
    T t = T::Indefinida;
    switch (Desfecho) {
    case TDesfecho::Autorizada:
        t = T::Autorizada;
        break;
    case TDesfecho::Denegada:
        t = T::Denegada;
        break;
    case TDesfecho::Desconhecida:
        t = T::Desconhecida;
        break;
    case TDesfecho::SemResposta:
        t = T::SemResposta;
        break;
    case TDesfecho::Retida:
    case TDesfecho::Recusada:
        break;
    }
    return {t, cStat, xMotivo};
}

QString TConversaSefaz::TResposta::Texto() const
{
    // With a code the text is "cStat - xMotivo"; with none, it is the reason, or the failure text
    // when the reason is empty. When the send's code differs from the final one, the send's code
    // leads and the final answer follows. For example, cStatEnvio 539 and cStat 100 give "539
    // (consulta da situação: 100 - <reason>)".
    const QString resposta = cStat > 0 ? QStringLiteral("%1 - %2").arg(cStat).arg(xMotivo)
                                       : (xMotivo.isEmpty() ? Falha : xMotivo);
    if (cStatEnvio > 0 && cStatEnvio != cStat)
        return QStringLiteral("%1 (consulta da situação: %2)")
            .arg(QStringLiteral("%1").arg(cStatEnvio), resposta.isEmpty() ? QStringLiteral("sem resposta") : resposta);
    return resposta;
}

// Never lets the engine's exception escape. A failure becomes a classified text, and the answer is
// read from the engine as it was left.
TConversaSefaz::TResposta TConversaSefaz::Enviar(TFisNFe& ANFe, const QString& ALote, bool ASincrono)
{
    try {
        (void)ANFe.Enviar(ALote, false, ASincrono, false);
    } catch (const std::exception& e) {
        const QString falha = TClassificacaoErro::Mensagem(e);
        // A failure with no code whose text names a duplicate is asked about as one.
        const QString m = falha.toUpper();
        // The text is upper-cased first, so "Duplicidade" and "duplicate" both match. Any text
        // naming "chave de acesso" is also treated as a duplicate.
        const bool duplicidade = m.contains(QStringLiteral("DUPLICIDADE")) || m.contains(QStringLiteral("DUPLICATE"))
            || m.contains(QStringLiteral("CHAVE DE ACESSO"));
        return LerEnvio(ANFe, falha, semResposta(ANFe, e), duplicidade);
    }
    return LerEnvio(ANFe, QString(), false);
}

bool TConversaSefaz::NomeiaGemea(const TSituacaoNFCe::TResposta& AResposta, const QString& AChave)
{
    // An empty twin key never matches, so the result is true only for a 613 whose reason contains
    // a twin key that could be computed.
    const QString gemea = TSituacaoNFCe::ChaveGemea(AChave);
    // 613: "Chave de Acesso difere da existente em BD" naming the key held.
    return AResposta.cStat == 613 && !gemea.isEmpty() && AResposta.xMotivo.contains(gemea);
}

TConversaSefaz::TResposta TConversaSefaz::LerEnvio(TFisNFe& ANFe, const QString& AFalha, bool ASemResposta,
                                                   bool ADuplicidade)
{
    // The checkpoint is reached only after the answer has been classified, including any situation
    // query. An exception from that query skips it.
    TResposta r = lerEnvio(ANFe, AFalha, ASemResposta, ADuplicidade);
    Checkpoint::reach(QString::fromLatin1(PassoEnvioRespondido));
    return r;
}

TConversaSefaz::TResposta TConversaSefaz::lerEnvio(TFisNFe& ANFe, const QString& AFalha, bool ASemResposta,
                                                   bool ADuplicidade)
{
    TResposta r;
    r.Falha = AFalha;
    // The first document in the engine's collection, or null when there is none; with no document,
    // the batch's code and reason are used.
    NotaFiscal* nota = ANFe.NotasFiscais().Count() > 0 ? &ANFe.NotasFiscais().Items(0) : nullptr;
    // The document's own answer when the engine attached one; else the batch's.
    r.cStat = nota && nota->cStat() > 0 ? nota->cStat() : ANFe.WebServices().Enviar().cStat;
    r.xMotivo = nota && nota->cStat() > 0 ? nota->Msg() : ANFe.WebServices().Enviar().xMotivo;
    // A confirmed document counts as authorised only when no failure was raised; with a failure
    // text, the codes are classified below.
    if (AFalha.isEmpty() && nota && nota->Confirmada()) {
        r.Desfecho = TDesfecho::Autorizada;
        return r;
    }
    switch (TSituacaoNFCe::Ler(r.cStat)) {
    case L::Denegada:
        r.Desfecho = TDesfecho::Denegada;
        r.ProtocoloDenegacao = TSituacaoNFCe::ProtocoloDenegacao(ANFe.WebServices().Enviar().RetWS);
        return r;
    case L::Desconhecida:
    case L::Recusada:
        r.Desfecho = TDesfecho::Recusada;
        return r;
    case L::SemResposta:
        // No code: no answer at all, or a failure before one; only a failure naming a duplicate is
        // asked about.
        if (ASemResposta || !ADuplicidade) {
            r.Desfecho = ASemResposta ? TDesfecho::SemResposta : TDesfecho::Recusada;
            return r;
        }
        break;
    case L::Autorizada: // an authorisation the document does not carry: asked about
    case L::Consultar:
        break;
    }
    // The authority holds the key or the number already: what its situation query says of this
    // document is what the sale adopts, an authorisation as a denial; a query that does not tell
    // leaves everything as it was.
    r.cStatEnvio = r.cStat;
    r.Duplicidade = true;
    const TSituacaoNFCe::TResposta consulta = TSituacaoNFCe::Consultar(ANFe);
    switch (consulta.Situacao) {
    case TSituacaoNFCe::TSituacao::Autorizada:
        r.Desfecho = TDesfecho::Autorizada;
        r.cStat = consulta.cStat;
        r.xMotivo = consulta.xMotivo;
        return r;
    case TSituacaoNFCe::TSituacao::Denegada:
        r.Desfecho = TDesfecho::Denegada;
        r.cStat = consulta.cStat;
        r.xMotivo = consulta.xMotivo;
        r.ProtocoloDenegacao = TSituacaoNFCe::ProtocoloDenegacao(ANFe.WebServices().Consulta().RetWS);
        return r;
    case TSituacaoNFCe::TSituacao::Desconhecida:
        // Nothing under this document's key: the number is held under another (539), or the
        // duplicate was of a request the authority refused.
        r.Desfecho = TDesfecho::Desconhecida;
        r.cStat = consulta.cStat;
        r.xMotivo = consulta.xMotivo;
        return r;
    case TSituacaoNFCe::TSituacao::SemResposta:
    case TSituacaoNFCe::TSituacao::Indefinida:
        break;
    }
    // Neither authorised, denied nor unknown: the query's code is kept, nothing is adopted, and
    // the case is logged as a warning.
    r.Desfecho = TDesfecho::Retida;
    r.cStat = consulta.cStat;
    r.xMotivo = consulta.xMotivo;
    TGerenciadorLog::LogarSistema(0, QStringLiteral("FISCAL"), QStringLiteral("SEFAZ"), QStringLiteral("SEFAZ_RETIDA"),
                                  r.Texto(), TNivelLog::nlWarn);
    return r;
}

QString TConversaSefaz::TextoRetida(const QString& ADocumento, const TResposta& AResposta, const QString& ATecla)
{
    const QString nada =
        QStringLiteral("\r\nNada foi concluído, impresso ou enviado por e-mail: a venda continua como estava.");
    // An unknown document gets a text saying that retrying gets the same answer; the key hint is
    // added only when ATecla is given. Every other outcome says the query did not confirm, and
    // names ATecla as the way to ask again.
    if (AResposta.Desfecho == TDesfecho::Desconhecida) {
        // The number is another document's there: asking again under this key gets the same answer.
        const QString t = QStringLiteral("A SEFAZ respondeu que o número de %1 já está em uso lá sob outra chave (%2), "
                                         "e a consulta não encontrou nada sob a chave desta nota: transmiti-la de novo "
                                         "recebe a mesma resposta.")
                              .arg(ADocumento, AResposta.Texto())
            + nada;
        return ATecla.isEmpty() ? t : t + QStringLiteral(" %1.").arg(ATecla);
    }
    return QStringLiteral("A SEFAZ já tem %1 (%2), mas a consulta da sua situação não confirmou se ela está autorizada "
                          "ou denegada.")
               .arg(ADocumento, AResposta.Texto())
        + nada + QStringLiteral(" A situação é consultada de novo por %1.").arg(ATecla);
}

TConversaSefaz::TCancelamento TConversaSefaz::Cancelar(TFisNFe& ANFe, const QString& AChave,
                                                       const QString& AProtocolo, const QString& ACNPJ,
                                                       const QString& AJustificativa, qint64 ALote,
                                                       const QString& ADocumento, const QString& ATecla)
{
    // Clearing the list makes Evento[0] this request, so its answer is the one read below, never
    // an earlier event's.
    ANFe.EventoNFe().Evento.Clear();
    ANFe.EventoNFe().idLote = ALote;
    TInfEvento& evento = ANFe.EventoNFe().Evento.New().InfEvento;
    evento.CNPJ = digitos(ACNPJ);
    // The event time comes from Clock::now().
    evento.dhEvento = TDateTime::fromDateTime(Clock::now());
    evento.tpEvento = TFisTipoEvento::teCancelamento;
    evento.chNFe = AChave;
    evento.detEvento.nProt = AProtocolo;
    evento.detEvento.xJust = AJustificativa;
    QString falhaArquivo;
    try {
        (void)ANFe.EnviarEvento(ALote);
    } catch (const std::exception& e) {
        // The engine writes the processed event and the reply after reading the answer: a full disk
        // or a folder gone raises then, and the answer read stands. A failure before any answer
        // raises as it came.
        if (ANFe.EventoNFe().Evento[0].RetInfEvento.cStat == 0)
            throw;
        falhaArquivo = TClassificacaoErro::Mensagem(e);
    }
    const TRetInfEvento& resposta = ANFe.EventoNFe().Evento[0].RetInfEvento;
    TCancelamento c{cancelamentoRegistrado(resposta.cStat), resposta.cStat, resposta.nProt, resposta.xMotivo,
                    resposta.XML, {}, falhaArquivo};
    if (c.Registrado)
        return c;
    // Any other refusal leaves Registrado false and puts the code and reason into Falha for the
    // caller to show.
    if (resposta.cStat != 573) {
        c.Falha = QStringLiteral("Ocorreu o seguinte erro ao cancelar %1:\r\nCódigo:%2\r\nMotivo: %3")
                      .arg(ADocumento)
                      .arg(c.cStat)
                      .arg(c.xMotivo);
        return c;
    }
    // 573: a cancellation registered before (one whose record here failed). Only what the key's
    // situation query confirms is recorded: the registered event's own answer (its protocol is the
    // cancellation's), or a key read cancelled with no event in the reply (recorded without a
    // protocol, never the authorisation's). A query that fails, or that does not read cancelled,
    // records nothing and tells so.
    const QString registrado = QStringLiteral("%1 - %2").arg(resposta.cStat).arg(resposta.xMotivo);
    QString consultada;
    // When the query confirms the cancellation, its result replaces this one. This request's file
    // failure is kept, since the query wrote no file.
    if (const TCancelamento q = CancelamentoConsultado(ANFe, AChave, &consultada); q.Registrado) {
        c = q;
        c.FalhaArquivo = falhaArquivo;
        return c;
    }
    c.cStat = resposta.cStat;
    // The protocol is cleared, so nothing recorded from this outcome carries a protocol the query
    // did not confirm.
    c.nProt.clear();
    c.xMotivo = resposta.xMotivo;
    c.Falha = QStringLiteral("A SEFAZ informa que o cancelamento de %1 já está registrado (%2), mas a consulta da "
                             "situação não o confirmou (%3).\r\nNada foi gravado: a venda continua como estava. %4")
                  .arg(ADocumento, registrado, consultada.isEmpty() ? QStringLiteral("sem resposta") : consultada,
                       ATecla.isEmpty() ? QStringLiteral("Peça o cancelamento de novo mais tarde: a situação é "
                                                         "consultada e o cancelamento é gravado, sem novo evento.")
                                        : QStringLiteral("Pressione %1 de novo mais tarde: a situação é consultada e "
                                                         "o cancelamento é gravado, sem novo evento.")
                                              .arg(ATecla));
    return c;
}

// The message for an act the authority registered and this side recorded, but whose reply XML was
// not saved. ATecla is appended as the instruction that follows.
QString TConversaSefaz::TextoArquivoNaoGravado(const QString& AAto, const QString& AFalha, const QString& ATecla)
{
    return QStringLiteral("A SEFAZ registrou %1 e o registro foi gravado aqui, mas o arquivo XML da resposta não foi "
                          "salvo na pasta de XML (%2). %3")
        .arg(AAto, AFalha, ATecla);
}

// Queries the key. A cancelled status alone gives Registrado with no protocol or XML. Each
// cancellation event in the reply with a registered code then overrides it, so the last such event
// wins. Falha carries the query's text whenever nothing is registered, and AConsultada receives it
// when given.
TConversaSefaz::TCancelamento TConversaSefaz::CancelamentoConsultado(TFisNFe& ANFe, const QString& AChave,
                                                                     QString* AConsultada)
{
    TCancelamento c;
    QString consultada;
    try {
        (void)ANFe.Consultar(AChave);
        const TNFeConsulta& consulta = ANFe.WebServices().Consulta();
        consultada = QStringLiteral("%1 - %2").arg(consulta.cStat).arg(consulta.XMotivo);
        if (TFisNFe::CstatCancelada(consulta.cStat))
            c = {true, consulta.cStat, {}, consulta.XMotivo, {}, {}, {}};
        for (int i = 0; i < consulta.procEventoNFe().Count(); ++i) {
            const TRetEventoNFe& ev = consulta.procEventoNFe()[i].RetEventoNFe;
            for (int j = 0; j < ev.retEvento.Count(); ++j) {
                const TRetInfEvento& r = ev.retEvento[j].RetInfEvento;
                // The event type is checked on both the request and its answer, so either one
                // marking a cancellation is enough.
                if ((ev.InfEvento.tpEvento == TFisTipoEvento::teCancelamento
                     || r.tpEvento == TFisTipoEvento::teCancelamento)
                    && cancelamentoRegistrado(r.cStat))
                    c = {true, r.cStat, r.nProt, r.xMotivo, ev.XML, {}, {}};
            }
        }
    } catch (const std::exception& e) {
        consultada = TClassificacaoErro::Mensagem(e);
        // A failure resets the outcome, so an event found before the exception is never adopted.
        c = {};
    }
    if (!c.Registrado)
        c.Falha = consultada;
    if (AConsultada)
        *AConsultada = consultada;
    return c;
}

int TConversaSefaz::ProximaSequenciaCCe(TFisNFe& ANFe, const QString& AChave)
{
    (void)ANFe.Consultar(AChave);
    return RegrasEventosNFe::ProximaSequenciaCCe(ANFe.WebServices().Consulta().procEventoNFe());
}

TConversaSefaz::TCarta TConversaSefaz::EnviarCCe(TFisNFe& ANFe, qint64 ALote)
{
    (void)ANFe.EnviarEvento(ALote);
    const TRetInfEvento& r = ANFe.EventoNFe().Evento[0].RetInfEvento;
    return {r.cStat == 135 || r.cStat == 136, r.cStat, r.nProt, r.xMotivo};
}

TConversaSefaz::TInutilizacao TConversaSefaz::Inutilizar(TFisNFe& ANFe, const QString& ACNPJ,
                                                         const QString& AJustificativa, int AAno, int AModelo,
                                                         int ASerie, int AInicial, int AFinal,
                                                         const TRegistroInutilizacao& ARegistro)
{
    // The engine reuses one voiding service object, so its fields still hold the previous
    // request's answer until they are reset below.
    TNFeInutilizacao& resposta = ANFe.WebServices().Inutilizacao();
    const QString faixa = AInicial == AFinal ? QStringLiteral("o número %1").arg(seis(AInicial))
                                             : QStringLiteral("os números %1 a %2").arg(seis(AInicial), seis(AFinal));
    QString falhaArquivo;
    // A previous request's answer is never read as this one's (a failure before the engine clears it).
    resposta.cStat = 0;
    resposta.xMotivo.clear();
    resposta.Protocolo.clear();
    try {
        ANFe.WebServices().Inutiliza(digitos(ACNPJ), AJustificativa, AAno, AModelo, ASerie, AInicial, AFinal);
    } catch (const std::exception& e) {
        // A failure before any answer keeps its own text; after it (the processed voiding's file
        // refused), the answer read stands and is recorded.
        if (resposta.cStat == 0)
            throw PlatformError(TClassificacaoErro::Mensagem(e));
        // The engine raises the authority's reason for every answer but 102: only after a 102 is
        // an exception the processed voiding's file refused.
        if (resposta.cStat == 102)
            falhaArquivo = TClassificacaoErro::Mensagem(e);
    }
    const QString recusa = QStringLiteral("ERRO AO INUTILIZAR\r\n\r\nCódigo: %1\r\nMotivo: %2").arg(resposta.cStat).arg(resposta.xMotivo);
    // Empty unless the file failed after a 102; otherwise a blank-line-led note telling how the
    // file is saved again.
    const QString arquivo =
        falhaArquivo.isEmpty()
            ? QString()
            : QStringLiteral("\r\n\r\n")
                + TextoArquivoNaoGravado(QStringLiteral("a inutilização d%1 da série %2").arg(faixa).arg(ASerie),
                                         falhaArquivo,
                                         QStringLiteral("Os números estão registrados em \"%1\"; o arquivo da "
                                                        "inutilização é salvo de novo por \"Inutilizar\" com a "
                                                        "mesma faixa: a SEFAZ responde que ela já está inutilizada.")
                                             .arg(ARegistro.Aba));
    // 563: this very range was voided before (a voiding whose record here failed, or was killed
    // after the 102): the authority holds it voided. 256 to one number: a range voided before holds
    // it. A 256 to a range does not say which of its numbers: each is voided alone, and recorded.
    if (resposta.cStat == 256 && AInicial != AFinal)
        throw PlatformError(recusa + QStringLiteral("\r\n\r\nNenhum número foi inutilizado por este pedido: a faixa "
                                                    "contém números já inutilizados por outro pedido. Inutilize os "
                                                    "números da faixa um a um (número inicial igual ao final): cada "
                                                    "número que a SEFAZ já inutilizou é então registrado em \"%1\".")
                                         .arg(ARegistro.Aba));
    // The accepted answers are 102 (voided now), 563 (this range voided before) and 256 on a
    // single number. Every other code raises the refusal.
    const bool jaInutilizada = resposta.cStat == 563 || resposta.cStat == 256;
    if (!jaInutilizada && resposta.cStat != 102)
        throw PlatformError(recusa);
    // For example, AInicial 5 and AFinal 5 answered with 563 or 256 go here: Numero records 000005
    // with the protocol the authority sent.
    if (jaInutilizada && AInicial == AFinal) {
        bool registrado = false;
        try {
            registrado = ARegistro.Numero(AInicial, resposta.Protocolo.trimmed());
        } catch (const std::exception& e) {
            // A recording failure is logged, then raised with the instruction to void the same
            // number again so it gets recorded.
            TGerenciadorLog::LogarSistema(0, QStringLiteral("FISCAL"), QStringLiteral("SEFAZ"),
                                          QStringLiteral("INUTILIZACAO_NAO_REGISTRADA"),
                                          QStringLiteral("Modelo %1, série %2, número %3 (SEFAZ: já inutilizado): %4")
                                              .arg(AModelo)
                                              .arg(ASerie)
                                              .arg(seis(AInicial), TClassificacaoErro::Mensagem(e)),
                                          TNivelLog::nlError);
            throw PlatformError(QStringLiteral("A SEFAZ informa que o número %1 da série %2 já está inutilizado, mas ele "
                                               "não foi registrado em \"%3\": %4\r\nEsse número não deve ser usado; "
                                               "pressione \"Inutilizar\" com ele outra vez para registrá-lo.")
                                    .arg(seis(AInicial))
                                    .arg(ASerie)
                                    .arg(ARegistro.Aba, TClassificacaoErro::Mensagem(e)));
        }
        // A false from Numero means the number belongs to a sale of the company, so the refusal is
        // raised and nothing is recorded.
        if (!registrado)
            throw PlatformError(recusa + QStringLiteral("\r\n\r\nO número %1 da série %2 pertence a uma venda da empresa "
                                                        "e não foi registrado como inutilizado. Consulte a venda na "
                                                        "lista.")
                                             .arg(seis(AInicial))
                                             .arg(ASerie));
        return {resposta.Protocolo,
                QStringLiteral("A SEFAZ informa que o número %1 da série %2 já estava inutilizado. Ele foi registrado "
                               "em \"%3\" e saiu dos números a inutilizar.")
                        .arg(seis(AInicial))
                        .arg(ASerie)
                        .arg(ARegistro.Aba)
                    + arquivo};
    }
    // The authority voided the range, now or before: recorded alone (nothing follows it).
    try {
        // Records the whole range with the trimmed protocol, for a fresh voiding and for a range
        // already voided alike.
        ARegistro.Faixa(AInicial, AFinal, resposta.Protocolo.trimmed());
    } catch (const std::exception& e) {
        // The protocol is logged before raising, so it stays available when the range could not be
        // recorded.
        TGerenciadorLog::LogarSistema(0, QStringLiteral("FISCAL"), QStringLiteral("SEFAZ"),
                                      QStringLiteral("INUTILIZACAO_NAO_REGISTRADA"),
                                      QStringLiteral("Modelo %1, série %2, %3, protocolo %4: %5")
                                          .arg(AModelo)
                                          .arg(ASerie)
                                          .arg(faixa, resposta.Protocolo, TClassificacaoErro::Mensagem(e)),
                                      TNivelLog::nlError);
        throw PlatformError(QStringLiteral("A SEFAZ inutilizou os números %1 a %2 da série %3 (protocolo %4), mas eles "
                                           "não foram registrados em \"%5\": %6\r\nNenhum desses números deve ser "
                                           "usado; o protocolo da inutilização está no log do sistema. Pressione "
                                           "\"Inutilizar\" com a mesma faixa outra vez: a SEFAZ responde que ela já "
                                           "está inutilizada e ela é registrada.")
                                .arg(seis(AInicial), seis(AFinal))
                                .arg(ASerie)
                                .arg(resposta.Protocolo, ARegistro.Aba, TClassificacaoErro::Mensagem(e)));
    }
    // A fresh voiding returns its protocol with just the file note. trimmed drops the leading
    // blank lines, and the note is empty when the file was saved.
    if (!jaInutilizada)
        return {resposta.Protocolo, arquivo.trimmed()};
    // A range the authority already held voided (563) returns a text naming the range, the answer
    // and where it was recorded.
    return {resposta.Protocolo,
            QStringLiteral("A SEFAZ informa que %1 da série %2 já estavam inutilizados (%3). Eles foram registrados "
                           "em \"%4\" e saíram dos números a inutilizar.")
                    .arg(faixa)
                    .arg(ASerie)
                    .arg(QStringLiteral("%1 - %2").arg(resposta.cStat).arg(resposta.xMotivo), ARegistro.Aba)
                + arquivo};
}

// The lines shown by the situation window are an empty line, the title, then the key, protocol,
// code and reason. Query exceptions propagate.
QStringList TConversaSefaz::Situacao(TFisNFe& ANFe, const QString& ATitulo, const QString& AChave)
{
    (void)ANFe.Consultar(AChave);
    const TNFeConsulta& c = ANFe.WebServices().Consulta();
    return {QString(),
            ATitulo,
            QStringLiteral("Chave............: ") + c.NFeChave(),
            QStringLiteral("Protocolo........: ") + c.Protocolo,
            QStringLiteral("Código Retorno...: ") + QString::number(c.cStat),
            QStringLiteral("Situação.........: ") + c.XMotivo};
}

namespace {

TConversaSefaz::TConsulta lida(TFisNFe& ANFe, const TSituacaoNFCe::TResposta& AResposta)
{
    TConversaSefaz::TConsulta c;
    c.Resposta = AResposta;
    const TNFeConsulta& consulta = ANFe.WebServices().Consulta();
    if (c.Resposta.Situacao == TSituacaoNFCe::TSituacao::Denegada)
        c.ProtocoloDenegacao = TSituacaoNFCe::ProtocoloDenegacao(consulta.RetWS);
    // Takes the protocol from the document's protNFe when it has one, and falls back to the
    // query's Protocolo.
    c.ProtocoloAutorizacao = consulta.protNFe().nProt.isEmpty() ? consulta.Protocolo : consulta.protNFe().nProt;
    return c;
}

} // namespace

TConversaSefaz::TConsulta TConversaSefaz::Consultar(TFisNFe& ANFe, const QString& AChave)
{
    // The checkpoint is reached only when the query returned; an exception skips it.
    const TConsulta c = lida(ANFe, TSituacaoNFCe::Consultar(ANFe, AChave));
    Checkpoint::reach(QString::fromLatin1(PassoConsultaRespondida));
    return c;
}

TConversaSefaz::TConsultaGemea TConversaSefaz::ConsultarGemea(TFisNFe& ANFe, const QString& AChave,
                                                              const QString& AArquivo,
                                                              const std::function<void(TFisNFe&)>& APreparar)
{
    TConsultaGemea g;
    // The engine's consulta, read by lida, holds the answer of the last query ConsultarGemea made.
    g.Gemea = TSituacaoNFCe::ConsultarGemea(ANFe, AChave, AArquivo, APreparar);
    g.Consulta = lida(ANFe, g.Gemea.Resposta);
    return g;
}
