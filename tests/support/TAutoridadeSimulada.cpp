/*
 * Simulates the tax authority behind a ScriptedSefaz for six NF-e services: status, authorisation,
 * receipt query, protocol query, events and number voiding. Each request reaches atender, which
 * counts it, applies any outage set by queda or quedaNaAutorizacao, runs the web-level and
 * message-level checks, and dispatches to one handler per service. The handlers share one ledger
 * under FTrava: documents by key and by number, stored receipts, voided ranges, a protocol
 * sequence and an ordered list of changes that tests read back. Authorisation and event handlers
 * run their per-item checks before taking the lock, then settle each item against the ledger under
 * it. The clock has its own lock, so agora() can be called while FTrava is held.
 */
#include "tests/support/TAutoridadeSimulada.h"

#include <QRegularExpression>

#include "platform/money/Clock.h"
#include "tests/support/LeitorXmlAutoridade.h"
#include "tests/support/RespostasAutorizacaoTeste.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/RespostasSefazTeste.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
using RecusasAutoridade::Recusa;
using R = RecusasAutoridade::TRegra;
namespace RA = RespostasAutorizacaoTeste;
namespace RP = RespostasDoPedidoTeste;

// Declared by isolado on elements that only inherited the NF-e namespace from their message.
const char* const NS_NFE = "http://www.portalfiscal.inf.br/nfe";

// Every element `tag` of the message, whole, in order (their bytes are what was signed).
QStringList elementos(const QString& xml, const QString& tag)
{
    // Matches `<tag` followed by whitespace or `>`, so a longer name such as `<NFeX` is not taken
    // for `NFe`; the lazy `.*?` ends each match at the first closing tag after its start.
    const QRegularExpression re(QStringLiteral("<%1[\\s>].*?</%1>").arg(tag),
                                QRegularExpression::DotMatchesEverythingOption);
    QStringList lista;
    // globalMatch yields non-overlapping matches from left to right, so the list keeps the
    // message's order, which the callers pair by position with other lists.
    for (auto it = re.globalMatch(xml); it.hasNext();)
        lista << it.next().captured(0);
    return lista;
}

// An element cut out of its message, with the NF-e namespace declared on it when it inherited it.
QString isolado(QString elemento, const QString& tag)
{
    // fim is the end of the start tag. The namespace goes right after `<tag`, at index tag.size()
    // + 1: for "<evento versao=..." that is index 7. A prefixed declaration such as xmlns:ds= does
    // not contain "xmlns=", so it does not stop the insertion.
    const qsizetype fim = elemento.indexOf(u'>');
    if (fim > 0 && !elemento.left(fim).contains(QStringLiteral("xmlns=")))
        elemento.insert(tag.size() + 1, QStringLiteral(" xmlns=\"%1\"").arg(QLatin1String(NS_NFE)));
    return elemento;
}

// Key of FPorNumero, one per issuer, model, series and number: cnpj "X", model 55, series 1,
// number 42 give "X/55/1/42".
QString numeroChave(const QString& cnpj, int modelo, int serie, int numero)
{
    return QStringLiteral("%1/%2/%3/%4").arg(cnpj).arg(modelo).arg(serie).arg(numero);
}

// Codes of denied use. A denied document stays in the ledger, so a later send of its key is
// refused as Denegada, and events on it are refused.
bool denegacao(int cStat)
{
    return cStat == 110 || cStat == 301 || cStat == 302;
}

// Five codes have fixed texts. Any other code takes the reason of the first refusal-table entry
// with that code, and then RA::MotivoPadrao.
QString motivo(int cStat)
{
    switch (cStat) {
    case 100: return QStringLiteral("Autorizado o uso da NF-e");
    case 110: return QStringLiteral("Uso Denegado");
    case 150: return QStringLiteral("Autorizado o uso da NF-e, autorização fora de prazo");
    case 301: return QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
    case 302: return QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário");
    default:
        for (const RecusasAutoridade::TRecusa& r : RecusasAutoridade::Tabela())
            if (r.cStat == cStat)
                return r.xMotivo;
        return RA::MotivoPadrao(cStat);
    }
}

QByteArray utf8(const QString& texto)
{
    return texto.toUtf8();
}

// The environment of an endpoint from its section of the services table ("NFe_SP_H").
int ambienteDaSecao(const QString& secao)
{
    // Any section not ending in "_P" counts as environment 2.
    return secao.endsWith(QStringLiteral("_P"), Qt::CaseInsensitive) ? 1 : 2;
}

// retConsReciNFe with the protocols of a batch, or a refusal without them.
QString retConsReciNFe(const QString& nRec, int cStat, const QString& xMotivo, const QStringList& protocolos, int tpAmb,
                       const QDateTime& recebidoEm)
{
    // The protocols are joined with no separator after dhRecbto. An empty list gives the refusal
    // form, with no protNFe.
    return QStringLiteral("<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>")
           + QString::number(tpAmb) + QStringLiteral("</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><nRec>") + nRec
           + QStringLiteral("</nRec><cStat>") + QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + xMotivo
           + QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>") + DataHoraSefaz(recebidoEm)
           + QStringLiteral("</dhRecbto>") + protocolos.join(QString()) + QStringLiteral("</retConsReciNFe>");
}

