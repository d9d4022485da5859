#pragma once

// A tax authority that keeps the books, for the tests of everything that sends fiscal documents:
// the reply function of a ScriptedSefaz (queued answers still come first). It holds every request
// to the national rejection rules, in the manual's order, and answers each refusal from one table
// (RecusasAutoridade: code, text, and the test that shows it); a refused request leaves the
// ledger as it was. It keeps a ledger by access key and by (CNPJ, model, series, number).
//
// Every request: the SOAP action and the body's WSDL namespace are the service's of the path, and
// the message is that service's (its root element and its schema); tpAmb is the environment of
// the endpoint ("_H" sections homologation, "_P" production); the TLS client certificate has
// not expired and its CNPJ root is the emitter's (the author's, the requester's).
// - authorisation, synchronous or by receipt: 225 for a batch outside the schema; per document
//   the signer's certificate (expired, CNPJ root), the signature (297), the environment, the
//   recipient's name in homologation, the access key (check digit, and its fields against the
//   document), the emission time (703 in the future, 228 too old, 704 an on-line NFC-e more than
//   5 minutes old), an NFC-e's QR code (present, its key and environment, the hash with
//   the CSC the shop registered, or the off-line signature of version 3); then the ledger: 206
//   for a voided number, 204 for a key it holds, 539 for a number it holds under another key
//   ("[chNFe:<the held key>]" in xMotivo), 205 for a denied key; 100 with a protocol whose digVal
//   is the document's DigestValue (150 for a key issued in contingency); a rejection or denial
//   (110, 301, 302) scripted for a number or for the next documents;
// - situation: 100 or 150 with protNFe and the document's events, 101 with the cancellation
//   after it, 217 for an unknown key;
// - events (each checked against the schema of its type, signed by the author): 236 and 494 for
//   a bad or unknown key, 574 for an author who is not the emitter, 580 for a document not
//   authorised, 573 for a sequence already registered (or a second cancellation; the schemas bound
//   the sequence of each type); a cancellation needs the document's protocol (222) and is 135 within
//   the cancellation term (on the program's clock), after it 155 for an NF-e and 501 for an NFC-e;
//   other events (CC-e) 135 with nSeqEvento kept per key and type;
// - voiding: 102, 563 for the same range voided again, 256 for a range that overlaps another one
//   already voided, 241 when the range holds a
//   number it authorised or denied;
// - status: 107;
// - outages, switched at any moment, for the next N requests or until restabelecer(): the
//   connection refused, dropped after the request was read, the answer delayed past the time-out,
//   HTTP 500. A request dropped or delayed was processed first: its documents are in the ledger.
//   The authorisation requests alone may be dropped or delayed (quedaNaAutorizacao), as when a
//   resend's answer is lost between the queries that come before and after it.
//
// The ledger is safe under the server's threads and lists its changes in order.
//
//     ScriptedSefaz sefaz;
//     TAutoridadeSimulada autoridade(sefaz);
//     autoridade.registrarCsc(cnpj, 1, csc);
//     autoridade.roteirizarNumero(7, 302);
//     ... send ...
//     EXPECT_EQ(autoridade.documento(chave)->cStat, 100);

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "tests/support/RecusasAutoridade.h"
#include "tests/support/ScriptedSefaz.h"

class LeitorXmlAutoridade;

class TAutoridadeSimulada
{
public:
    // A document the authority answered with a protocol (authorised or denied).
    struct TDocumento
    {
        QString chave;
        QString cnpj;
        int modelo = 0;
        int serie = 0;
        int numero = 0;
        int cStat = 0;           // 100, 150, 110, 301, 302; 101 once cancelled
        QString nProt;
        QString digVal;
        QString xml;             // the NFe element as received
        QDateTime autorizadaEm;  // the program's clock at authorisation
        QStringList eventos;     // procEventoNFe of each registered event, in order
    };
    enum class TMudanca { Autorizada, Denegada, Evento, Cancelada, Inutilizada };
    // One change of the ledger.
    struct TRegistro
    {
        int ordem = 0;           // 1, 2, ...
        TMudanca mudanca = TMudanca::Autorizada;
        QString chave;           // the document's key; for a voiding, the CNPJ
        int cStat = 0;
        QString nProt;
        QString detalhe;         // event "<tpEvento>/<nSeqEvento>"; voiding "<model>/<series>/<first>-<last>"
    };
    enum class TQueda {
        Nenhuma,
        ConexaoRecusada,  // closed before the handshake: nothing received
        ConexaoDerrubada, // processed, then closed without an answer
        Atraso,           // processed, answered after atrasoMs
        Http500,          // not processed: HTTP 500 with a SOAP fault
    };

