#pragma once

// "F3 | Transmitir" of the NF-e wizard without its window: turns a saved sale into an issued
// NF-e. No request to the authority needs a register: a payment that goes into a cash register
// with none of the user's open waits for one (below). It numbers the sale across terminals,
// checks its sales order is still free, builds, signs and validates the document, writes it
// ahead, sends it (or keeps it in contingency without internet) and stores the authority's answer
// in the sale row in a transaction of its own: nothing that follows undoes it. Then the sale
// closes in one transaction: its order billed (refused, with nothing written, when another sale
// billed it), its payment posted (or left waiting for the user's next register, TPagamentoNFe,
// when none is open now, for "Lançar no Caixa | F10" or that user's next opening); then it is
// e-mailed and printed. A run stopped anywhere is resumed by the next one: a sale whose last send
// got no answer is queried about its key before anything is built again, one terminal at a time
// (TEnvioNFeEmCurso); an authorised one whose closing did not commit is closed by Concluir (the
// NF-e list's "Concluir | F6", the wizard's F3), once; a payment is posted once. Storing an answer
// never lowers the sale's state, and the draft's status is written only under its lock. A document
// (built by this run, or adopted from an earlier send) closes the sale only when the sale still
// holds what it carries (TConferenciaNFeAutorizada, under the sale's turn when this computer has its
// file): never compared with a document built again under later settings. The money
// goes into the register of the user who transmits or finishes it; a sale closed already posts
// nothing again. The user hears everything through TSistemaMensagens.
//
//     TTransmissaoNFe t(*dmConexao, *dmNFe, codigo);
//     t.Gravar = [&] { return logica.Salvar(); };
//     if (t.Executar() == TFimTransmissao::Concluida) close();

#include <functional>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "fiscal/emissao/TPagamentoNFe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "platform/money/Currency.h"

class Connection;
class NotaFiscal;
class TVezDoEnvio;
class TdmConexao;
class TdmNFe;

// What the window does after the action; every message was already shown.
enum class TFimTransmissao {
    Nada,              // silent abort, the user said No, the save hook refused, nothing to transmit
    ChaveReferenciada, // show the tab "Chave Nota de Referencia" and focus the key field
    Parcelas,          // show the items page with the "Pagamento" tab, the sale in edit mode
    DadosCartao,       // show the card box and the "Pagamento" tab, the sale in edit mode
    Falhou,            // a failure was shown and the wait window closed: the wizard stays open
    Concluida,         // issued (authorised or in contingency), posted and closed: close the wizard
};

// The sale columns the action reads.
struct TVendaTransmissao
{
    int CODIGO = 0;
    int ID_CLIENTE = 0;
    int ID_PEDIDO = 0;
    int ID_CAIXA = 0;
    int ID_FORMAPAGTO = 0;
    int NUMERO_NOTAFISCAL = 0;
    int ITENS = 0;
    Currency TOTAL_NF;
    Currency VLR_IS;
    QString OPERACAO;
    QString FINALIDADE;
    QString CHAVE_NFE_REFERENCIADA;
    QString CARTAO_TPBANDEIRA;
    QString CARTAO_NUMERO_AUTORIZACAO;
    QString STATUS;
    QString NFE_VALIDADO;
    QString NFE_SITUACAOCODIGO;
    QString NFE_ARQUIVO;
    QString NFE_CHAVEACESSO;
    QString NFE_PROTOCOLOUSO;
    QDate EMISSAO;
};

class TTransmissaoNFe
{
public:
    // The sale aVenda of the active company; the engine is aModulo's.
    TTransmissaoNFe(TdmConexao& aConexao, TdmNFe& aModulo, int aVenda);

    // The wizard's save ("F5 | Gravar", with its confirmation) run after numbering; false stops.
    std::function<bool()> Gravar;
    // The connection check; TUtilitarios::CheckInternet unless a test sets another.
    std::function<bool()> VerificarInternet;

