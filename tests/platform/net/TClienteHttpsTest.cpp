/*
 * Exercises TClienteHttps POST and GET against FakeSefazServer, a local TLS server built on the
 * test PKI. The fixture loads a client certificate and a CA file into TClienteHttps::Opcoes. Each
 * test changes those options or the server, then calls post or get, and checks both the Resposta
 * and the requests the server logged. Replies are queued per path with enqueue before the call.
 * The failure cases are parameter tables whose preparar lambda alters the server and the options
 * in place. An empty request log shows that the exchange never got past the handshake.
 */
#include "platform/net/TClienteHttps.h"

#include <functional>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include "platform/crypto/TCertificadoA1.h"
#include "tests/support/FakeSefazServer.h"
#include "tests/support/LocalListener.h"
#include "tests/support/ProxyAmbienteFechado.h"
#include "tests/support/TestPki.h"

namespace {

using Reply = FakeSefazServer::Reply;

class ClienteHttps : public ::testing::Test
{
protected:
    // The client certificate is the CNPJ holder's PFX from TestPki, opened with its password. The
    // server is built on the same PKI, and req.clientDocument later reads the CNPJ from this
    // certificate.
    ClienteHttps()
        : FCertificado(TCertificadoA1::carregarArquivo(TestPki::instance().pfx(TestPki::Titular::ECnpj),
                                                       TestPki::SENHA)),
          FServidor(TestPki::instance())
    {
        // FOpcoes holds a raw pointer to FCertificado, so the certificate must outlive every call
        // made with these options. Both are fixture members, so it does.
        FOpcoes.certificado = &FCertificado;
        FOpcoes.arquivoCa = TestPki::instance().caPem();
        // Five seconds is the limit for the ordinary cases. The timeout tests lower it to 300 ms.
        FOpcoes.tempoLimiteMs = 5000;
    }

    TClienteHttps::Resposta post(const QByteArray& corpo = "<x/>")
    {
        // The empty Expect value is checked in the first test to mean that no Expect header
        // reaches the server.
        return TClienteHttps::post(FServidor.url(QStringLiteral("/ws")), corpo,
                                   {{"Content-Type", "application/soap+xml; charset=utf-8"}, {"Expect", ""}}, FOpcoes);
    }

    TCertificadoA1 FCertificado;
    FakeSefazServer FServidor;
    TClienteHttps::Opcoes FOpcoes;
};

TEST_F(ClienteHttps, EntregaOCorpoExatoEDevolveStatusECorpo)
{
    // Repeated 300 times, the body is roughly 18 KB with multibyte UTF-8 and a CRLF inside. Exact
    // byte equality on the server therefore shows that nothing was re-encoded or had its line
    // endings changed.
    const QByteArray corpo = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><env>ação \r\n fim</env>").repeated(300);
    FServidor.enqueue("/ws", Reply {.status = 200, .body = "<ret>ok</ret>"});
    const TClienteHttps::Resposta r = post(corpo);
    ASSERT_EQ(r.codigoCurl, 0) << r.erro.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.corpo, "<ret>ok</ret>");
    ASSERT_EQ(FServidor.requests().size(), 1);
    const FakeSefazServer::Request req = FServidor.requests().first();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.body, corpo);
    EXPECT_EQ(req.header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_FALSE(req.hasHeader("Expect"));
    // clientDocument is the CNPJ the server read from the certificate the client presented during
    // the handshake.
    EXPECT_EQ(req.clientDocument, QString::fromLatin1(TestPki::CNPJ));
    // With the default version, either TLS 1.2 or TLS 1.3 may be negotiated.
    EXPECT_TRUE(req.tlsVersion == QStringLiteral("TLSv1.2") || req.tlsVersion == QStringLiteral("TLSv1.3"));
}

