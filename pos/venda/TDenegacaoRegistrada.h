#pragma once

// A denial the authority gave is recorded first and alone: the code, the reason and the denial's
// protocol written on the sale (its STATUS kept as it was, so that what follows knows what the
// sale was), with a row of ESTORNOS_AGUARDANDO_CAIXA marked CANCELAMENTO_A_CONCLUIR 'SIM', in one
// short transaction of its own. The sale then reads as denied, its rest waiting
// (DenegadaEstornoAguardando): no payment, no conclusion, no second request.
//
// What follows is the finishing step, run once as a cancellation's is (TCancelamentoRegistrado::
// Concluir clears the mark and runs ConcluirNaTransacao in one commit): 'DENEGADO', its order open
// again, what its own stock movements took out returned, and its money as the sale was when the
// authority denied it:
// - still at the counter or waiting for the authority: the payments typed are discarded (none was
//   posted) and the waiting row goes;
// - an NF-e in contingency never closed: its titles and open card rows leave, the row goes;
// - concluded: its titles leave and the row stays for the refund (TVendasAguardandoCaixa::Estornar,
//   the register's opening, the NFC-e list's F9, the NF-e list's F10).
// A failure or a kill after the record leaves the denial recorded; the same keys finish it.
//
// The counter records its own sale's denial without the waiting row: the sale stays on its screen
// as denied ("F5 - Concluir Venda" ends it, TResolucaoVendaNFCe), so no register opening touches a
// sale a cashier still holds.
//
// Checkpoints: "denegacao.registrada" (the record committed, nothing of the rest begun); then
// "resolucaonfce.venda", ".estoque", ".pagamentos" (written, not committed).

#include <QString>

class Connection;

class TDenegacaoRegistrada
{
public:
    TDenegacaoRegistrada() = delete;

    static constexpr const char* PassoRegistrada = "denegacao.registrada";

    // The record, over the state AStatus the denial was decided from (else
    // TTravaVenda::MensagemMudou, nothing written), in a transaction of its own (or the caller's).
    // AProtocolo empty keeps a protocol recorded before. AAguardar: the waiting row marked (every
    // path but the counter's own sale).
    static void Registrar(Connection& AConexao, int AIDVenda, const QString& AStatus, int ACStat,
                          const QString& AMotivo, const QString& AProtocolo, bool AAguardar = true);

    // The sale reads as denied and its STATUS is not yet 'DENEGADO': the finishing step waits.
    [[nodiscard]] static bool AConcluir(Connection& AConexao, int AIDVenda);

    // A denial unfinished with no waiting row (a sale given up at the counter, or a row an older
    // version left denied by its code only): the row set waiting under the sale's lock, in its own
    // commit, then the finishing step (TCancelamentoRegistrado::Concluir), nothing asked of the
    // authority. Never a sale still on a counter's screen ('ABERTO': its F5 ends it). True when
    // finished now; raises the finishing step's failure, the row then left waiting for the keys.
    [[nodiscard]] static bool RetomarSemEspera(int AIDVenda);

    // The finishing step inside the caller's transaction, the sale's row locked and its mark cleared
    // (TCancelamentoRegistrado::Concluir). Raises the database's errors and the stock's failure.
    static void ConcluirNaTransacao(Connection& AConexao, int AIDVenda);

    // What the user is told when the finishing step was done now by a key: the sale denied, its
    // stock back and its order open again.
    [[nodiscard]] static QString TextoConcluida(int AIDVenda);

    // What the user is told when the finishing failed: the denial recorded (protocol), what waits
    // and the key that finishes it. ANFe: the NF-e list's key, else the NFC-e list's.
    [[nodiscard]] static QString TextoAguardando(int AIDVenda, const QString& AProtocolo, const QString& AFalha,
                                                 bool ANFe);
};
