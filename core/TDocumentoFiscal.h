#pragma once

// What a sale row's fiscal document is, in one place for every reader that prints, reprints or
// mails it (the NF-e list's F7 and F9, both NFC-e lists' reprint and e-mail, the customer's copy
// mailed after an issue): an NF-e or NFC-e authorised, issued in contingency, denied or cancelled,
// or no document at all. The state is read from the row's state columns, never from whether a
// protocol is stored: a denied document keeps its denial's protocol in NFE_PROTOCOLO_DENEGACAO,
// and a denial is a denial whatever an older version left in NFE_PROTOCOLOUSO. Only an
// authorised document (cancelled afterwards too: the cancelled layout) or one issued in
// contingency is printed or mailed as a fiscal document.
//
// What the document is, is the answer of the sale's situation (core/TSituacaoVenda), the one table
// every reader of a sale asks. The columns hold the words of the sale row's vocabulary
// (fiscal/venda/VocabularioVenda.h).

#include <QString>

class Connection;

class TDocumentoFiscal
{
public:
    enum class TEstado {
        SemDocumento, // a draft, a rejection, a voided number, a non-fiscal sale: nothing to print
        Autorizado,   // the authority's protocol of use (100, 150)
        Contingencia, // issued off-line, not yet authorised: printed with the contingency notice
        Denegado,     // 110, 301, 302: the number is denied for good, never a document
        Cancelado,    // authorised, then cancelled: printed only with the cancelled layout
    };

    // The sale columns the rule reads.
    struct TLeitura
    {
        bool Existe = false;
        int NUMERO_NOTAFISCAL = 0;
        QString TIPO_NF;
        QString MODELO;
        QString STATUS;
        QString OPERACAO;
        QString NFE_SITUACAOCODIGO;
        QString NFE_SITUACAOSEFAZ;
        QString NFE_PROTOCOLOUSO;
        QString NFE_CHAVEACESSO;
        QString NFE_TRANSMITIDO;
        QString NFE_PROTOCOLO_DENEGACAO;
    };

    [[nodiscard]] static TEstado Estado(const TLeitura& AVenda);
    // '' when the row is a document that may be printed or mailed (authorised, in contingency,
    // cancelled after its authorisation); else why not ("A NF-e 12 foi denegada pela SEFAZ ...").
    [[nodiscard]] static QString MotivoSemDocumento(const TLeitura& AVenda);
    // The denial codes the authority answers (110, 301, 302).
    [[nodiscard]] static bool CodigoDenegacao(const QString& ACodigo);
    // The sale row as it is now (no lock); Existe false when there is none.
    [[nodiscard]] static TLeitura Ler(Connection& AConexao, int AVenda);
};
