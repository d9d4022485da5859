#pragma once

// The sale screen's logic: the terminal's open sale from its start (or restore) to its cancel or
// hand-over to the payment, the items rung up on the entry line, removed, re-weighed and
// discounted, the customer and the seller, and the checks of the cash register and certificate.
// The window is a thin shell over it; the sale driver and the tests use it with no window.
//
// Money and stock: every change is one transaction on the connection's transaction (the stock
// service, the postings and the module's queries join it): adding an item (locked balance read,
// stock exit, item row, taxes, totals), removing one (return, delete, renumber, totals),
// re-weighing (return, remove, add again), a discount, a cancel, discarding pending sales and
// discarding payments. Each write into the sale first takes its row in 'ABERTO' (TTravaVenda): a
// sale settled elsewhere meanwhile gets nothing, and the screen tells it as ReabrirTabela does. A
// refusal or failure rolls the whole change back after its message, and the sale is read again
// from the database.
//
// Checkpoint steps of the driver: "venda.item.estoque" (the stock exit of an item being added is
// written), "venda.item.inserido" (and its row), "venda.cancelamento.excluida" (a cancel's returns
// and deletions written, not committed); the stock service's own steps run inside them. An order
// import, one transaction, adds "importacao.vinculo" (the order linked, no item written),
// "importacao.item" (an item written, none committed) and "importacao.itens" (the whole order
// committed).
//
// The dialogs are hooks the window fills (and the tests script): each asks its one input. UI
// thread only.

#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "catalogue/registros/TClienteRecord.h"
#include "core/TSituacaoVenda.h"
#include "platform/money/Currency.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"
#include "pos/venda/IServicoNFCe.h"
#include "pos/venda/TEntradaPDV.h"

class TdmConexao;
class TFrmPgtoPDVLogica;
class TModuloPDV;

class TFrmPDVLogica
{
public:
    // What the payment screen hands back when it returns OK: the total received, the cash handed
    // over (change included), the change and each kind's total.
    struct TPagamento
    {
        Currency Recebido, Dinheiro, Troco, Debito, Credito, Parcelas, Cheque, PIX;
    };

    // The amounts of a payment screen that returned OK.
    [[nodiscard]] static TPagamento PagamentoDe(const TFrmPgtoPDVLogica& aPagamento);
    // F5's refusal of a payment that does not pay the sale's total exactly (the cash net of its
    // change plus every other kind), or whose kinds other than cash pay more than it; empty when
    // it may be stored.
    [[nodiscard]] static QString RecusaPagamento(const TPagamento& aPagamento, Currency aTotal);
    // F5's refusal of a sale whose kind (TIPO_NF: 'PDV' non-fiscal, else fiscal) is not the
    // terminal's now (its setting changed while the sale was pending): how to go on (the
    // terminal's setting back, or F6); empty when the kinds agree.
    [[nodiscard]] static QString RecusaTipoDaVenda(const QString& aTipoNF, int aIDVenda, bool aTerminalFiscal);
    // The refusal of a product without a sale price: names it and how to sell it (a typed price).
    [[nodiscard]] static QString MensagemSemPreco(const QString& aDescricao, const QString& aReferencia);

    // The answers of the small dialogs; an empty hook answers as if the dialog were left.
    struct TDialogos
    {
        // "Fecharmento da Venda" shown on sale aIDVenda: the amounts when it returned OK; nothing
        // when it was left.
        std::function<std::optional<TPagamento>(int aIDVenda)> Pagamento;
        // "Peso do Produto": the weight typed; nothing when left.
        std::function<std::optional<Currency>()> PesoManual;
        // "Deletar Item": the item number; 0 when left.
        std::function<int()> NumeroItem;
        // "Informar CPF/CNPJ": the document accepted (possibly empty); nothing when left.
        std::function<std::optional<QString>()> Documento;
        // The item discount: the percentage confirmed (4 decimals) and the amount typed, if any,
        // from the item's current percentage and its gross; nothing when left.
        std::function<std::optional<TDescontoItem>(Currency aPercentual, Currency aTotal)> Desconto;
        // "Lista de Vendedores" opened on the current seller: the highlighted seller's code and
        // name when it closes (0 and empty for an empty list).
        std::function<std::pair<int, QString>(int aVendedor)> Vendedor;
        // "Pesquisa" over the open sales orders (ConfigPedidoProcurar): the order chosen; 0 when
        // left.
        std::function<int()> PedidoProcurar;
    };

