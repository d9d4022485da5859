/*
 * Tests ConverterConteudo, which turns the text of an XML field into a typed value chosen by
 * TFisTipoCampo, along with ConteudoDataHora, ConteudoCurrency and ConteudoDouble. Descrever
 * flattens each result or conversion error into one string, so a single table of field type, input
 * and expected description drives the parameterised test. The table covers strings, 32- and 64-bit
 * integers, decimals rounded to four places and also kept as a double, dates, times and booleans.
 * It also records which malformed inputs read as zero and which raise.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "nfe/model/xml/ConteudoXml.h"
#include "nfe/model/xml/EFisXmlException.h"

namespace {

// The value as "<kind>:<value>", or "erro:<message>" when the conversion raises.
QString Descrever(const QString& texto, TFisTipoCampo tipo)
{
    // Only EFisConversaoException becomes an "erro:" string; any other exception fails the test.
    try {
        const TFisConteudo valor = ConverterConteudo(texto, tipo);
        if (const auto* s = std::get_if<QString>(&valor))
            return QStringLiteral("texto:") + *s;
        if (const auto* i = std::get_if<qint32>(&valor))
            return QStringLiteral("int:") + QString::number(*i);
        if (const auto* i = std::get_if<qint64>(&valor))
            return QStringLiteral("int64:") + QString::number(*i);
        if (const auto* d = std::get_if<TFisDecimal>(&valor)) {
            // Both conversions are optional. An empty one prints "-", so 1e400 gives "-/-", while
            // a value just past the four-decimal range loses only the amount.
            const auto moeda = d->paraCurrency();
            const auto numero = d->paraDouble();
            return QStringLiteral("dec:%1/%2")
                .arg(moeda ? moeda->toXml(4) : QStringLiteral("-"),
                     numero ? QString::number(*numero, 'g', 15) : QStringLiteral("-"));
        }
        if (const auto* t = std::get_if<TDateTime>(&valor)) {
            if (t->isNull())
                return QStringLiteral("data:0");
            // A null value prints as data:0, and times alone come out on 1899-12-30.
            return QStringLiteral("data:") + t->toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        // Any alternative not matched above is read as bool; if the variant holds something else,
        // std::get throws std::bad_variant_access, which the catch does not handle.
        return std::get<bool>(valor) ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    } catch (const EFisConversaoException& e) {
        return QStringLiteral("erro:") + e.mensagem();
    }
}

// One table row: the field type, the raw text and the expected Descrever output.
struct CasoConteudo
{
    TFisTipoCampo tipo;
    const char16_t* texto;
    const char16_t* esperado;
};

class ConteudoXmlTabela : public testing::TestWithParam<CasoConteudo>
{
};

using enum TFisTipoCampo;

// Out-of-range integers read 0. The four-decimal amount rounds an exact half to the even digit:
// 0.00015 becomes 0.0002 because the kept digit 1 is odd, while 2.00005 stays 2.0000 because 0 is
// even. 1.2345650 rounds up because the next digit is 6. 922337203685477.5807 is the largest
// amount, so .5808 has no amount but still has a double. The 'XX' in one error message shows that
// date text is uppercased before parsing.
const CasoConteudo CasosConteudo[] = {
    // Texts are trimmed of blanks and control characters, and their characters are not checked.
    {tcStr, u" \t\r\n Loja \u00C1gua  \n", u"texto:Loja \u00C1gua"},
    {tcStr, u"", u"texto:"},
    {tcEsp, u" 00A12 ", u"texto:00A12"},
    {tcStrOrig, u"\x01x\x1F", u"texto:x"},
    {tcNumStr, u"0042", u"texto:0042"},
    // Integers: a leading minus counts, digits after the first point or comma do not, every
    // other non-digit is dropped.
    {tcInt, u"000123", u"int:123"},
    {tcInt, u"-7", u"int:-7"},
    {tcInt, u" -5 ", u"int:-5"},
    {tcInt, u"1.5", u"int:1"},
    {tcInt, u"12,9", u"int:12"},
    {tcInt, u"01310-100", u"int:1310100"},
    {tcInt, u"x", u"int:0"},
    {tcInt, u"", u"int:0"},
    {tcInt, u"-", u"int:0"},
    {tcInt, u"2147483647", u"int:2147483647"},
    {tcInt, u"-2147483648", u"int:-2147483648"},
    {tcInt, u"2147483648", u"int:0"},
    {tcInt, u"99999999999999999999999", u"int:0"},
    {tcInt64, u"9223372036854775807", u"int64:9223372036854775807"},
    {tcInt64, u"-9223372036854775808", u"int64:-9223372036854775808"},
    {tcInt64, u"9223372036854775808", u"int64:0"},
    {tcInt64, u"-12.7", u"int64:-12"},
    // Decimals: the last point or comma is the separator, any number of places, into a
    // four-decimal amount by NBR 5891 and into a double with every decimal.
    {tcDe2, u"1.234,56", u"dec:1234.5600/1234.56"},
    {tcDe2, u"1,234.56", u"dec:1234.5600/1234.56"},
    {tcDe2, u"12,5", u"dec:12.5000/12.5"},
    {tcDe2, u"1.000", u"dec:1.0000/1"},
    {tcDe4, u"0.00015", u"dec:0.0002/0.00015"},
    {tcDe4, u"2.00005", u"dec:2.0000/2.00005"},
    {tcDe4, u"-0.00025", u"dec:-0.0002/-0.00025"},
    {tcDe10, u"12.3456789012", u"dec:12.3457/12.3456789012"},
    {tcDe2, u"+3.5", u"dec:3.5000/3.5"},
    {tcDe2, u".5", u"dec:0.5000/0.5"},
    {tcDe2, u"1.5e3", u"dec:1500.0000/1500"},
    {tcDe2, u"25E-2", u"dec:0.2500/0.25"},
    {tcDe2, u"a", u"dec:0.0000/0"},
    {tcDe2, u"", u"dec:0.0000/0"},
    {tcDe2, u"NaN", u"dec:0.0000/0"},
    {tcDe2, u"INF", u"dec:0.0000/0"},
    {tcDe2, u"1e400", u"dec:-/-"},
    {tcDe2, u"1e-400", u"dec:0.0000/0"},
    {tcDe2, u"1e", u"dec:0.0000/0"},
    {tcDe2, u"1 000", u"dec:0.0000/0"},
    {tcDe3, u"0,001", u"dec:0.0010/0.001"},
    {tcDe5, u"1.23456", u"dec:1.2346/1.23456"},
    {tcDe6, u"-0.000001", u"dec:0.0000/-1e-06"},
    {tcDe7, u"1.2345650", u"dec:1.2346/1.234565"},
    {tcDe8, u"2,50000001", u"dec:2.5000/2.50000001"},
    {tcDe1, u"922337203685477.5807", u"dec:922337203685477.5807/922337203685478"},
    {tcDe1, u"922337203685477.5808", u"dec:-/922337203685478"},
    // Year-first dates and date-times: wall-clock time as written, offset and fraction dropped.
    {tcDatHor, u"2024-03-05T10:20:30-03:00", u"data:2024-03-05 10:20:30"},
    {tcDatHor, u"2024-03-05T10:20:30+01:00", u"data:2024-03-05 10:20:30"},
    {tcDatHor, u"2024-03-05T10:20:30Z", u"data:2024-03-05 10:20:30"},
    {tcDatHor, u"2024-03-05T10:20:30.123-03:00", u"data:2024-03-05 10:20:30"},
    {tcDatHor, u"2024-03-05t10:20", u"data:2024-03-05 10:20:00"},
    {tcDatHor, u"2024-03-05 10:20:30", u"data:2024-03-05 10:20:30"},
    {tcDatHor, u"2024-03-05", u"data:2024-03-05 00:00:00"},
    {tcDat, u"2024-03", u"data:2024-03-01 00:00:00"},
    {tcDat, u"20240305", u"data:2024-03-05 00:00:00"},
    {tcDatCFe, u"20240229", u"data:2024-02-29 00:00:00"},
    {tcDatHorCFe, u"2024-02-29 23:59:59", u"data:2024-02-29 23:59:59"},
    {tcDat, u"0000-00-00", u"data:0"},
    {tcDat, u"", u"data:0"},
    {tcDat, u"2024-13-01", u"erro:'2024-13-01' is not a valid date and time"},
    {tcDat, u"2023-02-31", u"erro:'2023-02-31' is not a valid date and time"},
    {tcDatHor, u"2024-03-05T25:00:00", u"erro:'2024-03-05T25:00:00' is not a valid date and time"},
    {tcDatHor, u"2024-03-05T10", u"erro:'2024-03-05T10' is not a valid date and time"},
    {tcDat, u"05/03/2024", u"erro:'05/03/2024' is not a valid date and time"},
    {tcDat, u"2024-xx-05", u"erro:'XX' is not a valid integer value"},
    {tcDatHor, u"2024-03-05Tab:00", u"erro:'AB' is not a valid integer value"},
    {tcDatHor, u"20240305T10:00", u"erro:'20240305T10:00' is not a valid date and time"},
    // Times by position.
    {tcHor, u"10:20:30", u"data:1899-12-30 10:20:30"},
    {tcHor, u"10:20", u"data:1899-12-30 10:20:00"},
    {tcHor, u"10:20:xx", u"data:1899-12-30 10:20:00"},
    {tcHor, u"1x:20:30", u"erro:'1x' is not a valid integer value"},
    {tcHor, u"24:00:00", u"erro:Invalid argument to time encode"},
    {tcHorCFe, u"102030", u"data:1899-12-30 10:20:30"},
    {tcHorCFe, u"106000", u"erro:Invalid argument to time encode"},
    // Day-first and month-first forms take a four-digit year only.
    {tcDatVcto, u"05/03/2024", u"data:2024-03-05 00:00:00"},
    {tcDatVcto, u"05-03-2024", u"data:2024-03-05 00:00:00"},
    {tcDatVcto, u"05/03/24", u"erro:'05/03/24' is not a valid date and time"},
    {tcDatUSA, u"03/05/2024", u"data:2024-03-05 00:00:00"},
    {tcDatUSA, u"13/05/2024", u"erro:'13/05/2024' is not a valid date and time"},
    {tcDatBol, u"05032024", u"data:2024-03-05 00:00:00"},
    {tcDatBol, u"05x32024", u"erro:'x3' is not a valid integer value"},
    {tcDatBol, u"31022024", u"erro:Invalid argument to date encode"},
    // Booleans.
    {tcBool, u"TRUE", u"bool:true"},
    {tcBool, u" true ", u"bool:true"},
    {tcBool, u"1", u"bool:false"},
    {tcBoolStr, u"", u"bool:false"},
};

} // namespace

// The field type is printed as its integer value, so a failing row can be found in the table.
TEST_P(ConteudoXmlTabela, LeCadaTipoDeCampo)
{
    const CasoConteudo& caso = GetParam();
    EXPECT_EQ(Descrever(QString::fromUtf16(caso.texto), caso.tipo).toStdString(),
              QString::fromUtf16(caso.esperado).toStdString())
        << "tipo " << static_cast<int>(caso.tipo) << " texto '" << QString::fromUtf16(caso.texto).toStdString()
        << "'";
}

// No name generator is given, so each row is reported by its index in CasosConteudo.
INSTANTIATE_TEST_SUITE_P(ConteudoXml, ConteudoXmlTabela, testing::ValuesIn(CasosConteudo));

TEST(ConteudoXml, ConversaoEhUmaExcecaoDoMotorFiscal)
{
    // A failed date conversion can be caught as EFisException, the base exception type. The cast
    // discards the returned value.
    EXPECT_THROW(static_cast<void>(ConteudoDataHora(QStringLiteral("2024-13-01"))), EFisException);
}

TEST(ConteudoXml, NumeroQueNaoConverteLeZero)
{
    // Overflow, NaN and infinity all read as the default Currency instead of raising.
    for (const char16_t* texto : {u"1e400", u"-1e400", u"NaN", u"inf", u"99999999999999999999"}) {
        EXPECT_EQ(ConteudoCurrency(QString::fromUtf16(texto)), Currency()) << QString::fromUtf16(texto).toStdString();
    }
    // Infinite results read 0, but 1e20 fits a double and is kept even though it is too large for
    // an amount.
    EXPECT_EQ(ConteudoDouble(QStringLiteral("1e400")), 0.0);
    EXPECT_EQ(ConteudoDouble(QStringLiteral("-1e400")), 0.0);
    EXPECT_EQ(ConteudoDouble(QStringLiteral("99999999999999999999")), 1e20);
}
