#pragma once

// The sale screen's entry line: the product field where the cashier types or scans, with the
// hidden quantity and price fields that "3*" and "12,50+" fill for the next item only. It holds
// the rules of the line and no widget, so the sale logic and the tests share them.

#include <optional>

#include <QString>

#include "platform/money/Currency.h"

class TEntradaPDV
{
public:
    // The product field takes at most this many characters, in upper case.
    static constexpr int TamanhoMaximo = 40;
    // A product text of this length (a barcode scanned) sets the quantity back to 1, unless a
    // quantity was typed with "*" for this item: "3*" and a 13-digit barcode sell 3.
    static constexpr int TamanhoCodigoBarras = 13;
    // A quantity text must be shorter than this.
    static constexpr int TamanhoMaximoQuantidade = 7;

    // The product field as it stands, the hidden quantity field (default "1") and the hidden
    // price field (empty: the catalogue price).
    QString EdtProdutoP;
    QString EditQtde = QStringLiteral("1");
    QString EditValorVenda;
    // The text being searched: the trimmed text after the first "*", the whole text without one.
    QString vPesquisa;

    // The product field changed: keeps it upper case and within its length, resets a pending
    // quantity on a 13-character text and recomputes the search text.
    void AlterarTexto(const QString& aTexto);
    // The product list is shown while there is something to search.
    [[nodiscard]] bool ListaVisivel() const { return !vPesquisa.isEmpty(); }

    // "*": the typed text becomes the next item's quantity and the field is cleared. A text of
    // seven characters or more, or a quantity not above 0 ("0*", "*"), is refused with
    // "Quantidade inválida." titled "ATENÇÃO" and stays; so is a text TypedAmount refuses
    // ("1.234", "12,5.0"), with its message.
    bool InformarQuantidade();
    // "+": the typed text becomes the next item's unit price (read as TypedAmount reads it; a
    // refused text stays, after its message titled "ATENÇÃO"); the field is cleared. Whether the
    // price may be sold at is the sale's to decide (a lower one is a discount).
    bool InformarPreco();
    // "-" and Delete: product and price cleared, quantity back to "1".
    void LimparEntrada();

    // "*" took a quantity above 0 for this item ("0,350*": a weight typed for a scale product).
    [[nodiscard]] bool QuantidadeDigitada() const;
    // The quantity of the item being added: the quantity field read as TypedAmount reads it (a
    // quantity not above 0 becomes 1); the field goes back to "1".
    [[nodiscard]] Currency ConsumirQuantidade();
    // The typed unit price when it is an amount above 0, else nothing (the catalogue price).
    [[nodiscard]] std::optional<Currency> PrecoInformado() const;
    // After every attempt to add an item: quantity "1", price empty, product field empty.
    void ReiniciarAposItem();

private:
    // "*" took a quantity for this item.
    bool FQuantidadeDigitada = false;
};