    // Reads the current terminal's row again first (TSessaoEmpresa::RecarregarTerminalAtual),
    // so each opening of the sale screen works with the terminal's settings as saved; raises
    // when that row cannot be read.
    explicit TFrmPDVLogica(TdmConexao& aConexao);
    ~TFrmPDVLogica();
    TFrmPDVLogica(const TFrmPDVLogica&) = delete;
    TFrmPDVLogica& operator=(const TFrmPDVLogica&) = delete;

    [[nodiscard]] TModuloPDV& Modulo() const { return *FModulo; }
    TDialogos Dialogos;
    TEntradaPDV Entrada;

    // --- State --------------------------------------------------------------------------------
    bool FVendaIniciada = false;
    bool FPagamentoIniciado = false;
    int FItemID = 0;
    bool FLeituraPeso = false;
    bool FTipoVendaFiscal = false;
    QString FNaturezaFiscal = QStringLiteral("NFCE");
    int mNumeroNFCe = 0;
    Registros::TClienteRecord mCliente;
    QString FSituacaoCaixa;
    // The product search base, up to its "/*where*/" marker.
    QString vSql;
    // Texts the window shows: the status text, the seller, the cash register and user of the
    // status bar, the document kind (also the window caption).
    QString TextoStatus;
    QString TextoVendedor;
    QString TextoCaixa;
    QString TextoUsuario;
    QString TextoTipoDocumento;

    // The NFC-e service the fiscal sales go to (the window's, or a test's); none installed: each
    // fiscal sale is refused with "Serviço de NFC-e não disponível." and stays pending.
    IServicoNFCe* ServicoNFCe = nullptr;

    // --- Showing ------------------------------------------------------------------------------
    // PrepararPastasNFCe, CheckTblMovimento, CheckCaixaAberto (the register's state, which F10
    // asks for), GetInformacoes, the postings of the operator's sales whose money waits for a
    // register (RegistrarPagamentosPendentes), NFCePreparaImpressora and the fiscal engine
    // (ConfigurarMotorFiscal). Each step shows its own failure and the next one runs.
    void AoExibir();
    // The module's engine set up for NFC-e (SetCertificado). A failure is shown on a fiscal
    // terminal when aAvisar (logged otherwise); the terminal stays fiscal and its sales wait.
    bool ConfigurarMotorFiscal(bool aAvisar);
    // The last ConfigurarMotorFiscal succeeded.
    bool FMotorFiscalConfigurado = false;
    // Creates the installed NFC-e folders under the data root and points the engine's schema,
    // voided, generated, event and saved-file paths at the first five.
    void PrepararPastasNFCe();
    // The terminal's fiscal kind and texts, then the scale (ConfigurarBalanca; its errors raise
    // after the kind is set).
    void GetInformacoes();
    // The scale settings of "Binarios/Zavo.ini" under the data root onto the module's scale.
    // Raises "Porta de conexão a balança não foi configurada!" / "Velocidade de conexão a balança
    // não foi configurada!" for a scale model without port or speed.
    void ConfigurarBalanca();

    // --- Checks -------------------------------------------------------------------------------
    void CheckTblMovimento();
    // False after "Caixa está fechado: Abra o Caixa".
    bool CheckCaixaFechado();
    // False after "Caixa sem operador(a)... Informe operador(a) de caixa.".
    bool CheckOperador();
    void CheckCaixaAberto();
    // The warning of a fiscal NFC-e terminal without certificate; never stops.
    void VerificarCertificado();
    // False after "Produto [..] ainda não foi pesado na balança" for a scale item of quantity 0.
    bool VerificarPesagem();
    // A fiscal sale's company has an environment and its products carry what its NFC-e needs
    // (NCM known, PIS and COFINS); the first that does not is told. False then.
    bool VerificarDadosFiscais(int aIDVenda);

