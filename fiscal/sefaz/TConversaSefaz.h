#pragma once

// The shop's one conversation with the tax authority about a document: every request the counter
// (fiscal/nfce/TNFCeService), both NFC-e lists (TOperacoesNFCe, TResolucaoVendaNFCe), the NF-e
// wizard (TTransmissaoNFe) and the NF-e list (TEventosNotaFiscal) make goes through one function
// of its kind here, NFC-e and NF-e alike, and every answer is read by the one reader
// (TSituacaoNFCe::Ler): sending a document (first send, resend, contingency send, recovery and
// adoption), cancelling, voiding a number or a range, a correction letter and a situation query.
//
// Before a request about a sale, the sale's situation (core/TSituacaoVenda, the table's answer)
// says whether it may be made (Recusa), in the situation's own words. The answer is read whole
// here, the codes that say the authority holds the key already included (204 and 539 duplicates,
// 205 denied, 563 voided, 573 cancelled) with the situation query that follows them and its
// failure: what comes back is what the authority holds, never a code for a window to read. The
// caller records it first and alone (an authorisation, a denial, a cancellation, a voiding), then
// shows the text given here. An answer that says the authority holds the document in a state not
// confirmed here (205, or a duplicate, followed by a query that failed) is Retida: nothing may be
// closed, printed or mailed on it, and the sale stays as it was until the situation is asked again.

#include <functional>

#include <QString>
#include <QStringList>

#include "core/TSituacaoVenda.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"

class Connection;
class TFisNFe;

class TConversaSefaz
{
public:
    TConversaSefaz() = delete;

    // Checkpoints: a send's answer read (the query after a duplicate included), nothing recorded;
    // a situation query's answer read, nothing recorded.
    static constexpr const char* PassoEnvioRespondido = "sefaz.envio.respondido";
    static constexpr const char* PassoConsultaRespondida = "sefaz.consulta.respondida";

    // --- What the sale's situation lets be asked ---------------------------------------------
    enum class TPedido {
        Envio,        // send, resend, contingency send, recovery, adoption
        Cancelamento, // the cancellation event
        CartaCorrecao, // the correction letter
        Consulta       // a query whose answer is recorded ("F4 | Recuperar"): a document that may be sent,
                       // an authorised NFC-e whose answer is stored again, or one sent and never answered
    };
    // Empty when sale AVenda's situation, as stored now, lets the request be made; else why not,
    // naming the sale and its situation ("A venda 12 está na situação \"Denegada\" ...").
    [[nodiscard]] static QString Recusa(Connection& AConexao, int AVenda, TPedido APedido);
    [[nodiscard]] static QString Recusa(int AVenda, const TSituacaoVenda::TRespostas& ASituacao, TPedido APedido);

    // --- Sending a document ------------------------------------------------------------------
    enum class TDesfecho {
        Autorizada,  // 100, 150, or held authorised (the loaded document's protocol attached)
        Denegada,    // 110, 301, 302, or held denied: the number stays denied for good
        Retida,      // held already (204, 205, 539) and the query did not confirm what: nothing changes here
        Desconhecida,// the query after a duplicate found nothing under the key (217)
        Recusada,    // a rejection: the authority kept nothing of this request
        SemResposta  // no answer at all (time-out, connection, HTTP): it may have been processed
    };
    struct TResposta
    {
        TDesfecho Desfecho = TDesfecho::SemResposta;
        int cStat = 0;
        QString xMotivo;
        // The denial's protocol (NFE_PROTOCOLO_DENEGACAO), when the answer carried one.
        QString ProtocoloDenegacao;
        // The authority's first code when the answer came from the query after it (204, 205, 539).
        int cStatEnvio = 0;
        // The engine's text of a failure (what the user reads of a rejection or no answer).
        QString Falha;
        // The answer said the authority holds the key or the number already (204, 205, 539, or a
        // failure naming a duplicate), and the situation query was asked.
        bool Duplicidade = false;

