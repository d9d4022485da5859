#pragma once

// The actions both NFC-e lists take on an issued document, on the back-office engine of the NF-e
// data module: the XML check, the cancellation at the authority with the shop's side written once
// (TCancelamentoVendaNFCe), and the plain cancellation of a non-fiscal sale. The counter's list
// and the office's list differ in a few texts and in what they write; the windows give the
// justification dialog and the situation window through the two hooks.

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/TSituacaoVenda.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "pos/venda/TCancelamentoRegistrado.h"

class NotaFiscal;
class TdmNFe;

enum class TListaNFCe
{
    Caixa,      // the counter's list of the open register
    Escritorio, // the office's list
};

// The sale row as the actions read it (VENDAS).
struct TVendaNFCe
{
    int CODIGO = 0;
    int EMPRESA = 0;
    int NUMERO_NOTAFISCAL = 0;
    QString TIPO_NF;
    QString MODELO;
    QString SERIE;
    QString NFE_ARQUIVO;
    QString NFE_TRANSMITIDO;
    QString OPERACAO;
    QString STATUS;
    QString NFE_CHAVEACESSO;
    QString NFE_PROTOCOLOUSO;
    QString NFE_RECIBO;
    QString NFE_SITUACAOCODIGO;
    QString NOME_TERMINAL;

    // The row of that CODIGO on the program's connection; nothing when there is none.
    [[nodiscard]] static std::optional<TVendaNFCe> Ler(int ACodigo);
    // The sale of a list's current row (ACodigo, 0 for none); with no row chosen the person is
    // told so under the list's title (ATitulo) and nothing is returned.
    [[nodiscard]] static std::optional<TVendaNFCe> LerEscolhida(int ACodigo, const QString& ATitulo);
};

class TOperacoesNFCe
{
public:
    TOperacoesNFCe(TdmNFe& ADm, TListaNFCe ALista);

    // The justification of a cancellation (the dialog's trimmed text); nothing when the operator
    // gave up.
    std::function<std::optional<QString>(const TVendaNFCe&)> PedirJustificativa;
    // Shows the document's situation at the authority (the status window) for the XML file.
    std::function<void(const QString& AArquivo)> MostrarSituacao;

    // The company has no environment: the one message (TConfiguracaoFiscal::RecusarSemAmbiente),
    // true. Every action below that asks the authority refuses so before anything else; the
    // situation (SituacaoNFCe) raises that message instead.
    [[nodiscard]] bool RecusarSemAmbiente() const;

    // True when the row's XML file exists; otherwise tells "Arquivo XML não foi encontrado." with
    // the name (the office: "Arquivo: " and the name, or "<não encontrado>" for none).
    [[nodiscard]] bool VerificarArquivoXML(const TVendaNFCe& AVenda) const;

    // "Cancelar": an NFC-e at the authority (CancelarNFCe), a non-fiscal sale here
    // (CancelarVendaPDV); the office refuses other kinds with a message, the counter ignores
    // them. True when the sale was cancelled now, told with what followed (the cash handed back,
    // or what waits and the keys that finish it). The authority's failures raise the engine's
    // message; nothing is then written. Once the authority registered an NFC-e's cancellation it
    // is recorded alone, whatever follows: a sale whose cash a closed register counted, while the
    // user has no register open, is asked about first (its refund will wait), never refused.
    bool Cancelar(const TVendaNFCe& AVenda);
    // The last Cancelar met a cancellation the authority registered whose record here failed (told
    // with the key that records it): the document is no longer in force at the authority.
    [[nodiscard]] bool CancelamentoNaoGravado() const { return FCancelamentoNaoGravado; }
    bool CancelarNFCe(const TVendaNFCe& AVenda);
    bool CancelarVendaPDV(const TVendaNFCe& AVenda);

    // "Lançar no Caixa" (office): a sale whose money waits for a register
    // (VIEW_VENDAS_AGUARDANDO_CAIXA), however old, posted into the user's open register after
    // the question naming both (TVendasAguardandoCaixa::Lancar); a denied sale whose reversal
    // waits has it handed back out of that register the same way. Refused with its message when
    // the sale waits for nothing or the user has no register open. True when posted now.
    bool LancarNoCaixa(const TVendaNFCe& AVenda);

