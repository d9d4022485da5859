#pragma once

// NF-e of the fiscal test shop issued to the simulated authority and stored as the list finds
// them: the sale row with its key, protocol, XML file and state '100', one product line of a
// product with stock (its two units taken out by the counter's stock exit, so that a
// cancellation has something to return), and two receivables of the sale (one open, one already
// settled).

#include <memory>

#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/TAutoridadeSimulada.h"

class NotasEmitidasTeste : public VendasFiscaisTeste
{
protected:
    // The shop (normal regime), the authority and the engine set up for company 1.
    void montarNotas();
    // A sale of 2 units of produtoEstoque() at 10 (taken out of stock), issued as NF-e number
    // `numero`; its CODIGO.
    int emitir(int numero, const Colunas& venda = {});
    // A sale row that is no issued document, with the columns given; its CODIGO.
    int linhaVenda(const Colunas& venda);

    [[nodiscard]] int produtoEstoque() const { return FProduto; }
    [[nodiscard]] Currency estoque();
    // The sale's receivables still open, and those marked cancelled.
    [[nodiscard]] int parcelasAbertas(int venda);
    [[nodiscard]] int parcelasCanceladas(int venda);
    // Cancellations (or events of `tipo`) the authority registered for the key.
    [[nodiscard]] int registrosDe(const QString& chave, TAutoridadeSimulada::TMudanca mudanca);
    [[nodiscard]] QString chave(int venda);

    std::unique_ptr<TAutoridadeSimulada> autoridade;

private:
    int FProduto = 0;
};