    // --- The sale -----------------------------------------------------------------------------
    // F3.
    void NovaVenda();
    // aDescartar: a sales-order import replaces a pending sale without asking (its F12 asked
    // first, RestaurarSePedir).
    void IniciarVenda(bool aDescartar);
    // The question F3 asks about this terminal's pending sale ("Deseja restaurar?"): answered yes,
    // the sale is back on the screen and True; no pending sale, or answered no (the sale then
    // goes when the next one starts), False.
    bool RestaurarSePedir();
    // The CODIGO of this user's open coupon on this terminal in the active company; 0 for none.
    [[nodiscard]] int ExisteVendaPendente();
    // Sale aIDVenda (this user's pending coupon) back on the screen with the payments it recorded
    // kept and shown (MensagemPagamentosMantidos); one that is no longer open is told
    // (ReabrirTabela) and the screen is left with no sale.
    void RestaurarVenda(int aIDVenda);
    [[nodiscard]] static QString MensagemPagamentosMantidos(const QStringList& aRecebidos,
                                                            const QStringList& aDevidas = {});
    // Receivables and card rows of the sale deleted, the payment columns zeroed, in one
    // transaction; False after its message.
    bool DescartarPagamentos();
    // F6: asks, then CancelarVenda.
    void ConfirmarCancelamento();
    // True when the sale left the screen: deleted (its stock returned), or, when its row names a
    // document, kept as the authority's answer decided (IServicoNFCe::AntesDeExcluir).
    bool CancelarVenda();
    // Esc: True when the screen may close.
    bool SairPDV();
    // The sale row read again: the one sale the screen holds (FVendaTela). A sale that left the
    // open situation (TSituacaoVenda) elsewhere (a list settled or authorised it, another terminal deleted it) is told
    // (MensagemVendaFora, or "Venda não encontrada após reabrir tabela" for a row gone) and the
    // screen is left with no sale (EncerrarVenda): it never stands on another row.
    void ReabrirTabela();
    // The screen holds sale aIDVenda (restored, or a test's) and shows it as ReabrirTabela does.
    void MostrarVenda(int aIDVenda);
    // "A venda %1 não está mais aberta neste caixa (situação "%2")...": ASituacao the sale's
    // situation in the user's words (TSituacaoVenda's description).
    [[nodiscard]] static QString MensagemVendaFora(int aIDVenda, const QString& ASituacao);
    // A sale the authority denied while open here, its status still 'ABERTO': kept on the screen,
    // it takes no item nor payment, and F5 (or F6) settles it as denied, once.
    [[nodiscard]] static bool DenegadaAEncerrar(const TSituacaoVenda::TLeitura& ALida);
    // "A NFC-e da venda %1 foi denegada pela SEFAZ ... \"F5 - Concluir Venda\" a encerra como denegada ..."
    [[nodiscard]] static QString MensagemDenegadaAEncerrar(int aIDVenda, const QStringList& aRecebidos = {});
    // The same, naming each payment the sale holds (kind, amount, NSU), to be handed back.
    [[nodiscard]] QString TextoDenegadaAEncerrar(int aIDVenda);
    // The sale the screen holds, by its id (started, restored or imported); 0 for none.
    int FVendaTela = 0;
    void EncerrarVenda(bool aPedidoVenda = false);
    // The open sale's id; 0 for none.
    [[nodiscard]] int VendaID() const;

