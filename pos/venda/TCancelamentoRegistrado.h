#pragma once

// What follows a cancellation the authority registered, once the sale's record of it committed on
// its own (the NFC-e lists' TCancelamentoVendaNFCe, the NF-e list's TEventosNotaFiscal): the
// stock the sale took out comes back, its order is cancelled with it and its open titles are
// cancelled, in one transaction; then its money is reversed as a denial's is
// (TVendasAguardandoCaixa::Estornar), waiting for a register when cash must be handed back and
// none of the user's is open. Nothing here ever undoes the record.
//
// The record writes, in its own transaction, a row of ESTORNOS_AGUARDANDO_CAIXA marked
// CANCELAMENTO_A_CONCLUIR (upgrade 086): the sale reads as cancelled with its refund waiting
// (TSituacaoVenda), listed with the refunds that wait. The stock, order and titles step clears the
// mark in its commit and the money step deletes the row in its own, each under the sale's lock
// taken first: a kill or a failure between them leaves the rest to the user's next register
// opening or to the lists' "Lançar no Caixa" (the NFC-e list's F9, the NF-e list's F10), and each
// step runs once whoever gets there first.
//
// Checkpoints (each written, not committed): "cancelamento.concluir.pedido",
// "cancelamento.concluir.estoque", "cancelamento.concluir.titulos"; then
// "cancelamento.concluir.gravado" (the stock, order and titles committed, the money not begun);
// the money's "aguardando.estorno.antes_commit".

#include <QString>

class Connection;

class TCancelamentoRegistrado
{
public:
    TCancelamentoRegistrado() = delete;

    static constexpr const char* PassoPedido = "cancelamento.concluir.pedido";
    static constexpr const char* PassoEstoque = "cancelamento.concluir.estoque";
    static constexpr const char* PassoTitulos = "cancelamento.concluir.titulos";
    static constexpr const char* PassoConcluido = "cancelamento.concluir.gravado";

    // Inside the transaction that records the cancellation on AConexao: the rest of it set waiting,
    // by the user of the session (a row of ESTORNOS_AGUARDANDO_CAIXA marked; a row already there is
    // marked).
    static void AguardarConclusao(Connection& AConexao, int AIDVenda);

    // The cancelled sale's order cancelled with it (TPedidoDaVenda::Cancelar), the stock it took out
    // back (an NF-e: what its own movements took out; a counter's sale: its items, origin 'NFCE')
    // and its open titles cancelled (SP_TITULOS_VENDA_ENCERRADA), in the transaction the caller
    // holds on the program's connection with the sale's row locked. Raises the database's errors
    // and the stock's failure.
    static void DesfazerNaTransacao(Connection& AConexao, int AIDVenda);

    // DesfazerNaTransacao when the sale's mark says it waits, in one transaction of its own on the
    // program's connection that locks the sale's row first and clears the mark: true when done now,
    // false when nothing waited (done before, or by another terminal meanwhile). Raises as above,
    // nothing written.
    static bool Concluir(int AIDVenda);

    // Everything that follows the record, never raising (a failure is logged): Concluir, then the
    // money, the cash a closed register counted handed back from the session user's open register.
    // The money waits for the stock, order and titles (its commit deletes the row that marks them).
    struct TFinal
    {
        // Something still waits for a register or a key (the text says what and which).
        bool Aguardando = false;
        // What the user is told beside the cancellation: the cash handed back now (amount and
        // register); or, when something waits, step by step: the authority's record kept, the
        // stock, order and titles done or waiting (with the failure), the money handed back,
        // waiting for a register (the cash amount) or failed (the failure), and the keys that
        // finish what waits. Empty when there is nothing to tell.
        QString Texto;
    };
    // ANFe: the keys named are the NF-e list's; else the NFC-e list's.
    [[nodiscard]] static TFinal Finalizar(int AIDVenda, bool ANFe);

    // The rest of sale AIDVenda's cancellation still waits (its row of ESTORNOS_AGUARDANDO_CAIXA);
    // a failure to read it says it may (true), so that Finalizar is run and tells what it finds.
    [[nodiscard]] static bool Pendente(int AIDVenda);
    // Sale AIDVenda's stock, order and titles still wait for Concluir (its row's mark).
    [[nodiscard]] static bool PassosPendentes(int AIDVenda);
    // What of sale AIDVenda's cancellation still waits, for a list that finds it already cancelled:
    // the stock, order, titles and money, or the money alone, with the keys that finish it; empty
    // when nothing waits.
    [[nodiscard]] static QString TextoRestante(int AIDVenda, bool ANFe);
    // Where the user finishes what waits: the next opening of the register, or the list's key.
    [[nodiscard]] static QString TeclasParaConcluir(bool ANFe);
};
