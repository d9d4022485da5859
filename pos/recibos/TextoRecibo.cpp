/*
 * Formats receipt text: money and quantities, right-alignment, label-value lines that absorb an
 * oversized value, centred titles and the payment block.
 */
#include "pos/recibos/TextoRecibo.h"

#include <algorithm>

#include "core/TUtilitarios.h"
#include "platform/money/Format.h"

namespace TextoRecibo {

QString Valor(Currency aValor)
{
    return FormatFloat(u"###,##0.00", aValor);
}

QString Quantidade(Currency aQuantidade, bool aBalanca)
{
    // Scale quantities use a separate pattern from counted ones, which show up to four optional
    // decimals.
    return FormatFloat(aBalanca ? u"##0.##0" : u"##0.####", aQuantidade);
}

QString Direita(const QString& aTexto, int aLargura)
{
    return aTexto.rightJustified(aLargura, u' ');
}

QString RotuloValor(const QString& aRotulo, int aLarguraRotulo, const QString& aValor, int aLarguraValor)
{
    // A value wider than its field takes that many columns from the label; for example, a
    // 12-character value in a 10-wide field leaves a 51-wide label with 49 columns.
    const int excesso = std::max(0, static_cast<int>(aValor.size()) - aLarguraValor);
    return TUtilitarios::AlinhaEsquerda(aRotulo, aLarguraRotulo - excesso) + Direita(aValor, aLarguraValor);
}

QString Centralizar(const QString& aTexto, int aLargura)
{
    if (aTexto.size() >= aLargura)
        return aTexto;
    // Pads on the left only, with half the slack rounded down: 5 characters in a width of 10 get 2
    // spaces.
    return QString((aLargura - aTexto.size()) / 2, u' ') + aTexto;
}

QString Titulo(const QString& aTexto, int aLargura, QChar aPreenchimento)
{
    const int sobra = std::max(0, aLargura - static_cast<int>(aTexto.size()));
    // The odd column goes to the right: 9 characters in 64 leave 55, split 27 left and 28 right.
    return QString(sobra / 2, aPreenchimento) + aTexto + QString(sobra - sobra / 2, aPreenchimento);
}

QStringList LinhasPagamento(const TPagamentosRecibo& p)
{
    const Currency zero;
    QStringList l;
    // The header appears only when some amount is positive; otherwise an all-zero payment returns
    // an empty list.
    if (p.Dinheiro > zero || p.PIX > zero || p.Debito > zero || p.Credito > zero || p.Troco > zero ||
        p.Entrada > zero)
        l << QString(64, u'-')
          << TUtilitarios::AlinhaEsquerda(QStringLiteral(" FORMA PAGAMENTO:"), 20) +
                 TUtilitarios::AlinhaDireita(QStringLiteral("VALOR PAGO:"), 43);
    // The cash handed over, as the DANFCe prints it: what was kept plus the change, and the store
    // credit's down payment.
    const Currency entregue = p.Dinheiro + (p.Troco > zero ? p.Troco : zero) + (p.Entrada > zero ? p.Entrada : zero);
    // Only positive amounts print, in this fixed order; for example, 50 kept with 10 change shows
    // Dinheiro 60 and Troco 10.
    const std::pair<const char16_t*, Currency> pagamentos[] = {{u" Dinheiro", entregue},
                                                               {u" PIX", p.PIX},
                                                               {u" Cartão Débito", p.Debito},
                                                               {u" Cartão Crédito", p.Credito},
                                                               {u" Troco R$:", p.Troco}};
    for (const auto& [rotulo, quantia] : pagamentos)
        if (quantia > zero)
            l << RotuloValor(QString::fromUtf16(rotulo), 54, Valor(quantia), 8);
    return l;
}

} // namespace TextoRecibo
