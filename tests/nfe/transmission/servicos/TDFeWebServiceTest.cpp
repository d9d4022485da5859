// The SOAP request cycle against the scripted tax authority over TLS: the checks before anything
// is built, the transport's failures and hooks, what reaches the caller and what is saved.

#include "nfe/transmission/servicos/TDFeWebService.h"

#include <functional>
#include <optional>

#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/servicos/FalhasTransmissao.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
using S = TStatusFisNFe;

const QString STATUS = QStringLiteral("NfeStatusServico");

// The saved files without their time-stamp prefix ("ped-sta.xml").
QStringList sufixos(const QStringList& arquivos)
{
    // Drops the first 15 characters of each name. A name no longer than that becomes empty, so
    // only the part after the time stamp is compared.
    QStringList r;
    for (const QString& a : arquivos)
        r.append(a.mid(15));
    return r;
}

// ---- Failures of the cycle, on the status query ------------------------------------------------

struct CasoFalha
{
    const char* nome;
    // Gets the service and an empty optional clock. A case can emplace a ScopedClock that then
    // stays alive until its loop iteration ends.
    std::function<void(ServicoNFeTeste&, std::optional<ScopedClock>&)> preparar;
    // The text that reaches the caller; empty when Executar returns.
    std::function<QString(ServicoNFeTeste&)> mensagem;
    bool tempoEsgotado = false;
    // Checked only when mensagem is null, that is, when Executar is expected to return instead of
    // throwing.
    bool resultado = false;
    // These are the expected save-folder names after the prefix is cut, in name order, as
    // arquivos() lists them.
    QStringList arquivos;
    // This is the number of requests the server recorded. It is 0 when the cycle stops before
    // anything is sent.
    int pedidos = 1;
    // The text only starts with mensagem (the transport's own words follow).
    bool inicio = false;
};

// Queues the reply on the status service, the only service the failure cases call.
void enfileirar(ServicoNFeTeste& t, const Resposta& r)
{
    t.sefaz().enfileirar(STATUS, r);
}

const QByteArray PAGINA = "<html><body>Servico indisponivel</body></html>";
const QString FALHA = QStringLiteral("Servidor ocupado");

// The text shared by the cases where the server's reply left nothing usable to read.
QString esperaSemResposta(ServicoNFeTeste&)
{
    return QStringLiteral("Erro ao obter resposta do webservice.");
}

