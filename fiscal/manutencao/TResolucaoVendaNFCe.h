#pragma once

// The fate of an open sale whose NFC-e the authority may hold, once the cashier gives the sale up
// (F6, leaving the sale screen with it open, "Não" to restoring it). The row's document is asked
// about (TSituacaoNFCe, the reading the counter's re-issue uses) and the answer decides, each
// outcome written in one transaction that finds the row still open or waiting:
// - authorised (100, 150): the row keeps the document and its protocol as an authorised sale
//   ('TRANSMITIDO', 'SIM'), never deleted; the payments the cashier did not take are discarded
//   (none is posted); the counter offers the lists' cancellation event at once;
// - denied (110, 301, 302): a denied sale ('DENEGADO'): its stock returns, its payments are
//   discarded, its number is not left for voiding;
// - not at the authority (217): nothing is written; the caller deletes the sale as any other and
//   leaves its number for voiding;
// - no answer, or an answer that cannot tell: the row and its document stay, waiting for the
//   authority ('AGUARDANDO_SEFAZ': no longer an open sale of the terminal, its stock kept out, its
//   payments discarded); nothing is voided. The lists settle it later with the same query, and
//   217 then deletes the sale as the cashier asked.
//
// An off-line document the authority does not know is followed by its on-line attempt (the file
// beside it under the twin key), which the authority may hold.
//
// The sale's turn with the authority (core/TVezVenda), never its row, is held from before the
// authority is asked until the outcome is committed: a list or terminal asking about the same sale
// meanwhile is told at once which terminal settles it. The row is read as it is, and locked in the
// state it is settled from (TTravaVenda) only for the outcome's short write, where it is read again.
//
// Checkpoints (nothing committed at any): "resolucaonfce.travada" (the turn taken, the row read in a
// state it is settled from, the authority not yet asked), "resolucaonfce.venda" (the row written),
// "resolucaonfce.estoque" (a denied sale's stock returned), "resolucaonfce.pagamentos" (the
// payments discarded, or a concluded sale's reversal set waiting), "resolucaonfce.excluida" (a
// waiting sale deleted after 217). "resolucaonfce.denegada": a concluded sale's denial committed,
// its money not yet reversed (EstornarDenegada).

#include <functional>

#include <QString>

#include "core/TTransicaoVenda.h"
#include "fiscal/nfce/TSituacaoNFCe.h"
#include "pos/venda/IServicoNFCe.h"

class Connection;
class TFisNFe;

class TResolucaoVendaNFCe
{
public:
    enum class TDesfecho { Excluir, Autorizada, Denegada, Aguardando };

    static constexpr const char* PassoTravada = "resolucaonfce.travada";
    static constexpr const char* PassoVenda = "resolucaonfce.venda";
    static constexpr const char* PassoEstoque = "resolucaonfce.estoque";
    static constexpr const char* PassoPagamentos = "resolucaonfce.pagamentos";
    static constexpr const char* PassoExcluida = "resolucaonfce.excluida";
    static constexpr const char* PassoDenegada = "resolucaonfce.denegada";

    // The protocol an authorised document is recorded with.
    struct TProtocolo
    {
        QString Arquivo;
        QString Chave;
        int cStat = 0;
        QString nProt;
        QString xMotivo;
    };

    // The authority is asked through AMotor (the counter's engine, or the back office's);
    // APreparar, when given, runs on it each time a document is loaded (the lists set the NFC-e
    // settings it was signed with).
    explicit TResolucaoVendaNFCe(TFisNFe& AMotor, std::function<void(TFisNFe&)> APreparar = {});

    // The row's document asked about and the outcome written (Excluir writes nothing). Raises the
    // database's errors and "Venda %1 não está mais aberta..." for a row no longer open or
    // waiting; nothing is then written.
    [[nodiscard]] TDesfecho Resolver(int AIDVenda);
    [[nodiscard]] const TSituacaoNFCe::TResposta& Resposta() const { return FResposta; }

    // The sale screen: Resolver, told to the cashier, and for an authorised document the offer
    // to cancel it now (the justification dialog, the event, the stock returned). A failure is
    // told and keeps the sale open (Retida).
    [[nodiscard]] TDestinoVendaComNFCe NoBalcao(int AIDVenda);
    // The lists, for a waiting sale: Resolver and, on 217, the sale deleted with its stock
    // returned and its number left for voiding (one transaction). Told to the user; raises what
    // Resolver raises. True unless it is still waiting.
    bool ResolverAguardando(int AIDVenda);