    // The whole action. Never raises: failures are shown and logged. An NF-e issued whose sale
    // was not closed is finished (Concluir) and sent nowhere.
    TFimTransmissao Executar();
    // The closing an issued NF-e was left without ("Concluir | F6" of the NF-e list, and
    // "F3 | Transmitir" of the wizard on such an NF-e): a run killed, or a closing that failed,
    // after the authority's answer was stored. Under the sale's turn and its row's lock, once:
    // the order billed (its own billing found and kept), the payment posted or set waiting for the
    // user's register, the sale closed, then the mails and the DANFE as after a normal closing. A
    // sale closed meanwhile (another terminal, a second press) is told and nothing is posted or
    // mailed again. A key sent without a stored answer is asked about first (an authorised
    // document adopted and closed). Never raises: failures are shown and logged. Called to finish
    // an issued NF-e (the list's "Concluir | F6", the wizard's F3 on one), a payment for a user
    // with no register open goes into the register the sale names while it is open (the message
    // names it and its user); a transmission's own closing leaves it waiting for the user's next
    // register.
    TFimTransmissao Concluir();

    // From the build to the closed wait window: false when it stopped (shown already).
    bool TransmitirNFe();
    // The reopening check of a sale not yet transmitted; false when the user said No.
    bool VerificarStatusNFe();
    // Rereads sale aVenda and gives it its number.
    void RecarregarVenda(int aVenda);
    // The sale's number: the one it has, else the company's next, taken and written in one
    // transaction with the sale's date and time.
    int GerarNumeroNFe();
    // Writes the document's XML to its folder, then GravarRetornoNFe in a transaction of its own:
    // the authority's answer is stored whatever becomes of the closing and the payment.
    void SalvarXMLNFe();
    // The results of document 0 of the engine's collection into the sale row.
    void GravarRetornoNFe();
    // The payment to the cash register or the PIX account, once per sale, in the closing's
    // transaction (TPagamentoNFe::Lancar); waiting when the user has no open register.
    void LancarCaixaNFe();

    // What asking the authority about a pending key (TEstadoNFe::ChavePendente) came to.
    enum class TChavePendente {
        NaoPendente, // the sale has no pending key (nothing asked)
        Livre,       // the authority holds nothing under it (217): the draft may be changed again
        Adotada,     // it holds it authorised: stored, closed (when the sale still gives it), read-only
        Pendente,    // denied, or no answer that settles it: still read-only (shown already)
        AdotadaSemConclusao, // held authorised and stored, its closing refused (shown already)
    };
    // Asks the authority about the sale's pending key while holding the sale's turn, with this
    // computer's file of it when there is one; never raises (failures shown).
    TChavePendente ConsultarChavePendente();
    // Before a write of the wizard: when sale AVenda's key is pending (read on AConexao), the
    // authority is asked first, on the program's connection and engine (dmConexao, dmNFe).
    static TChavePendente ConsultarSePendente(Connection& AConexao, int AVenda);