// retEnvEvento of a batch refused whole.
QString retEnvEventoRecusado(const QString& idLote, int tpAmb, RecusasAutoridade::TRegra regra)
{
    // r refers to the refusal table's entry. An empty idLote is answered as "0", as when the
    // message could not be read.
    const RecusasAutoridade::TRecusa& r = Recusa(regra);
    return QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>")
           + (idLote.isEmpty() ? QStringLiteral("0") : idLote) + QStringLiteral("</idLote><tpAmb>") + QString::number(tpAmb)
           + QStringLiteral("</tpAmb><verAplic>SEFAZ-TESTE_1.0</verAplic><cOrgao>91</cOrgao><cStat>")
           + QString::number(r.cStat) + QStringLiteral("</cStat><xMotivo>") + TextoXmlSefaz(r.xMotivo)
           + QStringLiteral("</xMotivo></retEnvEvento>");
}

} // namespace

TAutoridadeSimulada::TAutoridadeSimulada(ScriptedSefaz& sefaz) : FSefaz(sefaz)
{
    // An expired client certificate reaches the authority, which answers 281 for it.
    FSefaz.servidor().setAcceptExpiredClientCertificate(true);
    // The responder captures this, so it must be removed before the object dies, which the
    // destructor does first.
    FSefaz.responder([this](const ScriptedSefaz::Pedido& p) { return atender(p); });
}

TAutoridadeSimulada::~TAutoridadeSimulada()
{
    // Clearing the responder first means no request reaches a half-destroyed object. The server
    // switches set here and by queda are then turned off.
    FSefaz.responder({});
    FSefaz.servidor().setRefuseConnections(0);
    FSefaz.servidor().setAcceptExpiredClientCertificate(false);
}

// One-shot script for a document number. protocolar uses it ahead of the queued scripts and erases
// it. A second call for the same number replaces the first.
void TAutoridadeSimulada::roteirizarNumero(int nNF, int cStat, const QString& xMotivo)
{
    std::lock_guard<std::mutex> g(FTrava);
    FRoteiroNumero[nNF] = {cStat, xMotivo};
}

// Queues one entry per document. Each document without a script for its number takes the front
// entry. A count of zero or less queues nothing.
void TAutoridadeSimulada::roteirizarProximos(int cStat, int documentos, const QString& xMotivo)
{
    std::lock_guard<std::mutex> g(FTrava);
    for (int i = 0; i < documentos; ++i)
        FRoteiroProximos.append({cStat, xMotivo});
}

// Refused connections are handled by the server's own counter, so FQueda stores Nenhuma for that
// mode and atender sees nothing. The server counter is touched only when refusing was on or is
// being turned on, which also resets it to 0 when switching to another mode.
void TAutoridadeSimulada::queda(TQueda modo, int pedidos, int atrasoMs)
{
    bool servidor = false;
    {
        std::lock_guard<std::mutex> g(FTrava);
        FQueda = modo == TQueda::ConexaoRecusada ? TQueda::Nenhuma : modo;
        FQuedaRestante = pedidos;
        FAtrasoMs = atrasoMs;
        servidor = FRecusando || modo == TQueda::ConexaoRecusada;
        FRecusando = modo == TQueda::ConexaoRecusada;
    }
    if (servidor)
        FSefaz.servidor().setRefuseConnections(modo == TQueda::ConexaoRecusada ? pedidos : 0);
}

// Called twice per authorisation request, outside the lock: with false once the request is read,
// and with true once its answer is built, before any outage mode is applied.
void TAutoridadeSimulada::aoAutorizar(std::function<void(bool processado)> gancho)
{
    std::lock_guard<std::mutex> g(FTrava);
    FGanchoAutorizacao = std::move(gancho);
}

void TAutoridadeSimulada::quedaNaAutorizacao(TQueda modo, int pedidos)
{
    std::lock_guard<std::mutex> g(FTrava);
    // Only a dropped connection or a delay can be limited to authorisation requests. Any other
    // mode turns this off. The delay used is FAtrasoMs, set by queda.
    FQuedaAutorizacao = modo == TQueda::ConexaoDerrubada || modo == TQueda::Atraso ? modo : TQueda::Nenhuma;
    FQuedaAutorizacaoRestante = pedidos;
}

void TAutoridadeSimulada::restabelecer()
{
    queda(TQueda::Nenhuma, 0);
    quedaNaAutorizacao(TQueda::Nenhuma, 0);
}

// Read by conferirPedido, a member not defined here.
void TAutoridadeSimulada::setConferirEsquema(bool conferir)
{
    std::lock_guard<std::mutex> g(FTrava);
    FConferirEsquema = conferir;
}

