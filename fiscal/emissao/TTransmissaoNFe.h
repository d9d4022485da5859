#pragma once

// "F3 | Transmitir" of the NF-e wizard without its window: turns a saved sale into an issued
// NF-e. It numbers the sale across terminals, builds, signs and validates the document, writes it
// ahead, sends it (or keeps it in contingency without internet), stores the authority's answer in
// the sale row with the payment's posting and the sale's closing (one transaction), then e-mails
// and prints it. A run stopped anywhere is resumed by the next one: a sale whose last send got no
// answer is queried about its key before anything is built again, one terminal at a time
// (TEnvioNFeEmCurso), and a payment is posted once. The user hears everything through TSistemaMensagens.
//
//     TTransmissaoNFe t(*dmConexao, *dmNFe, codigo);
//     t.Gravar = [&] { return logica.Salvar(); };
//     if (t.Executar() == TFimTransmissao::Concluida) close();

#include <functional>

#include <QString>

#include "platform/money/Currency.h"

class NotaFiscal;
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

    // The whole action. Never raises: failures are shown and logged.
    TFimTransmissao Executar();

    // From the build to the closed wait window: false when it stopped (shown already).
    bool TransmitirNFe();
    // The reopening check of a sale not yet transmitted; false when the user said No.
    bool VerificarStatusNFe();
    // Rereads sale aVenda and gives it its number.
    void RecarregarVenda(int aVenda);
    // The sale's number: the one it has, else the company's next, taken and written in one
    // transaction with the sale's date and time.
    int GerarNumeroNFe();
    // Writes the document's XML to its folder, then, in one transaction, GravarRetornoNFe and the
    // postings and closing of lancarEFechar: the outcome is never stored without its payment.
    void SalvarXMLNFe();
    // The results of document 0 of the engine's collection into the sale row.
    void GravarRetornoNFe();
    // The payment to the cash register or the PIX account, once per sale.
    void LancarCaixaNFe();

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
    bool enviarDocumento();
    void escreverAntecipado(NotaFiscal& nota);
    void gravarDenegacao(int cStat, const QString& xMotivo, const QString& AProtocolo = {});
    void avisarSeDiferente(NotaFiscal& nota);
    void avisarSemArquivo();
    void efeitosColaterais();
    void lancarEFechar();
    [[nodiscard]] bool jaLancada() const;
    void fecharEspera();

    TdmConexao& FConexao;
    TdmNFe& FModulo;
    int FinVenda = 0;
    TVendaTransmissao FVenda;
    QString FTipoPagamento;
    bool FContigencia = false;
    // The sale was issued in contingency before: this run sends the stored document; its payment
    // was posted with the contingency outcome (LancarCaixaNFe posts only what is missing).
    bool FRetransmissaoContingencia = false;
    // The key the row held when this terminal took the sale's turn: the row's key is replaced only
    // over it.
    QString FChaveEscrita;
    // The authorised document was adopted by its key alone (its file is on another computer).
    bool FSemArquivo = false;
};