TEST(CicloSoap, FalhasChegamAoChamadorComSeuTextoEArquivos)
{
    const QList<CasoFalha> casos = {
        {"certificado vencido",
         [](ServicoNFeTeste& t, std::optional<ScopedClock>& relogio) {
             relogio.emplace(QDateTime::currentDateTime());
             t.conf().Certificados().setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::Expirado));
         },
         [](ServicoNFeTeste&) {
             // The request file is saved but nothing is sent, so the expiry check runs after the
             // request is written and before transmission. The date is the holder's expiry in
             // local time, formatted dd/MM/yyyy.
             return QStringLiteral("Data de Validade do Certificado já expirou: ")
                    + TestPki::instance().validoAte(TestPki::Titular::Expirado).toLocalTime().date().toString(
                        QStringLiteral("dd/MM/yyyy"));
         },
         false, false, {QStringLiteral("ped-sta.xml")}, 0},
        {"corpo vazio", [](ServicoNFeTeste& t, auto&) { enfileirar(t, Resposta::corpoVazio()); }, esperaSemResposta,
         false, false, {QStringLiteral("ped-sta.xml"), QStringLiteral("sta.xml")}},
        {"corpo sem o envelope", [](ServicoNFeTeste& t, auto&) { enfileirar(t, Resposta::http(200, PAGINA)); },
         [](ServicoNFeTeste&) {
             // A 200 response without the envelope is saved as sta.xml. The caller gets the
             // generic text, then CRLF, then the raw page.
             return QStringLiteral("Erro ao obter resposta do webservice.\r\n") + QString::fromUtf8(PAGINA);
         },
         false, false, {QStringLiteral("ped-sta.xml"), QStringLiteral("sta.xml")}},
        {"conexão derrubada", [](ServicoNFeTeste& t, auto&) { enfileirar(t, Resposta::conexaoDerrubada()); },
         [](ServicoNFeTeste& t) { return QStringLiteral("Falha de comunicação com ") + t.status().URL + QStringLiteral(": "); },
         false, false, {QStringLiteral("ped-sta.xml")}, 1, true},
        {"HTTP 500 com falha SOAP", [](ServicoNFeTeste& t, auto&) { enfileirar(t, Resposta::falhaSoap(FALHA)); },
         [](ServicoNFeTeste& t) {
             // With the return code validated, the 500 is raised with the URL and the SOAP fault
             // body, and no reply file is saved.
             return QStringLiteral("Erro HTTP 500 em ") + t.status().URL + QStringLiteral("\r\n")
                    + QString::fromUtf8(ScriptedSefaz::corpoFalhaSoap(FALHA));
         },
         false, false, {QStringLiteral("ped-sta.xml")}},
        {"HTTP 500 sem validar o código",
         [](ServicoNFeTeste& t, auto&) {
             // With validation off, the 500 body goes on to reply handling, so sta.xml is written
             // and the generic text is raised instead.
             t.status().ValidateReturnCode = false;
             enfileirar(t, Resposta::falhaSoap(FALHA));
         },
         [](ServicoNFeTeste&) {
             return QStringLiteral("Erro ao obter resposta do webservice.\r\n")
                    + QString::fromUtf8(ScriptedSefaz::corpoFalhaSoap(FALHA));
         },
         false, false, {QStringLiteral("ped-sta.xml"), QStringLiteral("sta.xml")}},
        {"resposta além do tempo limite",
         [](ServicoNFeTeste& t, auto&) {
             // The 1000 ms timeout against an 8000 ms delay makes the transport give up and raise
             // EFisDFeExceptionTimeOut.
             t.conf().WebServices().setTimeOut(1000);
             enfileirar(t, Resposta::atrasada(8000, Resposta::documento(RetConsStatServTeste {}.xml())));
         },
         [](ServicoNFeTeste&) { return QStringLiteral("Connection Time Out"); }, true, false,
         {QStringLiteral("ped-sta.xml")}},
        {"tempo limite mesmo pedindo nova tentativa",
         [](ServicoNFeTeste& t, auto&) {
             t.conf().WebServices().setTimeOut(1000);
             enfileirar(t, Resposta::atrasada(8000, Resposta::documento(RetConsStatServTeste {}.xml())));
             // Even when the hook asks for a retry, a timeout is not resent: the case still
             // expects one request and the timeout text.
             t.nfe().OnTransmitError = [](int, int, const QString&, const QString&, const QString&, bool& retentar,
                                          bool&) { retentar = true; };
         },
         [](ServicoNFeTeste&) { return QStringLiteral("Connection Time Out"); }, true, false,
         {QStringLiteral("ped-sta.xml")}},
        {"falha tratada sem nova tentativa",
         [](ServicoNFeTeste& t, auto&) {
             enfileirar(t, Resposta::falhaSoap(FALHA));
             // Marking the failure as handled swallows the 500. The cycle goes on with no reply,
             // saves sta.xml and ends with the empty-reply text.
             t.nfe().OnTransmitError = [](int, int, const QString&, const QString&, const QString&, bool&,
                                          bool& tratado) { tratado = true; };
         },
         esperaSemResposta, false, false, {QStringLiteral("ped-sta.xml"), QStringLiteral("sta.xml")}},
        {"envio próprio com erro interno",
         [](ServicoNFeTeste& t, auto&) {
             // The caller's own transport reports HTTP 0 with internal code 12029. The server sees
             // no request, and only the request file exists.
             t.nfe().OnTransmit = [](const QString&, const QString&, const QString&, const QString&, QString&,
                                     int& http, int& interno) {
                 http = 0;
                 interno = 12029;
             };
         },
         [](ServicoNFeTeste&) { return QStringLiteral("Erro ao Transmitir"); }, false, false,
         {QStringLiteral("ped-sta.xml")}, 0},
        {"log que trata as falhas",
         [](ServicoNFeTeste& t, auto&) {
             // With the log handler marking lines as handled, nothing is raised and Executar just
             // returns false, which is why mensagem is null.
             t.tratarLog = true;
             enfileirar(t, Resposta::corpoVazio());
         },
         nullptr, false, false, {QStringLiteral("ped-sta.xml"), QStringLiteral("sta.xml")}},
        {"resposta que não é XML",
         [](ServicoNFeTeste& t, auto&) {
             // The reply lacks its closing tag. The expected text is the service's "inactive"
             // wording plus the parser's own message, obtained by parsing the same string.
             enfileirar(t, Resposta::documento("<retConsStatServ><cStat>107</cStat>"));
         },
         [](ServicoNFeTeste&) {
             QString erro;
             try {
                 (void)TXmlDocumento::Carregar("<retConsStatServ><cStat>107</cStat>");
             } catch (const EFisXmlException& e) {
                 erro = e.mensagem();
             }
             return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n")
                    + erro;
         },
         false, false, {QStringLiteral("ped-sta.xml"), QStringLiteral("sta.xml")}},
    };

    for (const CasoFalha& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets a fresh harness, so queued replies, logs, hooks and saved files do not
        // leak from one case to the next.
        ServicoNFeTeste t;
        std::optional<ScopedClock> relogio;
        c.preparar(t, relogio);

        QString mensagem;
        bool tempoEsgotado = false;
        // This starts as true so that a case expecting false proves that Executar itself returned
        // false.
        bool resultado = true;
        try {
            resultado = t.status().Executar();
        } catch (const EFisDFeExceptionTimeOut& e) {
            mensagem = e.mensagem();
            tempoEsgotado = true;
        } catch (const EFisDFeException& e) {
            mensagem = e.mensagem();
        }
        if (c.mensagem) {
            const QString esperada = c.mensagem(t);
            // In the dropped-connection case the transport appends its own cause after the prefix,
            // so only the start is compared.
            if (c.inicio)
                EXPECT_TRUE(mensagem.startsWith(esperada)) << mensagem.toStdString();
            else
                EXPECT_EQ(mensagem, esperada);
            // The caller's failure was logged with its text before it was raised.
            EXPECT_TRUE(t.logs.contains(QStringLiteral("ERRO: ") + mensagem));
        } else {
            EXPECT_EQ(mensagem, QString());
            EXPECT_EQ(resultado, c.resultado);
        }
        EXPECT_EQ(tempoEsgotado, c.tempoEsgotado);
        EXPECT_EQ(sufixos(t.arquivos()), c.arquivos);
        EXPECT_EQ(t.sefaz().pedidos().size(), c.pedidos);
        // Concluir ran: the header element and the component's status are back.
        EXPECT_EQ(t.status().HeaderElement, QStringLiteral("nfeCabecMsg"));
        EXPECT_EQ(t.nfe().Status(), S::stIdle);
        // Even on failure the component passes through exactly two states, the status service and
        // back to idle.
        EXPECT_EQ(t.estados, (QList<S> {S::stNFeStatusServico, S::stIdle}));
    }
}