    // The voiding dialog's "Ok": the fields as typed. A justification of fewer than 15
    // characters is refused with its warning (False: the dialog stays); a series that is no
    // number from 0 to 999 is refused ("001" is series 1); another non-numeric field raises its
    // conversion error before anything is sent; a range holding a number that a sale of the
    // company carries, or reaching the next number of the company's NFC-e series, is refused
    // with the reason (TRegistroInutilizacaoNFCe::ConferirFaixa; False, nothing sent).
    // Answer 102: the numbers are recorded (TRegistroInutilizacaoNFCe) and "Inutilizado com
    // sucesso!" shown, True. Answer 563 (a number of the range voided before) to a range of one
    // number: that number is voided there (an earlier voiding whose record failed), so it is
    // recorded as a 102 records it and leaves the numbers to void, told, True; raised with the
    // answer when a sale carries it. Answer 563 to a longer range: nothing is recorded, and the
    // authority's message is raised with the advice to void the numbers that remain one by one;
    // any other refusal raises the authority's message.
    struct TPedidoInutilizacao
    {
        QString Ano;
        QString Modelo;
        QString Serie;
        QString Inicial;
        QString Final;
        QString Justificativa;
    };
    bool Inutilizar(const TPedidoInutilizacao& APedido);

    // "Transmitir" (office) and "Reenviar NFCe" (counter): the row's document is sent again
    // (ReenviarNFCe) through the one conversation (TConversaSefaz). Refused with its message when the sale is still open at a counter, the
    // file is missing, the office has no
    // internet ("Não a conexão de internet"), it was sent already, the sale was cancelled or the
    // authority denied it (110, 301, 302). A sale the cashier gave up while the authority could
    // not be asked ('AGUARDANDO_SEFAZ') is settled instead, never sent
    // (TResolucaoVendaNFCe::ResolverAguardando). True when the authority confirmed it. The
    // send's failures raise the engine's message; nothing is then written.
    bool Reenviar(const TVendaNFCe& AVenda);
    // Sends the row's XML file and, when confirmed, writes the protocol into the row (file,
    // key, protocol, code, reason, 'TRANSMITIDO'/'SIM'/'SIM') and saves the nfeProc over the
    // file; then e-mails the XML to the accountant. An off-line document is sent as stored once
    // the authority holds no on-line attempt of its number (PrepararOffline); an
    // on-line one is asked about first (TSituacaoNFCe): held, it is adopted; unknown (217), it
    // is built again from the sale (TReconstrucaoNFCe: same number and key, issued now) and
    // sent; denied, the denial is written to the row; no answer, it is left as it is with a
    // message. A denial answered to the send is written to the row too
    // (TResolucaoVendaNFCe::Denegar, the counter's marks). The row is locked in the state read
    // before the authority is asked (NaVendaTravada); every outcome is written over that state.
    bool ReenviarNFCe(const TVendaNFCe& AVenda);
    // "Reenviar Todas" (counter): every off-line NFC-e of the company not yet sent
    // (TLembreteNFCeOffline::Pendentes), oldest first, each sent as ReenviarNFCe sends one; one
    // that fails does not stop the others. Ends with one message: how many the authority
    // confirmed, then each one it did not with the reason. Returns how many it confirmed.
    int ReenviarTodas(int AEmpresa);

    // "F4 | Recuperar" for one row (a waiting sale is settled as Reenviar settles it): the
    // document of its XML file is queried at the authority, only when the sale's situation can
    // take what the answer says (TConversaSefaz::TPedido::Consulta; else its refusal is told and
    // nothing is asked). An NFC-e an older version sent and never heard back about takes the
    // authorisation or the denial found (TSituacaoVenda: Consultavel). A sale still open at a counter is
    // refused as the resend refuses it (MensagemAbertaNoCaixa), read under the row's lock (taken
    // before the authority is asked), which a counter settling or concluding it takes too: only
    // its counter's F5 concludes it, with its order and its money.
    // Authorised (100, 150): written into the row as a resend writes it, then saved as nfeProc (a
    // file that cannot be written is told, naming this key, the record kept), its DANFCe PDF written with the sale's taxes, True. 613 naming the sale's on-line twin whose file is beside it: that one is adopted the
    // same way. Any other answer: "Status:" with the code and reason, nothing changed.
    bool RecuperarNFCe(const TVendaNFCe& AVenda);

