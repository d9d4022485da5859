/*
 * Tests building, validating, taking apart and formatting the 44-digit access key, and drawing its
 * random numeric code. FonteRoteirizada makes draws predictable and records the limits the
 * generator asks for. FonteInstalada installs it through DefinirFonteAleatoriaDFe for one test;
 * the other tests use the system's source. Keys with one field deliberately wrong get a recomputed
 * check digit, so only that field's rule can reject them.
 */
#include <deque>

#include <gtest/gtest.h>

#include "nfe/model/util/ChaveAcesso.h"
#include "platform/money/Errors.h"

namespace {

// State 35, 2412, CNPJ 11222333000181, model 55, series 001, number 000001234, emission type 1,
// code 12345679 and check digit 9, the key the first test builds.
const QString Chave = QStringLiteral("35241211222333000181550010000012341123456799");

TDateTime dezembro2024()
{
    // Gives the 2412 year-and-month field seen in Chave right after the state code.
    return TDateTime::fromDateTime(QDate(2024, 12, 10), QTime(14, 30));
}

// Gives the scripted values in order and records the limits asked for.
class FonteRoteirizada final : public IFonteAleatoriaDFe
{
public:
    explicit FonteRoteirizada(std::initializer_list<quint32> valores) : FValores(valores) {}

    // The limit is recorded before the queue is checked, so the limits asked for are kept even
    // when the script runs out. An empty script throws rather than making up a value.
    quint32 Sortear(quint32 limite) override
    {
        FLimites.push_back(limite);
        if (FValores.empty())
            throw std::logic_error("scripted random source exhausted");
        const quint32 valor = FValores.front();
        FValores.pop_front();
        return valor;
    }

    // Left public so a test can confirm that every scripted value was used.
    std::deque<quint32> FValores;
    // Each limit passed to Sortear, in call order.
    std::vector<quint32> FLimites;
};

// Installs a source for one test and restores the system's afterwards.
class FonteInstalada
{
public:
    // The destructor's nullptr is what restores the system source. Copying is deleted, so the
    // restore happens exactly once.
    explicit FonteInstalada(IFonteAleatoriaDFe& fonte) { DefinirFonteAleatoriaDFe(&fonte); }
    ~FonteInstalada() { DefinirFonteAleatoriaDFe(nullptr); }
    FonteInstalada(const FonteInstalada&) = delete;
    FonteInstalada& operator=(const FonteInstalada&) = delete;
};

// The first 43 digits with one piece replaced, followed by their recomputed check digit.
QString comDVRecalculado(QString chave43)
{
    // A failure of CalcularDVChave is reported here while the caller still gets a string, so the
    // rest of the table keeps running.
    int dv = -1;
    EXPECT_TRUE(CalcularDVChave(chave43, dv)) << chave43.toStdString();
    return chave43 + QString::number(dv);
}

} // namespace

TEST(ChaveAcesso, BuildsTheKnownKey)
{
    // Arguments in order: state code, date, issuer document (punctuation allowed), series, number,
    // emission type, code, model, site digit. A site digit of -1 keeps the code at eight digits.
    EXPECT_EQ(GerarChaveAcesso(35, dezembro2024(), QStringLiteral("11.222.333/0001-81"), 1, 1234, 1, 12345679,
                               55, -1),
              Chave);
    EXPECT_TRUE(ValidarChaveAcesso(Chave));
}

TEST(ChaveAcesso, CpfIssuerGetsThreeZerosAndIsReadBackAsCpf)
{
    // An 11-digit CPF fills the 14-digit issuer field, which starts at index 6 after state and
    // year-month, with three leading zeros.
    const QString chave =
        GerarChaveAcesso(35, dezembro2024(), QStringLiteral("123.456.789-09"), 920, 77, 1, 4711, 55, -1);
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("00012345678909"));
    EXPECT_EQ(ExtrairCNPJCPFChave(chave), QStringLiteral("12345678909"));
    EXPECT_TRUE(ValidarChaveAcesso(chave));
}

TEST(ChaveAcesso, SiteDigitTakesPosition36AndTheCodeKeepsSevenDigits)
{
    // Site digit 2 takes the first of the eight places before the check digit. The code 12345679
    // keeps its first seven digits, so the eight read 21234567.
    const QString chave =
        GerarChaveAcesso(35, dezembro2024(), QStringLiteral("11222333000181"), 1, 1234, 1, 12345679, 55, 2);
    EXPECT_EQ(chave.mid(35, 8), QStringLiteral("21234567"));
    EXPECT_TRUE(ValidarChaveAcesso(chave));
}