        [[nodiscard]] bool Autorizada() const { return Desfecho == TDesfecho::Autorizada; }
        // As the one reading of a situation gives it (what the denial's record takes).
        [[nodiscard]] TSituacaoNFCe::TResposta Situacao() const;
        // "302 - Uso Denegado ...", "205 - ... (consulta: sem resposta)".
        [[nodiscard]] QString Texto() const;
    };
    // Sends document 0 of ANFe's collection (batch ALote; ASincrono as the engine takes it) and
    // reads the answer: a duplicate or a denial in the authority's base is asked about by the
    // situation query of that document, whose answer is adopted (its protocol attached to the
    // document when it is authorised). Never raises for what the authority or the network answer.
    [[nodiscard]] static TResposta Enviar(TFisNFe& ANFe, const QString& ALote, bool ASincrono = true);
    // The same reading of a send the caller made itself (the counter's): AFalha the engine's text
    // when the send raised (empty when it did not), ASemResposta when no answer came at all,
    // ADuplicidade when a failure with no code names a duplicate (asked about as one).
    [[nodiscard]] static TResposta LerEnvio(TFisNFe& ANFe, const QString& AFalha, bool ASemResposta,
                                            bool ADuplicidade = false);
    // What a Retida answer tells the user: the authority holds document ADocumento, here it stays as
    // it was, and ATecla asks the situation again. A Desconhecida one (where a window does not take
    // a new number for it): the number is in use there under another key, asking again gets the
    // same answer, and ATecla (a sentence, none when empty) is what moves the sale on.
    [[nodiscard]] static QString TextoRetida(const QString& ADocumento, const TResposta& AResposta,
                                             const QString& ATecla);

    // --- Cancelling --------------------------------------------------------------------------
    struct TCancelamento
    {
        bool Registrado = false; // 135, 155, or the situation's cancellation after a 573
        int cStat = 0;
        QString nProt;
        QString xMotivo;
        QString Xml; // the processed event, when the answer carried it
        // "Ocorreu o seguinte erro ao cancelar ...": the refusal as the user reads it.
        QString Falha;
        // The engine's failure after the answer was read (a file it writes): the answer stands.
        QString FalhaArquivo;
    };
    // The key's situation query read for its cancellation: Registrado with the registered event's
    // answer and processed event (Xml) when the reply carries one, without protocol nor event when
    // the key reads cancelled alone; not registered otherwise. Falha (and AConsultada) is the
    // query's answer as the user reads it, or its failure. Never raises.
    [[nodiscard]] static TCancelamento CancelamentoConsultado(TFisNFe& ANFe, const QString& AChave,
                                                              QString* AConsultada = nullptr);
    // What the user reads when the authority's answer to AAto ("o cancelamento da NF-e 000012
    // (protocolo ...)") was recorded but the engine failed to write its file (AFalha); ATecla is
    // the sentence naming what keeps or writes the document again.
    [[nodiscard]] static QString TextoArquivoNaoGravado(const QString& AAto, const QString& AFalha,
                                                        const QString& ATecla);
    // The cancellation event (sequence 1) of key AChave, authorised under AProtocolo, by ACNPJ,
    // batch ALote. A 573 (registered before: a cancellation whose record here failed) is followed
    // by the key's situation query, and only the cancellation it confirms comes back (the event's
    // own protocol, never the authorisation's); a query that fails or does not confirm it comes
    // back not registered, its Falha telling so and naming ATecla (the window's key that asks
    // again). The engine's transport failures of the event itself raise its message.
    [[nodiscard]] static TCancelamento Cancelar(TFisNFe& ANFe, const QString& AChave, const QString& AProtocolo,
                                                const QString& ACNPJ, const QString& AJustificativa, qint64 ALote,
                                                const QString& ADocumento, const QString& ATecla = {});

