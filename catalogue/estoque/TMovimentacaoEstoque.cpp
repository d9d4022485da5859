/*
 * Turns the three movement enumerations into the texts stored in MOV_ESTOQUE, each by indexing a
 * fixed table with the value's ordinal, so each table's order must match its enumeration's
 * declaration order.
 */
#include "catalogue/estoque/TMovimentacaoEstoque.h"

#include <array>

#include "platform/money/Errors.h"

namespace {

template <std::size_t N, typename E>
QString texto(const std::array<const char16_t*, N>& tabela, E valor, const char16_t* nome)
{
    // An out-of-range value, as from a cast integer, raises instead of reading past the table; for
    // example, 4 as a TTipoMovimento fails the check against N = 4.
    const auto i = static_cast<std::size_t>(valor);
    if (i >= N)
        throw InvalidArgumentError(QStringLiteral("%1 fora da enumeração: %2").arg(QString::fromUtf16(nome)).arg(i));
    return QString::fromUtf16(tabela[i]);
}

constexpr std::array<const char16_t*, 4> Tipos = {u"E", u"S", u"A", u"T"};
constexpr std::array<const char16_t*, 8> Subtipos = {u"COMPRA",     u"VENDA",      u"AJUSTE",        u"PERDA",
                                                     u"DEVOLUCAO",  u"INVENTARIO", u"TRANSFERENCIA", u"PRODUCAO"};
constexpr std::array<const char16_t*, 6> Origens = {u"MANUAL",   u"VENDA",        u"COMPRA",
                                                    u"PRODUCAO", u"INVENTARIO",   u"MIGRACAO"};

} // namespace

QString TipoMovimentoToStr(TTipoMovimento tipo) { return texto(Tipos, tipo, u"TTipoMovimento"); }
QString SubtipoMovimentoToStr(TSubtipoMovimento subtipo) { return texto(Subtipos, subtipo, u"TSubtipoMovimento"); }
QString OrigemMovimentoToStr(TOrigemMovimento origem) { return texto(Origens, origem, u"TOrigemMovimento"); }
