/*
 * Maps the numeric fuel code of a new vehicle to its printed description, falling back to the
 * stored text when the code is not in the table.
 */
#include "nfe/model/NFeItens.h"

#include <array>

QString TveicProd::CombDescricao() const
{
    // The vehicle-registration fuel codes as the printed document shows them.
    static constexpr std::array<const char16_t*, 18> descricoes = {
        u"01 - ALCOOL",
        u"02 - GASOLINA",
        u"03 - DIESEL",
        u"04 - GASOGENIO",
        u"05 - GAS METANO",
        u"06 - ELETRICO/FONTE INTERNA",
        u"07 - ELETRICO/FONTE EXTERNA",
        u"08 - GASOL/GAS NATURAL COMBUSTIVEL",
        u"09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
        u"10 - DIESEL/GAS NATURAL COMBUSTIVEL",
        u"11 - VIDE/CAMPO/OBSERVACAO",
        u"12 - ALCOOL/GAS NATURAL VEICULAR",
        u"13 - GASOLINA/GAS NATURAL VEICULAR",
        u"14 - DIESEL/GAS NATURAL VEICULAR",
        u"15 - GAS NATURAL VEICULAR",
        u"16 - ALCOOL/GASOLINA",
        u"17 - GASOLINA/ALCOOL/GAS NATURAL",
        u"18 - GASOLINA/ELETRICO",
    };
    bool ok = false;
    // tpComb "02" parses to 2, which passes the check and reads index 1, giving "02 - GASOLINA".
    // "19" fails the upper bound and comes back unchanged.
    const int codigo = tpComb.toInt(&ok);
    if (!ok || codigo < 1 || codigo > static_cast<int>(descricoes.size()))
        return tpComb;
    return QString::fromUtf16(descricoes[static_cast<std::size_t>(codigo - 1)]);
}
