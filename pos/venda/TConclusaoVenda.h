#pragma once

// The last step of a sale, after its document was issued (or its receipt shown): one transaction
// that holds the sale's row locked and, when the sale has no cash-register movement yet, makes it
// concluded with everything that goes with it. A non-fiscal sale becomes 'FATURADO'; a sale whose
// shift has closed moves to the operator's open one; its payments are posted to the register (and
// PIX to the bank); the customer identified on the screen is written; its sales order becomes
// 'FATURADO' while still 'ABERTO'. Either all of it commits or none.
//
// The same transaction posts the concluded sales that a crash left without movements (the
// recovery run when the sale screen is shown and when the closing dialog loads a shift). The row
// lock and the movement check make it run once per sale across the screen, the recovery and other
// terminals.
//
// Checkpoint steps: "pdv.final.antes_commit" (everything written, not committed) and
// "pdv.final.commit" (committed); the postings add "pdv.postagem.linha" and "pdv.postagem.banco".

#include <QString>

#include "pos/pagamento/TRegistraPgtPDV.h"

class TdmConexao;

class TConclusaoVenda
{
public:
    enum class TFinal
    {
        Concluida,     // committed now
        JaConcluida,   // the sale already had its movements: nothing written
        Inexistente,   // no such sale
    };

    explicit TConclusaoVenda(TdmConexao& aConexao);

    // The posting's fields (nature, fiscal terminal, operator, chart entries, PIX account); the
    // caller fills them, usually through DefinirDaSessao.
    TRegistraPgtPDV Registro;

    // The final transaction of sale aIDVenda. aIDCaixaAberto: the operator's open shift (0 for
    // none), taken when the sale's own shift is no longer open. aIDCliente and aDocumento: the
    // customer identified on the screen, written when the id is above 0, the document not
    // empty and the sale's titles name no other customer. Raises TCaixaFechado, writing nothing,
    // when neither the sale's shift nor aIDCaixaAberto is open now; raises on a database failure
    // or a lock held by another attachment, after rolling back what it wrote.
    TFinal Finalizar(int aIDVenda, int aIDCaixaAberto, int aIDCliente = 0, const QString& aDocumento = QString());

    // The recovery: Finalizar for each concluded sale ('FATURADO', 'TRANSMITIDO' or 'CONTIGENCIA';
    // TIPO_NF 'PDV' or 'NFCE'; OPERACAO 'SAIDA') of the active company with an amount received and
    // no cash-register movement: those of terminal aTerminal when it is not empty, else those of
    // shift aIDCaixa. The origin follows each sale's TIPO_NF. Each sale posted is logged (nlWarn,
    // "PDV_POSTAGEM_RECUPERADA"), each failure too (nlError), and the others go on. Returns the
    // number of sales posted.
    int RegistrarPagamentosPendentes(const QString& aTerminal, int aIDCaixa, int aIDCaixaAberto);

private:
    // The order linked to the sale becomes 'FATURADO' only while it is 'ABERTO'; a conflict is
    // logged and the sale is concluded anyway.
    void FaturarPedido(int aIDVenda);
    // Locks the sale's register when it is open; else the sale's ID_CAIXA becomes aIDCaixaAberto,
    // found open under its lock. Raises TCaixaFechado when neither is open.
    void MoverParaCaixaAberto(int aIDVenda, int aIDCaixaAberto);

    TdmConexao& FConexao;
};