void TAutoridadeSimulada::setPrazoCancelamento(qint64 segundos)
{
    std::lock_guard<std::mutex> g(FTrava);
    // Compared in eventos with the seconds between a document's authorisation time and the
    // cancellation's reception time.
    FPrazoCancelamento = segundos;
}

void TAutoridadeSimulada::setRelogio(std::function<QDateTime()> relogio)
{
    // A separate lock from FTrava, because agora() runs inside sections that already hold FTrava
    // (novoProtocolo, protocolar), and std::mutex is not recursive.
    std::lock_guard<std::mutex> g(FTravaRelogio);
    FRelogio = std::move(relogio);
}

QDateTime TAutoridadeSimulada::agora() const
{
    std::lock_guard<std::mutex> g(FTravaRelogio);
    // An empty function falls back to the program's Clock.
    return FRelogio ? FRelogio() : Clock::now();
}

void TAutoridadeSimulada::registrarCsc(const QString& cnpj, int idCsc, const QString& csc)
{
    std::lock_guard<std::mutex> g(FTrava);
    // Keyed "cnpj/idCsc"; a second registration for the same pair replaces the code.
    FCsc[QStringLiteral("%1/%2").arg(cnpj).arg(idCsc)] = csc;
}

std::optional<TAutoridadeSimulada::TDocumento> TAutoridadeSimulada::documento(const QString& chave) const
{
    std::lock_guard<std::mutex> g(FTrava);
    const auto it = FPorChave.find(chave);
    if (it == FPorChave.end())
        return std::nullopt;
    // The document is returned by value, taken while the lock is held.
    return it->second;
}

std::optional<TAutoridadeSimulada::TDocumento> TAutoridadeSimulada::documento(const QString& cnpj, int modelo, int serie,
                                                                              int numero) const
{
    QString chave;
    {
        std::lock_guard<std::mutex> g(FTrava);
        const auto it = FPorNumero.find(numeroChave(cnpj, modelo, serie, numero));
        if (it == FPorNumero.end())
            return std::nullopt;
        chave = it->second;
    }
    // The lock is released before the lookup by key, because documento(chave) takes the same
    // non-recursive mutex.
    return documento(chave);
}

QList<TAutoridadeSimulada::TDocumento> TAutoridadeSimulada::documentos() const
{
    std::lock_guard<std::mutex> g(FTrava);
    QList<TDocumento> lista;
    // One entry per held key, in the map's iteration order.
    for (const auto& [chave, doc] : FPorChave)
        lista.append(doc);
    return lista;
}

QList<TAutoridadeSimulada::TRegistro> TAutoridadeSimulada::registros() const
{
    std::lock_guard<std::mutex> g(FTrava);
    // Changes in the order they were made; each carries its 1-based position from registrar.
    return FRegistros;
}

int TAutoridadeSimulada::pedidosAtendidos() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FAtendidos;
}

