#pragma once

// The instalment split shared by the store-credit and the card dialogs: the payment method's
// surcharge and discount applied once to the total, equal instalments rounded by NBR 5891, the
// last one absorbing the remainder, and the due dates of the method's schedule.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

// One row of a payment method's schedule (`CAD_FORMAPAGTO` joined with `CAD_FORMAPAGTODIAS`).
struct TPrazosFormaPagto
{
    QList<int> DIAS;                // one entry per instalment, in order
    Currency ACRESCIMO;             // percent
    Currency DESCONTO;              // percent
    Currency PARCELAMINIMA;         // money; 0 for no limit
    int VENCIMENTO_DIA = 0;         // fixed day of the month; 0 for none
    bool CENTAVOS_NA_PRIMEIRA = true; // ARREDONDAR ("Centavos"): 'P' the first instalment takes the cents, 'U' the last
    bool ARREDONDAR = false;        // ARRED_SN ("Arredondar"): instalments in whole reais, the rest as above
    QString NOME;                   // the method's name, for the messages; empty when unknown
    int CODIGO = 0;                 // the method's code, for the messages
};

struct TParcelaGerada
{
    int numero = 0;                 // 1, 2, 3 ...
    QDate vencimento;
    Currency valor;
    bool quitado = false;           // the 0-day instalment: handed over with the sale
};

struct TResultadoParcelas
{
    QList<TParcelaGerada> parcelas;
    Currency total;                 // sum of the instalments: the amount after surcharge and discount, to 2 decimals
    QString recusa;                 // the refusal text; empty when the rows were computed
    [[nodiscard]] bool ok() const { return recusa.isEmpty(); }
};

// `valor` below zero counts as zero (the caller refuses a zero amount before). A `VENCIMENTO_DIA`
// beyond the computed month's last day falls on that last day; it never moves a 0-day instalment.
[[nodiscard]] TResultadoParcelas GerarParcelas(Currency valor, const TPrazosFormaPagto& prazos, const QDate& emissao);

// `total` split in `quantidade` instalments as the payment method says ("Centavos" and
// "Arredondar"): each the quotient rounded by NBR 5891 to the cent (with `arredondar`, cut to
// whole reais, unless that is below one real: no instalment of 0,00), and what is left over added to the first instalment (`centavosNaPrimeira`) or to
// the last. The values add up to `total`. The regular instalment is the one not taking the rest.
[[nodiscard]] QList<Currency> ValoresParcelas(Currency total, int quantidade, bool centavosNaPrimeira, bool arredondar);
// ARREDONDAR and ARRED_SN as stored ('P'/'U', 'SIM'/'NAO'; NULL reads as the defaults 'P', 'NAO').
[[nodiscard]] bool CentavosNaPrimeira(const QString& arredondar);
[[nodiscard]] bool ArredondarParcelas(const QString& arredSN);

// The amount the customer owes for `valor` split by a method with that surcharge and discount
// (percent): applied once to the total, to four decimals, then rounded to whole cents.
[[nodiscard]] Currency TotalParcelado(Currency valor, Currency acrescimo, Currency desconto);

// The part of the sale that a split of `total` pays: the amount whose TotalParcelado is `total`
// (the nearest to the plain quotient when several are), `total` itself when the method adds and
// takes nothing. The surcharge stays with the receivables; the sale, its change and its document
// count only this part.
[[nodiscard]] Currency ValorCoberto(Currency total, Currency acrescimo, Currency desconto);

// The refusal for a schedule without rows, as the dialogs show it.
[[nodiscard]] QString MensagemParcelasAbaixoDeUm();

// "123/001": the document of instalment `numero` of sale `idVenda`.
[[nodiscard]] QString DocumentoParcela(int idVenda, int numero);
