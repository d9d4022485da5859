#include "platform/net/TClienteHttps.h"

#include <functional>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include "platform/crypto/TCertificadoA1.h"
#include "tests/support/FakeSefazServer.h"
#include "tests/support/LocalListener.h"
#include "tests/support/TestPki.h"

namespace {

using Reply = FakeSefazServer::Reply;

class ClienteHttps : public ::testing::Test
{
protected:
    ClienteHttps()
        : FCertificado(TCertificadoA1::carregarArquivo(TestPki::instance().pfx(TestPki::Titular::ECnpj),
                                                       TestPki::SENHA)),
          FServidor(TestPki::instance())
    {
        FOpcoes.certificado = &FCertificado;
        FOpcoes.arquivoCa = TestPki::instance().caPem();
        FOpcoes.tempoLimiteMs = 5000;
    }

    TClienteHttps::Resposta post(const QByteArray& corpo = "<x/>")
    {
        return TClienteHttps::post(FServidor.url(QStringLiteral("/ws")), corpo,
                                   {{"Content-Type", "application/soap+xml; charset=utf-8"}, {"Expect", ""}}, FOpcoes);
    }

    TCertificadoA1 FCertificado;
    FakeSefazServer FServidor;
    TClienteHttps::Opcoes FOpcoes;
};

TEST_F(ClienteHttps, EntregaOCorpoExatoEDevolveStatusECorpo)
{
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
    EXPECT_EQ(req.clientDocument, QString::fromLatin1(TestPki::CNPJ));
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
    EXPECT_EQ(FServidor.requests()[2].tlsVersion, QStringLiteral("TLSv1.3"));
}

struct CasoFalhaTls
{
    const char* nome;
    std::function<void(FakeSefazServer&, TClienteHttps::Opcoes&)> preparar;
};

void PrintTo(const CasoFalhaTls& c, std::ostream* os)
{
    *os << c.nome;
}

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
    FServidor.enqueue("/ws", Reply {.body = "<ret>ok</ret>"});
    GetParam().preparar(FServidor, FOpcoes);
    const TClienteHttps::Resposta r = post();
    EXPECT_NE(r.codigoCurl, 0);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_FALSE(r.tempoEsgotado);
    EXPECT_TRUE(r.corpo.isEmpty());
    EXPECT_TRUE(FServidor.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, FalhaTls, ::testing::ValuesIn(falhasTls),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ClienteHttps, TempoEsgotadoPortaFechadaEConexaoCortada)
{
    FServidor.enqueue("/ws", Reply {.body = "tarde", .delayMs = FakeSefazServer::maxDelayMs});
    FOpcoes.tempoLimiteMs = 300;
    TClienteHttps::Resposta r = post();
    EXPECT_EQ(r.codigoCurl, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(r.tempoEsgotado);

    FOpcoes.tempoLimiteMs = 5000;
    FServidor.enqueue("/ws", Reply {.drop = true});
    r = post();
    EXPECT_NE(r.codigoCurl, 0);
    EXPECT_FALSE(r.tempoEsgotado);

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

    FServidor.enqueue("/ws", Reply {.status = 200, .contentType = {}, .body = {}});
    r = post();
    EXPECT_EQ(r.codigoCurl, 0);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.corpo.isEmpty());

    FServidor.setHandler([this](const FakeSefazServer::Request&) {
        return Reply {.status = 302, .body = FServidor.url(QStringLiteral("/outro")).toUtf8()};
    });
    r = post();
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(FServidor.requests().size(), 3);
}

} // namespace