std::optional<Resposta> TAutoridadeSimulada::atender(const ScriptedSefaz::Pedido& pedido)
{
    TQueda modo = TQueda::Nenhuma;
    int atraso = 0;
    {
        std::lock_guard<std::mutex> g(FTrava);
        // Every request is counted, including ones for unknown services and ones answered with an
        // outage.
        ++FAtendidos;
        // A general outage takes precedence over one limited to authorisation. A negative count
        // never reaches zero, so the mode lasts until changed. With a count of 2, the first two
        // requests get the mode and the third is served normally.
        if (FQueda != TQueda::Nenhuma && FQuedaRestante != 0) {
            modo = FQueda;
            atraso = FAtrasoMs;
            if (FQuedaRestante > 0 && --FQuedaRestante == 0)
                FQueda = TQueda::Nenhuma;
        } else if (pedido.servico == u"NfeAutorizacao" && FQuedaAutorizacao != TQueda::Nenhuma
                   && FQuedaAutorizacaoRestante != 0) {
            // Reached only for NfeAutorizacao and only while no general outage is active.
            modo = FQuedaAutorizacao;
            atraso = FAtrasoMs;
            if (FQuedaAutorizacaoRestante > 0 && --FQuedaAutorizacaoRestante == 0)
                FQuedaAutorizacao = TQueda::Nenhuma;
        }
    }
    // An HTTP 500 answer returns before the message is read, so the ledger is untouched.
    if (modo == TQueda::Http500)
        return Resposta::falhaSoap(QStringLiteral("Servidor indisponível"));

    static const QStringList servicos = {QStringLiteral("NfeStatusServico"), QStringLiteral("NfeAutorizacao"),
                                         QStringLiteral("NfeRetAutorizacao"), QStringLiteral("NfeConsultaProtocolo"),
                                         QStringLiteral("RecepcaoEvento"), QStringLiteral("NfeInutilizacao")};
    // Services outside these six get no answer from this authority.
    if (!servicos.contains(pedido.servico))
        return std::nullopt;

    // An action of another service is refused by the web server before any message is read.
    if (const std::optional<TRegra> recusa = conferirPedido(pedido, false))
        return Resposta::falhaSoap(Recusa(*recusa).xMotivo + QStringLiteral(": ") + QString::fromLatin1(pedido.acao) + u'.');

    // The reception time is read once, so every date in this request's answer and its deadline
    // checks agree.
    TContexto contexto;
    contexto.tpAmb = ambienteDaSecao(pedido.secao);
    contexto.transmissor = pedido.cnpj;
    contexto.transmissorExpirado = pedido.http.clientCertificateExpired;
    contexto.recebidoEm = agora();

    // An authorisation request read, before anything of it is checked or processed.
    std::function<void(bool)> ganchoAutorizacao;
    if (pedido.servico == u"NfeAutorizacao") {
        {
            std::lock_guard<std::mutex> g(FTrava);
            // The hook is copied under the lock and called without it, so the hook may call back
            // into this object, for example documentos(), without deadlocking.
            ganchoAutorizacao = FGanchoAutorizacao;
        }
        if (ganchoAutorizacao)
            ganchoAutorizacao(false);
    }
    const QString mensagem = QString::fromUtf8(pedido.mensagem);
    // The second check, with true, covers the message itself. Its refusal is answered in the
    // service's own answer format, with empty receipt, key and protocols.
    const std::optional<TRegra> esquema = conferirPedido(pedido, true);
    QByteArray documento;
    if (esquema) {
        // The message is not the service's: its code and reason in the service's answer.
        const RecusasAutoridade::TRecusa& r = Recusa(*esquema);
        if (pedido.servico == u"NfeAutorizacao") {
            documento = utf8(RA::RetEnviNFe(r.cStat, {}, r.xMotivo));
        } else if (pedido.servico == u"RecepcaoEvento") {
            documento = utf8(retEnvEventoRecusado({}, contexto.tpAmb, *esquema));
        } else if (pedido.servico == u"NfeRetAutorizacao") {
            documento = utf8(retConsReciNFe({}, r.cStat, r.xMotivo, {}, contexto.tpAmb, contexto.recebidoEm));
        } else if (pedido.servico == u"NfeConsultaProtocolo") {
            documento = utf8(RA::RetConsSitNFe({}, r.cStat, 0, {}, {}, r.xMotivo));
        } else if (pedido.servico == u"NfeInutilizacao") {
            documento = utf8(RP::RetInutNFe(mensagem, r.cStat, r.xMotivo));
        } else {
            // The remaining service of the six is NfeStatusServico.
            RetConsStatServTeste status;
            status.tpAmb = contexto.tpAmb;
            status.cStat = r.cStat;
            status.xMotivo = r.xMotivo;
            status.dhRecbto = DataHoraSefaz(contexto.recebidoEm);
            documento = status.xml();
        }
    } else if (pedido.servico == u"NfeStatusServico") {
        documento = status(mensagem, contexto);
    } else if (pedido.servico == u"NfeAutorizacao") {
        // indSinc "1" asks for the protocol in the answer itself rather than a receipt.
        const bool sincrono = LeitorXmlAutoridade(pedido.mensagem).texto("/n:enviNFe/n:indSinc") == u"1";
        documento = autorizar(mensagem, sincrono, contexto);
    } else if (pedido.servico == u"NfeRetAutorizacao") {
        documento = recibo(mensagem, contexto);
    } else if (pedido.servico == u"NfeConsultaProtocolo") {
        documento = situacao(mensagem, contexto);
    } else if (pedido.servico == u"RecepcaoEvento") {
        documento = eventos(mensagem, contexto);
    } else {
        // The only service left is NfeInutilizacao.
        documento = inutilizar(mensagem, contexto);
    }
    // Also called after a message-level refusal, so each false call of the hook is paired with a
    // true one.
    if (ganchoAutorizacao)
        ganchoAutorizacao(true);

    // The request has already been processed and the ledger changed, so the client loses an answer
    // whose effects stand. A delay likewise sends the finished answer late.
    if (modo == TQueda::ConexaoDerrubada)
        return Resposta::conexaoDerrubada();
    if (modo == TQueda::Atraso)
        return Resposta::atrasada(atraso, Resposta::documento(documento));
    return Resposta::documento(documento);
}

// When the request's tpAmb matches the endpoint's environment, r keeps the cStat and xMotivo it
// starts with; otherwise it carries the environment refusal.
QByteArray TAutoridadeSimulada::status(const QString& consStatServ, const TContexto& contexto)
{
    RetConsStatServTeste r;
    r.tpAmb = contexto.tpAmb;
    r.dhRecbto = DataHoraSefaz(contexto.recebidoEm);
    if (LeitorXmlAutoridade(consStatServ.toUtf8()).texto("/n:consStatServ/n:tpAmb").toInt() != contexto.tpAmb) {
        r.cStat = Recusa(TRegra::Ambiente).cStat;
        r.xMotivo = Recusa(TRegra::Ambiente).xMotivo;
    }
    return r.xml();
}