    // --- Items --------------------------------------------------------------------------------
    // The product field changed: the entry rules, then the product list refilled.
    void AlterarTexto(const QString& aTexto);
    void FiltrarProdutos();
    // "*", "+", "-" / Delete on the entry line.
    bool InformarQuantidade() { return Entrada.InformarQuantidade(); }
    bool InformarPreco() { return Entrada.InformarPreco(); }
    void LimparEntrada() { Entrada.LimparEntrada(); }
    // Enter: adds the product whose reference or barcode is exactly the text searched (one
    // without stock is refused by the item's stock check, with its message, never replaced), else
    // the list's current row; a row the cashier moved to wins over the exact code. Nothing found:
    // "Produto "..." não encontrado.". True when the item was added.
    bool AdicionarItem();
    // F8's (F12's) choice: the product the search chose (aProduto, its id), else the product of
    // that exact reference (or barcode), as Enter adds one.
    bool AdicionarReferencia(const QString& aReferencia, int aProduto = 0);
    // F4.
    bool ExcluirItem();
    // "/": re-weighs the current item.
    bool Repesar();
    // F11's removal of the first item with that barcode; " Produto não encontrado " otherwise. An
    // empty code removes nothing and says so.
    bool RemoverPorCodigoBarras(const QString& aCodigoBarras);
    // Shift+D.
    bool DescontoItem();
    // F9.
    void IdentificarCliente();
    void CarregarCliente(int aCliente);
    // F2.
    void SelecionarVendedor();
    void AtualizarItens();
    // The sale's totals from its items (inside the caller's transaction when one is open), only
    // while the sale is 'ABERTO': otherwise raises InvalidOperationError (TTravaVenda::MensagemMudou).
    void AtualizarTotais();

    // --- Sales-order import (F12) ---------------------------------------------------------------
    // The order search of F12: the open orders of VIEW_PEDIDOSVENDAS, newest first.
    [[nodiscard]] static TConfigPesquisa ConfigPedidoProcurar();
    // F12: the checks, this terminal's pending sale asked about as F3 asks (restored: no import),
    // the order chosen and confirmed, then its items and header taken into a new sale. True when
    // the whole order was imported.
    bool ImportarPedido();
    // A new sale (a pending one discarded with its stock returned) holding the whole order, in one
    // transaction: the order locked and linked to the sale with its customer, seller and payment
    // method (checkpoint "importacao.vinculo": linked, no item written), then each item added as
    // a typed item is (stock exit, row, taxes; "importacao.item" after each, not committed) at the
    // order's price and discount percentage. The order is taken whole or not at all: an item
    // refused (a product missing or with an invalid NCM, not enough stock, its taxes failing)
    // undoes the import, the empty sale started for it is cancelled, and the cashier is told
    // once which item stopped it and that the order stays open (MensagemPedidoNaoImportado).
    // Refused the same way (False, after its message) when the order is no longer open, another
    // open sale holds it, or it has no items.
    bool ImportarItensPedido(int aPedido);
    // "O pedido %1 não foi importado: <the item's refusal> ... importe o pedido de novo (F12 -
    // Importar)."
    [[nodiscard]] static QString MensagemPedidoNaoImportado(int aPedido, const QString& aMotivo);

    // --- Conclusion (F5) ------------------------------------------------------------------------
    // F5: the open register checked, the fiscal number taken and stored (one transaction), the
    // payment screen, the amounts stored (one transaction), the NFC-e issued by the service (which
    // commits its own outcome), then the final transaction (TConclusaoVenda); after its commit the
    // receipt (the non-fiscal one, or the DANFCe), EncerrarVenda, AbrirGaveta, then the e-mails of
    // a fiscal sale, composed here and sent in the background (TFisMail deferred): the drawer
    // opens and the screen takes the next sale whatever the mail server does. True when the sale
    // was concluded. No transaction is open while a window waits
    // or the document travels. Checkpoint steps: "pdv.numero" (the number committed),
    // "pdv.pagamento" (the amounts committed), "pdv.nfce" (the service returned), the final
    // transaction's, then "pdv.cupom" (the receipt shown or printed) and "pdv.gaveta" (the drawer
    // opened, the e-mails not yet composed).
    bool ConcluirVenda();
    // "A venda %1 já tinha sido autorizada fora deste caixa (%2)...": what F5 tells of a sale it
    // found in force though this screen still held it (an older version of the office's list, or
    // another path, authorised it while it was open here), concluded now with the payment it held
    // (aRecebido, posted into register aIDCaixa; 0: it waits for the next opening; no payment:
    // nothing was posted).
    [[nodiscard]] static QString MensagemConcluidaFora(int aIDVenda, const QString& aSituacao, Currency aRecebido,
                                                       int aIDCaixa);
    // The cash drawer, on a fiscal terminal whose ABRIRGAVETA is not 'NAO'.
    void AbrirGaveta();
    // The receipt printer and the NFC-e ESC/POS printout as the terminal sets them.
    void NFCePreparaImpressora();
    // The operator's sales whose money waits for a register (TVendasAguardandoCaixa), posted into
    // the operator's open register (or their own while open). Never raises (a failure is logged).
    // Returns the sales posted.
    int RegistrarPagamentosPendentes();
    // "A venda %1 foi autorizada, mas o caixa %3 não está mais aberto..." (emitida em
    // contingência, concluída): told when a concluded sale's money waits for the next opening.
    [[nodiscard]] static QString MensagemPagamentoAguardando(int aIDVenda, const QString& aStatus, int aIDCaixa);
    // The sale row as the NFC-e service takes it.
    [[nodiscard]] TVendaFiscalInfo VendaFiscalInfo(int aIDVenda) const;

