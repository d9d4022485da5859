#pragma once

// What a sale row is, in one place for every reader that asks: the order rule (import, billing,
// the order list), the figures of the sales in force, the document rule (print, mail), the
// waiting-payment and waiting-refund lists, the NF-e closing and the lists' keys. A sale row is in
// exactly one situation, read from its state columns (STATUS, OPERACAO, NFE_TRANSMITIDO,
// NFE_SITUACAOCODIGO, TIPO_NF, the denial's protocol) and from whether its refund waits for a
// register; rows earlier versions wrote (a draft with no status, a denial left 'FECHADO') read as
// the situation they are. Each situation has one line of answers (Respostas).
//
// The database answers from the same table: VENDAS_SITUACOES holds one row per situation with the
// answers below, and VIEW_VENDAS_SITUACAO gives each sale its situation and that row's answers
// (upgrade 080; 083 added what may be done to a sale in it and the code 151; 086 the
// cancellations whose refund waits; 100 the older NFC-e sent and never answered). The function
// FN_VENDA_SITUACAO (083) reads the same columns the same way for the trigger that refuses a move
// the table of transitions does not allow (core/TTransicaoVenda). VIEW_VENDAS_VIGENTES and VIEW_VENDAS_AGUARDANDO_CAIXA read that view. A test
// compares every line of this table with the database's, and every situation's classification
// here with the view's, so that they cannot drift: a new state is added to both at once.
//
// The columns hold the words of the sale row's vocabulary (fiscal/venda/VocabularioVenda.h).

#include <QList>
#include <QString>

class Connection;

class TSituacaoVenda
{
public:
    enum class TSituacao {
        Rascunho,                 // an NF-e draft (status 'ABERTO', or empty/NULL as older versions left it)
        Aberta,                   // open at a counter
        AguardandoSefaz,          // given up at the counter, its document's outcome still to be asked
        NFeAutorizadaAFechar,     // NF-e authorised, its closing (order, payment) not yet committed
        NFeContingenciaAFechar,   // NF-e issued in contingency, its closing not yet committed
        NFeFechada,               // NF-e authorised and closed
        NFeFechadaContingencia,   // NF-e closed with its contingency document, not yet authorised
        NFeFechadaSemProtocolo,   // NF-e closed by an older version with neither protocol nor contingency
        NFCeAutorizada,           // NFC-e authorised at the counter or by a resend
        NFCeContingencia,         // NFC-e issued off-line, not yet sent
        Faturada,                 // non-fiscal sale concluded at the counter
        Denegada,                 // denied (110, 301, 302, or only its denial's protocol), money settled
        DenegadaEstornoAguardando, // denied, the reversal of its money waits for a register
        CanceladaAutorizada,      // cancelled after its authorisation: printed only with the cancelled layout
        Cancelada,                // cancelled before any authorisation
        CanceladaAutorizadaEstornoAguardando, // cancelled after its authorisation, its refund (or the rest of it) waits
        CanceladaEstornoAguardando,           // cancelled before any authorisation, its refund waits
        Inutilizada,              // a voided number
        NFCeEnviadaSemResposta,   // an NFC-e an older version sent ('NAO', 'OFFLINE') whose answer never came: only
                                  // the answer of a query about it (authorised, denied) may be recorded
        Outra,                    // any other mark an older version left: no sale, holds nothing
    };

    enum class TDocumento {
        Nenhum,       // nothing to print or mail
        Autorizado,   // the authorised document
        Contingencia, // the contingency document, with its notice
        Denegado,     // denied for good, never a document
        Cancelado,    // the cancelled layout
    };

    // The answers of one situation.
    struct TRespostas
    {
        TSituacao Situacao = TSituacao::Outra;
        const char* Codigo = "";     // VENDAS_SITUACOES.SITUACAO
        bool SeguraPedido = false;   // no other sale may import or bill its order
        bool Vigente = false;        // a sale in force, when outgoing (OPERACAO 'SAIDA'): every figure counts it
        TDocumento Documento = TDocumento::Nenhum;
        bool Transmitivel = false;   // its document may still be sent or resent to the authority
        bool AguardaFechamento = false; // issued, its closing (TTransmissaoNFe::Concluir) still to commit
        bool AguardaCaixa = false;   // its money may wait for a register (when it owes one and has no movement)
        bool AguardaEstorno = false; // its refund waits for a register (ESTORNOS_AGUARDANDO_CAIXA); a
                                     // cancellation's stock, titles and order may wait with it
        bool Encerrada = false;      // left force for good (cancelled, denied): its titles go with it
        const char* Descricao = "";  // what the sale is, in the user's words (VENDAS_SITUACOES.DESCRICAO)
        // What may be done to a sale in it (the writers ask these; TTransicaoVenda holds the
        // moves each operation may make from it). Transmitivel above answers the send, resend,
        // recovery and adoption that may move its document (and so does AguardaFechamento, for an
        // issued NF-e whose closing waits), AguardaEstorno the handing back of a refund.
        bool TomaPagamentos = false;     // takes items and payments (an NF-e draft, a sale open at a counter)
        bool ConcluivelNoBalcao = false; // its counter concludes it, or gives it up, with its written-ahead document
        bool Cancelavel = false;         // may be cancelled (its document may stand authorised at the authority)
        // Its document was sent and never answered, nor may it be sent again: the authority is only
        // asked what it holds, and that answer (authorised, denied) recorded (TOperacao::Consulta).
        bool Consultavel = false;
    };

    // The sale columns the rule reads (trimmed; NULL reads as '').
    struct TLeitura
    {
        bool Existe = false;
        QString TIPO_NF;
        QString STATUS;
        QString OPERACAO;
        QString NFE_TRANSMITIDO;
        QString NFE_SITUACAOCODIGO;
        QString NFE_PROTOCOLOUSO;
        QString NFE_PROTOCOLO_DENEGACAO;
        bool EstornoAguardando = false; // a row of ESTORNOS_AGUARDANDO_CAIXA
    };

    TSituacaoVenda() = delete;

    [[nodiscard]] static TSituacao Classificar(const TLeitura& AVenda);
    [[nodiscard]] static const TRespostas& Respostas(TSituacao ASituacao);
    [[nodiscard]] static const TRespostas& Respostas(const TLeitura& AVenda) { return Respostas(Classificar(AVenda)); }
    // The line of code ACodigo (VIEW_VENDAS_SITUACAO.SITUACAO); null for none.
    [[nodiscard]] static const TRespostas* PorCodigo(const QString& ACodigo);
    // Every line of the table, in the enum's order.
    [[nodiscard]] static const QList<TRespostas>& Tabela();
    // The denial codes the authority answers (110, 301, 302).
    [[nodiscard]] static bool CodigoDenegacao(const QString& ACodigo);
    // The cancellation codes: the program's own mark '3' and every code the fiscal engine takes
    // for a cancelled document (TFisNFe::CstatCancelada: 101, 135, 151, 155).
    [[nodiscard]] static bool CodigoCancelamento(const QString& ACodigo);
    // The sale row as it is now (no lock); Existe false when there is none.
    [[nodiscard]] static TLeitura Ler(Connection& AConexao, int AVenda);

    // The SQL conditions on a sale's situation, for a statement's WHERE: sale AAlias.CODIGO is in a
    // situation whose answer ACampo (a column of VIEW_VENDAS_SITUACAO: 'VIGENTE', 'SEGURA_PEDIDO',
    // ...) is 'SIM'. ACampo is one of the view's fixed column names, never outside text.
    [[nodiscard]] static QString CondicaoSql(const QString& AAlias, const char* ACampo);
};