// Caller must hold FTrava. One sequence is shared by authorisations, events and voidings. The 42nd
// protocol in a year ending yy is "135yy" followed by "0000000042", 15 digits in all.
QString TAutoridadeSimulada::novoProtocolo()
{
    ++FSequencia;
    return QStringLiteral("135%1%2")
        .arg(agora().date().year() % 100, 2, 10, QChar(u'0'))
        .arg(FSequencia, 10, 10, QChar(u'0'));
}

void TAutoridadeSimulada::registrar(TMudanca mudanca, const QString& chave, int cStat, const QString& nProt,
                                    const QString& detalhe)
{
    // Sequence numbers start at 1 and follow the list size. Caller must hold FTrava.
    FRegistros.append({static_cast<int>(FRegistros.size()) + 1, mudanca, chave, cStat, nProt, detalhe});
}

TAutoridadeSimulada::TProtocolo TAutoridadeSimulada::protocolar(const QString& nfe, const QString& chave,
                                                                const QString& digest)
{
    TProtocolo p;
    p.digVal = digest;
    // Fields read at fixed positions of the 44-digit access key: CNPJ at 6, model at 20, series at
    // 22, number at 25, emission type at 34. The key must have at least 35 characters. Any
    // emission type other than '1' counts as contingency.
    const QString cnpj = chave.mid(6, 14);
    const int modelo = chave.mid(20, 2).toInt();
    const int serie = chave.mid(22, 3).toInt();
    const int numero = chave.mid(25, 9).toInt();
    const bool contingencia = chave.at(34) != u'1';
    // Fills p with the rule's code and reason, and returns a copy.
    const auto recusar = [&p](TRegra regra) {
        p.cStat = Recusa(regra).cStat;
        p.xMotivo = Recusa(regra).xMotivo;
        return p;
    };

    // Checks in order: a voided range holding the number, then the same key already held (Denegada
    // when that document was denied, otherwise Duplicidade), then the same number held under
    // another key.
    for (const TInutilizacao& f : FInutilizadas)
        if (f.cnpj == cnpj && f.modelo == modelo && f.serie == serie && f.inicio <= numero && numero <= f.fim)
            return recusar(TRegra::Inutilizada);
    if (const auto held = FPorChave.find(chave); held != FPorChave.end())
        return recusar(denegacao(held->second.cStat) ? TRegra::Denegada : TRegra::Duplicidade);
    if (const auto held = FPorNumero.find(numeroChave(cnpj, modelo, serie, numero)); held != FPorNumero.end()) {
        // The returned copy is discarded; only the fields set on p are used, and the held key is
        // appended to the reason.
        recusar(TRegra::DuplicidadeNumero);
        p.xMotivo += QStringLiteral(" [chNFe:%1]").arg(held->second);
        return p;
    }

    TRoteiro roteiro;
    // The script for this number comes first and is used once; otherwise the front of the queue is
    // taken, if any.
    if (const auto it = FRoteiroNumero.find(numero); it != FRoteiroNumero.end()) {
        roteiro = it->second;
        FRoteiroNumero.erase(it);
    } else if (!FRoteiroProximos.isEmpty()) {
        roteiro = FRoteiroProximos.takeFirst();
    }
    // Any scripted code other than a denial, 100 included, is answered without a protocol and
    // nothing is recorded, so the same document can be sent again.
    if (roteiro.cStat != 0 && !denegacao(roteiro.cStat)) {
        p.cStat = roteiro.cStat;
        p.xMotivo = roteiro.xMotivo.isEmpty() ? motivo(roteiro.cStat) : roteiro.xMotivo;
        return p;
    }

    // A scripted denial is recorded like an authorisation, with a protocol. With no script,
    // contingency gives 150 and normal emission gives 100.
    p.cStat = roteiro.cStat != 0 ? roteiro.cStat : contingencia ? 150 : 100;
    p.xMotivo = roteiro.xMotivo.isEmpty() ? motivo(p.cStat) : roteiro.xMotivo;
    p.nProt = novoProtocolo();
    TDocumento doc;
    doc.chave = chave;
    doc.cnpj = cnpj;
    doc.modelo = modelo;
    doc.serie = serie;
    doc.numero = numero;
    doc.cStat = p.cStat;
    doc.nProt = p.nProt;
    doc.digVal = digest;
    doc.xml = nfe;
    // The authorisation time comes from the clock at this moment, not from the request's reception
    // time. The cancellation deadline counts from it.
    doc.autorizadaEm = agora();
    FPorChave[chave] = doc;
    FPorNumero[numeroChave(cnpj, modelo, serie, numero)] = chave;
    registrar(denegacao(p.cStat) ? TMudanca::Denegada : TMudanca::Autorizada, chave, p.cStat, p.nProt);
    return p;
}