    // --- Printouts ----------------------------------------------------------------------------
    // The non-fiscal receipt of sale aIDVenda on the receipt preview: the open sale being
    // concluded, or a concluded one printed again. Writes nothing and leaves the screen's
    // customer and open sale as they were.
    void CupomNaoFiscal(int aIDVenda);
    // The cash summary's lines for this operator's open register in the active company (kind
    // 'RESUMO'; the date is kept for callers and narrows nothing: the summary is the
    // register's); with none open, every total is zero.
    [[nodiscard]] QStringList GerarResumoCaixa(const QString& aTipo = QStringLiteral("RESUMO"),
                                               const QDate& aData = QDate());
    // F7: the summary on the receipt preview, titled ">> RESUMO FINANCEIRO <<"; with no register
    // open, "Caixa está fechado: Abra o Caixa" and nothing printed.
    void ResumoCaixa();

    // --- What the boxes show --------------------------------------------------------------------
    struct TTotais
    {
        QString Quantidade = QStringLiteral("0");
        QString Preco = QStringLiteral("0,00");
        QString TotalItem = QStringLiteral("0,00");
        QString Total = QStringLiteral("0,00");
    };
    [[nodiscard]] TTotais ExibirTotais() const;

    // --- Timers ---------------------------------------------------------------------------------
    // "Data/Hora: " + the program clock's date and time.
    [[nodiscard]] static QString TextoTimer1();
    // The certificate warning for that expiry date, or nothing beyond 30 days from aHoje.
    [[nodiscard]] static std::optional<QString> AvisoVencimentoCertificado(const QDate& aVencimento, const QDate& aHoje);
    // Timer2: on a fiscal terminal whose certificate file exists, the warning of the certificate
    // loaded in the engine, titled "Vncimento do certificado digital".
    void VerificarVencimentoCertificado();

    // The message and title of a scale reading not above 0.
    [[nodiscard]] static QString MensagemLeituraBalanca(Currency aLeitura);

