// The scripted tax authority itself: answers in queue order per service, replies made from the
// request, a loud failure for an unscripted service, the client certificate it demands, zipped
// messages recorded decoded, and reply documents that pass the official schema.

#include "tests/support/ScriptedSefaz.h"

#include <chrono>
#include <thread>

#include <QDeadlineTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TDFeSSL.h"
#include "platform/crypto/Gzip.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestPki.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;

const QString STATUS = QStringLiteral("NfeStatusServico");

// Checks that a reply built from the request sees the recorded request. Switching the state to MG
// must give a message with cUF 31 and the first path segment "NFe_MG_H" as the section.
TEST(ScriptedSefaz, RespostaFeitaDaRequisicao)
{
    ServicoNFeTeste t;
    // This overrides the SP that ServicoNFeTeste sets in its constructor, so both the cUF in the
    // body and the section in the URL change.
    t.conf().WebServices().setUF(QStringLiteral("MG"));
    t.sefaz().enfileirar(STATUS, Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        RetConsStatServTeste r;
        // If the request's message does not carry the MG code, the reply gets cUF 0 and the check
        // on cUF fails.
        r.cUF = p.mensagem.contains("<cUF>31</cUF>") ? 31 : 0;
        // Echoing the section into xMotivo lets the caller's parsed result show which URL section
        // the request reached.
        r.xMotivo = p.secao;
        return r.xml();
    }));
    EXPECT_TRUE(t.status().Executar());
    EXPECT_EQ(t.status().cUF, 31);
    EXPECT_EQ(t.status().xMotivo, QStringLiteral("NFe_MG_H"));
    // Wrapped in nfeResultMsg with the namespace of the request's body element.
    EXPECT_TRUE(t.status().RetornoWS.contains(
        QStringLiteral("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">")));
}

// An unscripted service makes the harness add a nonfatal gtest failure naming the service and
// answer HTTP 500. The client sees that as an ordinary transport exception.
TEST(ScriptedSefaz, ServicoSemRespostaFalhaOTeste)
{
    ServicoNFeTeste t;
    QString mensagem;
    // The failure may be added on the server's thread, so the plain EXPECT_NONFATAL_FAILURE would
    // not catch it.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            try {
                (void)t.status().Executar();
            } catch (const EFisDFeException& e) {
                // The exception is caught inside the macro's block so that its text survives for
                // the check below and does not end the statement early.
                mensagem = e.mensagem();
            }
        },
        "nenhuma resposta roteirizada para o serviço \"NfeStatusServico\"");
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Erro HTTP 500 em "))) << mensagem.toStdString();
    // The unanswered request is still recorded, both in the unrouted list and in the per-service
    // count.
    EXPECT_EQ(t.sefaz().naoRoteirizados().size(), 1);
    EXPECT_EQ(t.sefaz().contagem(STATUS), 1);
}

TEST(ScriptedSefaz, RecusaRequisicaoSemCertificadoDoCliente)
{
    ScriptedSefaz sefaz;
    sefaz.enfileirar(STATUS, Resposta::documento(RetConsStatServTeste {}.xml()));
    TDFeSSL ssl;
    ssl.setArquivoCA(TestPki::instance().caPem());
    // Without a client certificate the TLS handshake is refused, so Enviar throws and no request
    // is ever recorded.
    ssl.setUseCertificateHTTP(false);
    const QString url = sefaz.servidor().url(QStringLiteral("/NFe_SP_H/NfeStatusServico_4.00"));
    EXPECT_THROW((void)ssl.Enviar(QStringLiteral("<x/>"), url, QStringLiteral("urn:a")), EFisDFeException);
    // The client may see the refusal before the server's thread has counted it.
    for (QDeadlineTimer prazo(10000); sefaz.servidor().handshakeFailures() < 1 && !prazo.hasExpired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above polls for up to 10 s, so this reads the count only after the server's thread
    // has had time to record the failure.
    EXPECT_GE(sefaz.servidor().handshakeFailures(), 1);
    EXPECT_EQ(sefaz.pedidos().size(), 0);

    // With the certificate the same request passes.
    ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
    ssl.setUseCertificateHTTP(true);
    EXPECT_NO_THROW((void)ssl.Enviar(QStringLiteral("<x/>"), url, QStringLiteral("urn:a")));
    // The body is just "<x/>", yet the request counts under STATUS, so routing goes by the URL
    // path "NfeStatusServico_4.00" and not by the body.
    EXPECT_EQ(sefaz.contagem(STATUS), 1);
}

TEST(ScriptedSefaz, MensagemCompactadaRegistradaDecodificada)
{
    ScriptedSefaz sefaz;
    sefaz.enfileirar(QStringLiteral("NFeDistribuicaoDFe"), Resposta::documento("<retDistDFeInt/>"));
    const QByteArray mensagem = "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                                "<tpAmb>2</tpAmb><xNome>Ação</xNome></distDFeInt>";
    // The body element nfeDadosMsgZip carries the Base64 of the gzipped message, the way the
    // zipped distribution service sends it.
    const QString envelope = QStringLiteral(
        "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
        "<nfeDadosMsgZip xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">%1</nfeDadosMsgZip>"
        "</soap12:Body></soap12:Envelope>")
                                 .arg(QString::fromLatin1(Gzip::compactar(mensagem).toBase64()));
    TDFeSSL ssl;
    ssl.setArquivoCA(TestPki::instance().caPem());
    ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
    const QString resposta =
        ssl.Enviar(envelope, sefaz.servidor().url(QStringLiteral("/NFe_AN_H/NFeDistribuicaoDFe_1.01")),
                   QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse"));
    EXPECT_TRUE(resposta.contains(QStringLiteral(
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\"><retDistDFeInt/>")));
    ASSERT_EQ(sefaz.pedidos().size(), 1);
    const ScriptedSefaz::Pedido p = sefaz.pedidos().first();
    // The request is flagged as zipped, while mensagem holds the decompressed bytes, including the
    // UTF-8 "Ação".
    EXPECT_TRUE(p.zipada);
    EXPECT_EQ(p.mensagem, mensagem);
    // The section, service and version all come from the path "/NFe_AN_H/NFeDistribuicaoDFe_1.01",
    // split at the slash and at the last underscore.
    EXPECT_EQ(p.secao, QStringLiteral("NFe_AN_H"));
    EXPECT_EQ(p.servico, QStringLiteral("NFeDistribuicaoDFe"));
    EXPECT_EQ(p.versao, QStringLiteral("1.01"));
    EXPECT_EQ(p.acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
    // The CNPJ is taken from the client certificate presented in the handshake, here the ECnpj
    // holder's.
    EXPECT_EQ(p.cnpj, QString::fromLatin1(TestPki::CNPJ));
}

TEST(ScriptedSefaz, RetornoDoStatusSegueOEsquema)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    RetConsStatServTeste r;
    EXPECT_TRUE(ValidarEsquemaNFe(r.xml(), QStringLiteral("retConsStatServ_v4.00.xsd")).Valido);
    // The second document sets every optional field, so that the schema check covers more than the
    // default reply.
    r.cStat = 109;
    // The "<" and "&" must come out escaped by xml(), or the document would not parse and the
    // validation would fail.
    r.xMotivo = QStringLiteral("Serviço Paralisado sem Previsão <manutenção & cia>");
    r.tMed = -1;
    r.dhRetorno = QStringLiteral("2024-05-10T18:00:00-03:00");
    r.xObs = QStringLiteral("Observação");
    r.cUF = 23;
    const TResultadoEsquema esquema = ValidarEsquemaNFe(r.xml(), QStringLiteral("retConsStatServ_v4.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
}

} // namespace
