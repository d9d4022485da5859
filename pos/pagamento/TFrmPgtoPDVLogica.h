#pragma once

// The payment of the open sale: cash, debit and credit cards, store-credit instalments, cheques
// and PIX in any mix, the running totals, the remainder and the change. The amounts of cards,
// instalments and cheques are read back from the rows their dialogs stored, never kept apart.
// The window (TFrmPgtoPDV) and the conclusion of the sale drive it; tests drive it with scripted
// dialogs. UI thread only.

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/TCartaoPagamento.h"
#include "platform/money/Currency.h"

class TdmConexao;

class TFrmPgtoPDVLogica
{
public:
    // The dialogs the steps open; the window fills them, tests script them.
    struct TDialogos
    {
        // The amount dialog: title line, card flag, kind, amount still to receive; nothing when left.
        std::function<std::optional<Currency>(const QString& titulo, bool cartao, const QString& tipo, Currency receber)>
            Recebimento;
        // The card dialog for `valor` of kind 'DEBITO' or 'CREDITO'; it stores its rows.
        std::function<void(Currency valor, int idVenda, const QString& tipo)> Cartao;
        // The store-credit dialog; gives the payment-method name it shows.
        std::function<QString(Currency valor, int idVenda)> Parcelas;
        // The cheque dialog.
        std::function<void(Currency valor, int idVenda)> Cheque;
        // The PIX window; true when the operator confirmed the payment.
        std::function<bool(int idVenda, const QString& infoAdicional, Currency valor)> PIX;
    };
    enum class TResultado { Aberta, Concluida, Cancelada };

    explicit TFrmPgtoPDVLogica(TdmConexao& conexao);
    [[nodiscard]] TdmConexao& Conexao() const { return FConexao; }

    TDialogos Dialogos;
    // Called after every change of the totals (the window repaints its boxes and memo).
    std::function<void()> AoAtualizar;

    // Fills the fields from the sale row and its stored receivables, as the conclusion step does
    // before showing the screen; then AtualizarPagamentos. A payment stored by an earlier F5 comes
    // back as handed over: the cash is VALORDINHEIRO plus TROCO, so received and change stay.
    // A sale that takes no payments now (TPagamentosVenda: concluded, authorised or settled
    // elsewhere) is told and not loaded: false, Resultado Cancelada, the screen is not shown.
    // Every write of the screen and of its dialogs asks the same under the sale's lock again.
    bool Carregar(int aIDVenda);

    int FIDVenda = 0;
    int NumeroNotaFiscal = 0;
    Currency FValorProdutos, FValorVenda, FValDesconto;
    Currency FDinheiro, FDebito, FCredito, FParcelas, FCheque, FPIX;
    Currency FRecebido, mReceber, FTroco;
    QString FFormaPagtoParcela;
    QList<TCartaoPagamento> CartoesPagamento;   // emptied where the screen clears; never filled here
    TResultado Resultado = TResultado::Aberta;

    // Texts of the boxes and the detail memo.
    [[nodiscard]] QString TextoAPagar() const;
    [[nodiscard]] QString TextoRecebido() const;
    [[nodiscard]] QString TextoReceber() const;
    [[nodiscard]] QString TextoTroco() const;
    [[nodiscard]] QString TextoDesconto() const;
    [[nodiscard]] bool TrocoVisivel() const { return FTroco > Currency(); }
    [[nodiscard]] bool DescontoVisivel() const { return FValDesconto > Currency(); }
    [[nodiscard]] const QString& Memo() const { return FMemo; }

    void AtualizarPagamentos();
    void ZerarPagamentos();
    // Deletes the sale's receivables and card rows and zeroes its payment columns in one
    // transaction; a failure is shown and the totals are read back from the database.
    bool LimparPagamentos();
    void ReceberDinheiro();     // F1
    void ReceberDebito();       // F2
    void ReceberCredito();      // F3
    void ReceberParcelado();    // F4
    void ConcluirPagamento();   // F5
    void ReceberCheque();       // F6
    void PagarPIX();            // F7: the company's PIX account checked, then ReceberPIX
    void ReceberPIX();
    void BotaoLimpar();         // the button asks first, naming the payments the sale recorded
    void TeclaLimpar();         // F11: asks, naming them, only when the sale recorded any
    void Sair();                // "Sair" and Esc
    void ReabrirVenda();
    // F5's refusal of payments other than cash above the sale's total (a cheque typed above it
    // and the dialog left by Sair or Esc): "limpe os pagamentos (F11)".
    [[nodiscard]] QString MensagemAcimaDoTotal(Currency aSemDinheiro) const;
    // The amount typed, 0 when nothing remains (with its message) or the dialog was left.
    [[nodiscard]] Currency InformarValor(const QString& aTitulo, bool aCartao, const QString& aTipo, Currency aReceber);

private:
    // The card, instalment and cheque totals from the stored rows.
    void LerTotaisArmazenados();
    bool SemSaldo(const QString& aMensagem, const QString& aTitulo);
    // TRecebiveisVenda::TextoPagamentosDescartados of the sale's recorded payments.
    [[nodiscard]] QString TextoGravados() const;
    void ReceberCartao(const QString& aTitulo, const QString& aTipo);

    TdmConexao& FConexao;
    QString FMemo;
};