    // --- Correction letter -------------------------------------------------------------------
    // The next sequence, from the key's situation query.
    [[nodiscard]] static int ProximaSequenciaCCe(TFisNFe& ANFe, const QString& AChave);
    struct TCarta
    {
        bool Registrada = false; // 135 (or 136: registered, not linked)
        int cStat = 0;
        QString nProt;
        QString xMotivo;
    };
    // The letter loaded as the engine's only event (batch ALote), sent, and read.
    [[nodiscard]] static TCarta EnviarCCe(TFisNFe& ANFe, qint64 ALote);

    // --- Voiding -----------------------------------------------------------------------------
    // How the list records what the authority voided (each in a transaction of its own): the range
    // (Faixa), or one number it answered 563 for alone (Numero: false when a sale carries it,
    // nothing written), each with the voiding's protocol when the answer carried one (kept on the
    // voided numbers' rows); Aba is the list's tab where the voided numbers stand.
    struct TRegistroInutilizacao
    {
        std::function<void(int AInicial, int AFinal, const QString& AProtocolo)> Faixa;
        std::function<bool(int ANumero, const QString& AProtocolo)> Numero;
        QString Aba;
    };
    // Voids AInicial..AFinal of model AModelo and series ASerie for ACNPJ's digits, and records it:
    // 102, the range; 563 (this same range voided before: a voiding whose record failed or was
    // killed), the range (one number through Numero), told; 256 to one number (a range voided
    // before holds it), that number; 256 to a range, nothing, with the advice to void its numbers
    // one by one. An engine failure after the answer (its file) leaves the answer standing: it is
    // recorded and told in Aviso. Raises the text to show for every refusal and for a record that
    // failed after the authority voided (the numbers named, never to be used). The protocol (when
    // the answer carried one), and what the user reads when it is more than a plain 102.
    struct TInutilizacao
    {
        QString Protocolo;
        QString Aviso; // a 563 or 256 recorded, or a file not written: what the user reads
    };
    [[nodiscard]] static TInutilizacao Inutilizar(TFisNFe& ANFe, const QString& ACNPJ, const QString& AJustificativa,
                                                  int AAno, int AModelo, int ASerie, int AInicial, int AFinal,
                                                  const TRegistroInutilizacao& ARegistro);

private:
    [[nodiscard]] static TResposta lerEnvio(TFisNFe& ANFe, const QString& AFalha, bool ASemResposta, bool ADuplicidade);

public:
    // --- Situation query ---------------------------------------------------------------------
    // What the authority holds under document 0 of the collection (its protocol checked against
    // it), or under AChave alone when the collection is empty (TSituacaoNFCe::Consultar), with the
    // denial's protocol when the answer carried one. Never raises.
    struct TConsulta
    {
        TSituacaoNFCe::TResposta Resposta;
        QString ProtocoloDenegacao;
        // The authorisation's protocol the answer names (nProt of its protNFe, else the reply's).
        QString ProtocoloAutorizacao;
    };
    [[nodiscard]] static TConsulta Consultar(TFisNFe& ANFe, const QString& AChave = {});
    // The answer names the on-line twin of the off-line document of key AChave as the key the
    // authority holds for its number (613, the twin's key in the reason).
    [[nodiscard]] static bool NomeiaGemea(const TSituacaoNFCe::TResposta& AResposta, const QString& AChave);
    // The same for the twin of an off-line document (TSituacaoNFCe::ConsultarGemea): the twin
    // asked about, its answer read with its protocols.
    struct TConsultaGemea
    {
        TSituacaoNFCe::TGemea Gemea;
        TConsulta Consulta;
    };
    [[nodiscard]] static TConsultaGemea ConsultarGemea(TFisNFe& ANFe, const QString& AChave, const QString& AArquivo,
                                                       const std::function<void(TFisNFe&)>& APreparar = {});
    // The status window's lines for document 0 of the collection (or AChave alone): a blank line,
    // ATitulo, key, protocol, code, reason. The engine's failure raises its message.
    [[nodiscard]] static QStringList Situacao(TFisNFe& ANFe, const QString& ATitulo, const QString& AChave = {});
};
