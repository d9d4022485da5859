#pragma once

// The tax authority of the service tests, scripted per service on top of FakeSefazServer: each
// request is routed by the path the test services table gives it ("/<section>/<key>", see
// TabelaServicosTeste), answered from its service's queue, and recorded with what the engine
// sent. A service with nothing queued answers HTTP 500 and fails the running test.
//
//     FisNFeTeste teste;                       // or: ScriptedSefaz + TabelaServicosTeste by hand
//     ScriptedSefaz& sefaz = teste.sefaz();
//     sefaz.enfileirar("NfeStatusServico", ScriptedSefaz::Resposta::documento(RetConsStatServ {}.xml()));
//     teste.nfe().WebServices().StatusServico().Executar();
//     const ScriptedSefaz::Pedido p = sefaz.pedidos("NfeStatusServico").first();
//     EXPECT_EQ(p.mensagem, "<consStatServ ...");

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "tests/support/FakeSefazServer.h"

class TestPki;

class ScriptedSefaz
{
public:
    // One request as the authority received it.
    struct Pedido
    {
        QByteArray caminho;  // "/NFe_SVRS_H/NfeStatusServico_4.00"
        QString secao;       // "NFe_SVRS_H": the table's section the engine's lookup chose
        QString servico;     // "NfeStatusServico": the key without its version
        QString versao;      // "4.00"
        QByteArray acao;     // the action parameter of the Content-Type; empty when none
        QByteArray envelope; // the body as sent, byte for byte
        // The content of nfeDadosMsg byte for byte, or of nfeDadosMsgZip decoded from Base64 and
        // gunzipped (then zipada is true); empty when the envelope has neither.
        QByteArray mensagem;
        bool zipada = false;
        QString cnpj;        // CNPJ/CPF of the client certificate
        FakeSefazServer::Request http;
    };

    // One answer of a service: a reply document, wrapped in a SOAP 1.2 envelope in the element
    // `envoltorio` (xmlns = the WSDL namespace of the request's body element), or a transport
    // answer of the fake server sent as it is.
    struct Resposta
    {
        QByteArray xml;
        std::function<QByteArray(const Pedido&)> gerar; // made from the request, when set
        QByteArray envoltorio = "nfeResultMsg";
        bool transporte = false;
        FakeSefazServer::Reply reply;

        [[nodiscard]] static Resposta documento(const QByteArray& xml, const QByteArray& envoltorio = "nfeResultMsg");
        [[nodiscard]] static Resposta gerada(std::function<QByteArray(const Pedido&)> gerar,
                                             const QByteArray& envoltorio = "nfeResultMsg");
        // Status and body as given (a body without the SOAP wrapper, an HTML error page).
        [[nodiscard]] static Resposta http(int status, const QByteArray& corpo);
        // HTTP 500 with a SOAP 1.2 Fault whose reason is the text.
        [[nodiscard]] static Resposta falhaSoap(const QString& motivo);
        // HTTP 200 with nothing in the body.
        [[nodiscard]] static Resposta corpoVazio();
        // A reply held back for ms milliseconds (set WebServices.TimeOut below it for a time-out).
        [[nodiscard]] static Resposta atrasada(int ms, Resposta depois = corpoVazio());
        // The connection closed after the request was read, without a reply.
        [[nodiscard]] static Resposta conexaoDerrubada();
    };

    // The SOAP 1.2 fault body of falhaSoap.
    [[nodiscard]] static QByteArray corpoFalhaSoap(const QString& motivo);
    // A reply document wrapped as the authority wraps it.
    [[nodiscard]] static QByteArray envelopar(const QByteArray& documento, const QByteArray& envoltorio,
                                              const QString& namespaceWsdl);

    // On the test PKI of the process by default.
    explicit ScriptedSefaz(TestPki& pki);
    ScriptedSefaz();
    ~ScriptedSefaz();
    ScriptedSefaz(const ScriptedSefaz&) = delete;
    ScriptedSefaz& operator=(const ScriptedSefaz&) = delete;

    [[nodiscard]] quint16 port() const { return FServidor.port(); }
    // The server underneath (switches, handshake failures).
    [[nodiscard]] FakeSefazServer& servidor() { return FServidor; }

    // Answers of a service (the table's key without version: "NfeStatusServico",
    // "RecepcaoEvento", "NFeDistribuicaoDFe"), used in order, whatever section is asked.
    void enfileirar(const QString& servico, const Resposta& resposta);
    // Answers every request whose service has nothing queued (on the server's threads, so it must
    // be thread-safe); nullopt leaves the request unanswered as above.
    void responder(std::function<std::optional<Resposta>(const Pedido&)> funcao);

    [[nodiscard]] QList<Pedido> pedidos() const;
    [[nodiscard]] QList<Pedido> pedidos(const QString& servico) const;
    [[nodiscard]] int contagem(const QString& servico) const;
    // Requests that found nothing queued (each one also failed the test).
    [[nodiscard]] QList<Pedido> naoRoteirizados() const;

    // The route and record of a request (public for the fixture's own test).
    [[nodiscard]] static Pedido registrar(const FakeSefazServer::Request& http);

private:
    FakeSefazServer::Reply atender(const FakeSefazServer::Request& http);

    FakeSefazServer FServidor;
    mutable std::mutex FTrava;
    std::map<QString, QList<Resposta>> FFilas;
    std::function<std::optional<Resposta>(const Pedido&)> FResponder;
    QList<Pedido> FPedidos;
    QList<Pedido> FNaoRoteirizados;
};
