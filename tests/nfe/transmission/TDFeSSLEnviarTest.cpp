/*
 * TDFeSSL::Enviar is exercised against a local fake SEFAZ HTTPS server built from the test PKI.
 * The Enviar fixture gives each test a server and a TDFeSSL holding the ECnpj client PFX, its
 * password and the PKI's CA file, plus a URL on the server's status-service path. The tests check
 * what the server received: the body, the headers, the client's document and the TLS version. They
 * also check how an HTTP 500 and an empty body are reported with and without validation, and which
 * TLS version each TSSLType reaches. Finally they cover a set of refused handshakes and the
 * time-out and closed-port errors with their InternalErrorCode values.
 */
#include "nfe/transmission/TDFeSSL.h"

#include <functional>

#include <gtest/gtest.h>

#include "nfe/transmission/EFisNFeException.h"
#include "tests/support/FakeSefazServer.h"
#include "tests/support/LocalListener.h"
#include "tests/support/TestPki.h"

namespace {

using Reply = FakeSefazServer::Reply;

// The request body every test sends; its bytes must arrive unchanged at the server.
const QString ENVELOPE = QStringLiteral(
    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
    "<xServ>STATUS</xServ></consStatServ></nfeDadosMsg></soap12:Body></soap12:Envelope>");
const QString ACAO = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");

class Enviar : public ::testing::Test
{
protected:
    // FServidor is declared before FSSL and FURL, so it is built before the body asks it for its
    // URL.
    Enviar() : FServidor(TestPki::instance())
    {
        FSSL.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
        FSSL.setSenha(TestPki::SENHA);
        FSSL.setArquivoCA(TestPki::instance().caPem());
        FURL = FServidor.url(QStringLiteral("/ws/NFeStatusServico4.asmx"));
    }

    // Passes an empty MIME type and authorisation, so Enviar builds the SOAP content type from
    // ACAO; validar decides whether an HTTP error status throws.
    QString enviar(bool validar = true) { return FSSL.Enviar(ENVELOPE, FURL, ACAO, {}, {}, validar); }

    FakeSefazServer FServidor;
    TDFeSSL FSSL;
    QString FURL;
};

TEST_F(Enviar, EntregaOEnvelopeComAcaoECertificado)
{
    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.body = "<retConsStatServ><cStat>107</cStat></retConsStatServ>"});
    EXPECT_EQ(enviar(), QStringLiteral("<retConsStatServ><cStat>107</cStat></retConsStatServ>"));
    EXPECT_EQ(FSSL.HTTPResultCode(), 200);
    EXPECT_EQ(FSSL.InternalErrorCode(), 0);
    ASSERT_EQ(FServidor.requests().size(), 1);
    const FakeSefazServer::Request r = FServidor.requests().first();
    EXPECT_EQ(r.body, ENVELOPE.toUtf8());
    // The action travels as a parameter of the SOAP 1.2 content type, never as a SOAPAction
    // header.
    EXPECT_EQ(r.header("Content-Type"), "application/soap+xml; charset=utf-8; action=\"" + ACAO.toUtf8() + "\"");
    EXPECT_FALSE(r.hasHeader("SOAPAction"));
    EXPECT_FALSE(r.hasHeader("Expect"));
    EXPECT_FALSE(r.hasHeader("Authorization"));
    // The server reads the client certificate's document, which must be the ECnpj titular's CNPJ;
    // this shows the PFX was used in the TLS handshake.
    EXPECT_EQ(r.clientDocument, QString::fromLatin1(TestPki::CNPJ));
    EXPECT_EQ(r.tlsVersion, QStringLiteral("TLSv1.2")); // LT_TLSv1_2, the default, means exactly 1.2

    // A MIME type of its own replaces the SOAP content type; the authorisation header goes as given.
    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.body = "ok"});
    EXPECT_EQ(FSSL.Enviar(QStringLiteral("{\"a\":1}"), FURL, {}, QStringLiteral("application/json"),
                          QStringLiteral("Bearer abc"), true),
              QStringLiteral("ok"));
    const FakeSefazServer::Request r2 = FServidor.requests().last();
    EXPECT_EQ(r2.header("Content-Type"), "application/json");
    EXPECT_EQ(r2.header("Authorization"), "Bearer abc");
}

TEST_F(Enviar, FalhaSoapStatusECorpoVazio)
{
    const QByteArray falha = "<soap:Fault><soap:Reason>Erro</soap:Reason></soap:Fault>";
    // With validation on, status 500 throws "Erro HTTP 500 em <url>" followed by "\r\n" and the
    // response body. With validation off, the body is returned. HTTPResultCode holds 500 either
    // way, and a 200 with an empty body returns an empty string without error.
    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.status = 500, .body = falha});
    try {
        (void)enviar();
        FAIL();
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro HTTP 500 em ") + FURL + QStringLiteral("\r\n") + QString::fromUtf8(falha));
    }
    EXPECT_EQ(FSSL.HTTPResultCode(), 500);

    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.status = 500, .body = falha});
    EXPECT_EQ(enviar(false), QString::fromUtf8(falha));
    EXPECT_EQ(FSSL.HTTPResultCode(), 500);

    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.status = 200, .body = {}});
    EXPECT_EQ(enviar(), QString());
    EXPECT_EQ(FSSL.HTTPResultCode(), 200);
}