    explicit TAutoridadeSimulada(ScriptedSefaz& sefaz);
    ~TAutoridadeSimulada();
    TAutoridadeSimulada(const TAutoridadeSimulada&) = delete;
    TAutoridadeSimulada& operator=(const TAutoridadeSimulada&) = delete;

    // The document numbered nNF (any model and series) gets cStat: a rejection (nothing kept) or a
    // denial 110, 301, 302 (kept as denied).
    void roteirizarNumero(int nNF, int cStat, const QString& xMotivo = {});
    // The next `documentos` documents get cStat, whatever their number.
    void roteirizarProximos(int cStat, int documentos = 1, const QString& xMotivo = {});
    // Outage for the next `pedidos` requests (every one while negative); Atraso holds each answer
    // atrasoMs milliseconds (above the engine's time-out). The aoAutorizar hook may switch to
    // any mode but ConexaoRecusada (the server's requests are answered one at a time, under the
    // server's lock, which refusing connections takes).
    void queda(TQueda modo, int pedidos = -1, int atrasoMs = 3000);
    // Outage (ConexaoDerrubada or Atraso) for the next `pedidos` authorisation requests only (every
    // one while negative): the queries and events around them are answered. An authorisation
    // request is processed first, so its documents are in the ledger and its answer is lost.
    void quedaNaAutorizacao(TQueda modo, int pedidos = 1);
    // Ends every outage.
    void restabelecer();
    // Runs on the server's thread for each authorisation request: with false once it has been
    // read, before it is processed; with true once processed, before the answer leaves (a test
    // kills the sender at either instant). An empty function removes it.
    void aoAutorizar(std::function<void(bool processado)> gancho);
    // The schema check of each batch (on by default). Only a load test that measures the program
    // and sends only builder documents may leave it out, as it costs more than the rest of an
    // answer; a behaviour test never does.
    void setConferirEsquema(bool conferir);
    // Seconds after the authorisation within which a cancellation is 135 (default 24 hours).
    void setPrazoCancelamento(qint64 segundos);
    // The authority's clock, by which it receives and authorises: by default the program's clock
    // of this process (Clock::now). A test whose program runs in another process, on the system
    // clock (a driver), gives the system clock.
    void setRelogio(std::function<QDateTime()> relogio);
    // The company's CSC of that id, as the shop registers it with the authority: the QR codes of
    // its NFC-e are checked with it (a CSC id not registered is 462).
    void registrarCsc(const QString& cnpj, int idCsc, const QString& csc);

    [[nodiscard]] std::optional<TDocumento> documento(const QString& chave) const;
    [[nodiscard]] std::optional<TDocumento> documento(const QString& cnpj, int modelo, int serie, int numero) const;
    [[nodiscard]] QList<TDocumento> documentos() const;
    [[nodiscard]] QList<TRegistro> registros() const;
    // Requests answered by the authority (outages and refused connections included, the refused
    // ones only as counted by the server).
    [[nodiscard]] int pedidosAtendidos() const;

private:
    struct TInutilizacao
    {
        QString cnpj;
        int modelo = 0;
        int serie = 0;
        int inicio = 0;
        int fim = 0;
        QString nProt; // the voiding's protocol, answered again with a 563 for the same range
    };
    struct TRoteiro
    {
        int cStat = 0;
        QString xMotivo;
    };