    // Reprints the row's DANFCe on the back office's report DANFCe, the protocol text taken from
    // the row when the file has none. The row's document as stored now decides
    // (TDocumentoFiscal): a denied or never authorised one is refused with the reason, a
    // cancelled one prints the cancelled layout whatever ACancelado (the tab's) says. The
    // engine's DANFE of before is put back afterwards, also when printing fails.
    void ReimprimirNFCe(const TVendaNFCe& AVenda, bool ACancelado);
    // "Email | F9": the row's document mailed to its customer as ReimprimirNFCe prints it (its
    // DANFCe; a cancelled one with the cancelled layout and its cancellation event, or refused
    // without that event: EmailDocumentoFiscal). Raises what the mail raises.
    void EnviarEmailNFCe(const TVendaNFCe& AVenda);

    // The status window's lines for the document of the XML file: its situation queried at the
    // authority (a blank line, "SITUAÇÃO DA NFCE:", key, protocol, code, reason). The collection
    // is emptied afterwards, also when the query raises its message.
    [[nodiscard]] QStringList SituacaoNFCe(const QString& AArquivo);

    // The warning of the company's NFC-e numbers left behind without a document, still to be
    // voided (TNumerosAbandonados); nothing when there are none.
    static void AvisarNumerosAbandonados();

    // Checkpoint of a list's operation on one sale: the sale's turn taken, its row read in the
    // state the list saw, the authority not yet asked.
    static constexpr const char* PassoTravada = "nfce.lista.travada";