TEST_F(Enviar, VersoesDeTls)
{
    // One handler answers every request; against this server LT_TLSv1_3, LT_all and even LT_TLSv1
    // all end on TLS 1.3, as the three recorded requests show.
    FServidor.setHandler([](const FakeSefazServer::Request&) { return Reply {.body = "ok"}; });
    FSSL.setSSLType(TSSLType::LT_TLSv1_3);
    EXPECT_EQ(enviar(), QStringLiteral("ok"));
    FSSL.setSSLType(TSSLType::LT_all);
    EXPECT_EQ(enviar(), QStringLiteral("ok"));
    FSSL.setSSLType(TSSLType::LT_TLSv1);
    EXPECT_EQ(enviar(), QStringLiteral("ok"));
    ASSERT_EQ(FServidor.requests().size(), 3);
    EXPECT_EQ(FServidor.requests()[0].tlsVersion, QStringLiteral("TLSv1.3"));
    EXPECT_EQ(FServidor.requests()[1].tlsVersion, QStringLiteral("TLSv1.3"));
    EXPECT_EQ(FServidor.requests()[2].tlsVersion, QStringLiteral("TLSv1.3"));
}

struct CasoRecusa
{
    const char* nome;
    std::function<void(FakeSefazServer&, TDFeSSL&)> preparar;
};

void PrintTo(const CasoRecusa& c, std::ostream* os)
{
    *os << c.nome;
}

// Each preparation makes the TLS handshake fail. The causes are no client certificate, a server
// certificate from an untrusted authority, a CA file from another authority, or a host-name
// mismatch. The last causes are a server limited to TLS 1.1, even when LT_all or LT_TLSv1_1 is
// chosen.
const CasoRecusa recusas[] = {
    {"SemCertificadoDoCliente", [](FakeSefazServer&, TDFeSSL& s) { s.setUseCertificateHTTP(false); }},
    {"ServidorDeAcNaoConfiavel", [](FakeSefazServer& f, TDFeSSL&) { f.setUntrustedCa(true); }},
    {"ArquivoCADeOutraAc", [](FakeSefazServer&, TDFeSSL& s) { s.setArquivoCA(TestPki::instance().caNaoConfiavelPem()); }},
    {"OutroNomeDeHost", [](FakeSefazServer& f, TDFeSSL&) { f.setWrongHostName(true); }},
    {"ServidorSoTls11", [](FakeSefazServer& f, TDFeSSL&) { f.setTls11Only(true); }},
    {"ServidorSoTls11ComLT_all",
     [](FakeSefazServer& f, TDFeSSL& s) {
         f.setTls11Only(true);
         s.setSSLType(TSSLType::LT_all);
     }},
    {"ServidorSoTls11ComLT_TLSv1_1",
     [](FakeSefazServer& f, TDFeSSL& s) {
         f.setTls11Only(true);
         s.setSSLType(TSSLType::LT_TLSv1_1);
     }},
};

class Recusa : public Enviar, public ::testing::WithParamInterface<CasoRecusa>
{
};

TEST_P(Recusa, FalhaDeComunicacaoComOCodigoDaBiblioteca)
{
    // A reply is queued, so a failure can only come from the connection; the empty request list
    // checked at the end shows nothing reached HTTP.
    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.body = "ok"});
    GetParam().preparar(FServidor, FSSL);
    try {
        (void)enviar();
        FAIL() << "deveria falhar";
    } catch (const EFisDFeExceptionTimeOut&) {
        FAIL() << "não é tempo esgotado";
    } catch (const EFisDFeException& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha de comunicação com ") + FURL + QStringLiteral(": ")))
            << e.mensagem().toStdString();
    }
    EXPECT_NE(FSSL.InternalErrorCode(), 0);
    // 10060 is the code the time-out test expects, so a refusal must report some other nonzero
    // code.
    EXPECT_NE(FSSL.InternalErrorCode(), 10060);
    EXPECT_TRUE(FServidor.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, Recusa, ::testing::ValuesIn(recusas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(Enviar, TempoEsgotadoEPortaFechada)
{
    // The reply waits the server's longest delay while the client allows 300 ms, so Enviar must
    // throw EFisDFeExceptionTimeOut and set InternalErrorCode to 10060.
    FServidor.enqueue("/ws/NFeStatusServico4.asmx", Reply {.body = "tarde", .delayMs = FakeSefazServer::maxDelayMs});
    FSSL.setTimeOut(300);
    try {
        (void)enviar();
        FAIL();
    } catch (const EFisDFeExceptionTimeOut& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tempo limite de conexão esgotado: ") + FURL);
    }
    EXPECT_EQ(FSSL.InternalErrorCode(), 10060);

    // The limit goes back to 5000 ms, so the closed-port failure comes from the refused connection
    // rather than from the short time-out.
    FSSL.setTimeOut(5000);
    EXPECT_THROW((void)FSSL.Enviar(ENVELOPE, QStringLiteral("https://127.0.0.1:%1/ws").arg(LocalListener::closedPort()), ACAO),
                 EFisDFeException);
    EXPECT_NE(FSSL.InternalErrorCode(), 0);
}

} // namespace
