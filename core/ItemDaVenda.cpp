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
    return CampoProduto(aProduto, aEmpresa, aCampo).toInt();
}

Currency Percentual(Currency aQtde, Currency aValorUnit, Currency aPercentual)
{
    // raw × raw × raw is in 10^-12 of a real-percent; per cent and in cents that is ÷ 10^12.
    __int128 parcial = 0;
    __int128 produto = 0;
    if (__builtin_mul_overflow(static_cast<__int128>(aQtde.raw()), static_cast<__int128>(aValorUnit.raw()), &parcial)
        || __builtin_mul_overflow(parcial, static_cast<__int128>(aPercentual.raw()), &produto))
        throw std::overflow_error("Valor monetário fora do limite permitido.");
    const __int128 centavos = divideRoundHalfEven(produto, static_cast<__int128>(1000000000000LL));
    if (centavos > std::numeric_limits<std::int64_t>::max() / 100 || centavos < std::numeric_limits<std::int64_t>::min() / 100)
        throw std::overflow_error("Valor monetário fora do limite permitido.");
    return Currency::fromRaw(static_cast<std::int64_t>(centavos) * 100);
}

} // namespace ItemDaVenda
