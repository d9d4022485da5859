#pragma once

// Replies of the fake tax authority to the batch authorisation and the situation query, made from
// the batch the engine sent: each protocol carries the key of a document of the enviNFe and, unless
// told otherwise, its DigestValue as digVal, as a real authority answers. All valid against
// retEnviNFe_v4.00.xsd, retConsReciNFe_v4.00.xsd and retConsSitNFe_v4.00.xsd.
//
//     sefaz.enfileirar("NfeAutorizacao", Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
//         return RespostasAutorizacaoTeste::RetEnviNFe(QString::fromUtf8(p.mensagem), 103).toUtf8();
//     }));

#include <QList>
#include <QString>

class TDFeSSL;

namespace RespostasAutorizacaoTeste {

// The receipt number the asynchronous answers give by default.
inline const QString NREC = QStringLiteral("411000000000123");

// The answer to one document.
struct TProtocoloResposta
{
    int cStat = 100;
    // Empty: the code's usual text.
    QString xMotivo;
    // Empty: "14126000000000" and the document's place in the batch (from 1).
    QString nProt;
    // Empty: the document's DigestValue.
    QString digVal;
    // Answers with this key instead of the document's.
    QString chNFe;
};

// The answer with a code and the defaults.
[[nodiscard]] inline TProtocoloResposta Protocolo(int cStat)
{
    TProtocoloResposta r;
    r.cStat = cStat;
    return r;
}

// One document of an enviNFe: its key and DigestValue.
struct TDocumentoEnviado
{
    QString chave;
    QString digestValue;
};
// The documents of the enviNFe text (a whole envelope also does), in order.
[[nodiscard]] QList<TDocumentoEnviado> DocumentosDoLote(const QString& enviNFe);

// The usual reason of a code ("Lote recebido com sucesso" for 103 ...).
[[nodiscard]] QString MotivoPadrao(int cStat);

// An element protNFe for a document.
[[nodiscard]] QString ProtNFe(const TDocumentoEnviado& documento, const TProtocoloResposta& resposta, int posicao = 1);

// retEnviNFe of an asynchronous batch: the receipt only with 103.
[[nodiscard]] QString RetEnviNFe(int cStat = 103, const QString& nRec = NREC, const QString& xMotivo = {});
// retEnviNFe of a synchronous batch: with 104 the protocol of the batch's (first) document.
[[nodiscard]] QString RetEnviNFeSincrono(const QString& enviNFe, int cStatLote,
                                         const TProtocoloResposta& protocolo = {}, const QString& xMotivo = {});
// retConsReciNFe: with 104 one protNFe per document of enviNFe, the i-th answered by
// respostas[i] (the last one repeats; none: every document authorised); `extras` are appended
// after them (two protocols for one key).
[[nodiscard]] QString RetConsReciNFe(const QString& enviNFe, int cStat, const QList<TProtocoloResposta>& respostas = {},
                                     const QString& nRec = NREC, const QString& xMotivo = {},
                                     const QList<TProtocoloResposta>& extras = {});
// retConsSitNFe for a document: its protocol (when protCStat > 0) and the given procEventoNFe texts.
[[nodiscard]] QString RetConsSitNFe(const TDocumentoEnviado& documento, int cStat, int protCStat = 100,
                                    const QString& nProt = QStringLiteral("141260000000001"),
                                    const QStringList& eventos = {}, const QString& xMotivo = {});

// A processed cancellation (110111) of the key, its evento signed with the signing object's
// certificate; `id` replaces the event's Id (a reply may carry anything there).
[[nodiscard]] QString ProcEventoCancelamento(const QString& chave, const QString& nProtEvento, TDFeSSL& ssl,
                                             const QString& id = {});

} // namespace RespostasAutorizacaoTeste
