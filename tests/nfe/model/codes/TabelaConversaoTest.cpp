/*
 * Exercises the text-to-enum helpers against a small colour table that holds the key "1" twice, an
 * accented code and a lowercase letter code. StrToValorTabela reads an array of TParTabela pairs,
 * and StrToValorEnumerado reads two parallel lists. Both are expected to match case-insensitively
 * but accent-sensitively, independent of the default locale, and to set ok; they differ only in
 * which duplicate wins. The strict functions in the TabelaConversao namespace compare exactly and
 * throw EFisException naming the type.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "nfe/model/codes/EFisException.h"
#include "nfe/model/codes/TabelaConversao.h"

namespace {

enum class TCor : std::uint8_t { corAzul, corVerde, corCiano, corAmarela };

// "1" twice (first corVerde, then corCiano), accented letters and a code with letters.
constexpr TParTabela<TCor> tabCores[] = {
    {u"0", TCor::corAzul},
    {u"1", TCor::corVerde},
    {u"Ção", TCor::corAmarela},
    {u"1", TCor::corCiano},
    {u"az", TCor::corAzul},
};

// These hold the same rows as tabCores, split into parallel lists so both look-ups search
// identical data.
const QStringList textosCores = {u"0"_qs, u"1"_qs, u"Ção"_qs, u"1"_qs, u"az"_qs};
const QList<TCor> valoresCores = {TCor::corAzul, TCor::corVerde, TCor::corAmarela,
                                  TCor::corCiano, TCor::corAzul};

struct CasoBusca
{
    const char16_t* texto;
    bool achaTabela;
    TCor valorTabela;      // StrToValorTabela: the last match wins
    TCor valorEnumerado;   // StrToValorEnumerado: the first match wins
};

} // namespace

TEST(TabelaConversao, TextToValueLookUpsLastAndFirstMatchCaseAndAccents)
{
    const CasoBusca casos[] = {
        {u"1", true, TCor::corCiano, TCor::corVerde},
        {u"0", true, TCor::corAzul, TCor::corAzul},
        {u"AZ", true, TCor::corAzul, TCor::corAzul},
        {u"aZ", true, TCor::corAzul, TCor::corAzul},
        {u"ção", true, TCor::corAmarela, TCor::corAmarela},
        {u"ÇÃO", true, TCor::corAmarela, TCor::corAmarela},
        // Accents count: "c" is not "ç", "a" is not "ã".
        {u"cao", false, TCor::corAzul, TCor::corAzul},
        {u"Çao", false, TCor::corAzul, TCor::corAzul},
        // Nothing is trimmed.
        {u" 1", false, TCor::corAzul, TCor::corAzul},
        {u"1 ", false, TCor::corAzul, TCor::corAzul},
        {u"01", false, TCor::corAzul, TCor::corAzul},
        {u"", false, TCor::corAzul, TCor::corAzul},
        {nullptr, false, TCor::corAzul, TCor::corAzul}, // a null QString
        {u"2", false, TCor::corAzul, TCor::corAzul},
    };
    for (const auto& caso : casos) {
        // A null pointer row yields a null QString, kept apart from the empty-string row.
        const QString texto = caso.texto ? QString::fromUtf16(caso.texto) : QString();
        // ok is preset to the opposite of the expected outcome, so the check after the call proves
        // the call wrote it. A miss is expected to return corAzul, the enum's zero value.
        bool ok = !caso.achaTabela;
        EXPECT_EQ(StrToValorTabela(ok, texto, tabCores), caso.valorTabela) << texto.toStdString();
        EXPECT_EQ(ok, caso.achaTabela) << texto.toStdString();
        ok = !caso.achaTabela;
        EXPECT_EQ(StrToValorEnumerado(ok, texto, textosCores, valoresCores), caso.valorEnumerado)
            << texto.toStdString();
        EXPECT_EQ(ok, caso.achaTabela) << texto.toStdString();
    }
}

TEST(TabelaConversao, CaseFoldingDoesNotDependOnTheLocale)
{
    // A Turkish locale would fold "I" to a dotless i; the comparison must not.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    constexpr TParTabela<TCor> tabela[] = {{u"i", TCor::corVerde}};
    bool ok = false;
    EXPECT_EQ(StrToValorTabela(ok, u"I"_qs, tabela), TCor::corVerde);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToValorEnumerado(ok, u"I"_qs, QStringList{u"i"_qs}, QList<TCor>{TCor::corVerde}),
              TCor::corVerde);
    EXPECT_TRUE(ok);
    // Restores the previous default so later tests in the same process do not run under the
    // Turkish locale.
    QLocale::setDefault(antes);
}

TEST(TabelaConversao, ValueToTextTakesTheLastRowAndGivesEmptyForAnUnlistedValue)
{
    // corAzul appears in rows "0" and "az"; the later row wins, giving "az".
    EXPECT_EQ(ValorTabelaToStr(TCor::corAzul, tabCores), u"az"_qs);
    EXPECT_EQ(ValorTabelaToStr(TCor::corVerde, tabCores), u"1"_qs);
    EXPECT_EQ(ValorTabelaToStr(TCor::corAmarela, tabCores), u"Ção"_qs);
    EXPECT_EQ(ValorTabelaToStr(static_cast<TCor>(9), tabCores), QString());
}

TEST(TabelaConversao, ValorEnumeradoWithEmptyOrUnequalListsFindsNothing)
{
    bool ok = true;
    EXPECT_EQ(StrToValorEnumerado(ok, u"1"_qs, QStringList(), QList<TCor>()), TCor{});
    EXPECT_FALSE(ok);
    ok = true;
    // Five texts against one value: the lists differ in length, so nothing is found even though
    // "1" is listed.
    EXPECT_EQ(StrToValorEnumerado(ok, u"1"_qs, textosCores, QList<TCor>{TCor::corCiano}), TCor{});
    EXPECT_FALSE(ok);
}

TEST(TabelaConversao, StrictLookUpComparesExactlyAndRaisesNamingTheType)
{
    using namespace TabelaConversao;
    EXPECT_EQ(estritoStrTo(u"1"_qs, tabCores, u"TCor"), TCor::corVerde); // first match
    // Lookup here is by position: corCiano has value 3, and the fourth row is "1", but the
    // expected "Ção" is the third row. A value of 5 is past the five rows and gives an empty
    // string.
    EXPECT_EQ(estritoToStr(TCor::corCiano, tabCores), u"Ção"_qs);       // by position
    EXPECT_EQ(estritoToStr(static_cast<TCor>(5), tabCores), QString());
    // "ção" differs only in case. "%1 e %2" checks that the text is appended to the message
    // literally, with its placeholders left unexpanded.
    for (const QString& texto : {u"ção"_qs, u" 1"_qs, QString(), u"%1 e %2"_qs}) {
        try {
            (void)estritoStrTo(texto, tabCores, u"TCor");
            ADD_FAILURE() << "no exception for " << texto.toStdString();
        } catch (const EFisException& e) {
            EXPECT_EQ(e.mensagem(), u"Valor string inválido para TCor: "_qs + texto);
        }
    }
}

TEST(EFisException, CarriesItsMessageUnchangedAndIsCaughtAsTheBase)
{
    const QString mensagem = u"Município não encontrado: São João d'Aliança"_qs;
    try {
        // The exception is thrown as the derived EFisDFeException and caught as EFisException.
        // what() is expected to carry the same text as UTF-8, so the accented letters survive the
        // round trip.
        throw EFisDFeException(mensagem);
    } catch (const EFisException& e) {
        EXPECT_EQ(e.mensagem(), mensagem);
        EXPECT_EQ(QString::fromUtf8(e.what()), mensagem);
    }
}
