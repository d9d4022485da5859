#pragma once

// The closing of issued NF-e as the office finishes it, for the tests of the NF-e list's keys on
// the wizard's drafts: instalments in two for the store's credit, the office's administrator
// (GERENTE, user 8) beside ANA, drafts imported from a sales order, the NF-e list opened on a tab
// with a sale selected, an NF-e issued in contingency and one denied when the office sends it, and
// the readers of what is left of a sale (the list's "Pagamento" column, its movements, its titles).

#include <QPointer>
#include <QString>

#include "tests/fiscal/emissao/AssistenteNFeTeste.h"

class TFrmNotaFiscal;

class FechamentoNFeTeste : public AssistenteNFeTeste
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A draft the wizard imports from a new order (p), then given payment kind `tipo` (with the
    // card's data, or the instalments the payment tab generates) and saved. The sale's CODIGO.
    int rascunhoDoPedido(const QString& tipo, int& p);
    // The office's administrator logged in on this terminal; ANA again.
    void entrarComoGerente();
    void entrarComoAna();
    // The NF-e list on tab `aba`, every date listed, sale v selected; null when v is not listed.
    QPointer<TFrmNotaFiscal> lista(int aba, int v);
    // "F3 | Transmitir" of draft v in the wizard without internet: issued in contingency and
    // closed with its payment.
    void emitirEmContingencia(int v);
    // The office's send of contingency NF-e v denied: v issued in contingency with its cash in the
    // user's register, which closes; the next day the office's user opens a register and sends it
    // from the list's "Contingência" ("Alterar | F3", the wizard's "F3 | Transmitir"), the
    // authority denying it (302); the user's register closes again while the wizard is open. The
    // wizard's answer.
    TFimTransmissao denegadaPeloEscritorio(int v);
    // The "Pagamento" column of the selected row: what is left of its sale, and the key.
    static QString pendencia(TFrmNotaFiscal& l);
    // The sale's register movements in force and its PIX credits.
    int lancamentos(int v);
    // The sale's receivables, whatever their state.
    int parcelas(int v);
};
