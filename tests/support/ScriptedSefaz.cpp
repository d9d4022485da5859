/*
 * Answers the HTTP requests that FakeSefazServer passes to it, as a scripted tax authority. Each
 * request is parsed into a Pedido: section, service and version from the path, SOAP action from
 * Content-Type, and the message, gunzipped when it came as nfeDadosMsgZip. The request is
 * recorded, then answered by the oldest Resposta queued for its service, else by the responder
 * function, else with a 500 and a test failure. Document answers are wrapped in a SOAP 1.2
 * envelope in the request's WSDL namespace. The queues, the request lists and the responder are
 * guarded by one mutex.
 */
#include "tests/support/ScriptedSefaz.h"

#include <optional>

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/support/TestPki.h"

namespace {

const QByteArray SOAP_12 = "application/soap+xml; charset=utf-8";

// The content of the first element of that local name (any prefix), byte for byte; nothing when
// the element is not there. Latin-1 keeps one character per byte, so positions are byte offsets.
std::optional<QByteArray> conteudoElemento(const QByteArray& bytes, const QString& nome)
{
    const QString texto = QString::fromLatin1(bytes);
    // Group 1 captures any prefix. The name must be followed by whitespace or >, so searching for
    // nfeDadosMsg never matches nfeDadosMsgZip.
    const QRegularExpression abre(QStringLiteral("<([A-Za-z_][\\w.\\-]*:)?") + nome + QStringLiteral("(\\s[^>]*)?>"));
    const QRegularExpressionMatch m = abre.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    // The closing tag must carry the same prefix, and the first one after the opening tag ends the
    // content.
    const QString fecha = QStringLiteral("</") + m.captured(1) + nome + u'>';
    const qsizetype fim = texto.indexOf(fecha, m.capturedEnd());
    if (fim < 0)
        return std::nullopt;
    return bytes.mid(m.capturedEnd(), fim - m.capturedEnd());
}

// gunzip with zlib itself (the engine's own gzip helper is what the tests check).
QByteArray descompactar(const QByteArray& gz)
{
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer.
    z_stream z {};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.constData()));
    z.avail_in = static_cast<uInt>(gz.size());
    QByteArray saida;
    char buf[16384];
    int r = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        // Any zlib error stops the loop. Input that ends before the gzip trailer also returns
        // empty, because only Z_STREAM_END keeps the output.
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        saida.append(buf, static_cast<qsizetype>(sizeof buf - z.avail_out));
    } while (r != Z_STREAM_END);
    inflateEnd(&z);
    return r == Z_STREAM_END ? saida : QByteArray();
}

QByteArray acaoDoTipo(const QByteArray& contentType)
{
    // Matches the action parameter quoted or bare, case-insensitively: `...; action="a/b/op"`
    // gives group 1, while `...; action=op` gives group 2.
    static const QRegularExpression acao(QStringLiteral("(?:^|;)\\s*action\\s*=\\s*(?:\"([^\"]*)\"|([^;\\s]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = acao.match(QString::fromLatin1(contentType));
    if (!m.hasMatch())
        return {};
    return (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2)).toLatin1();
}

// The WSDL namespace of the request: its body element's xmlns, else its action without the
// operation.
QString namespaceWsdl(const ScriptedSefaz::Pedido& p)
{
    // Needs the body element to carry an xmlns attribute written with double quotes; otherwise the
    // action is used.
    static const QRegularExpression corpo(QStringLiteral("<([A-Za-z_][\\w.\\-]*:)?nfeDadosMsg(?:Zip)?\\s[^>]*xmlns=\"([^\"]*)\""));
    const QRegularExpressionMatch m = corpo.match(QString::fromUtf8(p.envelope));
    if (m.hasMatch())
        return m.captured(2);
    const QString acao = QString::fromLatin1(p.acao);
    // The action minus its last path segment: "a/b/op" gives "a/b".
    return acao.left(acao.lastIndexOf(u'/'));
}

} // namespace