TEST(CicloSoap, NovaTentativaReenviaOMesmoEnvelope)
{
    ServicoNFeTeste t;
    int chamadas = 0;
    // The hook is called once per failed attempt with HTTP 500 and internal code 0.
    t.nfe().OnTransmitError = [&chamadas](int http, int interno, const QString&, const QString&, const QString&,
                                          bool& retentar, bool&) {
        EXPECT_EQ(http, 500);
        EXPECT_EQ(interno, 0);
        // A retry is asked for only on the first call. If the resent request failed too, the
        // second call would stop the loop.
        retentar = ++chamadas == 1;
    };
    t.sefaz().enfileirar(STATUS, Resposta::falhaSoap(FALHA));
    // The queue answers in order: the first request gets the SOAP fault and the retry gets this
    // status reply.
    t.responderStatus();
    EXPECT_TRUE(t.status().Executar());
    // A count of 1 shows that the successful second attempt did not call the error hook.
    EXPECT_EQ(chamadas, 1);
    const QList<ScriptedSefaz::Pedido> pedidos = t.sefaz().pedidos(STATUS);
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].envelope, pedidos[1].envelope);
    // The resent bytes equal the first ones and the service's EnvelopeSoap, so the envelope is not
    // rebuilt for the retry.
    EXPECT_EQ(pedidos[1].envelope, t.status().EnvelopeSoap.toUtf8());
}

