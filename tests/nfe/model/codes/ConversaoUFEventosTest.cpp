#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoUFEventos.h"

TEST(CodigoUFToSigla, EveryStateCodeGivesItsLettersAndOtherCodesGiveEmpty)
{
    const struct { int codigo; const char16_t* sigla; } casos[] = {
        {12, u"AC"}, {27, u"AL"}, {16, u"AP"}, {13, u"AM"}, {29, u"BA"}, {23, u"CE"},
        {53, u"DF"}, {32, u"ES"}, {52, u"GO"}, {21, u"MA"}, {51, u"MT"}, {50, u"MS"},
        {31, u"MG"}, {15, u"PA"}, {25, u"PB"}, {41, u"PR"}, {26, u"PE"}, {22, u"PI"},
        {33, u"RJ"}, {24, u"RN"}, {43, u"RS"}, {11, u"RO"}, {14, u"RR"}, {42, u"SC"},
        {35, u"SP"}, {28, u"SE"}, {17, u"TO"},
        {0, u""}, {99, u""}, {-35, u""}, {91, u""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CodigoUFToSigla(caso.codigo), QString::fromUtf16(caso.sigla)) << caso.codigo;
    EXPECT_EQ(TabelaCodigosUF().size(), 27u);
}
