#pragma once

// The instalments of an NF-e: the split of the total by the payment form's day list, with the
// form's surcharge and discount, its minimum instalment and its fixed due day, and the check that
// the stored rows add up before the closing page. Pure functions: the rows are written elsewhere.

#include <QDate>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

namespace ParcelasNFe {

// Who asks for the split: its messages carry the caller's title.
enum class TDestinoParcelas { ContasReceber, Cartao };

[[nodiscard]] QString TituloParcelas(TDestinoParcelas aDestino);

// The payment form and its instalment days (CAD_FORMAPAGTO and CAD_FORMAPAGTODIAS).
struct TFormaParcelamento
{
    Currency ACRESCIMO;     // per cent
    Currency DESCONTO;      // per cent
    Currency PARCELAMINIMA; // 0: none
    int VENCIMENTO_DIA = 0; // 0: due after DIAS days; else that day of the month
    bool CENTAVOS_NA_PRIMEIRA = true; // ARREDONDAR 'P' (else 'U': the last instalment takes the cents)
    bool ARREDONDAR = false;          // ARRED_SN 'SIM': instalments in whole reais
    QList<int> DIAS;        // in DIAS order
};

struct TParcela
{
    int Numero = 0;
    QDate Vencimento;
    Currency Valor;
    friend bool operator==(const TParcela&, const TParcela&) = default;
};

struct TResultadoParcelas
{
    QList<TParcela> Parcelas;
    // '' when the split succeeded; else the message, shown under Titulo, and nothing is written.
    QString Mensagem;
    QString Titulo;
};

// The total the instalments must reach: the total with the form's surcharge, then its discount,
// at four decimals.
[[nodiscard]] Currency TotalAjustado(Currency aTotal, Currency aAcrescimo, Currency aDesconto);

// The due date of instalment aNumero (1 for the first) of form aForma issued on aEmissao: after
// its day row's DIAS, or on the form's fixed day of that month (its last day when shorter).
[[nodiscard]] QDate Vencimento(const TFormaParcelamento& aForma, const QDate& aEmissao, int aNumero);

// Splits aTotal (negative counts 0) into one instalment per day row: each the adjusted total over
// the count rounded to two decimals, the last one taking the remainder. A fixed due day beyond
// the month's last day falls on that last day.
[[nodiscard]] TResultadoParcelas DividirParcelas(Currency aTotal, const TFormaParcelamento& aForma, const QDate& aEmissao,
                                                 TDestinoParcelas aDestino);

// The document text of instalment aNumero of sale aVenda: "123/001".
[[nodiscard]] QString DocumentoParcela(int aVenda, int aNumero);

// The check before the closing page, for the sale's payment kind (GetTipoPagamento's text):
// aExistem tells whether rows (receivables) or card groups exist, aSoma is the sum of the
// receivables or the first card group's total, aTotalAjustado the sale's total adjusted by its
// form. Returns '' when it passes; other kinds always pass.
[[nodiscard]] QString ValidarParcelas(const QString& aTipoPagamento, bool aExistem, Currency aSoma,
                                      Currency aTotalAjustado);

// The payment kinds whose rows are receivables, and those whose rows are card receivables.
[[nodiscard]] bool UsaContasReceber(const QString& aTipoPagamento);
[[nodiscard]] bool UsaCartao(const QString& aTipoPagamento);

// How the payment tab is arranged for a payment kind (after LimparParcelasPagamento).
struct TAbaPagamento
{
    bool PainelContasReceber = false; // store credit, boleto, cheque: the receivables are reopened
    bool CaixaCartao = false;         // debit or credit card: brands, groups and rows are opened
    bool Debito = false;              // the debit forms are listed (else the credit ones)
    QString Tipo;                     // FTipo: "DEBITO", "CREDITO" or ''
    bool LimparCartaoVenda = false;   // clear CARTAO_TPINTEGRA, CARTAO_CNPJ, CARTAO_TPBANDEIRA and
                                      // CARTAO_NUMERO_AUTORIZACAO of the sale
    bool AbaVisivel = false;          // the tab shows when the panel or the card box does
};

[[nodiscard]] TAbaPagamento ConfigurarAbaPagamento(const QString& aTipoPagamento);

} // namespace ParcelasNFe
