#pragma once

// The logic of the NF-e wizard "Emissao de NFe": the sale and its items as edit buffers, with
// the defaults of a new NF-e, the header's checks, the product search and the addition of
// products, the steps before and after an item is posted (the item's taxes through
// TCalculoImpostosNFe, the sale's totals after it), renumbering after a delete, saving, and the
// import of a sales order. The payment tab's rows are TParcelasNFe's; the transmission is the
// step the window calls with the saved sale.
//
// Messages go through the message service; an operation that stops returns false (the window's
// silent abort). UI thread only.

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "fiscal/emissao/ParcelasNFe.h"

class Connection;
class EditBuffer;
class ENFeSomenteLeitura;
class Query;
class QueryModel;
class TCalculoImpostosNFe;
class TParcelasNFe;
struct TCartaoParcelas;
struct TResultadoGeracao;
enum class TFimTransmissao;

class TFrmCadNFeLogica : public QObject
{
    Q_OBJECT

public:
    // The statements of the wizard's data sets.
    static constexpr const char* SqlVenda = "SELECT * FROM VENDAS WHERE EMPRESA=:EMPRESA AND CODIGO=:CODIGO";
    static constexpr const char* SqlVendaItem = "SELECT * FROM VENDAS_ITENS WHERE CODIGO=:CODIGO ORDER BY ITEM";
    // The mask of "Chave Nota de Referencia".
    static constexpr const char* MascaraChaveReferencia =
        "00-00/00-00.000.000/0000-00-00-000-000.000.000-000.000.000-0;1;_";

    explicit TFrmCadNFeLogica(Connection& aConexao, QObject* aPai = nullptr);
    ~TFrmCadNFeLogica() override;

    [[nodiscard]] EditBuffer& QryVenda() { return *FVenda; }
    [[nodiscard]] EditBuffer& QryVendaItem() { return *FItens; }
    [[nodiscard]] QueryModel& QryPesqProdutos() { return *FPesquisa; }
    [[nodiscard]] TCalculoImpostosNFe& Calculo() { return *FCalculo; }
    [[nodiscard]] TParcelasNFe& Parcelas() { return *FParcelas; }

    // As the NF-e list opens the wizard: a new NF-e (the query on code -1, a row inserted with the
    // defaults) or an existing one in edit mode.
    void NovaNFe();
    void AbrirNFe(int aCodigo);
    // The sale's code (0 while a new one is not yet posted).
    [[nodiscard]] int Venda() const;

    // --- Header -------------------------------------------------------------------------------
    // The names the header's code edits show: "***" when the code names nothing.
    [[nodiscard]] QString NomeCliente() const;
    [[nodiscard]] QString NomeFormaPagamento() const;
    [[nodiscard]] QString NomeCFOP() const;
    // Leaving the customer edit: its CPF/CNPJ, and its CFOP when one is found.
    void ClienteAlterado();
    // "Proximo" on the header: the checks in their order, the sale posted, edited again and its
    // totals recomputed. False when a check stopped (its message shown, CampoFoco() names the
    // edit to focus) or a failure was shown; the sale's pending changes are then cancelled.
    bool ProximoCabecalho();
    [[nodiscard]] const QString& CampoFoco() const { return FCampoFoco; }
    // "Chave Nota de Referencia" is shown only when FINALIDADE is not 0.
    [[nodiscard]] bool MostrarNotaReferencia() const;

    // --- Product search -----------------------------------------------------------------------
    struct TPesquisaProdutos
    {
        QString Sql;   // fixed per branch: numeric term or not, stock policy
        QString Termo; // bound as :TERMO, followed by "%"
    };
    // The statement and term for the typed text: the term is the trimmed text after the first
    // "*", at most 1000 characters.
    [[nodiscard]] static TPesquisaProdutos MontarPesquisa(const QString& aTexto, bool aEstoqueNegativo);
    // Opens the search's rows (empty text: closes them). True when the result grid is shown.
    bool Pesquisar(const QString& aTexto);
    // Adds the product of that row of the search (Enter, double click).
    bool AdicionarDaPesquisa(int aLinha);

    // --- Items --------------------------------------------------------------------------------
    // Adds a product as the next item, filled from the register and posted. False when nothing
    // was added (no reference, invalid NCM, already an item).
    bool AdicionarProduto(const QString& aReferencia, int aCodigo, const QString& aDescricao);
    // Fills the pending item from the company's product its reference names, never another
    // company's; ID_PRODUTO becomes that product (insert: everything; edit: the descriptive and
    // tax columns only).
    void PreencherItemProduto();
    // Posts the pending item with the steps before (sale columns, product, taxes) and after (the
    // sale's totals). False when it names no product of the company: the changes are cancelled.
    bool GravarItem();
    // A change typed in the item grid (CFOP, QUANTIDADE, DESCONTO only), posted at once.
    bool AlterarItem(int aLinha, const QString& aCampo, const QVariant& aValor);
    // Deletes the item of that row and renumbers the rest 1, 2, 3...
    void ExcluirItem(int aLinha);
    [[nodiscard]] bool CalculandoImpostos() const;

