/*
 * Keeps the sale screen's entry line as plain strings with no widget. AlterarTexto normalises the
 * product text and works out the search text. The "*" and "+" handlers move the typed text into
 * the hidden quantity or price field and clear the line. Adding an item reads those fields through
 * ConsumirQuantidade and PrecoInformado, and ReiniciarAposItem then resets all three fields and
 * the typed flag.
 */
#include "pos/venda/TEntradaPDV.h"

#include "core/TSistemaMensagens.h"
#include "core/ValorDigitado.h"

void TEntradaPDV::AlterarTexto(const QString& aTexto)
{
    EdtProdutoP = aTexto.toUpper().left(TamanhoMaximo);
    // For example, "3*" sets the flag, so a 13-digit scan that follows keeps quantity 3. Without
    // the flag, the scan puts the quantity back to 1.
    if (!FQuantidadeDigitada && EdtProdutoP.size() == TamanhoCodigoBarras)
        EditQtde = QStringLiteral("1");
    const qsizetype asterisco = EdtProdutoP.indexOf(u'*');
    // "2*ARROZ" searches "ARROZ". A text with no asterisk is searched whole, trimmed.
    vPesquisa = (asterisco < 0 ? EdtProdutoP : EdtProdutoP.mid(asterisco + 1)).trimmed();
}

bool TEntradaPDV::InformarQuantidade()
{
    const QString texto = EdtProdutoP.trimmed();
    const auto recusar = [] {
        TSistemaMensagens::Atencao(QStringLiteral("Quantidade inválida."), QStringLiteral("ATENÇÃO"));
        return false;
    };
    if (texto.size() >= TamanhoMaximoQuantidade)
        return recusar();
    const std::optional<Currency> quantidade = ValorDigitado::Ler(texto);
    // A text the reader refuses returns false with no dialog of this method's own, and the field
    // keeps the text as typed.
    if (!quantidade)
        return false;
    // "0*" sells nothing: a quantity is above 0, never taken for the default 1.
    if (*quantidade <= Currency())
        return recusar();
    EditQtde = texto;
    FQuantidadeDigitada = true;
    // Clearing the field also empties the search text, so ListaVisivel turns false.
    AlterarTexto(QString());
    return true;
}

bool TEntradaPDV::InformarPreco()
{
    const QString texto = EdtProdutoP.trimmed();
    if (!ValorDigitado::Ler(texto))
        return false;
    EditValorVenda = texto;
    AlterarTexto(QString());
    return true;
}

void TEntradaPDV::LimparEntrada()
{
    EditValorVenda.clear();
    EditQtde = QStringLiteral("1");
    FQuantidadeDigitada = false;
    AlterarTexto(QString());
}

bool TEntradaPDV::QuantidadeDigitada() const
{
    return FQuantidadeDigitada && ValorDigitado::Valor(EditQtde) > Currency();
}

Currency TEntradaPDV::ConsumirQuantidade()
{
    const Currency lida = ValorDigitado::Valor(EditQtde);
    EditQtde = QStringLiteral("1");
    // The field goes back to "1", but the typed flag stays set until ReiniciarAposItem or
    // LimparEntrada clears it.
    return lida > Currency() ? lida : Currency(1);
}

std::optional<Currency> TEntradaPDV::PrecoInformado() const
{
    const Currency preco = ValorDigitado::Valor(EditValorVenda);
    if (preco <= Currency())
        return std::nullopt;
    return preco;
}

void TEntradaPDV::ReiniciarAposItem()
{
    EditQtde = QStringLiteral("1");
    EditValorVenda.clear();
    FQuantidadeDigitada = false;
    AlterarTexto(QString());
}