    using TRegra = RecusasAutoridade::TRegra;
    // What a request brings besides its message.
    struct TContexto
    {
        int tpAmb = 2;                    // the endpoint's environment
        QString transmissor;              // CNPJ/CPF of the TLS client certificate
        bool transmissorExpirado = false;
        QDateTime recebidoEm;             // the program's clock at reception
    };
    // The signature beside an element, and its certificate.
    struct TAssinatura
    {
        bool valida = false;
        bool expirada = false;            // the KeyInfo certificate's validity has ended
        QString documento;                // its CNPJ/CPF
        QByteArray certificadoDer;
    };

    std::optional<ScriptedSefaz::Resposta> atender(const ScriptedSefaz::Pedido& pedido);
    QByteArray status(const QString& consStatServ, const TContexto& contexto);
    QByteArray autorizar(const QString& enviNFe, bool sincrono, const TContexto& contexto);
    QByteArray recibo(const QString& consReciNFe, const TContexto& contexto);
    QByteArray situacao(const QString& consSitNFe, const TContexto& contexto);
    QByteArray eventos(const QString& envEvento, const TContexto& contexto);
    QByteArray inutilizar(const QString& inutNFe, const TContexto& contexto);

    // The checks (TAutoridadeSimuladaRegras.cpp), each the first rule the request breaks, if any.
    // The request's SOAP action and WSDL namespace for the path's service; with `mensagem`, also
    // the message's root element and schema (an event batch's by the type of its events).
    std::optional<TRegra> conferirPedido(const ScriptedSefaz::Pedido& pedido, bool mensagem) const;
    // One document of a batch, before the ledger.
    std::optional<TRegra> conferirNota(const QString& nfe, const TContexto& contexto);
    // The signer's certificate, the signature, then the CNPJ roots of signer and transmitter
    // against the emitter's (author's) document.
    static std::optional<TRegra> conferirAutoria(const TAssinatura& assinatura, const QString& documento,
                                                 const TContexto& contexto);
    std::optional<TRegra> conferirQrCode(const LeitorXmlAutoridade& nota, const QString& chave,
                                         const TAssinatura& assinatura);
    // The document's sums: each item's vProd and IBS/CBS amounts, the totals against the items,
    // then vNF against its parts.
    static std::optional<TRegra> conferirSomas(const LeitorXmlAutoridade& nota);
    TAssinatura assinatura(const QString& xml, const QString& elemento);
    // The 44 digits of an access key end with their modulus-11 check digit.
    static bool digitoChaveValido(const QString& chave);
    // The answer to one document of a batch (the lock held).
    struct TProtocolo
    {
        int cStat = 0;
        QString xMotivo;
        QString nProt;
        QString digVal;
    };
    TProtocolo protocolar(const QString& nfe, const QString& chave, const QString& digest);
    QString novoProtocolo();
    QDateTime agora() const;
    void registrar(TMudanca mudanca, const QString& chave, int cStat, const QString& nProt, const QString& detalhe = {});

    ScriptedSefaz& FSefaz;
    mutable std::mutex FTrava;
    std::mutex FTravaAssinatura;
    std::map<QString, QString> FCsc; // "cnpj/id" -> CSC
    mutable std::mutex FTravaRelogio;
    std::function<QDateTime()> FRelogio;
    std::map<QString, TDocumento> FPorChave;
    std::map<QString, QString> FPorNumero; // "cnpj/modelo/serie/numero" -> key
    QList<TInutilizacao> FInutilizadas;
    std::map<QString, QStringList> FRecibos; // nRec -> protNFe elements
    QList<TRegistro> FRegistros;
    std::map<int, TRoteiro> FRoteiroNumero;
    QList<TRoteiro> FRoteiroProximos;
    TQueda FQueda = TQueda::Nenhuma;
    bool FRecusando = false;
    int FQuedaRestante = 0;
    TQueda FQuedaAutorizacao = TQueda::Nenhuma;
    int FQuedaAutorizacaoRestante = 0;
    int FAtrasoMs = 3000;
    qint64 FPrazoCancelamento = 24 * 3600;
    bool FConferirEsquema = true;
    qint64 FSequencia = 0;
    qint64 FRecibo = 0;
    int FAtendidos = 0;
    std::function<void(bool)> FGanchoAutorizacao;
};
