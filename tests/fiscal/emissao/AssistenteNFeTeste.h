#pragma once

// The fiscal test shop as the NF-e wizard's logic takes it, for the tests that write drafts
// through the wizard and issue them through "F3 | Transmitir" against the strict simulated
// authority: the program's rule that posts a waiting NF-e at a register's opening installed, the
// product's NCM and the customer's CFOP, a beer at 10,00 (reference "CERV1"), sales orders of it,
// the user's register opened as its window opens it, and the readers of the authority's ledger.

#include "tests/fiscal/emissao/TransmissaoNFeTeste.h"

class Connection;

class AssistenteNFeTeste : public TransmissaoNFeTeste
{
public:
    // Whether attachment AOutra (opened with a short lock timeout) takes sale v's send turn at
    // once: false while a terminal holds it (a send, or a write of the draft).
    static bool vezLivre(Connection& AOutra, int v);

protected:
    void SetUp() override;
    void TearDown() override;

    // A draft as the wizard writes it: header, `quantidade` units of the beer at 10,00, saved.
    int rascunho(const QString& tipo, int quantidade = 2);
    // "F3 | Transmitir" of a wizard draft, its question ("Finalizar Nota Fiscal e baixar estoque?")
    // answered Yes when the transmission asks it.
    Fim transmitirRascunho(int v);
    // The session user's register opened as its window does it, from the PIX account with nothing
    // in it.
    int abrirCaixa();
    // The sale's movements in register caixaId.
    int movimentos(int v, int caixaId);
    // A sales order of the shop's customer, as the order editor leaves it: `quantidade` beers at 10,00.
    int pedido(int quantidade = 2);
    // The order's STATUS.
    QString situacaoDoPedido(int p);
    // The sales that carry order p, and the authority's documents of those sales.
    int vendasDoPedido(int p);
    int documentosDoPedido(int p);
    int consultas();
    int envios();

    int cerveja = 0;
};