    // --- Saving and import ----------------------------------------------------------------------
    // The pending item and header written as they stand (before "F3 | Transmitir"), through the
    // draft's checks: ENFeSomenteLeitura when it is no longer a draft.
    void GravarPendentes();
    // "F5 | Gravar". False when nothing was saved (message shown, changes cancelled on failure); true
    // at once for an NF-e opened read-only.
    bool Salvar();
    // "F6 | Importar" after the order was chosen and confirmed: a new NF-e from the order, written
    // whole in one transaction with the order locked in its company. An order not 'ABERTO', or
    // that another sale or draft holds, is refused with a message naming it; on any refusal or
    // failure nothing is written and the wizard holds a new NF-e. Its messages show once the
    // transaction has ended.
    bool ImportarPedido(int aPedido);
    // The confirmation text of an order ("PEDIDO......: ..."), '' for an unknown order.
    [[nodiscard]] QString ResumoPedido(int aPedido) const;

    // --- Transmission ---------------------------------------------------------------------------
    // "F3 | Transmitir": what is pending written through the draft's checks, then the saved sale
    // transmitted (TTransmissaoNFe, the save's confirmation included), or, for an NF-e issued whose
    // sale was not closed, that closing finished; on the program's connection and engine (dmConexao,
    // dmNFe), as the window's. Unless it ended Concluida (the wizard closes) the NF-e is read again
    // as stored. Every message shown already.
    TFimTransmissao Transmitir();
    // The connection check of the transmission; its own unless set (a test's).
    std::function<bool()> VerificarInternet;

    // --- Leaving the items page and the payment tab's generations ------------------------------
    // Every one writes the pending header under the draft's lock first (as "F5 | Gravar" does): a
    // draft another terminal issued or closed meanwhile is refused with its reason, nothing of it
    // written, and the wizard becomes read-only.
    enum class TProximoItens {
        Fechamento, // the closing page may show
        Pagamento,  // the stored instalments do not match the total (told): show the "Pagamento" tab
        Ficar,      // refused or failed (told): stay on the items page
    };
    // "Próximo" on the items page: the header written, the totals recomputed, the stored
    // instalments checked against them (TParcelasNFe::ValidarParcelas).
    TProximoItens ProximoItens();
    // "Gerar" of the payment tab: the receivables of the sale's instalments (TParcelasNFe); true when
    // they were written. A refusal or a failure is shown; refused because the NF-e was issued
    // meanwhile, the wizard turns read-only on the stored sale.
    bool GerarContasReceber();
    // "Parcelar" of the card box: the card receivables with the card typed in the box.
    bool ParcelarCartao(const TCartaoParcelas& aCartao);

    // --- Payment tab --------------------------------------------------------------------------
    // The tab's arrangement for the sale's payment kind, after removing rows that kind does not
    // use (the sale posted first when it is being edited, and put back in edit mode).
    [[nodiscard]] ParcelasNFe::TAbaPagamento ConfigurarAbaPagamento();
    [[nodiscard]] QString TipoPagamento() const;

    // The buttons the sale's state enables.
    [[nodiscard]] bool PodeTransmitir() const { return FPodeTransmitir; }
    [[nodiscard]] bool PodeGravar() const { return FPodeGravar; }
    [[nodiscard]] bool PodeImportar() const { return FPodeImportar; }
    // '' while the NF-e may be changed; else why it is read-only (issued, in contingency,
    // cancelled): it was opened, or a write found it so, and nothing of it is written.
    [[nodiscard]] const QString& SomenteLeitura() const { return FSomenteLeitura; }

Q_SIGNALS:
    // The buttons' states changed.
    void EstadoAlterado();

private:
    // The discount per cent of an order's item (a row of the order import's items).
    [[nodiscard]] static Currency DescontoDoPedido(const Query& aItem);
    void configurarVenda();
    void configurarItens();
    void novaVenda(EditBuffer& aVenda);
    void antesDeGravarVenda(EditBuffer& aVenda);
    void estadoVenda();
    void definirEstado(bool aTransmitir, bool aGravar, bool aImportar);
    void abrirItens();
    void editarVenda();
    void recalcularTotais();
    // One transaction on the locked sale row: the sale's pending header, the step (items
    // written), the sale's totals. On a failure nothing stays and the buffers are read again.
    void gravarNaVenda(const std::function<void()>& aPasso);
    // The sale's pending header: a new one inserted; an existing one written under its lock
    // while it is a draft (TEstadoNFe), else ENFeSomenteLeitura.
    void postarVenda();
    void somenteLeitura(const QString& aMotivo);
    // The header written under the draft's lock, then aGerar's rows; the sale edited again.
    bool gerarParcelas(const std::function<TResultadoGeracao()>& aGerar);
    // A write refused because the NF-e was issued (or sent) meanwhile: the pending changes dropped,
    // the sale read again as stored and shown read-only as it opens on an issued NF-e, the reason
    // shown.
    void recusarEmitida(const ENFeSomenteLeitura& aErro);
    void calcularItem();
    // The company's product the pending item's reference names (ItemDaVenda::ProdutoDoItem); 0
    // when none.
    [[nodiscard]] int produtoDoItem() const;
    [[nodiscard]] int empresa() const;
    [[nodiscard]] QString nome(const QString& aSql, const QVariant& aCodigo) const;
    [[nodiscard]] int caixaDoUsuario() const;

    Connection& FConexao;
    std::unique_ptr<EditBuffer> FVenda;
    std::unique_ptr<EditBuffer> FItens;
    std::unique_ptr<QueryModel> FPesquisa;
    std::unique_ptr<TCalculoImpostosNFe> FCalculo;
    std::unique_ptr<TParcelasNFe> FParcelas;
    bool FCalculandoImpostos = false;
    bool FPrecoDoPedido = false;
    QString FCampoFoco;
    QString FCodProduto;
    bool FPodeTransmitir = false;
    bool FPodeGravar = false;
    bool FPodeImportar = false;
    QString FSomenteLeitura;
};
