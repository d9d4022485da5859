/*
 * Tests the CNPJ, CPF, GTIN and SUFRAMA validators with tables of inputs and expected results.
 * Dots, slashes, dashes and blanks are ignored in CNPJ and CPF, while commas, underscores or
 * letters make the document fail. EhCNPJouCPFValido picks the rule by the number of digits.
 * ValidarGTIN returns a reason string that is empty on success, and EhGTINValido must agree with
 * it.
 */
#include <gtest/gtest.h>

#include "nfe/model/util/ValidadorDocumentos.h"

TEST(ValidadorDocumentos, CnpjAndCpf)
{
    // Each row holds the expected answer of both validators, so fourteen digits never pass as a
    // CPF and eleven never as a CNPJ. Strings of one repeated digit fail even though their check
    // digits work out.
    const struct {
        const char16_t* documento;
        bool cnpj;
        bool cpf;
    } casos[] = {
        {u"11222333000181", true, false},
        {u"11.222.333/0001-81", true, false},
        {u" 11 222 333 0001 81 ", true, false},
        {u"78393592000146", true, false},
        {u"11222333000182", false, false},   // second check digit
        {u"11222333000191", false, false},   // first check digit
        {u"1122233300018", false, false},    // 13 digits
        {u"112223330001810", false, false},  // 15 digits
        {u"11222333x00181", false, false},   // a letter
        {u"11_222_333_0001_81", false, false},
        {u"00000000000000", false, false},   // all equal passes modulo 11 but is no CNPJ
        {u"11111111111111", false, false},
        {u"12345678909", false, true},
        {u"123.456.789-09", false, true},
        {u"123.456.789-08", false, false},
        {u"123.456.789-19", false, false},
        {u"00000000000", false, false},
        {u"99999999999", false, false},
        {u"1234567890", false, false},
        {u"123,456,789-09", false, false},
        {u"", false, false},
    };
    for (const auto& caso : casos) {
        const QString documento = QString::fromUtf16(caso.documento);
        EXPECT_EQ(EhCNPJValido(documento), caso.cnpj) << documento.toStdString();
        EXPECT_EQ(EhCPFValido(documento), caso.cpf) << documento.toStdString();
    }
}

TEST(ValidadorDocumentos, CnpjOrCpfChoosesByDigitCount)
{
    EXPECT_TRUE(EhCNPJouCPFValido(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(EhCNPJouCPFValido(QStringLiteral("123.456.789-09")));
    // Fourteen digits select the CNPJ rule, so a CPF padded with zeros is not recognised.
    EXPECT_FALSE(EhCNPJouCPFValido(QStringLiteral("00012345678909")));  // a CPF left-filled to 14
    EXPECT_FALSE(EhCNPJouCPFValido(QString()));
}

TEST(ValidadorDocumentos, GtinReasons)
{
    const QString caracteres = QStringLiteral("GTIN com caracteres inválidos");
    const QString tamanho = QStringLiteral("GTIN com tamanho inválido");
    const QString digito = QStringLiteral("GTIN com dígito verificador inválido");
    // Reasons come in a fixed order. Bad characters are reported before size, so a 13-character
    // text with a letter reports characters, and empty text reports size. Only 8, 12, 13 or 14
    // digits are allowed, and the check digit is tested last.
    const struct {
        const char16_t* gtin;
        QString motivo;
    } casos[] = {
        {u"96385074", {}},         // GTIN-8
        {u"036000291452", {}},     // GTIN-12
        {u"7891000315507", {}},    // GTIN-13
        {u"17891000315504", {}},   // GTIN-14
        {u" 7891000315507 ", {}},
        {u"96385075", digito},
        {u"036000291453", digito},
        {u"7891000315508", digito},
        {u"17891000315505", digito},
        {u"789100031550", digito}, // 12 digits, wrong as GTIN-12
        {u"789100031550A", caracteres},
        {u"7891-000315507", caracteres},
        {u"SEM GTIN", caracteres},
        {u"", tamanho},
        {u"1234567", tamanho},
        {u"789100031550712", tamanho},
        {u"1234567890", tamanho},
    };
    for (const auto& caso : casos) {
        const QString gtin = QString::fromUtf16(caso.gtin);
        EXPECT_EQ(ValidarGTIN(gtin), caso.motivo) << gtin.toStdString();
        EXPECT_EQ(EhGTINValido(gtin), caso.motivo.isEmpty()) << gtin.toStdString();
    }
}

TEST(ValidadorDocumentos, GtinPrefixAcceptsEveryWellFormedGtin)
{
    // Only the shape is checked: 8, 12, 13 or 14 digits pass even when the check digit is wrong.
    EXPECT_TRUE(EhPrefixoGTINValido(QStringLiteral("7891000315507")));
    EXPECT_TRUE(EhPrefixoGTINValido(QStringLiteral("96385075")));  // the check digit is not its concern
    EXPECT_TRUE(EhPrefixoGTINValido(QStringLiteral("20000000000007")));
    EXPECT_FALSE(EhPrefixoGTINValido(QStringLiteral("1234567")));
    EXPECT_FALSE(EhPrefixoGTINValido(QStringLiteral("SEM GTIN")));
    EXPECT_FALSE(EhPrefixoGTINValido(QString()));
}

TEST(ValidadorDocumentos, Suframa)
{
    // Nine digits, the last being a check digit. Per the row comments, a remainder of 0 or 1 maps
    // the check digit to 0, and punctuation within the first nine characters makes the number
    // fail.
    const struct {
        const char16_t* suframa;
        bool valido;
    } casos[] = {
        {u"101234562", true},
        {u"600123456", true},
        {u"100000010", true},   // remainder 0: 11 becomes 0
        {u"100000070", true},   // remainder 1: 10 becomes 0
        {u"100000071", false},
        {u"101234563", false},
        {u"600123450", false},
        {u"10123456", false},   // eight digits
        {u"10.123456-2", false}, // punctuation among the first nine characters
        {u"A01234562", false},
        {u"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ValidarSUFRAMA(QString::fromUtf16(caso.suframa)), caso.valido)
            << QString::fromUtf16(caso.suframa).toStdString();
}