    // The numbering of a fiscal sale (F5, and the drivers that stand for the screen): the
    // company's next NFC-e number taken and written on the sale in one short transaction, the
    // company row locked until its commit so that terminals take turns; never a number without
    // its sale. Raises what the database raised, and then nothing is kept. Checkpoint
    // "pdv.numero.tomado": taken and written on the sale, not committed.
    [[nodiscard]] static int NumerarVenda(TdmConexao& aConexao, int aEmpresa, int aIDVenda);

private:
    // Runs aAlteracao as one transaction; a False answer or a failure rolls it back (a failure
    // after "aContexto" + its message) and the sale is read again. aRepetirConflito: a lock
    // conflict that comes back before the lock timeout (another terminal committed the row waited
    // for) runs aAlteracao again from the start, up to five times.
    bool EmTransacao(const QString& aContexto, const std::function<bool()>& aAlteracao, bool aRepetirConflito = false);
    // Inside the first imported item's transaction: the order locked while 'ABERTO' and held by
    // no other open sale, then written on the sale with its customer, seller and payment method.
    // False with aRecusa set when refused.
    bool VincularPedido(int aPedido, QString& aRecusa, int& aCliente);
    // Inside the caller's transaction: the screen's sale locked while it is 'ABERTO'
    // (TTravaVenda); false, nothing locked, when it left that state (or is gone).
    bool TravarVendaAberta();
    // Before a sale is deleted: Excluir for a sale that names no document, else what the NFC-e
    // service settled with the authority (Retida without a service, after its message).
    [[nodiscard]] TDestinoVendaComNFCe DestinoAntesDeExcluir(int aIDVenda);
    // The steps of ConcluirVenda.
    bool ObterNumeroFiscal(int aIDVenda);
    bool GravarPagamento(int aIDVenda, const TPagamento& aPagamento);
    bool EmitirDocumento(int aIDVenda);
    // The receipt of a concluded sale: the non-fiscal receipt, or the DANFCe the service issued.
    void ImprimirDocumento(int aIDVenda);
    void ExibirCupom(int aIDVenda);
    bool EtapasFinais(int aIDVenda);
    // F5 on a sale that no longer takes payments (read before the payment screen opens): a sale in
    // force whose money was never posted is concluded by the final transaction alone (its order
    // billed, the payment it holds posted, once), nothing of its payments changed; any other is
    // told (MensagemVendaFora). The screen is left with no sale. True when concluded now.
    bool ConcluirVendaFora(int aIDVenda);
    void EnviarEmails(int aIDVenda);
    [[nodiscard]] QString StatusVenda(int aIDVenda) const;
    struct TItemNovo
    {
        QString Referencia;
        int ProdutoID = 0;
        Currency Quantidade;
        Currency Preco;
        bool Balanca = false;
        // The discount percentage agreed on the item (an imported order's, or kept when it is
        // weighed again): above 0 it replaces the product's promotion.
        Currency Desconto;
        // The discount amount agreed, 0 included, with no promotion over it: an imported order's
        // item (what the order billed), an item weighed again (ItemDaVenda::DescontoNaQuantidade).
        std::optional<Currency> DescontoAcordado;
        // An imported order's item: a tax failure stops (and undoes) it, titled this.
        QString TituloImportacao;
    };
    // The product found, by its id from then on: a reference two products of a company share
    // (rows older versions let in) never sells the other one.
    struct TProdutoEscolhido
    {
        int Codigo = 0;
        QString Referencia;
        bool Balanca = false;
    };
    // The company's active product whose reference, else barcode, is exactly aCodigo (the lowest
    // id first among products sharing it); with AProduto above 0, that product when it is the
    // company's and active.
    [[nodiscard]] std::optional<TProdutoEscolhido> ProdutoExato(const QString& aCodigo, int AProduto = 0) const;
    // Without an open sale: "Inicie uma nova venda, pressionando F3". True when refused.
    bool RecusarSemVenda() const;
    // "Produto "..." não encontrado." (nothing for an empty code), the list closed, the entry line
    // reset; False.
    bool RecusarNaoEncontrado(const QString& aCodigo);
    // The weighing and quantity rules, then the item added (AdicionarProduto).
    bool AdicionarEscolhido(const TProdutoEscolhido& aProduto);
    // Reads the product into QryFBProduto and checks it (a typed price below the product's needs
    // the discount right); nothing after the refusal's message (kept in *aRecusa instead of shown
    // when given).
    std::optional<TItemNovo> PrepararItem(int aProduto, const QString& aReferencia, Currency aQuantidade,
                                          const QString& aTitulo = QString(), QString* aRecusa = nullptr);
    // Inside the caller's transaction: locked balance, stock exit, item row, taxes, totals. False
    // after the refusal's message (kept in *aRecusa instead of shown when given); the caller rolls
    // back.
    bool GravarItem(const TItemNovo& aItem, QString* aRecusa = nullptr);
    bool AdicionarProduto(int aProduto, const QString& aReferencia, Currency aQuantidade);
    bool DevolverERemoverItem(int aItem);
    void RecarregarVenda();
    [[nodiscard]] bool RecusarSePagamentoIniciado();

    TdmConexao& FConexao;
    std::unique_ptr<TModuloPDV> FModulo;
};
