#pragma once

// A shop's month as the program writes it, for the figures that add sales up: sales rung up on
// the sale screen's logic and paid through the payment screen's logic, issued by the real NFC-e
// service at the simulated authority (refusing connections for the contingency ones) or
// concluded on a non-fiscal terminal; NF-e entered in the wizard and transmitted by its own
// transmission; cancellations made by the lists' own operations. Then every reader of the sales:
// the dashboard, the statements window and its income statement, the cash book, the counter's
// cash summary (F7) and the register's closing, each read as its window reads it.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/GravadorRecibo.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RecordingPreviewer.h"

class TNFCeService;

class TodaVendaContada : public ServicoNFCe
{
public:
    ~TodaVendaContada() override;

protected:
    // The account of sales and the one of cancelled sales (lines 1 and 2 of the income
    // statement's structure).
    static constexpr int ContaVendas = 205;
    static constexpr int ContaCanceladas = 212;

    // Company 1 of ServicoNFCe, ready for the counter, the wizard and the lists: the tests' CA
    // where the counter's engine reads it, the NCM of the products, two products (A at 10,50,
    // B at 7,25), a two-instalment store-credit method, the customer's CFOP, the chart accounts
    // of sales and of cancelled sales, and the NF-e engine set up.
    void montarLojaDoMes();
    // Company 2 with its own terminal "CAIXA-01", product C at 99,00 and user 7's register open
    // there; the session is left on company 1.
    void montarSegundaEmpresa();
    // Makes company `empresa` the session's, with terminal "CAIXA-01".
    void ativar(int empresa);

    enum class TPagamento { Dinheiro, DuasParcelas };
    struct TItem
    {
        const char* referencia;
        const char* quantidade;
    };
    // Opens the sale screen's logic on the current company's terminal, fiscal or not (the
    // terminal's setting changed as the settings window does), with the real NFC-e service.
    void abrirBalcao(bool fiscal);
    // A sale on the open sale screen: the items typed ("quantity *" then the reference), then F5
    // with the payment screen's logic (cash for the total, or all of it in two store-credit
    // instalments of the shop's customer). Its CODIGO; `concluir` false leaves it open.
    int venderNoBalcao(const QList<TItem>& itens, TPagamento pagamento = TPagamento::Dinheiro, bool concluir = true);
    // F12 on the open sale screen: sales order `pedido` chosen in the search, its summary
    // confirmed, then F5 paid as venderNoBalcao pays (the instalments name the sale's customer,
    // the order's). The sale's CODIGO.
    int pedidoNoBalcao(int pedido, TPagamento pagamento = TPagamento::Dinheiro);

    // An NF-e of the shop's customer entered in the wizard (header, products, saved), paid in
    // cash; its CODIGO.
    int nfeNoAssistente(const QList<TItem>& itens);
    // "F3 | Transmitir" of the wizard: empty when it concluded, else the last message shown.
    [[nodiscard]] QString transmitirNFe(int venda);

    // The lists' "Cancelar" on the sale as it reads now, the justification given and the question
    // answered Yes; true when cancelled.
    bool cancelarNaLista(TListaNFCe lista, int venda);

    // The first instalment of the sale settled in money into user 7's open register of the
    // company, as the settlement window does it.
    void receberPrimeiraParcela(int venda);

    // What the office reads of the shop's customer's receivables: the statement of March 2026 by
    // issue date ("A Receber|Valor Pago:|Saldo a Receber:"), the customer register's history
    // ("A Receber|Recebidos|Saldo a Receber") and the dashboard on April 20 (receivables left
    // this month|overdue).
    struct TReceberDoCliente
    {
        QString Extrato;
        QString Cadastro;
        QString Painel;
    };
    [[nodiscard]] TReceberDoCliente receberDoCliente();

    // Every figure that adds sales up, for company `empresa`, the month of the clock and
    // register `caixa`, as text "name=value" (amounts "#,##0.00" less the thousands point).
    struct TFiguras
    {
        QString CardMes;             // dashboard "Total de Vendas" of this month
        QString CardMesAnterior;
        QStringList LinhaDias;       // dashboard daily line: "day=value"
        QStringList MaisVendidos;    // dashboard best sellers: "product=quantity"
        QString VendasLiquidas;      // statements' card
        int QtdeVendas = 0;          // statements' "Clientes Atendidos"
        QStringList Faturamento12;   // twelve-month chart: "MONTH/YEAR=value"
        QStringList CompraVenda12;   // purchases against sales: "MONTH/YEAR=sales/purchases"
        QStringList DRE;             // SP_DRE lines 1 and 2: "line=value"
        QStringList DREContas;       // the second grid: "line:account name=value"
        QStringList VendasCaixa;     // the cash book's sales made: their codes
        QStringList ResumoCaixa;     // the cash book's printed summary, its figure lines
        QStringList ResumoF7;        // the counter's printed summary (F7), its figure lines
        QStringList Fechamento;      // the register's closing: drawer and kinds
    };
    [[nodiscard]] TFiguras figuras(int empresa, int caixa);

    // The message presenter of the session (ServicoNFCe's `tela` is the sale screen's stand-in).
    [[nodiscard]] RecordingPresenter& mensagens() { return TestSessoes::tela; }
    // User 7's open register of the company on "CAIXA-01".
    [[nodiscard]] int caixaDaEmpresa(int empresa);
    // The number pt-BR text of an amount, two decimals without thousands points ("1234,50").
    [[nodiscard]] static QString reais(Currency valor);

    // The sale screen's payment dialog answered as venderNoBalcao describes.
    void pagarNoBalcao(TPagamento pagamento);

    int produtoA = 0;
    int produtoB = 0;
    int produtoC = 0;
    int formaDuasParcelas = 0;
    std::unique_ptr<TFrmPDVLogica> balcao;
    std::unique_ptr<TNFCeService> servicoBalcao;
    ServicosPDV::TTelaVenda telaBalcao;
    GravadorRecibo recibos;
    RecordingPreviewer previa;
};
