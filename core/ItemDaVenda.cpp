/*
 * Product look-ups for a sale item and the item's percentage arithmetic. Each look-up opens a
 * fresh query from novaConsulta inside protegido under the label "ProdutoDoItem", which yields ''
 * or 0 when the query fails. Percentual multiplies in 128-bit integers and rounds once, and
 * DescontoNaQuantidade builds every amount it returns from Percentual.
 */
#include "core/ItemDaVenda.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/TUtilitariosInterno.h"
#include "platform/money/RoundHalfEven.h"

namespace ItemDaVenda {

QString SqlProduto()
{
    return QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA");
}

QString CampoProduto(int aProduto, int aEmpresa, const QString& aCampo)
{
    // QString() is what protegido returns on a failure, the same as for a missing product, so
    // callers cannot tell the two apart.
    return protegido(QStringLiteral("ProdutoDoItem"), QString(), [&] {
        auto q = novaConsulta(SqlProduto());
        q->param(QStringLiteral("CODIGO")).setInteger(aProduto);
        q->param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
        q->open();
        return q->isEmpty() ? QString() : q->field(aCampo).asString().trimmed();
    });
}

int CampoProdutoInteiro(int aProduto, int aEmpresa, const QString& aCampo)
{
    // QString::toInt returns 0 for an empty or non-numeric text, so a missing product, a failed
    // read and a non-numeric column all give 0.
    return CampoProduto(aProduto, aEmpresa, aCampo).toInt();
}

int ProdutoDoItem(int aProduto, const QString& aReferencia, int aEmpresa)
{
    return protegido(QStringLiteral("ProdutoDoItem"), 0, [&] {
        bool numero = false;
        const int codigoDigitado = aReferencia.trimmed().toInt(&numero, 10);
        // The ORDER BY ranks a REFERENCIA match on the item's own product 0, any other REFERENCIA
        // match 1 and a CODIGO-only match 2, with ties broken by the lowest CODIGO; FIRST 1 keeps
        // the top row. Example: if "10" is product 7's REFERENCIA and also product 10's CODIGO,
        // product 7 wins.
        auto q = novaConsulta(QStringLiteral(
            "SELECT FIRST 1 CODIGO FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA "
            "AND (REFERENCIA = :REFERENCIA OR CODIGO = :DIGITADO) "
            "ORDER BY CASE WHEN REFERENCIA = :REFERENCIA THEN (CASE WHEN CODIGO = :PRODUTO THEN 0 ELSE 1 END) "
            "ELSE 2 END, CODIGO"));
        q->param(QStringLiteral("EMPRESA")).setInteger(aEmpresa);
        // When aProduto is not positive, PRODUTO is bound as 0, so the own-product rank falls to a
        // product whose CODIGO is 0.
        q->param(QStringLiteral("PRODUTO")).setInteger(aProduto > 0 ? aProduto : 0);
        q->param(QStringLiteral("REFERENCIA")).setString(aReferencia);
        q->param(QStringLiteral("DIGITADO")).setInteger(numero && codigoDigitado > 0 ? codigoDigitado : 0);
        q->open();
        return q->isEmpty() ? 0 : q->field(QStringLiteral("CODIGO")).asInteger();
    });
}

Currency Percentual(Currency aQtde, Currency aValorUnit, Currency aPercentual)
{
    // raw × raw × raw is in 10^-12 of a real-percent; per cent and in cents that is ÷ 10^12.
    __int128 parcial = 0;
    __int128 produto = 0;
    // Example: 2 (raw 20000) × 10.00 (raw 100000) × 5% (raw 50000) = 10^14, which ÷ 10^12 is 100
    // cents and is returned as raw 10000, i.e. 1.00. Both products are checked because three
    // 64-bit raws can exceed even 128 bits.
    if (__builtin_mul_overflow(static_cast<__int128>(aQtde.raw()), static_cast<__int128>(aValorUnit.raw()), &parcial)
        || __builtin_mul_overflow(parcial, static_cast<__int128>(aPercentual.raw()), &produto))
        throw std::overflow_error("Valor monetário fora do limite permitido.");
    const __int128 centavos = divideRoundHalfEven(produto, static_cast<__int128>(1000000000000LL));
    // The bound is a hundredth of the int64 range, so the × 100 back to raw below cannot overflow.
    if (centavos > std::numeric_limits<std::int64_t>::max() / 100 || centavos < std::numeric_limits<std::int64_t>::min() / 100)
        throw std::overflow_error("Valor monetário fora do limite permitido.");
    return Currency::fromRaw(static_cast<std::int64_t>(centavos) * 100);
}

Currency DescontoNaQuantidade(Currency aQtdeAntes, Currency aQtde, Currency aValorUnit, Currency aPercentual,
                              Currency aDescontoAntes, Currency aPromocao)
{
    const Currency agora = Percentual(aQtde, aValorUnit, aPercentual);
    // resto is the part of the old discount beyond what aPercentual gave at the old quantity,
    // taken as the promotion the item had.
    const Currency resto = aDescontoAntes - Percentual(aQtdeAntes, aValorUnit, aPercentual);
    // With no such leftover, or no old quantity to scale by, only the percentage share remains;
    // this also keeps aQtdeAntes from being a zero divisor.
    if (resto <= Currency() || aQtdeAntes <= Currency())
        return agora;
    // The leftover counts as the promotion only when the current rate gives it exactly at the old
    // quantity. Example: 1 → 2 at 10.00, aPercentual 0, old discount 0.50, aPromocao 5: 5% of
    // 10.00 is 0.50, so the result is 5% of 20.00, which is 1.00.
    if (aPromocao > Currency() && Percentual(aQtdeAntes, aValorUnit, aPromocao) == resto)
        return agora + Percentual(aQtde, aValorUnit, aPromocao);
    // A promotion ended or changed since, or an amount no rate of ours gives (an order billed by
    // an older rule): the same share of the gross, rounded once.
    return agora + Currency::multiplicarDividirABNT(resto, aQtde, aQtdeAntes, 2);
}

} // namespace ItemDaVenda