QByteArray TAutoridadeSimulada::autorizar(const QString& enviNFe, bool sincrono, const TContexto& contexto)
{
    // An expired transmitter certificate refuses the whole batch before any note is read.
    if (contexto.transmissorExpirado)
        return utf8(RA::RetEnviNFe(Recusa(TRegra::TransmissorExpirado).cStat, {},
                                   Recusa(TRegra::TransmissorExpirado).xMotivo));

    // Notes and their sent keys and digests are read separately and paired by position. Items
    // beyond the shorter list get no protocol.
    const QStringList notas = elementos(enviNFe, QStringLiteral("NFe"));
    const QList<RA::TDocumentoEnviado> enviados = RA::DocumentosDoLote(enviNFe);
    QList<std::optional<TRegra>> recusas;
    for (const QString& nota : notas)
        recusas.append(conferirNota(nota, contexto));

    std::lock_guard<std::mutex> g(FTrava);
    QStringList protocolos;
    QList<RA::TProtocoloResposta> respostas;
    for (qsizetype i = 0; i < enviados.size() && i < notas.size(); ++i) {
        TProtocolo p;
        if (const std::optional<TRegra> recusa = recusas.at(i)) {
            p.cStat = Recusa(*recusa).cStat;
            p.xMotivo = Recusa(*recusa).xMotivo;
            p.digVal = enviados.at(i).digestValue;
        } else {
            p = protocolar(notas.at(i), enviados.at(i).chave, enviados.at(i).digestValue);
        }
        RA::TProtocoloResposta r;
        r.cStat = p.cStat;
        r.xMotivo = p.xMotivo;
        r.nProt = p.nProt;
        r.digVal = p.digVal;
        respostas.append(r);
        protocolos.append(RA::ProtNFe(enviados.at(i), r, static_cast<int>(i) + 1));
    }
    // A synchronous answer carries only the first note's protocol, or a default one for an empty
    // batch. No receipt is stored and the receipt counter does not advance, though the notes are
    // still recorded.
    if (sincrono)
        return utf8(RA::RetEnviNFeSincrono(enviNFe, 104, respostas.isEmpty() ? RA::TProtocoloResposta() : respostas.first()));
    // "35" and a 13-digit counter: the first receipt is "35" followed by "0000000000001". The
    // receipt is never removed, so it can be consulted any number of times.
    const QString nRec = QStringLiteral("35%1").arg(++FRecibo, 13, 10, QChar(u'0'));
    FRecibos[nRec] = protocolos;
    return utf8(RA::RetEnviNFe(103, nRec));
}

QByteArray TAutoridadeSimulada::recibo(const QString& consReciNFe, const TContexto& contexto)
{
    const LeitorXmlAutoridade pedido(consReciNFe.toUtf8());
    const QString nRec = pedido.texto("/n:consReciNFe/n:nRec");
    // Checks environment, then the receipt. An unknown receipt gives 106; a known one gives 104
    // with the protocols stored by autorizar.
    if (pedido.texto("/n:consReciNFe/n:tpAmb").toInt() != contexto.tpAmb)
        return utf8(retConsReciNFe(nRec, Recusa(TRegra::Ambiente).cStat, Recusa(TRegra::Ambiente).xMotivo, {},
                                   contexto.tpAmb, contexto.recebidoEm));
    std::lock_guard<std::mutex> g(FTrava);
    const auto it = FRecibos.find(nRec);
    if (it == FRecibos.end())
        return utf8(retConsReciNFe(nRec, 106, QStringLiteral("Lote não localizado"), {}, contexto.tpAmb, contexto.recebidoEm));
    return utf8(retConsReciNFe(nRec, 104, QStringLiteral("Lote processado"), it->second, contexto.tpAmb, contexto.recebidoEm));
}

QByteArray TAutoridadeSimulada::situacao(const QString& consSitNFe, const TContexto& contexto)
{
    const LeitorXmlAutoridade pedido(consSitNFe.toUtf8());
    const QString chave = pedido.texto("/n:consSitNFe/n:chNFe");
    RA::TDocumentoEnviado enviado {chave, {}};
    const auto recusar = [&enviado](TRegra regra) {
        return utf8(RA::RetConsSitNFe(enviado, Recusa(regra).cStat, 0, {}, {}, Recusa(regra).xMotivo));
    };
    // Checks in order: environment, then the key's check digit, then the ledger.
    if (pedido.texto("/n:consSitNFe/n:tpAmb").toInt() != contexto.tpAmb)
        return recusar(TRegra::Ambiente);
    if (!digitoChaveValido(chave))
        return recusar(TRegra::ChaveDigitoPedido);
    std::lock_guard<std::mutex> g(FTrava);
    const auto it = FPorChave.find(chave);
    if (it == FPorChave.end())
        return recusar(TRegra::Desconhecida);
    const TDocumento& doc = it->second;
    enviado.digestValue = doc.digVal;
    // A cancelled document (101) reports its original authorisation as the protocol status, 100,
    // along with its registered events.
    const bool cancelada = doc.cStat == 101;
    const int protCStat = cancelada ? 100 : doc.cStat;
    return utf8(RA::RetConsSitNFe(enviado, doc.cStat, protCStat, doc.nProt, doc.eventos,
                                  cancelada ? QStringLiteral("Cancelamento de NF-e homologado") : motivo(doc.cStat)));
}