TEST(ChaveAcesso, PublishedKeyHasCheckDigit7)
{
    // CalcularDVChave accepts only 43 digits. The full 44-character key and a 43-character text
    // ending in a letter both return false.
    const QString chave = QStringLiteral("41180678393592000146558900000006041028190697");
    int dv = -1;
    ASSERT_TRUE(CalcularDVChave(chave.left(43), dv));
    EXPECT_EQ(dv, 7);
    EXPECT_TRUE(ValidarChaveAcesso(chave));
    EXPECT_FALSE(CalcularDVChave(chave, dv));
    EXPECT_FALSE(CalcularDVChave(chave.left(42) + u'x', dv));
}

TEST(ChaveAcesso, ValidationTable)
{
    // A key is accepted with the NFe prefix or in the spaced display form; 43 or 45 digits fail.
    // The three recomputed rows can fail only on a field rule: state 99, month 13, or a CNPJ whose
    // own check digit is wrong.
    const struct {
        QString chave;
        bool valida;
    } casos[] = {
        {Chave, true},
        {QStringLiteral("NFe") + Chave, true},
        {FormatarChaveAcesso(Chave), true},
        {Chave.left(43), false},
        {Chave + u'0', false},
        {comDVRecalculado(QStringLiteral("99") + Chave.mid(2, 41)), false},
        {comDVRecalculado(Chave.left(4) + QStringLiteral("13") + Chave.mid(6, 37)), false},
        {comDVRecalculado(Chave.left(6) + QStringLiteral("11222333000182") + Chave.mid(20, 23)), false},
        {QString(), false},
        {QStringLiteral("abc"), false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ValidarChaveAcesso(caso.chave), caso.valida) << caso.chave.toStdString();
}

TEST(ChaveAcesso, EverySingleDigitChangeIsRejected)
{
    // Every position against every other digit makes 44 × 9 = 396 altered keys, the check digit
    // itself included, and each must fail.
    for (qsizetype i = 0; i < Chave.size(); ++i) {
        for (char16_t d = u'0'; d <= u'9'; ++d) {
            if (Chave[i] == QChar(d))
                continue;
            QString alterada = Chave;
            alterada[i] = QChar(d);
            EXPECT_FALSE(ValidarChaveAcesso(alterada)) << alterada.toStdString();
        }
    }
}

TEST(ChaveAcesso, DrawsTheCodeWhenAskedAndWritesZerosBelowMinusOne)
{
    // The two scripted values answer the calls with 0 and -1. The calls with -2 and -5 must not
    // draw, which the empty queue at the end confirms.
    FonteRoteirizada fonte{4711, 4712};
    FonteInstalada instalada(fonte);
    const auto codigo = [](int cNF) {
        return GerarChaveAcesso(35, dezembro2024(), QStringLiteral("11222333000181"), 1, 1234, 1, cNF, 55)
            .mid(35, 8);
    };
    // Both 0 and -1 ask for a drawn code. Anything below -1 writes eight zeros instead.
    EXPECT_EQ(codigo(0), QStringLiteral("00004711"));
    EXPECT_EQ(codigo(-1), QStringLiteral("00004712"));
    EXPECT_EQ(codigo(-2), QStringLiteral("00000000"));
    EXPECT_EQ(codigo(-5), QStringLiteral("00000000"));
    EXPECT_TRUE(fonte.FValores.empty());
}

TEST(ChaveAcesso, ScriptedSourceSkipsForbiddenValuesAndTheNumber)
{
    // 12345678 is skipped as forbidden and 1234 is skipped because it equals the number, so the
    // third draw, 4711, is returned.
    FonteRoteirizada fonte{12345678, 1234, 4711};
    EXPECT_EQ(GerarCodigoAleatorioDFe(1234, 8, fonte), 4711);
    // Draws are taken below the number of eight nines, so the code never reaches it.
    EXPECT_EQ(fonte.FLimites, (std::vector<quint32>{99999999, 99999999, 99999999}));

    // With seven digits the limit becomes 9999999. The draws 0 and 123456 are skipped, which
    // leaves 9999998.
    FonteRoteirizada sete{0, 123456, 9999998};
    EXPECT_EQ(GerarCodigoAleatorioDFe(5, 7, sete), 9999998);
    EXPECT_EQ(sete.FLimites.front(), 9999999u);
}

TEST(ChaveAcesso, SystemDrawsAvoidTheNumberAndForbiddenValues)
{
    // Every third round uses 11111111 as the number, so a draw equal to it must be skipped. The
    // code must also stay between 0 and 99999998, below the limit of eight nines.
    for (int i = 0; i < 2000; ++i) {
        const int nNF = i % 3 == 0 ? 11111111 : i;
        const int codigo = GerarCodigoAleatorioDFe(nNF, 8);
        ASSERT_TRUE(ValidarCodigoNumerico(codigo, nNF, 8)) << codigo;
        ASSERT_GE(codigo, 0);
        ASSERT_LE(codigo, 99999998);
    }
    // A tiny range shows that the number itself is skipped: 0 is forbidden, 4 is the number.
    for (int i = 0; i < 200; ++i) {
        // With one digit the limit is 9, so draws fall between 0 and 8.
        const int codigo = GerarCodigoAleatorioDFe(4, 1);
        ASSERT_NE(codigo, 4);
        ASSERT_LT(codigo, 9);
    }
}

TEST(ChaveAcesso, ForbiddenCodes)
{
    // The rule depends on the digit count. 0 and 1234567 fail at eight digits but 0 passes at six,
    // 12345678 passes at seven while 1234567 fails there, and a code equal to nNF, 555, fails.
    const struct {
        int codigo;
        int nNF;
        int digitos;
        bool valido;
    } casos[] = {
        {0, 1, 8, false},       {1234567, 1, 8, false}, {90123456, 1, 8, false}, {99999999, 1, 8, false},
        {12345679, 1, 8, true}, {555, 555, 8, false},   {123456, 1, 7, false},   {9012345, 1, 7, false},
        {1234567, 1, 7, false}, {12345678, 1, 7, true}, {11111111, 1, 7, true},  {0, 1, 6, true},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ValidarCodigoNumerico(caso.codigo, caso.nNF, caso.digitos), caso.valido) << caso.codigo;
}

TEST(ChaveAcesso, TakesTheKeyApart)
{
    // The extractors accept the NFe prefix, and the numeric ones return 0 for an empty string.
    // ExtrairCodigoChave on a bare prefix throws ConversionError instead.
    EXPECT_EQ(ExtrairModeloChave(Chave), QStringLiteral("55"));
    EXPECT_EQ(ExtrairUFChave(Chave), 35);
    EXPECT_EQ(ExtrairUFChave(QStringLiteral("NFe") + Chave), 35);
    EXPECT_EQ(ExtrairUFChave(QString()), 0);
    EXPECT_EQ(ExtrairCNPJCPFChave(Chave), QStringLiteral("11222333000181"));
    EXPECT_EQ(ExtrairSerieChave(Chave), 1);
    EXPECT_EQ(ExtrairCodigoChave(Chave), 12345679);
    EXPECT_EQ(ExtrairCodigoChave(QStringLiteral("NFe") + Chave), 12345679);
    EXPECT_EQ(ExtrairTipoEmissaoChave(Chave), 1);
    EXPECT_EQ(ExtrairDigitoChave(QStringLiteral("NFe") + Chave), 9);
    EXPECT_EQ(ExtrairDigitoChave(QString()), 0);
    EXPECT_THROW((void)ExtrairCodigoChave(QStringLiteral("NFe")), ConversionError);
}

TEST(ChaveAcesso, OtherModelsPlaceSeriesCodeAndIssuerDifferently)
{
    // Model 59: series over digits 23-31, code over 38-43, no emission type.
    const QString sat = QStringLiteral("35241211222333000181599001234560000011234568");
    EXPECT_EQ(ExtrairSerieChave(sat), 900123456);
    EXPECT_EQ(ExtrairCodigoChave(sat), 123456);
    EXPECT_EQ(ExtrairTipoEmissaoChave(sat), 0);
    // Models 62, 66 and 99: code over digits 37-43.
    const QString m66 = QStringLiteral("35241211222333000181660010000012341912345673");
    EXPECT_EQ(ExtrairCodigoChave(m66), 1234567);
    // Emission type 3 of model 55: character 30 = 2 marks a CPF issuer.
    const QString scan = QStringLiteral("35241200012345678909550010000212343123456788");
    EXPECT_EQ(ExtrairCNPJCPFChave(scan), QStringLiteral("12345678909"));
    // Model 57 with emission type 3: CPF; model 58 with series 920: CPF.
    EXPECT_EQ(ExtrairCNPJCPFChave(QStringLiteral("35241200012345678909570010000012343123456788")),
              QStringLiteral("12345678909"));
    EXPECT_EQ(ExtrairCNPJCPFChave(QStringLiteral("35241200012345678909589200000012341123456780")),
              QStringLiteral("12345678909"));
}

TEST(ChaveAcesso, DisplayForms)
{
    // The prefix is stripped, then the 44 digits are grouped in fours with single spaces: 44 + 10
    // = 54 characters. A prefix with no digits formats to an empty string.
    const QString formatada = FormatarChaveAcesso(QStringLiteral("NFe") + Chave);
    EXPECT_EQ(formatada, QStringLiteral("3524 1211 2223 3300 0181 5500 1000 0012 3411 2345 6799"));
    EXPECT_EQ(formatada.size(), 54);
    EXPECT_EQ(FormatarChaveAcesso(QStringLiteral("NFe")), QString());
    // The document number is trimmed, padded on the left to nine digits and grouped in threes.
    // Longer input keeps its first nine digits, so 1234567890 becomes 123.456.789.
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral(" 1234 ")), QStringLiteral("000.001.234"));
    EXPECT_EQ(FormatarNumeroDocumentoFiscal(QStringLiteral("1234567890")), QStringLiteral("123.456.789"));
}