ScriptedSefaz::Resposta ScriptedSefaz::Resposta::documento(const QByteArray& xml, const QByteArray& envoltorio)
{
    Resposta r;
    r.xml = xml;
    r.envoltorio = envoltorio;
    return r;
}

ScriptedSefaz::Resposta ScriptedSefaz::Resposta::gerada(std::function<QByteArray(const Pedido&)> gerar,
                                                        const QByteArray& envoltorio)
{
    Resposta r;
    r.gerar = std::move(gerar);
    r.envoltorio = envoltorio;
    return r;
}

// transporte marks a raw HTTP reply: atender returns it as it is, with no SOAP envelope and with
// the status given.
ScriptedSefaz::Resposta ScriptedSefaz::Resposta::http(int status, const QByteArray& corpo)
{
    Resposta r;
    r.transporte = true;
    r.reply.status = status;
    r.reply.body = corpo;
    return r;
}

ScriptedSefaz::Resposta ScriptedSefaz::Resposta::falhaSoap(const QString& motivo)
{
    return http(500, corpoFalhaSoap(motivo));
}

ScriptedSefaz::Resposta ScriptedSefaz::Resposta::corpoVazio()
{
    return http(200, {});
}

// Adds the delay to any Resposta, document or transport alike; atender keeps it in the reply it
// sends.
ScriptedSefaz::Resposta ScriptedSefaz::Resposta::atrasada(int ms, Resposta depois)
{
    depois.reply.delayMs = ms;
    return depois;
}

ScriptedSefaz::Resposta ScriptedSefaz::Resposta::conexaoDerrubada()
{
    Resposta r = http(200, {});
    r.reply.drop = true;
    return r;
}

QByteArray ScriptedSefaz::corpoFalhaSoap(const QString& motivo)
{
    QString texto = motivo;
    // Escapes only & and <, & first, before the reason goes into soap:Text.
    texto.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
           "<soap:Text xml:lang=\"pt-BR\">"
           + texto.toUtf8() + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

QByteArray ScriptedSefaz::envelopar(const QByteArray& documento, const QByteArray& envoltorio,
                                    const QString& namespaceWsdl)
{
    // The document is inserted raw inside the wrapper element, so it must already be well-formed
    // XML without an XML declaration of its own.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><"
           + envoltorio + " xmlns=\"" + namespaceWsdl.toUtf8() + "\">" + documento + "</" + envoltorio
           + "></soap:Body></soap:Envelope>";
}

ScriptedSefaz::ScriptedSefaz(TestPki& pki) : FServidor(pki)
{
    FServidor.setHandler([this](const FakeSefazServer::Request& r) { return atender(r); });
}

ScriptedSefaz::ScriptedSefaz() : ScriptedSefaz(TestPki::instance())
{
}

// The function is asked only when the service's queue is empty; returning nullopt counts as no
// answer.
void ScriptedSefaz::responder(std::function<std::optional<Resposta>(const Pedido&)> funcao)
{
    std::lock_guard<std::mutex> g(FTrava);
    FResponder = std::move(funcao);
}

ScriptedSefaz::~ScriptedSefaz()
{
    // Stops the server before the queues and lists that atender reads are destroyed.
    FServidor.stop();
}

void ScriptedSefaz::enfileirar(const QString& servico, const Resposta& resposta)
{
    std::lock_guard<std::mutex> g(FTrava);
    // Each service has its own queue, used first in, first out; answers queued for a service never
    // serve another.
    FFilas[servico].append(resposta);
}

QList<ScriptedSefaz::Pedido> ScriptedSefaz::pedidos() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FPedidos;
}

QList<ScriptedSefaz::Pedido> ScriptedSefaz::pedidos(const QString& servico) const
{
    QList<Pedido> deste;
    // pedidos() takes the lock itself, so the filtering runs on its copy, outside the lock.
    for (const Pedido& p : pedidos())
        if (p.servico == servico)
            deste.append(p);
    return deste;
}

