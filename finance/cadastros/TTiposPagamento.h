#pragma once

// The kinds of payment a payment method is of, as the user reads them and as CAD_FORMAPAGTO
// keeps them in TIPO_PAGAMENTO. The one list for every window that shows a payment kind; the
// point of sale and the fiscal documents compare the stored values ("FBOLETO" keeps its
// spelling).

#include <array>
#include <string_view>

struct TTipoPagamento
{
    std::u16string_view Rotulo;
    std::u16string_view Valor;
};

inline constexpr std::array<TTipoPagamento, 7> kTiposPagamento{{
    {u"Dinheiro", u"FPDINHEIRO"},
    {u"Cartão de Debito", u"FPCARTAODEBITO"},
    {u"Cartão de Credito", u"FPCARTAOCREDITO"},
    {u"Crédito Loja", u"FPCREDITOLOJA"},
    {u"Boleto Bancário", u"FBOLETO"},
    {u"Cheque", u"FPCHEQUE"},
    {u"PIX", u"FPINSTANTANEO"},
}};