TEST_F(ClienteHttps, VersoesDeTls)
{
    FOpcoes.versao = TClienteHttps::VersaoTls::SoTls12;
    ASSERT_EQ(post().codigoCurl, 0);
    FOpcoes.versao = TClienteHttps::VersaoTls::SoTls13;
    ASSERT_EQ(post().codigoCurl, 0);
    FOpcoes.versao = TClienteHttps::VersaoTls::Tls12OuMais;
    ASSERT_EQ(post().codigoCurl, 0);
    ASSERT_EQ(FServidor.requests().size(), 3);
    EXPECT_EQ(FServidor.requests()[0].tlsVersion, QStringLiteral("TLSv1.2"));
    EXPECT_EQ(FServidor.requests()[1].tlsVersion, QStringLiteral("TLSv1.3"));
    // Tls12OuMais offers 1.2 and above, and against this server the handshake settles on 1.3.
    EXPECT_EQ(FServidor.requests()[2].tlsVersion, QStringLiteral("TLSv1.3"));
}

// The additional CA file is trusted besides the first and the system store: either one that holds
// the server's CA is enough, whichever holds another; with neither the chain is refused.
TEST_F(ClienteHttps, OArquivoCaAdicionalSomaAoPrimeiro)
{
    const QString nossa = TestPki::instance().caPem();
    const QString outra = TestPki::instance().caNaoConfiavelPem();
    const struct
    {
        QString primeiro;
        QString adicional;
        bool conecta;
    } casos[] = {
        {nossa, outra, true}, {outra, nossa, true}, {QString(), nossa, true}, {nossa, QString(), true},
        {outra, outra, false}, {QString(), outra, false},
    };
    // The cases run in order against one server. Both CA fields are rewritten on each pass, so no
    // case inherits the previous one's files.
    for (const auto& caso : casos) {
        SCOPED_TRACE(("primeiro " + caso.primeiro + ", adicional " + caso.adicional).toStdString());
        FServidor.enqueue("/ws", Reply {.status = 200, .body = "<ret>ok</ret>"});
        FOpcoes.arquivoCa = caso.primeiro;
        FOpcoes.arquivoCaAdicional = caso.adicional;
        const TClienteHttps::Resposta r = post();
        EXPECT_EQ(r.codigoCurl == 0, caso.conecta) << r.erro.toStdString();
    }
}

// A named setup that breaks one side of the handshake. The PrintTo below lets gtest show the name
// instead of dumping the std::function.
struct CasoFalhaTls
{
    const char* nome;
    std::function<void(FakeSefazServer&, TClienteHttps::Opcoes&)> preparar;
};

// gtest finds PrintTo in this namespace by argument lookup and uses it when printing a parameter
// value.
void PrintTo(const CasoFalhaTls& c, std::ostream* os)
{
    *os << c.nome;
}

// Each entry changes one thing relative to the fixture. The last entry changes two: a server
// limited to TLS 1.1 and a client pinned to 1.2.
const CasoFalhaTls falhasTls[] = {
    {"SemCertificadoDoCliente", [](FakeSefazServer&, TClienteHttps::Opcoes& o) { o.certificado = nullptr; }},
    {"CaNaoConfiavel", [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.setUntrustedCa(true); }},
    {"ArquivoCaDeOutraAc",
     [](FakeSefazServer&, TClienteHttps::Opcoes& o) { o.arquivoCa = TestPki::instance().caNaoConfiavelPem(); }},
    {"SemArquivoCa", [](FakeSefazServer&, TClienteHttps::Opcoes& o) { o.arquivoCa.clear(); }},
    {"OutroNomeDeHost", [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.setWrongHostName(true); }},
    {"ServidorSoTls11", [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.setTls11Only(true); }},
    {"ServidorSoTls11ComSoTls12",
     [](FakeSefazServer& s, TClienteHttps::Opcoes& o) {
         s.setTls11Only(true);
         o.versao = TClienteHttps::VersaoTls::SoTls12;
     }},
};

class FalhaTls : public ClienteHttps, public ::testing::WithParamInterface<CasoFalhaTls>
{
};

TEST_P(FalhaTls, NaoCompletaATroca)
{
    // A reply is queued so the failure cannot be blamed on an empty queue. The empty request log
    // afterwards shows that the handshake never completed.
    FServidor.enqueue("/ws", Reply {.body = "<ret>ok</ret>"});
    GetParam().preparar(FServidor, FOpcoes);
    const TClienteHttps::Resposta r = post();
    EXPECT_NE(r.codigoCurl, 0);
    EXPECT_FALSE(r.erro.isEmpty());
    // A refused handshake must be reported as an error, not as a timeout.
    EXPECT_FALSE(r.tempoEsgotado);
    EXPECT_TRUE(r.corpo.isEmpty());
    EXPECT_TRUE(FServidor.requests().isEmpty());
}

