#pragma once

// The shop's side of a cancelled sale from the NFC-e lists. An NFC-e the authority cancelled is
// recorded first and alone: the sale row marked cancelled with the authority's code, protocol and
// processed event, and the rest set waiting (TCancelamentoRegistrado), in one transaction that
// nothing but the database itself can refuse; its stock, order and titles and then its money
// follow in commits of their own, which never undo it (a register closed meanwhile leaves the cash
// refund waiting, as a denial's). A non-fiscal sale (nothing at the authority) is cancelled whole
// in one transaction, only while it is a sale in force. Either is written once: a sale already
// marked cancelled is left as it is, and what of it still waits is finished. The counter's list
// and the office's list write the same marks.

#include <QString>

#include "platform/money/TDateTime.h"
#include "pos/venda/TCancelamentoRegistrado.h"

struct TDadosCancelamento
{
    int IDVenda = 0;
    // True for an NFC-e the authority cancelled (its reply is written), false for a non-fiscal
    // sale, which is cancelled only while it is a sale in force (VIEW_VENDAS_VIGENTES).
    bool Fiscal = true;
    TDateTime Data;
    // From the authority's reply; empty and 0 for a non-fiscal sale.
    QString Motivo;
    int CodigoRetorno = 0;
    QString Protocolo;
    // The processed event (procEventoNFe) the authority registered, kept with the record; empty
    // when the reply did not carry it.
    QString Xml;
    // The company's chart-of-accounts line for cancelled sales; 0 leaves the row's.
    int PlanoContas = 0;
};

enum class TResultadoCancelamento
{
    Cancelada,        // recorded now (a non-fiscal sale: with its stock and money)
    JaCancelada,      // the row was already cancelled: its record left as it is
    VendaInexistente, // no row of that id
    NaoConcluida,     // a non-fiscal sale not in force (still open at a counter): nothing written
};

class TCancelamentoVendaNFCe
{
public:
    // The row written, not committed (an NFC-e's record; a non-fiscal sale's whole cancellation).
    static constexpr const char* PassoVenda = "cancelamentonfce.venda";
    // An NFC-e's record committed, nothing of what follows it written yet.
    static constexpr const char* PassoRegistrado = "cancelamentonfce.registrado";

    // On the program's connection. An NFC-e: its record in one transaction that locks the sale row
    // first (a row another terminal holds is waited for and read again); then, whether recorded now
    // or before, what of it still waits (TCancelamentoRegistrado::Finalizar, never raising), told
    // in AFinal. Raises the database's error only when the record itself was not written. A
    // non-fiscal sale: raises the database's error, TCaixaFechado (cash to hand back and no
    // register open) or the stock's failure, nothing written.
    [[nodiscard]] static TResultadoCancelamento Aplicar(const TDadosCancelamento& ADados,
                                                        TCancelamentoRegistrado::TFinal* AFinal = nullptr);
};
