#pragma once

// One card payment being registered at the point of sale (main card, debit and credit parts);
// the company session holds one and the payment screen keeps a list of them.
//
// The field list below generates the fields with their reset values and LimparCampos.

#include <QString>

#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

// CAMPO(field, type, reset value).
#define ZAVO_CAMPOS_CARTAO_PAGAMENTO(CAMPO)                                         \
    CAMPO(IDVenda, int, 0)                                                          \
    CAMPO(IDCaixa, int, 0)                                                          \
    CAMPO(IDOperador, int, 0)                                                       \
    CAMPO(Data, TDateTime, TDateTime())                                             \
    CAMPO(Hora, TDateTime, TDateTime())                                             \
    CAMPO(IDBandeiraCartao, int, 0)                                                 \
    CAMPO(BandeiraNome, QString, QString())                                         \
    CAMPO(BandeiraCartao, TnfBandeiraCartao, TnfBandeiraCartao::bcOutros)           \
    CAMPO(BandeiraCNPJ, QString, QString())                                         \
    CAMPO(TipoPagto, QString, QString())                                            \
    CAMPO(ValorTransacao, Currency, Currency())                                     \
    CAMPO(Enviado, QString, QString())                                              \
    CAMPO(Documento_NSU, QString, QString())                                        \
    CAMPO(CodigoCartao, QString, QString())                                         \
    CAMPO(Autorizacao, QString, QString())                                          \
    CAMPO(DebitoCredito, QString, QString())                                        \
    CAMPO(FormaPagamento, TnfFormaPagamento, TnfFormaPagamento::fpOutro)            \
    CAMPO(EnviadaServidor, QString, QString())                                      \
    CAMPO(TEF, QString, QString())                                                  \
    CAMPO(POS, QString, QString())                                                  \
    CAMPO(Conferido, QString, QString())                                            \
    CAMPO(DebitoIDBandeiraCartao, int, 0)                                           \
    CAMPO(DebitoValor, Currency, Currency())                                        \
    CAMPO(DebitoBandeiraNome, QString, QString())                                   \
    CAMPO(DebitoBandeiraCartao, TnfBandeiraCartao, TnfBandeiraCartao::bcOutros)     \
    CAMPO(DebitoBandeiraCNPJ, QString, QString())                                   \
    CAMPO(DebitoDocumento_NSU, QString, QString())                                  \
    CAMPO(DebitoFormaPagamento, TnfFormaPagamento, TnfFormaPagamento::fpOutro)      \
    CAMPO(DebitoAutorizacao, QString, QString())                                    \
    CAMPO(CreditoValor, Currency, Currency())                                       \
    CAMPO(CreditoIDBandeiraCartao, int, 0)                                          \
    CAMPO(CreditoBandeiraNome, QString, QString())                                  \
    CAMPO(CreditoBandeiraCartao, TnfBandeiraCartao, TnfBandeiraCartao::bcOutros)    \
    CAMPO(CreditoBandeiraCNPJ, QString, QString())                                  \
    CAMPO(CreditoDocumento_NSU, QString, QString())                                 \
    CAMPO(CreditoFormaPagamento, TnfFormaPagamento, TnfFormaPagamento::fpOutro)     \
    CAMPO(CreditoAutorizacao, QString, QString())

// The main part's fields come first, then a Debito and a Credito part, each with its own brand,
// NSU, authorisation and payment form; date, time, operator, till and the TEF and POS flags exist
// only once.
struct TCartaoPagamento
{
// Each list entry becomes a member with a default initializer, e.g. CAMPO(IDVenda, int, 0) gives
// int IDVenda = 0;.
#define ZAVO_DECLARAR_CAMPO(nome, Tipo, reset) Tipo nome = reset;
    // Members are declared in list order. The #undef after each expansion frees the helper name
    // for the next use of the list.
    ZAVO_CAMPOS_CARTAO_PAGAMENTO(ZAVO_DECLARAR_CAMPO)
#undef ZAVO_DECLARAR_CAMPO

    // Numbers, dates and amounts 0, texts empty, brands bcOutros, payment forms fpOutro.
    void LimparCampos()
    {
// Each entry becomes an assignment of its reset value, e.g. BandeiraCartao =
// TnfBandeiraCartao::bcOutros;, the same value its initializer uses.
#define ZAVO_LIMPAR(nome, Tipo, reset) nome = reset;
        // Because the declarations and this method expand the same list, a cleared object equals a
        // newly built one, and a field added to the list is cleared with no change here.
        ZAVO_CAMPOS_CARTAO_PAGAMENTO(ZAVO_LIMPAR)
#undef ZAVO_LIMPAR
    }
};
