#pragma once

// The rule of the sale screen's item discount dialog (Shift+D): a percentage or an amount off
// the item's total, each limited by the other's bound, the other edit following.

#include <optional>

#include <QString>

#include "platform/money/Currency.h"

// The discount confirmed on an item: its percentage (four decimals) and, when the operator typed
// an amount, that amount to the cent, which the item takes as it stands.
struct TDescontoItem
{
    // A percentage alone is a whole answer: a percentage converts implicitly.
    TDescontoItem(Currency aPercentual, std::optional<Currency> aValor = std::nullopt)
        : Percentual(aPercentual), Valor(aValor)
    {
    }
    Currency Percentual;
    std::optional<Currency> Valor;
};

class TFrmDescontoVendaLogica
{
public:
    // The item's total, set by the caller.
    Currency FReceber;
    // Which edit the operator typed in last.
    bool FEditPercent = false;
    bool FEditValor = false;
    // The edits' texts, two decimals and the decimal comma.
    QString EditDesconto;
    QString EditDescontoValor;

    // The operator's discount right (the dialog's functionality "FrmDescontoVenda"): Shift+D
    // and a price typed below the product's both ask it here.
    [[nodiscard]] static bool TemDireitoDesconto();

    // Opening on the item: its current percentage and its total.
    void Abrir(Currency aPercentual, Currency aReceber);
    // "A Receber: R$ 80,00".
    [[nodiscard]] QString TextoReceber() const;
    // A key typed in the percentage edit (percentage mode) or in the amount edit (amount mode).
    void TeclaPercentual();
    void TeclaValor();
    // Leaving the percentage edit: above 100 shows "Limite é 100%", clears the edit and gives
    // False (the focus stays); else the amount follows. Nothing outside percentage mode.
    bool SairPercentual();
    // Leaving the amount edit: above FReceber shows "Limite é R$ ..." and clears the edit; else
    // the percentage follows. Nothing outside amount mode.
    bool SairValor();

    // The percentage the sale takes, to four decimals: an amount typed keeps its precision
    // (1,00 off 1.234,56 is 0,0810 %, which gives back 1,00), a percentage typed its two decimals.
    [[nodiscard]] Currency Percentual() const { return FPercentual; }
    // The amount accepted in amount mode, to the cent; nothing when the percentage was typed last.
    [[nodiscard]] std::optional<Currency> Valor() const { return FValor; }
    [[nodiscard]] TDescontoItem Resultado() const { return {FPercentual, FValor}; }

private:
    Currency FPercentual;
    std::optional<Currency> FValor;
};