int ScriptedSefaz::contagem(const QString& servico) const
{
    return static_cast<int>(pedidos(servico).size());
}

QList<ScriptedSefaz::Pedido> ScriptedSefaz::naoRoteirizados() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FNaoRoteirizados;
}

ScriptedSefaz::Pedido ScriptedSefaz::registrar(const FakeSefazServer::Request& http)
{
    Pedido p;
    p.http = http;
    p.caminho = http.path;
    // A path "/ws/NfeAutorizacao_4.00" gives section "ws", service "NfeAutorizacao" and version
    // "4.00"; a key without an "_n.n" suffix is the whole service, with no version.
    const QStringList partes = QString::fromUtf8(http.path).split(u'/', Qt::SkipEmptyParts);
    p.secao = partes.value(0);
    const QString chave = partes.value(1);
    static const QRegularExpression versionada(QStringLiteral("^(.*)_(\\d+\\.\\d+)$"));
    const QRegularExpressionMatch m = versionada.match(chave);
    p.servico = m.hasMatch() ? m.captured(1) : chave;
    p.versao = m.hasMatch() ? m.captured(2) : QString();
    p.acao = acaoDoTipo(http.header("Content-Type"));
    p.envelope = http.body;
    p.cnpj = http.clientDocument;
    // The zipped form is tried first. When decompression fails, mensagem is left empty but zipada
    // is still set; a body with neither element leaves mensagem empty.
    if (const std::optional<QByteArray> zip = conteudoElemento(http.body, QStringLiteral("nfeDadosMsgZip"))) {
        p.mensagem = descompactar(QByteArray::fromBase64(zip->trimmed()));
        p.zipada = true;
    } else if (const std::optional<QByteArray> msg = conteudoElemento(http.body, QStringLiteral("nfeDadosMsg"))) {
        p.mensagem = *msg;
    }
    return p;
}

FakeSefazServer::Reply ScriptedSefaz::atender(const FakeSefazServer::Request& http)
{
    const Pedido p = registrar(http);
    std::optional<Resposta> resposta;
    // The responder is copied under the lock and called after it is released, so it may call
    // enfileirar or pedidos without deadlocking on the non-recursive mutex.
    std::function<std::optional<Resposta>(const Pedido&)> responder;
    {
        std::lock_guard<std::mutex> g(FTrava);
        FPedidos.append(p);
        QList<Resposta>& fila = FFilas[p.servico];
        if (!fila.isEmpty())
            resposta = fila.takeFirst();
        else
            responder = FResponder;
    }
    if (!resposta && responder)
        resposta = responder(p);
    // An unanswered request is also kept in FNaoRoteirizados, so a test can list what it forgot to
    // script.
    if (!resposta) {
        std::lock_guard<std::mutex> g(FTrava);
        FNaoRoteirizados.append(p);
    }
    if (!resposta) {
        ADD_FAILURE() << "ScriptedSefaz: nenhuma resposta roteirizada para o serviço \"" << p.servico.toStdString()
                      << "\" (" << http.path.toStdString() << ")";
        return Resposta::http(500, "sem resposta roteirizada para " + p.servico.toUtf8()).reply;
    }
    if (resposta->transporte)
        return resposta->reply;
    const QByteArray documento = resposta->gerar ? resposta->gerar(p) : resposta->xml;
    // Starts from the Resposta's reply so that the delay and drop flags are kept, then forces
    // status 200, the SOAP 1.2 content type and the enveloped document, built by gerar when set
    // and otherwise from xml.
    FakeSefazServer::Reply reply = resposta->reply;
    reply.status = 200;
    reply.contentType = SOAP_12;
    reply.body = envelopar(documento, resposta->envoltorio, namespaceWsdl(p));
    return reply;
}