TEST(CicloSoap, EnvioProprioNaoChegaAoServidorEOTransmitidoVeOEnvelope)
{
    ServicoNFeTeste t;
    QString enviado;
    t.nfe().OnTransmit = [&enviado](const QString& dados, const QString& url, const QString& acao,
                                    const QString& mime, QString& resposta, int& http, int&) {
        enviado = dados;
        EXPECT_TRUE(url.endsWith(QStringLiteral("/NFe_SP_H/NfeStatusServico_4.00")));
        EXPECT_EQ(acao, QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"));
        EXPECT_EQ(mime, QString());
        // The reply's namespace differs from the request's, and the reply is still accepted,
        // because cutting goes by the element name.
        resposta = QString::fromUtf8(ScriptedSefaz::envelopar(RetConsStatServTeste {}.xml(), "nfeResultMsg",
                                                              QStringLiteral("urn:x")));
        http = 200;
    };
    QByteArray transmitido;
    int codigo = 0;
    t.nfe().OnTransmitted = [&](const QByteArray& xml, int http) {
        transmitido = xml;
        codigo = http;
    };
    EXPECT_TRUE(t.status().Executar());
    // When OnTransmit answers, the scripted server never sees a request.
    EXPECT_EQ(t.sefaz().pedidos().size(), 0);
    EXPECT_TRUE(enviado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope ")));
    // OnTransmitted gets the UTF-8 bytes of the same envelope that OnTransmit received, together
    // with the code that OnTransmit set.
    EXPECT_EQ(transmitido, enviado.toUtf8());
    EXPECT_EQ(codigo, 200);
    EXPECT_EQ(t.status().HTTPResultCode(), 200);
}

// ---- The checks before anything is built, with a service of the test's own ---------------------

class TServicoTeste : public TDFeWebService
{
public:
    // A service of its own, without SOAP header.
    explicit TServicoTeste(TFisDFe& owner) : TDFeWebService(owner)
    {
        // With no header element, the envelope carries no SOAP Header, as the asterisk test
        // checks.
        HeaderElement.clear();
        // The fields below are already initialized when the body runs, so this Clear copies their
        // default file suffixes. The suffix test changes arqEnv after construction and expects the
        // change to take effect, so the cycle runs Clear again.
        TServicoTeste::Clear();
    }

    void Clear() override
    {
        TDFeWebService::Clear();
        ArqEnv = arqEnv;
        ArqResp = arqResp;
    }

    QString url;
    QString servico = QStringLiteral("urn:zavo:teste");
    QString acao = QStringLiteral("urn:zavo:teste/executar");
    QString arqEnv = QStringLiteral("ped-teste");
    QString arqResp = QStringLiteral("teste");
    int concluidos = 0;

    using TDFeWebService::AssinarDados;

protected:
    // An empty url is left as is, so the cycle's own check can report the missing URL.
    void DefinirURL() override { URL = url; }
    void DefinirServicoEAction() override
    {
        Servico = servico;
        SoapAction = acao;
    }
    void DefinirDadosMsg() override { DadosMsg = QStringLiteral("<teste>1</teste>"); }
    bool TratarResposta() override
    {
        // Cuts out the body of nfeResultMsg. The call succeeds only if what was cut is exactly
        // "<ok/>".
        RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("nfeResultMsg")});
        ChecarRespostaVazia();
        return RetWS == u"<ok/>";
    }
    // Counts completions, so a test can tell whether the cycle reached Concluir.
    void Concluir() override { ++concluidos; }
};

