#pragma once

// Whether a sale's NF-e is still a draft, in one place for every reader that may change it: the
// wizard's writes (header, items, instalments), its opening and the list's "Alterar". An NF-e the
// authority authorised, one issued in contingency, a denied, cancelled, voided or closed one is
// read-only: its items, totals and receivables stay as issued. So is a draft whose key was
// written ahead of a send that got no answer (the authority may hold it) until the authority is
// asked about that key (TTransmissaoNFe::ConsultarSePendente). What may be printed or mailed as a
// document is TDocumentoFiscal's; whether an issued NF-e's closing is still to be finished is
// asked here of the sale's situation (TSituacaoVenda), read from every column it is read from.

#include <QString>

#include "core/TSituacaoVenda.h"
#include "platform/money/Errors.h"

class Connection;
class Query;

// A write refused because the NF-e was issued meanwhile; the message names the state.
class ENFeSomenteLeitura : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

class TEstadoNFe
{
public:
    // The sale columns the rules read.
    struct TLeitura
    {
        bool Existe = false;
        int NUMERO_NOTAFISCAL = 0;
        QString STATUS;
        QString OPERACAO;
        QString NFE_SITUACAOCODIGO;
        QString NFE_PROTOCOLOUSO;
        QString NFE_CHAVEACESSO;
        QString NFE_CHAVE_NAO_USADA;
        QString NFE_SITUACAOSEFAZ;
        // The rest of what the sale's situation (TSituacaoVenda) is read from.
        QString TIPO_NF;
        QString NFE_TRANSMITIDO;
        QString NFE_PROTOCOLO_DENEGACAO;
        bool EstornoAguardando = false;
    };

    // '' while the NF-e may be changed; else the message saying why not. The sale's situation
    // answers: only one that takes items and payments (a draft) may be changed, and then not while
    // its key waits for the authority (ChavePendente); any other is named with its description.
    [[nodiscard]] static QString MotivoSomenteLeitura(const TLeitura& aVenda);
    // A key written ahead of a send, no answer stored, and the authority not yet asked about it
    // (it may hold the document): nothing may be written into the draft until it is.
    [[nodiscard]] static bool ChavePendente(const TLeitura& aVenda);
    // The NF-e list's tab a draft with a pending key is listed on, by its code: "Duplicidade" when
    // an older version marked it a duplicate ('4'), else "Aberta".
    [[nodiscard]] static QString AbaDaChavePendente(const QString& aSituacaoCodigo);
    // Issued (authorised, or in contingency) and its sale not closed, cancelled or denied: a closing
    // stopped or refused after the outcome was stored, which TTransmissaoNFe::Concluir finishes.
    // The sale's situation answers (TSituacaoVenda's AguardaFechamento).
    [[nodiscard]] static bool ConclusaoPendente(const TLeitura& aVenda);
    // Closed (authorised, in contingency, or by an older version without its protocol), as the
    // sale's situation reads it: a denial or a cancellation whose rest still waits keeps its old
    // STATUS 'FECHADO' and is not closed.
    [[nodiscard]] static bool Fechada(const TLeitura& aVenda);
    // The sale's situation (TSituacaoVenda) read from these columns.
    [[nodiscard]] static TSituacaoVenda::TSituacao Situacao(const TLeitura& aVenda);
    // The sale row as it is now (no lock).
    [[nodiscard]] static TLeitura Ler(Connection& aConexao, int aVenda);
    // The columns of a row a query of VENDAS already read (every one the rules need; whether its
    // refund waits, from a column ESTORNO_AGUARDANDO_CAIXA 'SIM' when the query has one).
    [[nodiscard]] static TLeitura DaLinha(const Query& aLinha);
    // Inside the caller's transaction, before its first write of the sale: waits for a send of
    // this NF-e in course on another terminal, locks the sale's row, reads it again and raises
    // ENFeSomenteLeitura once it is issued (or its key pending).
    static void TravarRascunho(Connection& aConexao, int aVenda);
};
