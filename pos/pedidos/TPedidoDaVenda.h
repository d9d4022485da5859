#pragma once

// A sales order follows the sale it was imported into, whatever road the sale takes; every road
// calls this inside the transaction that moves the sale:
//
//   the sale's road                                   the order
//   concluded at the counter (authorised, off-line)   'FATURADO'
//   authorised when the counter gave it up (F6)       'FATURADO'
//   kept waiting for the authority                    held by the sale (not imported again)
//   denied, deleted, or left behind                   'ABERTO' again
//   cancelled from any list                           'CANCELADO', unless another sale carries it
//
// The order is the sale's (ID_PEDIDO) in the sale's company.
//
// One order, one sale: whoever takes an order into a sale (the counter's F12, the NF-e wizard's
// F6), bills it (the NF-e before it is sent and when it closes), cancels it (the order list) or
// edits it (the order editor) asks Travar, which locks the order's row in its company until the caller's transaction ends
// and reads, under that lock, what else carries it; the refusals below are the rule's texts.

#include <QString>

class Connection;
class Transaction;

class TPedidoDaVenda
{
public:
    TPedidoDaVenda() = delete;

    // The sale came into force: its order billed ('FATURADO'), when it was open. False when
    // the sale has no open order of its company.
    static bool Faturar(Connection& AConexao, int AIDVenda);
    // The sale was left behind (denied, deleted): its order open again, when it was billed and,
    // read under its lock (Travar), no other sale in force carries it.
    // Call before the sale row is deleted.
    static void Reabrir(Connection& AConexao, int AIDVenda);
    // The sale was cancelled: its order cancelled, under its lock (Travar), unless another sale
    // in force or holding it carries it (one an earlier version let bill it): that sale keeps it.
    // Every cancellation (the NF-e list's F4, the NFC-e's) calls it.
    static void Cancelar(Connection& AConexao, int AIDVenda);

    // Order APedido of company AEmpresa as its row stands under its lock, and the other sales
    // (any but AIDVenda) of the company that carry it.
    struct TPedidoTravado
    {
        bool Existe = false;
        QString Status;      // 'ABERTO', 'FATURADO', 'CANCELADO'
        // A sale whose situation holds its order and is not in force (TSituacaoVenda): open at a
        // counter, an NF-e draft, waiting for the authority or for its closing.
        int VendaAberta = 0;
        int VendaVigente = 0; // a sale in force (its situation's answer), billed or about to be
        // The sale that holds it, as the user is told: the one not in force, else the one in force.
        int VendaSegura = 0;
        QString SituacaoSegura; // that sale's situation (VIEW_VENDAS_SITUACAO.SITUACAO)
        QString TipoSegura;     // its TIPO_NF
        int NumeroSegura = 0;   // its document's number, when it has one
        bool DaVenda = false; // sale AIDVenda carries it
    };
    // Locks the order's row in ATransacao (the connection's own when null) until it ends.
    [[nodiscard]] static TPedidoTravado Travar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido,
                                               int AIDVenda);
    // Sale AIDVenda (0 for one not written yet) takes the order: '' when it is the company's,
    // 'ABERTO' and no other sale carries it; else the refusal, which names the order. Locks it.
    [[nodiscard]] static QString RecusaImportar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido,
                                                int AIDVenda);
    // Sale AIDVenda bills its order: '' while it is 'ABERTO' and no other sale in force carries
    // it, and '' too when AIDVenda billed it already (it is 'FATURADO', AIDVenda carries it and no
    // other sale in force does: an order is billed only by a sale that carries it, and one order
    // has one sale), so a closing finished later finds its own order billed and goes on; else the
    // refusal naming the order (and the sale that billed it). Locks it.
    [[nodiscard]] static QString RecusaFaturar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido,
                                               int AIDVenda);

    // The order's editor writes over it (the list's "F3 | Alterar", an item added, changed or
    // deleted, the header saved): '' while it is 'ABERTO' and no sale carries it, as the order
    // list's cancellation asks; else the refusal, naming the sale that holds it. Locks it, so a
    // sale importing it waits for the edit's commit and reads the order as edited.
    [[nodiscard]] static QString RecusaAlterar(Connection& AConexao, Transaction* ATransacao, int AEmpresa, int APedido);

    [[nodiscard]] static QString MensagemNaoAberto(int APedido);
    [[nodiscard]] static QString MensagemEmVendaAberta(int APedido);
    // The order is held by sale AVenda, not in force: named as its situation ASituacao
    // (TSituacaoVenda's code) says: an open counter sale, an NF-e draft, an NF-e number waiting for
    // its closing...
    [[nodiscard]] static QString MensagemSeguroPor(int APedido, int AVenda, const QString& ASituacao,
                                                   const QString& ATipoNF, int ANumero);
    // The order is held by a sale (VendaSegura): named as its situation says, whether it is in force
    // or not. The refusal of every key that meets an order a sale holds (an import, the order
    // list's cancellation).
    [[nodiscard]] static QString MensagemSeguroPor(int APedido, const TPedidoTravado& ATravado);
    [[nodiscard]] static QString MensagemFaturado(int APedido, int AIDVenda);
    // "Pedido %1 está na venda %2 e não pode ser alterado."
    [[nodiscard]] static QString MensagemNaVenda(int APedido, int AIDVenda);
};
