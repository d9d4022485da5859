#pragma once

// What the purchase-entry window does to an imported purchase besides importing it: the list of
// purchases by period, the posted test, and each item matched to a catalogue product (by the
// product search, by the product registered for the supplier under the item's code, or by a new
// product pre-filled from the item), unlinked, and priced (fraction, margin and sale price kept
// in step). Each action writes its item row at once; the window shows the texts returned.

#include <optional>

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "fiscal/entrada/RegrasEntradaNFe.h"
#include "platform/money/Currency.h"

class Connection;

// A product as the window chose it: the search's choice, or the register's new row. Linking
// takes its margin and price from here; its reference and fraction from the product's own row
// (REFERENCIA and QTD_FRACAO are what the chooser showed).
struct TProdutoVinculo
{
    int CODIGO = 0;
    QString REFERENCIA;
    std::optional<Currency> MG_LUCRO;
    std::optional<Currency> PRC_VENDA;
    Currency QTD_FRACAO;
};

class TItensEntradaNFe
{
public:
    static constexpr const char* QryConsultaEntrada =
        "SELECT * FROM VIEW_COMPRAS WHERE EMPRESA=:EMPRESA AND DATA_ENTRADA >= :DataInicio AND "
        "DATA_ENTRADA <= :DataFim";
    static constexpr const char* QryEntrada = "SELECT * FROM COMPRAS WHERE CODIGO=:IDCOMPRA";
    static constexpr const char* QryEntradaItem = "SELECT * FROM COMPRAS_ITENS WHERE CODIGO=:IDCOMPRA";
    static constexpr const char* QryCtaPagar =
        "SELECT * FROM FIN_CTAPAGAR WHERE FORNECEDOR=:IDFORNECEDOR AND IDCOMPRA=:IDCOMPRA AND ORIGEM='COMPRA'";
    // The freight owed to the carrier, whichever carrier the header names now.
    static constexpr const char* QryFretePagar = "SELECT * FROM FIN_CTAPAGAR WHERE IDCOMPRA=:IDCOMPRA AND ORIGEM='FRETE'";

    static constexpr const char* MsgJaVinculado = "Produto já vinculado!";
    static constexpr const char* MsgJaCadastrado = "Este produto já está cadastrado e vinculado.";
    static constexpr const char* MsgCompraBaixada =
        "Esta compra já foi baixada no estoque: estorne-a antes de alterar os seus produtos.";
    static constexpr const char* MsgOutraEmpresa = "Este produto é de outra empresa e não pode ser vinculado a esta compra.";

    // The header's look-ups (one parameter, the code) and the searches of its edits (F8).
    static constexpr const char* SqlFornecedor = "SELECT CODIGO, NOME FROM CAD_FORNECEDOR WHERE CODIGO=:CODIGO";
    static constexpr const char* SqlCFOP = "SELECT * FROM CAD_CFOP WHERE OPERACAO='E' AND CODIGO=:CODIGO";
    static constexpr const char* SqlPlanoContas = "SELECT * FROM PLANO_CONTAS_DETALHES WHERE CODIGO=:CODIGO";
    static constexpr const char* SqlTransportadora = "SELECT * FROM CAD_TRANSPORTADORA WHERE CODIGO=:CODIGO";
    [[nodiscard]] static TConfigPesquisa PesquisaCFOP();
    [[nodiscard]] static TConfigPesquisa PesquisaPlanoContas();
    [[nodiscard]] static TConfigPesquisa PesquisaTransportadora();
    // "Procurar": the company's purchases (VIEW_COMPRAS); the code returned is CODIGO.
    [[nodiscard]] static TConfigPesquisa PesquisaCompra(int aEmpresa);

    explicit TItensEntradaNFe(Connection& aConexao);

    // The CODIGO of the company's purchases entered in the period (VIEW_COMPRAS), in its order.
    [[nodiscard]] QList<int> ConsultarEntradas(int aEmpresa, const QDate& aInicio, const QDate& aFim);
    // True when a posted purchase (ATUALIZADO 'SIM') of that supplier, number and series exists.
    [[nodiscard]] bool NotaJaBaixada(int aFornecedor, int aNota, int aSerie);

    // "Pesquisar": the text of the product search in its barcode mode (the first 40 characters of
    // CEAN; empty for "SEM GTIN", which no product carries). Nothing when the item is matched
    // already: the window shows MsgJaVinculado.
    [[nodiscard]] std::optional<QString> TextoPesquisa(int aItem);
    // Links the product chosen in the search or saved by the register: IDPRODUTO, ASSOCIAR_AUTO
    // 'SIM', PRODUTO = its reference, its margin and price, and its fraction when above 0. A
    // product of another company than the purchase's is refused (MsgOutraEmpresa raised), the
    // item left as it was.
    void Vincular(int aItem, const TProdutoVinculo& aProduto);
    // The product of the purchase's company registered for its supplier under the item's code
    // (PRODUTO), for the offer "Já existe produtos com estas informações. Deseja vinculá-lo?".
    [[nodiscard]] std::optional<TProdutoVinculo> ProdutoDoFornecedor(int aItem);
    // The new product's columns pre-filled from the item, for the product register's import mode.
    [[nodiscard]] QList<QPair<QString, QVariant>> CamposNovoProduto(int aItem, int aEmpresa);
    // "Desvincular" / "Desv.Todos". Like Vincular and GravarPrecos, each locks the purchase and
    // is refused on a posted one (MsgCompraBaixada raised, the items left as they were).
    void Desvincular(int aItem);
    void DesvincularTodos(int aCompra);

    // The item's unit value and editable values as stored.
    [[nodiscard]] RegrasEntradaNFe::TPrecoItem LerPrecos(int aItem);
    // The values the user typed, recomputed by the column left (CalcularPrecos), written to the
    // item. Returns '' or the message of the failed write, which the window shows: the values it
    // computed stay in `aPrecos` either way.
    [[nodiscard]] QString GravarPrecos(int aItem, RegrasEntradaNFe::TPrecoItem& aPrecos, const QString& aCampo);
    // A header column edited in the window (CFOP, ID_PLANO_CONTAS or TRANSPORTADORA; an invalid
    // value writes NULL), under the purchase's lock: refused on a posted purchase
    // (MsgCompraBaixada raised, nothing written).
    void GravarCabecalho(int aCompra, const QString& aColuna, const QVariant& aValor);
    // A payable of the purchase edited in its grid: DOCUMENTO, VENCIMENTO ("dd/MM/yyyy") or
    // VALOR (VALOR_SALDO follows), one locked row in one transaction. Returns why not ("" when
    // written): a settled or partly paid payable is never changed.
    [[nodiscard]] QString GravarParcela(int aParcela, const QString& aCampo, const QString& aTexto);

private:
    // The purchase locked on the open transaction; raises when it is posted or gone.
    void TravarAberta(int aCompra);

    Connection& FConexao;
};