// The name lambda turns each case's nome into the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Casos, FalhaTls, ::testing::ValuesIn(falhasTls),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ClienteHttps, TempoEsgotadoPortaFechadaEConexaoCortada)
{
    // The slow answer sits on a path of its own: on a loaded machine the request may time out
    // before it reaches the server, and its reply must not be left for the next request.
    FServidor.enqueue("/lento", Reply {.body = "tarde", .delayMs = FakeSefazServer::maxDelayMs});
    // A 300 ms limit against a reply held back for maxDelayMs forces CURLE_OPERATION_TIMEDOUT, and
    // tempoEsgotado must be set along with it.
    FOpcoes.tempoLimiteMs = 300;
    TClienteHttps::Resposta r = TClienteHttps::post(FServidor.url(QStringLiteral("/lento")), "<x/>", {}, FOpcoes);
    EXPECT_EQ(r.codigoCurl, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(r.tempoEsgotado);

    FOpcoes.tempoLimiteMs = 60000;  // a guard only: the server cuts the connection at once
    // drop closes the connection without answering, which gives a nonzero code that is not a
    // timeout.
    FServidor.enqueue("/ws", Reply {.drop = true});
    r = post();
    EXPECT_NE(r.codigoCurl, 0);
    EXPECT_FALSE(r.tempoEsgotado);

    // closedPort is a local port with nothing listening, so the connection is refused and the code
    // is CURLE_COULDNT_CONNECT.
    r = TClienteHttps::post(QStringLiteral("https://127.0.0.1:%1/ws").arg(LocalListener::closedPort()), "<x/>", {}, FOpcoes);
    EXPECT_EQ(r.codigoCurl, CURLE_COULDNT_CONNECT);
}

TEST_F(ClienteHttps, StatusDeErroCorpoVazioESemRedirecionamento)
{
    FServidor.enqueue("/ws", Reply {.status = 500, .body = "<soap:Fault/>"});
    TClienteHttps::Resposta r = post();
    EXPECT_EQ(r.codigoCurl, 0);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.corpo, "<soap:Fault/>");

    // An empty contentType and an empty body still count as success: code 0, status 200 and an
    // empty corpo.
    FServidor.enqueue("/ws", Reply {.status = 200, .contentType = {}, .body = {}});
    r = post();
    EXPECT_EQ(r.codigoCurl, 0);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.corpo.isEmpty());

    // The handler answers every request with 302. The status coming back as 302, with three logged
    // requests in total (one per post), shows that the reply was returned rather than acted on.
    FServidor.setHandler([this](const FakeSefazServer::Request&) {
        return Reply {.status = 302, .body = FServidor.url(QStringLiteral("/outro")).toUtf8()};
    });
    r = post();
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(FServidor.requests().size(), 3);
}

// GET for the look-up services: no client certificate, JSON asked for, nothing sent.
class ClienteHttpsGet : public ClienteHttps
{
protected:
    // The look-up services need no client certificate, so the server stops asking for one and the
    // options carry none.
    ClienteHttpsGet()
    {
        FServidor.setRequireClientCertificate(false);
        FOpcoes.certificado = nullptr;
    }

    TClienteHttps::Resposta get(const QString& path = QStringLiteral("/ws/01310100/json/"))
    {
        return TClienteHttps::get(FServidor.url(path), FOpcoes);
    }
};