    // The row of an authorised document as a resend writes it (file, key, code, protocol,
    // reason, 'SIM', 'TRANSMITIDO'), inside the caller's transaction or alone, only over the
    // state AStatus it was decided from; raises TTravaVenda::MensagemMudou otherwise. AOperacao is
    // who learnt it (the lists' send, resend, recovery or adoption; the counter giving its sale
    // up): a sale its situation does not let that operation move is refused
    // (ERecusaTransicaoVenda), nothing written.
    static void GravarAutorizada(Connection& AConexao, int AIDVenda, const QString& AStatus, const TProtocolo& AProtocolo,
                                 TTransicaoVenda::TOperacao AOperacao = TTransicaoVenda::TOperacao::Transmissao);
    // A denial of an NFC-e or NF-e, whoever met it (the counter's settlement, a resend or a
    // situation from either list, the NF-e transmission), over the state AStatus it was decided
    // from (else TTravaVenda::MensagemMudou, nothing written): recorded first and alone with its
    // code, reason and protocol (TDenegacaoRegistrada::Registrar: the protocol in
    // NFE_PROTOCOLO_DENEGACAO, never in NFE_PROTOCOLOUSO, which is cleared), then finished in a
    // step of its own (TCancelamentoRegistrado::Concluir): 'DENEGADO', its order open again, what
    // its own stock movements took out returned; a sale still at the counter or waiting has its
    // payments discarded, a concluded one's titles leave and its refund waits
    // (ESTORNOS_AGUARDANDO_CAIXA) for EstornarDenegada. '' when all of it is done (or the row was
    // denied already); else the text telling that the denial is recorded and which key finishes
    // the rest (the step's failure is logged, never raised). Checkpoints "denegacao.registrada",
    // "resolucaonfce.venda", ".estoque", ".pagamentos". AOrigem "NFE": the NF-e's keys are named.
    [[nodiscard]] static QString Denegar(Connection& AConexao, int AIDVenda, const QString& AStatus,
                                         const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo = {},
                                         const QString& AOrigem = QStringLiteral("NFCE"));
    // The second step of a denial, run by whoever committed it (checkpoint "resolucaonfce.denegada"
    // first), with no transaction open: a concluded sale's money reversed as a cancellation's only
    // where the user chooses, asked as "Lançar no Caixa" asks (TVendasAguardandoCaixa::
    // OferecerEstorno: "Lançar o estorno no caixa N, aberto agora?", then told with its amounts and
    // registers); no register open, or the answer no, leaves it waiting. Nothing for a sale whose
    // reversal does not wait. '' when done or nothing waited; else the text telling that the
    // reversal waits and how it is finished (never raises: a failure is logged and told the same
    // way). ANFe: an NF-e's, whose waiting reversal the NF-e list offers (its "Denegada" row, F10);
    // else the NFC-e list's "Aguardando Caixa" (F9).
    [[nodiscard]] static QString EstornarDenegada(int AIDVenda, bool ANFe = false);

private:
    struct TVenda;
    // The row's document in the engine's collection (from its file); false when only its key is
    // known.
    bool Carregar(const QString& AArquivo);
    // Resolver in one transaction holding the row's lock from before the query.
    TDesfecho ResolverTravada(int AIDVenda);
    // Writes the outcome (not Excluir) inside ResolverTravada's transaction, over state AStatus.
    void Gravar(int AIDVenda, const QString& AStatus, TDesfecho ADesfecho, const TProtocolo& AProtocolo);

    TFisNFe& FMotor;
    std::function<void(TFisNFe&)> FPreparar;
    // Who settles the sale: its counter giving it up (Resolver, NoBalcao), or the lists asking
    // about a waiting one (ResolverAguardando).
    TTransicaoVenda::TOperacao FOperacao = TTransicaoVenda::TOperacao::DesistenciaBalcao;
    TSituacaoNFCe::TResposta FResposta;
    // A denial recorded whose finishing step failed: what the user is told (Denegar).
    QString FFalhaDenegacao;
    // A denial the authority gave that could not be recorded: the failure, and the protocol.
    QString FDenegacaoNaoGravada;
    QString FProtocoloDenegacao;
    // What the user is told of it: the denial, the failure and ATecla, the key that records it.
    [[nodiscard]] QString TextoDenegacaoNaoGravada(const QString& ATecla) const;
    int FNumero = 0;
    QString FChave;
};
