#pragma once

// The last step of a sale, after its document was issued (or its receipt shown): one transaction
// that holds the sale's row locked and, when the sale has no cash-register movement yet, makes it
// concluded with everything that goes with it. A non-fiscal sale becomes 'FATURADO'; its payments
// are posted into the operator's register open now (the sale's own while it is still open,
// which the row then names) and PIX to the bank as well; the customer identified on the screen is
// written; its sales order becomes 'FATURADO' while still 'ABERTO'. Either all of it commits or
// none.
//
// A sale whose document was issued (authorised or off-line) is concluded whatever became of the
// register: with none open, everything but the postings commits and its money waits for the
// operator's next opening (TVendasAguardandoCaixa, which posts it through this same transaction).
// The row lock and the movement check make a sale post once across the screen, the openings, the
// recovery and other terminals.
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
        Inexistente,   // no such sale, or one no longer in force (denied, cancelled): nothing written
        Aguardando,    // concluded without postings: no register open; its money waits
    };

    explicit TConclusaoVenda(TdmConexao& aConexao);

    // The posting's fields (nature, fiscal terminal, operator, chart entries, PIX account); the
    // caller fills them, usually through DefinirDaSessao.
    TRegistraPgtPDV Registro;

    // The final transaction of sale aIDVenda. The register its money goes into, locked open: the
    // sale's own, else aIDCaixaAberto, else the operator's open register now (this terminal's
    // first). aIDCliente and aDocumento: the customer identified on the screen, written when the
    // id is above 0, the document not empty and the sale's titles name no other customer. With no
    // register open: a sale that was still open (a non-fiscal one being concluded) raises
    // TCaixaFechado, writing nothing; a sale already issued commits without postings (Aguardando).
    // Raises on a database failure or a lock held by another attachment, after rolling back what
    // it wrote.
    TFinal Finalizar(int aIDVenda, int aIDCaixaAberto, int aIDCliente = 0, const QString& aDocumento = QString());

private:
    // The order linked to the sale becomes 'FATURADO' only while it is 'ABERTO'; a conflict is
    // logged and the sale is concluded anyway.
    void FaturarPedido(int aIDVenda);
    // The register the sale's money goes into, locked open (the sale's ID_CAIXA then names it);
    // 0, and nothing changed, when none is open. aCaixaDaVenda: the sale's ID_CAIXA as read.
    int MoverParaCaixaAberto(int aIDVenda, int aCaixaDaVenda, int aEmpresa, int aIDCaixaAberto);

    TdmConexao& FConexao;
};