TEST(CicloSoap, SemEnderecoNomeOuAcaoNadaEConstruido)
{
    struct Caso
    {
        const char* nome;
        void (*preparar)(TServicoTeste&);
        QString mensagem;
    };
    // Each text names the class through NomeClasse, so the class name here comes out as
    // "TServicoTeste".
    const QList<Caso> casos = {
        {"sem URL", [](TServicoTeste& s) { s.url.clear(); }, QStringLiteral("URL não definida para: TServicoTeste")},
        {"sem serviço", [](TServicoTeste& s) { s.servico.clear(); },
         QStringLiteral("Servico não definido para: TServicoTeste")},
        {"sem ação", [](TServicoTeste& s) { s.acao.clear(); },
         QStringLiteral("SoapAction não definido para: TServicoTeste")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServicoNFeTeste t;
        TServicoTeste servico(t.nfe());
        // The table gives a path ending in "Teste_1.00", so the server routes it as service
        // "Teste".
        servico.url = t.teste().tabela().url(QStringLiteral("NFe_SP_H"), QStringLiteral("Teste_1.00"));
        c.preparar(servico);
        try {
            (void)servico.Executar();
            ADD_FAILURE() << "sem falha";
        } catch (const EFisDFeException& e) {
            EXPECT_EQ(e.mensagem(), c.mensagem);
        }
        // A failed check leaves the message and the envelope empty, writes no file, sends no
        // request and never reaches Concluir.
        EXPECT_EQ(servico.DadosMsg, QString());
        EXPECT_EQ(servico.EnvelopeSoap, QString());
        EXPECT_EQ(t.arquivos(), QStringList());
        EXPECT_EQ(t.sefaz().pedidos().size(), 0);
        EXPECT_EQ(servico.concluidos, 0);
    }
}

TEST(CicloSoap, PassosNaoImplementadosNomeiamAClasse)
{
    ServicoNFeTeste t;
    TDFeWebService base(t.nfe());
    try {
        (void)base.Executar();
        ADD_FAILURE() << "sem falha";
    } catch (const EFisDFeException& e) {
        // DefinirURL is the first step to run, so the base class fails there, and the message
        // names the runtime class.
        EXPECT_EQ(e.mensagem(), QStringLiteral("DefinirURL não implementado para: TDFeWebService"));
    }
    EXPECT_EQ(base.NomeClasse(), QStringLiteral("TDFeWebService"));
}

TEST(CicloSoap, AcaoAsteriscoEnviaSemAcao)
{
    ServicoNFeTeste t;
    TServicoTeste servico(t.nfe());
    servico.url = t.teste().tabela().url(QStringLiteral("NFe_SP_H"), QStringLiteral("Teste_1.00"));
    // "*" is cleared into an empty SoapAction. The request then goes out with a Content-Type that
    // has no action parameter.
    servico.acao = QStringLiteral("*");
    t.sefaz().enfileirar(QStringLiteral("Teste"), Resposta::documento("<ok/>"));
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(servico.SoapAction, QString());
    ASSERT_EQ(t.sefaz().pedidos().size(), 1);
    const ScriptedSefaz::Pedido p = t.sefaz().pedidos().first();
    EXPECT_EQ(p.http.header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_EQ(p.acao, QByteArray());
    EXPECT_EQ(p.mensagem, "<teste>1</teste>");
    EXPECT_FALSE(p.envelope.contains("Header"));
    EXPECT_EQ(servico.concluidos, 1);
    EXPECT_EQ(sufixos(t.arquivos()), (QStringList {QStringLiteral("ped-teste.xml"), QStringLiteral("teste.xml")}));
}

TEST(CicloSoap, SemSufixoNaoGravaArquivos)
{
    ServicoNFeTeste t;
    // With Salvar on, each side that has a suffix is also saved as a "-soap" file.
    t.conf().WebServices().setSalvar(true);
    TServicoTeste servico(t.nfe());
    servico.url = t.teste().tabela().url(QStringLiteral("NFe_SP_H"), QStringLiteral("Teste_1.00"));
    servico.arqEnv.clear();
    t.sefaz().enfileirar(QStringLiteral("Teste"), Resposta::documento("<ok/>"));
    EXPECT_TRUE(servico.Executar());
    // With an empty request suffix, neither request file is written, while the reply still gets
    // its plain file and its -soap file.
    EXPECT_EQ(sufixos(t.arquivos()), (QStringList {QStringLiteral("teste-soap.xml"), QStringLiteral("teste.xml")}));

    servico.arqEnv = QStringLiteral("ped-teste");
    servico.arqResp.clear();
    // The folder is emptied so that the second listing shows only the second run's files.
    QDir(t.teste().pastaDocs()).removeRecursively();
    t.sefaz().enfileirar(QStringLiteral("Teste"), Resposta::documento("<ok/>"));
    EXPECT_TRUE(servico.Executar());
    EXPECT_EQ(sufixos(t.arquivos()),
              (QStringList {QStringLiteral("ped-teste-soap.xml"), QStringLiteral("ped-teste.xml")}));
}

TEST(CicloSoap, AssinarDadosAssinaOuNomeiaAFalha)
{
    ServicoNFeTeste t;
    TServicoTeste servico(t.nfe());
    const QString inut = QStringLiteral(
        "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut Id=\"ID35241122233300018155001000000001000000010\">"
        "<tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ></infInut></inutNFe>");
    // Signing leaves the signed document in DadosMsg, which is what the verification below checks.
    servico.AssinarDados(inut, QStringLiteral("inutNFe"), QStringLiteral("infInut"), QStringLiteral("Erro ao assinar"));
    QString erro;
    EXPECT_TRUE(t.nfe().SSL().VerificarAssinatura(servico.DadosMsg, erro, QStringLiteral("infInut"))) << erro.toStdString();

    try {
        servico.AssinarDados(QStringLiteral("<inutNFe><infInut/></inutNFe>"), QStringLiteral("inutNFe"),
                             QStringLiteral("infInut"), QStringLiteral("Erro ao assinar"));
        ADD_FAILURE() << "sem falha";
    } catch (const EFisDFeException& e) {
        // With an error prefix, the raised text is the prefix, then CRLF, then the signer's cause.
        // Without a prefix it is the cause alone.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao assinar\r\nAtributo Id não encontrado em infInut."));
    }
    try {
        servico.AssinarDados(QStringLiteral("<inutNFe><infInut/></inutNFe>"), QStringLiteral("inutNFe"),
                             QStringLiteral("infInut"));
        ADD_FAILURE() << "sem falha";
    } catch (const EFisDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Atributo Id não encontrado em infInut."));
    }
}

TEST(CicloSoap, CopiaAsOpcoesDoEscritor)
{
    ServicoNFeTeste t;
    t.conf().Geral().setFormatoAlerta(QStringLiteral("%TAG%: %MSG%"));
    t.conf().Geral().setRetirarAcentos(false);
    t.conf().Geral().setRetirarEspacos(false);
    t.conf().Geral().setIdentarXML(true);
    // The configured line break is copied as given, here a literal backslash followed by n.
    t.conf().WebServices().setQuebradeLinha(QStringLiteral("\\n"));
    TServicoTeste servico(t.nfe());
    TFisXmlWriterOptions opcoes;
    servico.CopiarOpcoesEscritor(opcoes);
    EXPECT_EQ(opcoes.FormatoAlerta, QStringLiteral("%TAG%: %MSG%"));
    EXPECT_FALSE(opcoes.RetirarAcentos);
    EXPECT_FALSE(opcoes.RetirarEspacos);
    EXPECT_TRUE(opcoes.IdentarXML);
    EXPECT_EQ(opcoes.QuebraLinha, QStringLiteral("\\n"));
}

// ---- Reply cutting --------------------------------------------------------------------------------

TEST(RecorteRetorno, PrimeiroNomeEncontradoNaOrdemDadaComoRecebido)
{
    struct Caso
    {
        const char* nome;
        QString texto;
        QStringList nomes;
        QString esperado;
    };
    // A signed protocol keeps its bytes: attribute order, blanks and the prefix of its Signature.
    const QString protocolo = QStringLiteral(
        "<protNFe versao=\"4.00\"><infProt   Id=\"ID1\" ><cStat>100</cStat></infProt>"
        "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignatureValue>a&#13;b</ds:SignatureValue>"
        "</ds:Signature></protNFe>");
    // The name list is tried in its own order. Matching ignores prefixes and case, checks the
    // whole name, and trims surrounding blanks. When the same name is nested, the outer element is
    // taken.
    const QList<Caso> casos = {
        {"prefixo e espaços aparados",
         QStringLiteral("<s:Body><r:nfeResultMsg xmlns:r=\"urn:x\">\r\n  <ret>1</ret>\n</r:nfeResultMsg></s:Body>"),
         {QStringLiteral("nfeResultMsg")}, QStringLiteral("<ret>1</ret>")},
        {"ordem dos nomes, não do texto",
         QStringLiteral("<nfeResultMsg><a/></nfeResultMsg><NfeStatusServicoNFResult><b/></NfeStatusServicoNFResult>"),
         {QStringLiteral("NfeStatusServicoNFResult"), QStringLiteral("nfeResultMsg")}, QStringLiteral("<b/>")},
        {"nome ausente passa ao seguinte", QStringLiteral("<nfeResultMsg><a/></nfeResultMsg>"),
         {QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("nfeResultMsg")}, QStringLiteral("<a/>")},
        {"nome que só começa igual não serve",
         QStringLiteral("<nfeResultMsgX>1</nfeResultMsgX><nfeResultMsg>2</nfeResultMsg>"),
         {QStringLiteral("nfeResultMsg")}, QStringLiteral("2")},
        {"letras maiúsculas ou minúsculas",
         QStringLiteral("<soap:Body><NFESTATUSSERVICONF2RESULT>1</nfeStatusServicoNF2Result></soap:Body>"),
         {QStringLiteral("nfeStatusServicoNF2Result")}, QStringLiteral("1")},
        {"mesmo nome aninhado", QStringLiteral("<x:r><x:r>1</x:r><y:r>2</y:r></x:r>"), {QStringLiteral("r")},
         QStringLiteral("<x:r>1</x:r><y:r>2</y:r>")},
        {"\">\" dentro de atributo", QStringLiteral("<r a=\"1>2\">ok</r>"), {QStringLiteral("r")}, QStringLiteral("ok")},
        {"elemento vazio", QStringLiteral("<r/><q>1</q>"), {QStringLiteral("r"), QStringLiteral("q")}, QString()},
        {"sem fechamento", QStringLiteral("<r>1"), {QStringLiteral("r")}, QString()},
        {"nenhum", QStringLiteral("<html>erro</html>"), {QStringLiteral("nfeResultMsg")}, QString()},
        {"protocolo assinado intacto", QStringLiteral("<nfeResultMsg>") + protocolo + QStringLiteral("</nfeResultMsg>"),
         {QStringLiteral("nfeResultMsg")}, protocolo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case runs on its own, and a failure is labelled with the case's name.
        EXPECT_EQ(RecortarRetorno(c.texto, c.nomes), c.esperado);
    }
}

// Every request that fails on its way is told once to the program's hook (FalhasTransmissao), with
// the service as the authority names it, the URL's host and the transport's cause; an answered
// request, or one sent through the caller's own transport, tells nothing.
TEST(PrimeiroDiaDaLojaLog, EachFailedRequestIsToldOnceWithServiceHostAndCause)
{
    struct Caso
    {
        const char* nome;
        std::function<void(ServicoNFeTeste&)> preparar;
        QString causa; // a pattern found in the cause told; empty: nothing is told
    };
    const QList<Caso> casos = {
        {"respondida", [](ServicoNFeTeste& t) { t.responderStatus(); }, QString()},
        {"servidor parado", [](ServicoNFeTeste& t) { t.sefaz().servidor().stop(); }, QStringLiteral("onnect")},
        // Closed before the handshake: the transport tells it while connecting (a loaded machine
        // may see the close before the connection completes), writing or reading.
        {"conexão fechada antes do TLS", [](ServicoNFeTeste& t) { t.sefaz().servidor().setRefuseConnections(1); },
         QStringLiteral("SSL|Send failure|Recv failure|connect")},
        {"certificado de AC desconhecida", [](ServicoNFeTeste& t) { t.sefaz().servidor().setUntrustedCa(true); },
         QStringLiteral("SSL certificate problem")},
        {"certificado de outro nome", [](ServicoNFeTeste& t) { t.sefaz().servidor().setWrongHostName(true); },
         QStringLiteral("SSL")},
        {"tempo esgotado",
         [](ServicoNFeTeste& t) {
             // The told cause gives the timeout in milliseconds. The parentheses are escaped
             // because the pattern is a regular expression.
             t.conf().WebServices().setTimeOut(1000);
             enfileirar(t, Resposta::atrasada(8000, Resposta::documento(RetConsStatServTeste {}.xml())));
         },
         QStringLiteral("Tempo limite de conexão esgotado \\(1000 ms\\)")},
        {"HTTP 500", [](ServicoNFeTeste& t) { enfileirar(t, Resposta::falhaSoap(FALHA)); }, QStringLiteral("HTTP 500")},
        {"HTTP 503 lido pelo serviço",
         [](ServicoNFeTeste& t) {
             // With validation off, the 503 is still told once as a failed request.
             t.status().ValidateReturnCode = false;
             enfileirar(t, Resposta::http(503, PAGINA));
         },
         QStringLiteral("HTTP 503")},
        {"envio próprio",
         [](ServicoNFeTeste& t) {
             // A request handled by the caller's own transport tells nothing, even though it
             // fails.
             t.nfe().OnTransmit = [](const QString&, const QString&, const QString&, const QString&, QString&,
                                     int& http, int& interno) {
                 http = 0;
                 interno = 12029;
             };
         },
         QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServicoNFeTeste t;
        QList<FalhasTransmissao::TFalha> falhas;
        // The list is captured by reference, which is why the recorder must be reset at the end of
        // each case.
        FalhasTransmissao::DefinirRegistrador([&falhas](const FalhasTransmissao::TFalha& f) { falhas.append(f); });
        c.preparar(t);
        try {
            (void)t.status().Executar();
        } catch (const std::exception&) {
            // What reaches the caller is the cycle's own test above.
        }
        // Resetting before the checks keeps a later test from appending to this case's list after
        // it has gone out of scope.
        FalhasTransmissao::DefinirRegistrador({});
        if (c.causa.isEmpty()) {
            EXPECT_TRUE(falhas.isEmpty());
            continue;
        }
        ASSERT_EQ(falhas.size(), 1);
        // The service is named as in the request's namespace, "NFeStatusServico4", not by the
        // route name that STATUS holds.
        EXPECT_EQ(falhas.first().Servico, QStringLiteral("NFeStatusServico4"));
        EXPECT_EQ(falhas.first().Host, QUrl(t.status().URL).host());
        EXPECT_FALSE(falhas.first().Host.isEmpty());
        // The expected cause is matched as a regular expression, so alternatives such as "SSL|Send
        // failure" are allowed.
        EXPECT_TRUE(falhas.first().Causa.contains(QRegularExpression(c.causa))) << falhas.first().Causa.toStdString();
        // The cause is the transport's, not the caller's text with the whole URL.
        EXPECT_FALSE(falhas.first().Causa.contains(t.status().URL)) << falhas.first().Causa.toStdString();
    }
}

} // namespace
