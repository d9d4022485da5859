#pragma once

// The counter as the cashier drives it, for the tests of what the lists and the voiding do with
// its sales: the sale screen's logic (TFrmPDVLogica) on the fiscal terminal "CAIXA-01" of the
// fiscal test shop, with the real NFC-e service against the strict simulated authority and the
// test authority's CA in the data root, where the program reads it. Every sale is started (F3),
// rung up, numbered, paid and issued (F5) or cancelled (F6) by the program's own path.
//
//     class MeuTeste : public BalcaoNFCeTeste {};
//     TEST_F(MeuTeste, X) {
//         prepararBalcao();
//         const int venda = venderNoBalcao();       // authorised
//         const int numero = deixarNumeroNoBalcao(); // taken, then the sale deleted
//     }

#include <memory>

#include "tests/fiscal/nfce/ServicoNFCeTeste.h"

class BalcaoNFCeTeste : public ServicoNFCe
{
protected:
    // The shop (its company columns given last) and the sale screen shown on "CAIXA-01" (the
    // two steps below); the product "BALCAO1" (21,00) sells without stock.
    void prepararBalcao(const Colunas& colunasEmpresa = {});
    // The shop alone: the database may then move to the server (levarAoServidor) before the
    // screen is shown.
    void prepararLoja(const Colunas& colunasEmpresa = {});
    void mostrarBalcao();
    // F3, one "BALCAO1", F5 paid in cash: the sale's CODIGO, issued as the authority answered.
    int venderNoBalcao();
    // F3, one "BALCAO1", F5 whose payment screen is left (the sale keeps the number F5 took),
    // then F6: the number the deleted sale left behind.
    int deixarNumeroNoBalcao();
    // The texts of the messages shown since the presenter was last cleared, without the
    // operator's name they start with.
    [[nodiscard]] QStringList mostradas() const;

    std::unique_ptr<TFrmPDVLogica> balcao;
    // The payment screen concludes with the sale's total in cash (else it is left), and how many
    // times it was shown.
    bool pagar = true;
    int telasDePagamento = 0;

private:
    std::unique_ptr<TNFCeService> FServico;
};