QByteArray TAutoridadeSimulada::eventos(const QString& envEvento, const TContexto& contexto)
{
    const LeitorXmlAutoridade lote(envEvento.toUtf8());
    const QString idLote = lote.texto("/n:envEvento/n:idLote");
    // An expired certificate refuses the whole batch.
    if (contexto.transmissorExpirado)
        return utf8(retEnvEventoRecusado(idLote, contexto.tpAmb, TRegra::TransmissorExpirado));

    // Each event of the batch: its rule broken before the ledger, if any.
    const QStringList pedidos = elementos(envEvento, QStringLiteral("evento"));
    QList<std::optional<TRegra>> recusas;
    // First pass, without the lock: authorship from the signature, then environment, then the
    // key's check digit. Each event keeps only the first rule it breaks. The author is the CNPJ or
    // CPF, whichever the event carries.
    for (const QString& evento : pedidos) {
        const QString texto = isolado(evento, QStringLiteral("evento"));
        const LeitorXmlAutoridade e(texto.toUtf8());
        const QString autor = e.texto("/n:evento/n:infEvento/n:CNPJ") + e.texto("/n:evento/n:infEvento/n:CPF");
        std::optional<TRegra> recusa = conferirAutoria(assinatura(texto, QStringLiteral("infEvento")), autor, contexto);
        if (!recusa && e.texto("/n:evento/n:infEvento/n:tpAmb").toInt() != contexto.tpAmb)
            recusa = TRegra::Ambiente;
        if (!recusa && !digitoChaveValido(e.texto("/n:evento/n:infEvento/n:chNFe")))
            recusa = TRegra::ChaveDigitoPedido;
        recusas.append(recusa);
    }

    std::lock_guard<std::mutex> g(FTrava);
    QList<RP::TRespostaEvento> respostas;
    QList<int> registrados; // positions of events registered, for their procEventoNFe
    // Second pass, under the lock, against the ledger as it stood before the batch, since events
    // are only registered afterwards. Two events of one batch with the same type and sequence are
    // therefore not seen as repeats of each other.
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        const LeitorXmlAutoridade e(isolado(pedidos.at(i), QStringLiteral("evento")).toUtf8());
        const QString chave = e.texto("/n:evento/n:infEvento/n:chNFe");
        const QString tipo = e.texto("/n:evento/n:infEvento/n:tpEvento");
        const int sequencia = e.texto("/n:evento/n:infEvento/n:nSeqEvento").toInt();
        const QString autor = e.texto("/n:evento/n:infEvento/n:CNPJ") + e.texto("/n:evento/n:infEvento/n:CPF");
        const bool cancelamento = tipo == u"110111";
        std::optional<TRegra> recusa = recusas.at(i);
        const auto it = FPorChave.find(chave);
        if (!recusa && it == FPorChave.end())
            recusa = TRegra::EventoChaveInexistente;
        RP::TRespostaEvento r;
        if (!recusa) {
            const TDocumento& doc = it->second;
            bool repetido = false;
            for (const QString& proc : doc.eventos) {
                const LeitorXmlAutoridade registrado(proc.toUtf8());
                repetido = repetido
                           || (registrado.texto("//n:evento/n:infEvento/n:tpEvento") == tipo
                               && registrado.texto("//n:evento/n:infEvento/n:nSeqEvento").toInt() == sequencia);
            }
            // In order: the author must be the issuer, the document must not be denied, and only a
            // cancellation may target a cancelled document. A repeated type and sequence, or a
            // second cancellation, is a duplicate. A cancellation must quote the authorisation
            // protocol.
            if (autor != doc.cnpj)
                recusa = TRegra::EventoAutor;
            else if (denegacao(doc.cStat) || (doc.cStat == 101 && !cancelamento))
                recusa = TRegra::EventoSemAutorizada;
            else if (repetido || (cancelamento && doc.cStat == 101))
                recusa = TRegra::EventoDuplicado;
            else if (cancelamento && e.texto("/n:evento/n:infEvento/n:detEvento/n:nProt") != doc.nProt)
                recusa = TRegra::CancelamentoProtocolo;
            else if (cancelamento && doc.autorizadaEm.secsTo(contexto.recebidoEm) > FPrazoCancelamento) {
                // A late cancellation of model 65 is refused. Other models are accepted with 155,
                // leaving recusa empty, so they still get a protocol and are registered.
                if (doc.modelo == 65)
                    recusa = TRegra::CancelamentoPrazo;
                else {
                    r.cStat = 155;
                    r.xMotivo = QStringLiteral("Cancelamento homologado fora de prazo");
                }
            }
        }
        // Each accepted event, including a late one answered with 155, gets a protocol and is
        // registered afterwards.
        if (recusa) {
            r.cStat = Recusa(*recusa).cStat;
            r.xMotivo = Recusa(*recusa).xMotivo;
        } else {
            r.nProt = novoProtocolo();
            registrados.append(static_cast<int>(i));
        }
        respostas.append(r);
    }
    // 128 is the batch's code. The retEvento elements are split out and matched to the events by
    // position.
    const QString resposta = RP::RetEnvEvento(envEvento, 128, respostas);
    const QStringList retornos = elementos(resposta, QStringLiteral("retEvento"));
    for (const int i : registrados) {
        const QString& evento = pedidos.at(i);
        const LeitorXmlAutoridade e(isolado(evento, QStringLiteral("evento")).toUtf8());
        // The key is held, since only events that found their document are registered.
        TDocumento& doc = FPorChave[e.texto("/n:evento/n:infEvento/n:chNFe")];
        const QString tipo = e.texto("/n:evento/n:infEvento/n:tpEvento");
        // The stored proc wraps the event as sent, with its retEvento, and goes into what situacao
        // returns.
        doc.eventos.append(QStringLiteral("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">")
                           + evento + (i < retornos.size() ? retornos.at(i) : QString())
                           + QStringLiteral("</procEventoNFe>"));
        const bool cancelamento = tipo == u"110111";
        // Cancellation marks the document 101, which later events and situacao read.
        if (cancelamento)
            doc.cStat = 101;
        registrar(cancelamento ? TMudanca::Cancelada : TMudanca::Evento, doc.chave, respostas.at(i).cStat,
                  respostas.at(i).nProt, tipo + u'/' + e.texto("/n:evento/n:infEvento/n:nSeqEvento"));
    }
    return utf8(resposta);
}

