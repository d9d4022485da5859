#pragma once

// What the tax authority holds of an NFC-e the shop wrote, by the situation query of its key: the
// one reading of the answer that every path deciding a written document's fate uses (the
// counter's re-issue, the sale screen before it deletes a sale that names a document, the lists'
// resend and their settling of a sale kept waiting for the answer).
//
// - authorised (100, 150) and the answer's protocol matches the loaded document (its digest);
// - denied (110, 301, 302): the number stays denied for good;
// - unknown (217): never received, or rejected; the authority holds nothing under the key;
// - no answer at all (time-out, connection or HTTP failure);
// - anything else (another code, an authorised answer whose protocol is not the loaded
//   document's, a failure with an answer): the key may be held, so nothing may be built, sent,
//   deleted or voided on its strength.

#include <functional>

#include <QString>

class TFisNFe;

class TSituacaoNFCe
{
public:
    enum class TSituacao { Autorizada, Denegada, Desconhecida, SemResposta, Indefinida };

    struct TResposta
    {
        TSituacao Situacao = TSituacao::Indefinida;
        int cStat = 0;
        QString xMotivo;
    };

    // The situation of document 0 of the engine's collection (its protocol attached when the
    // authority holds it), or of AChave alone when the collection is empty. Never raises: a
    // failure of the query is its answer (logged as "NFCE_CONSULTA").
    [[nodiscard]] static TResposta Consultar(TFisNFe& ANFe, const QString& AChave = {});

    [[nodiscard]] static bool Autorizacao(int ACStat) { return ACStat == 100 || ACStat == 150; }
    [[nodiscard]] static bool Denegacao(int ACStat) { return ACStat == 110 || ACStat == 301 || ACStat == 302; }

    // What an answer of the authority about one key says, wherever it arrives (a send, a resend,
    // a situation query): every path that receives one reads its code here.
    // - Autorizada: 100, 150;
    // - Denegada: 110, 301, 302 (the number stays denied for good);
    // - Consultar: the authority holds the key or the number already: as sent (204), under
    //   another key (539), or denied (205, "NF-e está denegada na base de dados"). An earlier
    //   send whose answer was lost; the key's situation query (Consultar) tells what it holds, and
    //   that is what the sale adopts, an authorisation or a denial;
    // - Desconhecida: 217, nothing held under the key;
    // - Recusada: any other code (a rejection: nothing kept under the key by this request);
    // - SemResposta: no code at all (no answer, or a failure before one).
    enum class TLeitura { Autorizada, Denegada, Consultar, Desconhecida, Recusada, SemResposta };
    [[nodiscard]] static TLeitura Ler(int ACStat);

    // The key of the on-line attempt of a contingency document: the same key with emission form
    // '1' and its check digit; empty for a text that is no key.
    [[nodiscard]] static QString ChaveGemea(const QString& AChave);

    // The on-line attempt of the off-line document of key AChave (stored as AArquivo): its key
    // follows from AChave (ChaveGemea); when this computer has its file beside the off-line one
    // ("<key>-nfe.xml", the name the counter writes it under) that document is asked about, its
    // protocol checked against it, else the key alone. The engine's collection then holds the
    // twin's document, or nothing; APreparar runs on the engine after a document is loaded.
    // Arquivo is the twin's file name whether or not it is here.
    struct TGemea
    {
        QString Chave;
        QString Arquivo;
        bool ComDocumento = false;
        TResposta Resposta;
    };
    [[nodiscard]] static TGemea ConsultarGemea(TFisNFe& ANFe, const QString& AChave, const QString& AArquivo,
                                               const std::function<void(TFisNFe&)>& APreparar = {});

    // The protocol of a denial in an authority's answer text (the reply a situation query or a
    // send left in the service's RetWS): the nProt of its protNFe when that protocol's cStat is a
    // denial (110, 301, 302); empty otherwise. The denial's protocol is kept apart from an
    // authorisation's (NFE_PROTOCOLO_DENEGACAO).
    [[nodiscard]] static QString ProtocoloDenegacao(const QString& ARetorno);

    // "100 - Autorizado o uso da NF-e", or the reason alone when no code came back.
    [[nodiscard]] static QString Texto(const TResposta& AResposta);
};
