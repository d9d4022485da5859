/*
 * Checks TveicProd::CombDescricao against a table of tpComb codes and the text expected for each.
 */
#include <gtest/gtest.h>

#include "nfe/model/NFeItens.h"

namespace {

struct CasoComb
{
    const char16_t* tpComb;
    const char16_t* descricao;
};

TEST(TveicProd, CombDescricaoNamesTheFuelCodeOrGivesTpCombBack)
{
    // Known codes are matched after padding to two digits, so "2" and "02" give the same text.
    // Unknown, signed, non-numeric, partly numeric or empty codes come back unchanged.
    const CasoComb casos[] = {
        {u"1", u"01 - ALCOOL"},
        {u"2", u"02 - GASOLINA"},
        {u"02", u"02 - GASOLINA"},
        {u"11", u"11 - VIDE/CAMPO/OBSERVACAO"},
        {u"17", u"17 - GASOLINA/ALCOOL/GAS NATURAL"},
        {u"18", u"18 - GASOLINA/ELETRICO"},
        {u"19", u"19"},
        {u"0", u"0"},
        {u"-2", u"-2"},
        {u"XX", u"XX"},
        {u"2X", u"2X"},
        {u"", u""},
    };
    for (const CasoComb& caso : casos) {
        TveicProd veiculo;
        veiculo.tpComb = QString::fromUtf16(caso.tpComb);
        EXPECT_EQ(veiculo.CombDescricao().toStdString(), QString::fromUtf16(caso.descricao).toStdString())
            << "tpComb " << veiculo.tpComb.toStdString();
    }
}

} // namespace