    [[nodiscard]] bool Contigencia() const { return FContigencia; }
    [[nodiscard]] int inVenda() const { return FinVenda; }
    [[nodiscard]] const TVendaTransmissao& Venda() const { return FVenda; }

private:
    // Reads the sale row; false when there is none.
    bool lerVenda();
    // One attempt at the number, in one transaction.
    int numerar();
    // The payment and card checks; Concluida when they pass.
    TFimTransmissao conferirPagamento();
    // What becomes of a number whose key was written ahead and has no stored answer.
    enum class TAdocao {
        Construir,         // no key written ahead, or the authority said about that very key that it holds
                           // nothing (217) while this terminal holds the sale's turn
        Adotada,           // authorised: the document of this computer, its protocol attached, is document 0
        AdotadaSemArquivo, // authorised, and this computer lacks the file: the row gets the answer by key
        Parar,             // denied, or any other answer: nothing is built or sent (shown already)
    };
    // The authority is asked about the key the row holds, with the document when this computer
    // has its file, else by the key alone.
    TAdocao adotarDocumentoAnterior();
    bool construirDocumento();
    // Document 0 written ahead (a contingency document is sent as stored) and sent through the one
    // conversation (TConversaSefaz::Enviar); a denial stored and every outcome but Autorizada shown.
    enum class TEnvio { Autorizada, Denegada, Retida, Recusada, SemResposta };
    TEnvio enviarDocumento();
    void escreverAntecipado(NotaFiscal& nota);
    [[nodiscard]] QString gravarDenegacao(const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo = {});
    // After the sale's turn was given back (no transaction open, the wait box closed): the refund
    // of a closed NF-e whose denial this run stored, offered to the user
    // (TResolucaoVendaNFCe::EstornarDenegada); what waits is told.
    void oferecerEstornoDenegada();
    void avisarSemArquivo();
    // The answer recorded, its file refused by the engine (FFalhaArquivo): told, nothing printed
    // nor mailed from a file that is not there.
    void avisarArquivoNaoGravado();
    void efeitosColaterais();
    // The sale's order is billed by no other sale, before anything is sent; false (told) otherwise.
    bool conferirPedido();
    // After the authority's answer (stored already when AGravado): the outcome stored, the sale
    // closed with its payment, the user told, the document e-mailed and printed. False when the
    // sale stays unclosed (told).
    bool concluir(bool AGravado);
    // A contingency document not sent by this run (no file, no internet, refused): its sale's
    // closing, when still to be done, does not wait for the send and ends as concluirEDevolverVez
    // ends; else the turn is given back and AAviso(false) told. True when the sale closed now.
    bool concluirContingenciaSemEnvio(std::optional<TVezDoEnvio>& AVez, const std::function<void(bool)>& AAviso);
    // concluir, then the sale's turn given back, the user told (AAviso first, when given, with
    // whether the sale closed) and, when the sale closed, where its payment went and the document
    // mailed and printed; the wait window closed. Its result.
    bool concluirEDevolverVez(bool AGravado, std::optional<TVezDoEnvio>& AVez,
                              const std::function<void(bool)>& AAviso);
    // The closing, in one transaction on the locked sale row, over the state read under that lock:
    // the order billed, the payment posted (LancarCaixaNFe), SPNFE_PROCESSAR 'FECHAR'. Raises
    // EFaturamentoRecusado (nothing written) when another sale billed the order, and refuses a sale
    // no longer issued and in force (cancelled, denied). False when the sale was closed already:
    // nothing is posted then (its closing posted its money, or set it waiting for a user's register).
    bool lancarEFechar();
    TFimTransmissao concluir();
    // A write of the draft (card columns, status) under its lock (TEstadoNFe::TravarRascunho):
    // ENFeSomenteLeitura, nothing written, once the NF-e is issued or when the row did not change
    // (AStatusVisto, bound as :VISTO, is the STATUS the write was decided from).
    void gravarNoRascunho(const QString& ASql, const std::optional<QString>& AStatusVisto = std::nullopt);
    void avisarPagamento();
    void fecharEspera();

    TdmConexao& FConexao;
    TdmNFe& FModulo;
    int FinVenda = 0;
    TVendaTransmissao FVenda;
    QString FTipoPagamento;
    bool FContigencia = false;
    // The sale was issued in contingency before: this run sends the stored document; its payment
    // was posted (or set waiting) by the contingency closing, and a closed sale posts nothing again.
    bool FRetransmissaoContingencia = false;
    // The key the row held when this terminal took the sale's turn: the row's key is replaced only
    // over it.
    QString FChaveEscrita;
    // The authorised document was adopted by its key alone (its file is on another computer).
    bool FSemArquivo = false;
    // The items the document built by this run went without the retained ST: told once, after
    // it is issued (concluirEDevolverVez).
    QStringList FItensSemRetido;
    // The engine's failure writing the answered document's file, this run (SalvarXMLNFe).
    QString FFalhaArquivo;
    // The situation query that adopted an authorised document, as the conversation read it: what
    // the row records for a document adopted by its key alone.
    std::optional<TConversaSefaz::TConsulta> FConsultaAdotada;
    // The send refused a term sale whose receivables do not add up to its total: the wizard shows
    // the payment tab.
    bool FParcelasDivergentes = false;
    // This run stored a denial (gravarDenegacao): its refund is offered once the turn is free.
    bool FEstornoDenegada = false;
    // Only the pending key is asked about ("Alterar", a wizard write): nothing is built or sent.
    bool FSomenteConsulta = false;
    // What the closing did with the payment.
    TPagamentoNFe::TResultado FPagamento;
    // The office's "Concluir | F6" runs this closing: with no register of the user's open, the
    // register the sale names takes the payment.
    bool FCaixaDaVenda = false;
};
