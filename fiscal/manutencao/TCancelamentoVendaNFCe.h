#pragma once

// The shop's side of a cancelled sale: once the authority registered the cancellation of an
// NFC-e (or the operator cancelled a non-fiscal sale) the sale row is marked cancelled, its stock
// returns and its money leaves the books as every cancellation's does (TCancelamentoFinanceiroVenda:
// open receivables cancelled, settled ones kept, its register movements out of force), all in
// one transaction and only once: a sale already marked cancelled is left as it is, so a second
// attempt after a failed one completes it and a repeated one changes nothing. The counter's list
// and the office's list write the same marks.

#include <QString>

#include "platform/money/TDateTime.h"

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
    // The company's chart-of-accounts line for cancelled sales; 0 leaves the row's.
    int PlanoContas = 0;
};

enum class TResultadoCancelamento
{
    Cancelada,        // written now, with its stock and money
    JaCancelada,      // the row was already cancelled: nothing written
    VendaInexistente, // no row of that id
    NaoConcluida,     // a non-fiscal sale not in force (still open at a counter): nothing written
};

class TCancelamentoVendaNFCe
{
public:
    // Steps at which the posting can be interrupted (nothing committed yet at any of them).
    static constexpr const char* PassoVenda = "cancelamentonfce.venda";
    static constexpr const char* PassoEstoque = "cancelamentonfce.estoque";
    static constexpr const char* PassoReceber = "cancelamentonfce.receber";

    // On the program's connection, in one transaction that locks the sale row first. Raises the
    // database's error or "Erro ao cancelar estoque." when the stock could not return; nothing is
    // then written. Origin of the stock return 'NFCE', note "Venda cancelada".
    [[nodiscard]] static TResultadoCancelamento Aplicar(const TDadosCancelamento& ADados);
};