TEST_F(ClienteHttpsGet, PedeJsonSemCorpoEDevolveStatusECorpo)
{
    // The body contains raw multibyte UTF-8, which must come back unchanged.
    const QByteArray json = "{\"localidade\": \"S\xc3\xa3o Paulo\"}";
    FServidor.enqueue("/ws/01310100/json/", Reply {.contentType = "application/json; charset=utf-8", .body = json});
    const TClienteHttps::Resposta r = get();
    ASSERT_EQ(r.codigoCurl, 0) << r.erro.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.corpo, json);
    // falha(url) is empty for this success. In the failing cases it is the text that FalhaGet
    // checks.
    EXPECT_TRUE(r.falha(FServidor.url()).isEmpty());
    ASSERT_EQ(FServidor.requests().size(), 1);
    const FakeSefazServer::Request req = FServidor.requests().first();
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.path, "/ws/01310100/json/");
    EXPECT_EQ(req.header("Accept"), "application/json");
    EXPECT_TRUE(req.body.isEmpty());
    EXPECT_TRUE(req.clientDocument.isEmpty());
}

struct CasoFalhaGet
{
    const char* nome;
    std::function<void(FakeSefazServer&, TClienteHttps::Opcoes&)> preparar;
    // inicio is compared as a prefix, with the URL appended right after it.
    const char* inicio; // the failure text begins so, the URL following
};

void PrintTo(const CasoFalhaGet& c, std::ostream* os)
{
    *os << c.nome;
}

const char* const PATH_GET = "/ws/01310100/json/";

// Each case sets up one failure: an error status, an unfollowed redirect, a cut connection, an
// untrusted CA or a delay. It also gives the opening text that falha must begin with.
const CasoFalhaGet falhasGet[] = {
    {"Status500",
     [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.enqueue(PATH_GET, Reply {.status = 500, .body = "erro"}); },
     "Erro HTTP 500 em "},
    {"Status429",
     [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.enqueue(PATH_GET, Reply {.status = 429, .body = "{}"}); },
     "Erro HTTP 429 em "},
    {"RedirecionamentoNaoSeguido",
     [](FakeSefazServer& s, TClienteHttps::Opcoes&) {
         // The 302 carries a Location, and /outro has a reply queued, so only following the
         // redirect could turn this case into a success.
         s.enqueue(PATH_GET, Reply {.status = 302, .headers = {{"Location", s.url(QStringLiteral("/outro")).toUtf8()}}});
         s.enqueue("/outro", Reply {.body = "{}"});
     },
     "Erro HTTP 302 em "},
    {"ConexaoCortada", [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.enqueue(PATH_GET, Reply {.drop = true}); },
     "Falha de comunicação com "},
    {"CaNaoConfiavel", [](FakeSefazServer& s, TClienteHttps::Opcoes&) { s.setUntrustedCa(true); },
     "Falha de comunicação com "},
    {"TempoEsgotado",
     [](FakeSefazServer& s, TClienteHttps::Opcoes& o) {
         s.enqueue(PATH_GET, Reply {.body = "{}", .delayMs = FakeSefazServer::maxDelayMs});
         // 300 ms against a reply delayed by maxDelayMs produces the timeout text.
         o.tempoLimiteMs = 300;
     },
     "Tempo limite de conexão esgotado: "},
};

class FalhaGet : public ClienteHttpsGet, public ::testing::WithParamInterface<CasoFalhaGet>
{
};

TEST_P(FalhaGet, DescreveAFalhaComAUrl)
{
    GetParam().preparar(FServidor, FOpcoes);
    const QString url = FServidor.url(QString::fromLatin1(PATH_GET));
    const TClienteHttps::Resposta r = TClienteHttps::get(url, FOpcoes);
    EXPECT_TRUE(r.falha(url).startsWith(QString::fromUtf8(GetParam().inicio) + url)) << r.falha(url).toStdString();
    // A handshake failure logs no request and the other cases log one. Following the redirect
    // would log two.
    EXPECT_LE(FServidor.requests().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Casos, FalhaGet, ::testing::ValuesIn(falhasGet),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ClienteHttpsGet, IgnoraOProxyDoAmbiente)
{
    // ProxyAmbienteFechado puts a proxy into the environment for this scope. The GET still
    // reaching FServidor with its reply shows that the client does not route through that proxy.
    ProxyAmbienteFechado proxy;
    FServidor.enqueue(PATH_GET, Reply {.body = "{}"});
    const TClienteHttps::Resposta r = get();
    EXPECT_EQ(r.codigoCurl, 0) << r.erro.toStdString();
    EXPECT_EQ(r.corpo, "{}");
}

} // namespace