    // "A venda %1 ainda está aberta no caixa do terminal %2: ..." naming the key that concludes it
    // there.
    [[nodiscard]] static QString MensagemAbertaNoCaixa(int AIDVenda, const QString& ATerminal);

private:
    // The back office's DANFCe set up for the row as F7 prints it (protocol, receipt reply, logo).
    void PrepararDANFCe(const TVendaNFCe& AVenda);
    // A sale still open at a counter (its situation as stored now) is the counter's: told, true.
    [[nodiscard]] bool RecusarAbertaNoCaixa(const TVendaNFCe& AVenda) const;
    // AOperacao while this terminal holds the sale's turn with the authority (TVezVenda), the
    // sale's row itself free: a turn another terminal holds is told at once ("A venda N está sendo
    // transmitida no terminal X"), and a row that changed since the list read it (state, sent,
    // cancelled, file, situation) is told; False for both. Each outcome the operation writes locks
    // the row in its own short transaction over the state read. What the operation leaves in
    // FAvisos is told once the turn is given back.
    bool NaVendaTravada(const TVendaNFCe& AVenda, const std::function<void()>& AOperacao);
    QStringList FAvisos;
    // The items the document built again for the resend went without the retained ST: added to
    // FAvisos once it is authorised.
    QStringList FItensSemRetido;
    // What the authority's situation left for the resend of an on-line document.
    enum class TPreparo { Enviar, Adotada, Parar };
    TPreparo PrepararOnline(const TVendaNFCe& AVenda, const QString& AArquivo);
    // An off-line document's resend: its on-line attempt asked about first
    // (TSituacaoNFCe::ConsultarGemea). Held: adopted (nfeProc over its file when it is here),
    // nothing sent; denied: the denial written; unknown: the off-line document loaded again to be
    // sent; no answer or one that cannot tell: nothing sent, the user told.
    TPreparo PrepararOffline(const TVendaNFCe& AVenda, const QString& AArquivo);
    // The on-line twin the authority holds, as PrepararOffline and RecuperarNFCe take it: held,
    // adopted (Adotada, or Parar when its record was refused); denied, the denial written (Parar);
    // nothing when the authority holds neither or could not tell.
    std::optional<TPreparo> AdotarGemea(const TVendaNFCe& AVenda, const TConversaSefaz::TConsultaGemea& AOutra);
    bool ResolverAguardando(const TVendaNFCe& AVenda);
    // What the resend key tells of a sale whose situation sends nothing.
    [[nodiscard]] static QString RecusaReenvio(const TSituacaoVenda::TRespostas& ASituacao,
                                               const TSituacaoVenda::TLeitura& AVenda);
    // The denial's marks written over the state the list read (TResolucaoVendaNFCe::Denegar), inside
    // the operation's transaction; FDenegadaAgora tells that this operation stored it. True when its
    // finishing step failed: that notice, naming the key, is the one told (the caller adds none).
    [[nodiscard]] bool Denegar(const TVendaNFCe& AVenda, const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo);
    // An NFC-e an older version sent and never heard back about, which the authority does not hold
    // (217): recorded alone, over state AStatus, as the off-line NFC-e waiting to be sent; told
    // with the key that sends it (or, when the record failed, the key that asks again).
    void VoltarATransmitir(const TVendaNFCe& AVenda, const QString& AStatus, const TSituacaoNFCe::TResposta& AResposta);
    bool FDenegadaAgora = false;
    // After the operation committed a denial (and only then): the concluded money's refund offered
    // where the user chooses (TResolucaoVendaNFCe::EstornarDenegada), else left waiting (told). A
    // row denied before, whose refund waits, is left to "Lançar no Caixa" and the openings.
    void EstornarSeDenegada(int AIDVenda);
    // The engine signs the loaded NFC-e as the counter signed it: model 65, the company's CSC and
    // the QR version its stored QR code was made with (the terminal's when it has none), so the
    // stored, sent and printed QR codes agree. The guard puts the engine's model, QR version and
    // CSC back when it ends.
    class TMotorNFCe;
    // After a resend answered that the authority holds the key or the number (204, 539, 205:
    // TSituacaoNFCe::Ler): the sale's own document, then its on-line twin (same folder,
    // "<key>-nfe.xml"), queried in that order; the first the authority holds authorised is saved
    // as nfeProc and written into the row; the first it holds denied has the denial written into
    // the row (TResolucaoVendaNFCe::Denegar, the query's protocol). Nenhuma when neither is held.
    enum class TAdocaoNFCe { Autorizada, Denegada, Nenhuma, NaoGravada };
    TAdocaoNFCe Adotar(const TVendaNFCe& AVenda, const QString& AArquivo, const QString& AChave);
    // The authorised document saved as nfeProc and its protocol recorded (GravarProtocolo): false,
    // told in FAvisos and FGravacaoRecusada, when the record was refused after the authority acted.
    bool GravarAutorizada(const TVendaNFCe& AVenda, NotaFiscal& ANota, const QString& AArquivo);
    bool GravarProtocolo(const TVendaNFCe& AVenda, const TResolucaoVendaNFCe::TProtocolo& AProtocolo);
    // Who records an authorisation: a send's (resend, adoption, recovery), or the recovery's query of
    // a document sent and never answered (TSituacaoVenda: Consultavel). Set for each operation.
    TTransicaoVenda::TOperacao FOperacaoRegistro = TTransicaoVenda::TOperacao::Transmissao;
    // The authorisation was recorded and its nfeProc could not be written (told in FAvisos).
    bool FArquivoNaoGravado = false;
    // What the last operation told of a record refused after the authority authorised.
    QString FGravacaoRecusada;
    // Why the last resend confirmed nothing (a refusal, an answer not confirmed, a record
    // refused), as the summary of "Reenviar Todas" tells it.
    QString FNaoConfirmada;
    // The recovered document (the collection's first) as DANFCe PDF in the engine's folder of
    // the company's model-65 documents of the sale's date, with the sale's approximate taxes;
    // the printer's settings and the engine's DANFE are put back afterwards.
    void GerarDANFCeRecuperada(const TVendaNFCe& AVenda);
    // The authority's registration of a cancellation.
    struct TRegistroSefaz
    {
        QString Motivo;
        int Codigo = 0;
        QString Protocolo;
        QString Xml;
    };
    // The shop's side of a cancellation registered by the authority with that answer: recorded,
    // then what follows (FFinalCancelamento). False, after its message, when this call recorded
    // nothing (recorded before, the sale gone, or the record failed: the message says the
    // authority holds it and which key records it).
    bool AplicarCancelamento(const TVendaNFCe& AVenda, const TRegistroSefaz& ARegistro);
    TCancelamentoRegistrado::TFinal FFinalCancelamento;
    bool FCancelamentoNaoGravado = false;
    // An NFC-e whose cash a closed register counted, and no register of the user open: the
    // question whether to cancel with the refund waiting; true when there is nothing to ask.
    bool ConfirmarEstornoAguardando(const TVendaNFCe& AVenda);
    // True, after its message, when the sale's cash must be handed back and the user has no
    // register open (TCancelamentoFinanceiroVenda::RecusaSemCaixa): a non-fiscal sale, which has
    // nothing at the authority, is then not cancelled at all.
    bool RecusarSemCaixaParaEstorno(const TVendaNFCe& AVenda);

    TdmNFe& FDm;
    TListaNFCe FLista;
};