QByteArray TAutoridadeSimulada::inutilizar(const QString& inutNFe, const TContexto& contexto)
{
    const LeitorXmlAutoridade pedido(inutNFe.toUtf8());
    TInutilizacao faixa;
    // The holder is the CNPJ or CPF, whichever the request carries. Checks run in order: expired
    // certificate, authorship from the infInut signature, environment.
    faixa.cnpj = pedido.texto("/n:inutNFe/n:infInut/n:CNPJ") + pedido.texto("/n:inutNFe/n:infInut/n:CPF");
    faixa.modelo = pedido.texto("/n:inutNFe/n:infInut/n:mod").toInt();
    faixa.serie = pedido.texto("/n:inutNFe/n:infInut/n:serie").toInt();
    faixa.inicio = pedido.texto("/n:inutNFe/n:infInut/n:nNFIni").toInt();
    faixa.fim = pedido.texto("/n:inutNFe/n:infInut/n:nNFFin").toInt();
    const auto recusar = [&inutNFe](TRegra regra) {
        return utf8(RP::RetInutNFe(inutNFe, Recusa(regra).cStat, Recusa(regra).xMotivo));
    };
    if (contexto.transmissorExpirado)
        return recusar(TRegra::TransmissorExpirado);
    if (const std::optional<TRegra> recusa =
            conferirAutoria(assinatura(inutNFe, QStringLiteral("infInut")), faixa.cnpj, contexto))
        return recusar(*recusa);
    if (pedido.texto("/n:inutNFe/n:infInut/n:tpAmb").toInt() != contexto.tpAmb)
        return recusar(TRegra::Ambiente);

    std::lock_guard<std::mutex> g(FTrava);
    // Any number of the range already in the ledger refuses it. The scan stops after 100000
    // numbers from the start. A start above the end checks nothing.
    for (int n = faixa.inicio; n <= faixa.fim && n - faixa.inicio < 100000; ++n) {
        if (FPorNumero.count(numeroChave(faixa.cnpj, faixa.modelo, faixa.serie, n)) != 0)
            return recusar(TRegra::FaixaUsada);
    }
    for (const TInutilizacao& f : FInutilizadas) {
        // Ranges of the same issuer, model and series that share any number overlap.
        if (f.cnpj == faixa.cnpj && f.modelo == faixa.modelo && f.serie == faixa.serie && f.inicio <= faixa.fim
            && faixa.inicio <= f.fim) {
            // The same range: its voiding stands, answered with the protocol it was given.
            if (f.inicio == faixa.inicio && f.fim == faixa.fim)
                return utf8(RP::RetInutNFe(inutNFe, Recusa(TRegra::FaixaInutilizada).cStat,
                                           Recusa(TRegra::FaixaInutilizada).xMotivo, f.nProt));
            // An overlap that is not the same range is refused.
            return recusar(TRegra::NumeroDeFaixaInutilizada);
        }
    }
    const QString nProt = novoProtocolo();
    faixa.nProt = nProt;
    FInutilizadas.append(faixa);
    // The change is recorded under the issuer instead of a key, with details
    // "model/series/start-end", for example "55/1/10-20".
    registrar(TMudanca::Inutilizada, faixa.cnpj, 102, nProt,
              QStringLiteral("%1/%2/%3-%4").arg(faixa.modelo).arg(faixa.serie).arg(faixa.inicio).arg(faixa.fim));
    return utf8(RP::RetInutNFe(inutNFe, 102, QStringLiteral("Inutilização de número homologado"), nProt));
}
