#pragma once

// The rules of the sales order editor without a screen: the header stored before the first item,
// the product search with its terms bound, items priced from the product or the order's price
// table, and every item write (insert, change, delete) in one transaction that locks the header,
// re-reads its status, writes the item and recomputes the order's totals with SPPEDIDOS_CALCULA.
// The window and the tests drive it.

#include <functional>

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class TdmConexao;
class Transaction;

class TFrmCadPedidoVendaLogica
{
public:
    enum class TModo { Novo, Alterar, Visualizar };
    // Where the window must put the focus after a refusal.
    enum class TCampo { Nenhum, Cliente, Pagamento, Produto, Itens };

    struct TCabecalho
    {
        int CODIGO = 0;
        int EMPRESA = 0;
        QDate DATA;
        QDate DATA_ENTREGA;
        QString DOCUMENTO;
        QString TIPO;
        int CLIENTE = 0;
        int FORMAPAGTO = 0;
        int TABELA = 0;
        int VENDEDOR = 0;
        QString STATUS;
        QString APROVADO;
        QString SITUACAO;
        QString USUARIO_CRIACAO;
        Currency VLR_TOTAL;
        Currency VLR_DESCONTO;
        Currency VLR_PRODUTOS;
    };
    struct TItem
    {
        int ITEM = 0;
        int ID_PRODUTO = 0;
        QString REFERENCIA;
        QString DESCRICAO;
        QString NCM;
        int CFOP = 0;
        Currency QTDE;
        Currency VLR_UNIT;
        Currency DESCONTO;
        Currency VLR_DESCONTO;
        Currency VLR_TOTAL;
    };
    // One row of the product search (one per barcode row of the join).
    struct TProdutoPesquisa
    {
        int CODIGO = 0;
        QString DESCRICAO;
        QString CODIGO_BARRA;
        QString ID_NCM;
        QString REFERENCIA;
        Currency PRC_VENDA;
        Currency ESTOQUESALDO;
        QString UNIDADE;
    };

    static constexpr const char* CodigoFormulario = "FrmPedidoVendas";

    explicit TFrmCadPedidoVendaLogica(TdmConexao& ADm);

    // A new header with its defaults (not stored).
    void NovoPedido();
    // Reads order ACodigo of the session company; False when there is none.
    bool AbrirPedido(int ACodigo, TModo AModo);
    [[nodiscard]] TModo Modo() const { return FModo; }

    // Stores the header when it is not yet stored; True when it is stored.
    bool GravarCabecalho();

    // The search for the text typed in the product box; both terms bound.
    QList<TProdutoPesquisa> PesquisarProduto(const QString& ATexto);
    // Adds the product as an item, or one more of the item that holds that product (its id).
    bool AdicionarItem(const TProdutoPesquisa& AProduto);
    // The quantity and discount typed in the grid for item AItem: written over the row as stored
    // under the order's lock, each only when it differs from what the grid showed.
    bool AlterarItem(int AItem, Currency AQtde, Currency ADesconto);
    // The same from the grid's text, read by the rule every window reads a typed number by
    // (ValorDigitado: "0,5", "1.234,50", a keypad's "0.5"): a text it cannot read ("5%") is told
    // and nothing is written.
    bool AlterarItemDigitado(int AItem, const QString& AQtde, const QString& ADesconto);
    // Deletes item AItem and recomputes the totals (also after the last one).
    bool ExcluirItem(int AItem);
    // "Recalcular": every item priced again from the price table, all in one write that reads
    // the items under the order's lock.
    bool Recalcular();

    // Re-reads the stored order (its totals were computed by SPPEDIDOS_CALCULA in the transaction
    // of each write) and fills the three labels.
    void AtualizarTotais();
    // F3: checks, totals, the header's pending changes; True when the window may close.
    bool Finalizar();
    // Esc: True when the window may close.
    bool Sair();

    TCabecalho Cabecalho;
    [[nodiscard]] const QList<TItem>& Itens() const { return FItens; }
    [[nodiscard]] TCampo CampoEmFoco() const { return FCampoEmFoco; }
    QString LabelValorBruto;
    QString LabelTotalDesconto;
    QString LabelTotalLiquido;

private:
    // The unit price and description of AItem, from the product or the price table; False
    // (warning shown) when no product has its reference.
    bool PrecificarItem(TItem& AItem) const;
    // Write rules of every item row: a stored header, a quantity above 0, a discount 0..100.
    bool ValidarItem(const TItem& AItem);
    // AEscrita in one transaction with the header locked and still 'ABERTO', then the totals;
    // True when committed. Falls back to view mode when the order is no longer open.
    // APasso names the checkpoint after the write ("pedido.item", or PassoCabecalho for the
    // header's columns at finalisation), before the totals ("pedido.totais").
    bool EscreverItem(const std::function<void(Transaction&)>& AEscrita, const char* APasso = "pedido.item");
    static constexpr const char* PassoCabecalho = "pedido.cabecalho";
    void LerItens();
    // The order's stored items (only AItem when above 0), read in ATransacao when given.
    [[nodiscard]] QList<TItem> ItensGravados(Transaction* ATransacao, int AItem = 0) const;
    void LerCabecalho();
    [[nodiscard]] bool TemDireito(const char* ADireito) const;
    [[nodiscard]] int ProximoItem(Transaction& ATransacao) const;
    void InserirItem(Transaction& ATransacao, const TItem& AItem) const;
    void GravarValoresItem(Transaction& ATransacao, const TItem& AItem) const;
    // SPPEDIDOS_CALCULA for this order, in ATransacao.
    void CalcularPedido(Transaction& ATransacao) const;

    TdmConexao& FDm;
    TModo FModo = TModo::Novo;
    TCampo FCampoEmFoco = TCampo::Nenhum;
    QList<TItem> FItens;
};
