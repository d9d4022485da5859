/*
 * Tests field emission of TFisXmlWriter through WriterDeCampos, a subclass that serialises one
 * emitted field at a time. Table tests pin EmitirCampo's text and alerts for each field kind, the
 * decimal options, attribute and name trimming, only-validating mode and the alert pattern.
 * Cross-checks run EmitirDecimal with a Currency or double, and EmitirCampo with a QString,
 * against EmitirCampo with a QVariant over every combination of kind, size, occurrence count,
 * option and tag; both must give the same element and the same alerts. Alerts accumulate in
 * ListaDeAlertas, so each case uses a new writer or clears the list.
 */
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TFisXmlWriter.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"
#include "tests/support/QtPrinters.h"

namespace {

using enum TFisTipoCampo;

// Options are initialised in the constructor, so tests can change them through Opcoes() before any
// call; GerarXml does nothing because only single fields are emitted.
class WriterDeCampos : public TFisXmlWriter
{
public:
    WriterDeCampos() { InicializarOpcoes(); }
    void GerarXml() override {}

    // The field as text ("-" for nothing), attached to a fresh root so it can be serialised.
    QString Campo(TFisTipoCampo tipo, int min, int max, int ocorrencias, const QVariant& valor,
                  const QString& atributo = {})
    {
        // Cleared first so the serialised text holds only this field, not one left from an earlier
        // call.
        Document().Limpar();
        const TXmlElemento elemento =
            EmitirCampo(tipo, QStringLiteral("X01"), QStringLiteral("campo"), min, max, ocorrencias, valor,
                        QStringLiteral("Descrição"), true, atributo);
        // A null element means the field was left out, as for an optional empty value, a negative
        // occurrence count or only-validating mode.
        if (!elemento)
            return QStringLiteral("-");
        // Made the root so XmlTexto gives just "<campo>…</campo>".
        Document().DefinirRaiz(elemento);
        return Document().XmlTexto();
    }

    // The same through EmitirDecimal (a Currency or a double), with the tag as given.
    template <class Numero>
    QString Decimal(TFisTipoCampo tipo, const QString& tag, int min, int max, int ocorrencias, Numero valor)
    {
        Document().Limpar();
        const TXmlElemento elemento = EmitirDecimal(tipo, QStringLiteral("X01"), tag, min, max, ocorrencias, valor,
                                                    QStringLiteral("Descrição"));
        if (!elemento)
            return QStringLiteral("-");
        Document().DefinirRaiz(elemento);
        return Document().XmlTexto();
    }
};

// The expected alert text for id X01, tag campo and description "Descrição". %TAGNIVEL% stays
// literal, because the writer leaves it unfilled in these calls, and a final '.' follows the
// message.
QString alerta(const QString& mensagem)
{
    return QStringLiteral("TAG:%TAGNIVEL% ID:X01/campo(Descrição) - ") + mensagem + u'.';
}

QString campo(const char16_t* conteudo)
{
    return QStringLiteral("<campo>") + QString::fromUtf16(conteudo) + QStringLiteral("</campo>");
}

// One table row: ocorrencias 0 marks an optional field and 1 a mandatory one; esperado is the text
// or "-", and alertas holds messages without the common prefix.
struct CasoCampo
{
    const char* nome;
    TFisTipoCampo tipo;
    int min;
    int max;
    int ocorrencias;
    QVariant valor;
    QString esperado;
    QStringList alertas;
};

// Messages the writer reports; size alerts append the value in brackets, as in "[12345]".
const QString Nada = QStringLiteral("-");
const QString Menor = QStringLiteral("Tamanho menor que o mínimo permitido");
const QString Maior = QStringLiteral("Tamanho maior que o máximo permitido");
const QString Nenhum = QStringLiteral("Nenhum valor informado");
const QString Invalido = QStringLiteral("Conteúdo inválido");

TDateTime quando(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// The sizes and the writer options the direct paths are compared under, each with the general one.
struct Tamanho
{
    int min;
    int max;
};
struct Opcoes
{
    const char* nome;
    // Applied to both writers of a pair, so they compare under the same options.
    void (*aplicar)(TFisXmlWriterOptions&);
};

} // namespace

TEST(EmitirCampo, RenderingAndAlertTable)
{
    // One character over the maximum of 60 in the row that uses it.
    const QString nome61(61, u'N');
    // An optional zero or non-number is left out, while 0.001 is written as "0.00" because it is
    // not zero. A mandatory non-number decimal gives "0.00" even for tcDe4. A minimum pads with
    // leading zeros: 1.5 with minimum 5 gives "001.50". A value over the maximum is still written,
    // with its own digits in the alert. tcInt writes a value beyond 32 bits as "0", where tcInt64
    // keeps it.
    const CasoCampo casos[] = {
        {"optional zero decimal left out", tcDe2, 1, 15, 0, 0.0, Nada, {}},
        {"mandatory zero decimal", tcDe2, 1, 15, 1, 0.0, campo(u"0.00"), {}},
        {"mandatory zero tcDe10", tcDe10, 1, 21, 1, QVariant::fromValue(Currency()), campo(u"0.0000000000"), {}},
        {"tiny optional value is not zero", tcDe2, 1, 15, 0, 0.001, campo(u"0.00"), {}},
        {"halfway up to even", tcDe2, 1, 15, 1, 2.675, campo(u"2.68"), {}},
        {"halfway down to even", tcDe2, 1, 15, 1, 0.125, campo(u"0.12"), {}},
        {"currency four decimals", tcDe4, 1, 15, 0, QVariant::fromValue(Currency::fromRaw(15000)), campo(u"1.5000"), {}},
        {"decimal not a number", tcDe4, 1, 15, 1, QStringLiteral("abc"), campo(u"0.00"), {}},
        {"optional decimal not a number", tcDe2, 1, 15, 0, QStringLiteral("abc"), Nada, {}},
        {"decimal padded to minimum", tcDe2, 5, 15, 1, 1.5, campo(u"001.50"), {}},
        {"decimal over the maximum", tcDe2, 1, 15, 1, 1234567890123456.0, campo(u"1234567890123456.00"),
         {Maior + QStringLiteral(" [1234567890123456]")}},
        {"mandatory 8-digit zero", tcInt, 8, 8, 1, 0, campo(u"00000000"), {}},
        {"optional integer zero", tcInt, 1, 7, 0, 0, Nada, {}},
        {"integer not a number", tcInt, 1, 3, 1, QStringLiteral("abc"), campo(u"0"), {}},
        {"integer text", tcInt, 2, 2, 1, QStringLiteral("4"), campo(u"04"), {}},
        {"integer beyond 32 bits", tcInt, 1, 12, 1, qint64(5000000000), campo(u"0"), {}},
        {"64-bit integer", tcInt64, 1, 12, 1, qint64(5000000000), campo(u"5000000000"), {}},
        {"integer too long", tcInt, 1, 3, 1, 12345, campo(u"12345"), {Maior + QStringLiteral(" [12345]")}},
        {"mandatory empty text with minimum", tcStr, 2, 60, 1, QString(), campo(u""), {Nenhum}},
        {"mandatory empty text without minimum", tcStr, 0, 14, 1, QString(), campo(u""), {}},
        {"mandatory blank text", tcStr, 1, 60, 1, QStringLiteral("   "), campo(u""), {Nenhum}},
        {"optional empty text", tcStr, 1, 60, 0, QString(), Nada, {}},
        {"one character under the minimum", tcStr, 2, 60, 1, QStringLiteral("A"), campo(u"A"), {}},
        {"three characters under four", tcStr, 4, 60, 1, QStringLiteral("abc"), campo(u"abc"),
         {Menor + QStringLiteral(" [abc]")}},
        {"61 characters in 60", tcStr, 2, 60, 1, nome61, QStringLiteral("<campo>") + nome61 + QStringLiteral("</campo>"),
         {Maior + QStringLiteral(" [") + nome61 + u']'}},
        {"text trimmed", tcStr, 1, 60, 1, QStringLiteral("  x  "), campo(u"x"), {}},
        {"text normalised", tcStr, 1, 60, 1, QStringLiteral("AÇÃO  DE"), campo(u"ACAO DE"), {}},
        {"original text keeps its blanks", tcStrOrig, 1, 60, 1, QStringLiteral(" x "), campo(u"x"), {}},
        {"number text padded", tcNumStr, 5, 9, 1, QStringLiteral("12"), campo(u"00012"), {}},
        {"special digits", tcEsp, 4, 4, 1, QStringLiteral("0412"), campo(u"0412"), {}},
        {"special with a letter", tcEsp, 4, 4, 1, QStringLiteral("04a2"), campo(u"04a2"), {Invalido}},
        {"special empty", tcEsp, 14, 14, 1, QString(), campo(u""), {Invalido, Nenhum}},
        {"optional special empty", tcEsp, 14, 14, 0, QVariant(), Nada, {Invalido}},
        {"date", tcDat, 10, 10, 1, QVariant::fromValue(quando(2024, 3, 5, 13)), campo(u"2024-03-05"), {}},
        {"optional zero date", tcDat, 10, 10, 0, QVariant::fromValue(TDateTime()), Nada, {}},
        {"mandatory zero date", tcDat, 10, 10, 1, QVariant::fromValue(TDateTime()), campo(u""), {Nenhum}},
        {"compact date", tcDatCFe, 8, 8, 1, QVariant::fromValue(quando(2024, 3, 5)), campo(u"20240305"), {}},
        {"due date", tcDatVcto, 10, 10, 1, QVariant::fromValue(quando(2024, 3, 5)), campo(u"05/03/2024"), {}},
        {"date and time", tcDatHor, 19, 19, 1, QVariant::fromValue(quando(2024, 3, 5, 8, 5, 9)),
         campo(u"2024-03-05T08:05:09"), {}},
        {"time", tcHor, 8, 8, 0, QVariant::fromValue(quando(2024, 3, 5, 8, 5, 9)), campo(u"08:05:09"), {}},
        {"optional midnight", tcHor, 8, 8, 0, QVariant::fromValue(quando(2024, 3, 5)), Nada, {}},
        {"compact time", tcHorCFe, 6, 6, 1, QVariant::fromValue(quando(2024, 3, 5, 8, 5, 9)), campo(u"080509"), {}},
        {"boolean", tcBool, 4, 5, 1, true, campo(u"true"), {}},
        {"type not rendered", tcDatUSA, 0, 10, 0, QVariant::fromValue(quando(2024, 3, 5)), campo(u""), {}},
        {"negative occurrence", tcEsp, 14, 14, -1, QStringLiteral("x"), Nada, {}},
    };
    // An empty mandatory text alerts only when its minimum is above zero. One character under a
    // minimum of two passes, but three under four alerts. tcStrOrig still trims. An empty tcEsp
    // gets both Invalido and Nenhum, and even when optional it alerts Invalido though left out. An
    // optional zero date or midnight time is left out. tcDatUSA is written empty without an alert,
    // and a negative count writes nothing and alerts nothing.
    for (const CasoCampo& caso : casos) {
        // A new writer for each row, since alerts would otherwise pile up from earlier rows.
        WriterDeCampos writer;
        EXPECT_EQ(writer.Campo(caso.tipo, caso.min, caso.max, caso.ocorrencias, caso.valor), caso.esperado) << caso.nome;
        QStringList esperados;
        for (const QString& mensagem : caso.alertas)
            esperados.append(alerta(mensagem));
        EXPECT_EQ(writer.ListaDeAlertas, esperados) << caso.nome;
    }
}

TEST(EmitirCampo, DecimalOptions)
{
    WriterDeCampos writer;
    writer.Opcoes().SuprimirDecimais = true;
    // Whole values drop their zero decimals ("10", "7"), while 10.5 still shows both places.
    EXPECT_EQ(writer.Campo(tcDe2, 1, 15, 1, 10.0), campo(u"10"));
    EXPECT_EQ(writer.Campo(tcDe2, 1, 15, 1, 10.5), campo(u"10.50"));
    EXPECT_EQ(writer.Campo(tcDe4, 1, 15, 1, QVariant::fromValue(Currency(7))), campo(u"7"));
    // Without the extra place for the separator, "10.50" is over a maximum of 4.
    EXPECT_EQ(writer.Campo(tcDe2, 1, 4, 1, 10.5), campo(u"10.50"));
    // The alert shows the value's own digits, "[10.5]", not the rendered "10.50".
    EXPECT_EQ(writer.ListaDeAlertas, QStringList{alerta(Maior + QStringLiteral(" [10.5]"))});

    WriterDeCampos virgula;
    virgula.Opcoes().DecimalChar = u',';
    EXPECT_EQ(virgula.Campo(tcDe2, 1, 15, 1, 1.5), campo(u"1,50"));
    // A mandatory field that is not a number still gets "0.00" with a point, not the comma.
    EXPECT_EQ(virgula.Campo(tcDe2, 1, 15, 1, QStringLiteral("x")), campo(u"0.00"));
}

// Currency values and doubles that are short decimals take an integer shortcut; every decimal field
// must still read as the value's exact digits rounded by NBR 5891.
TEST(EmitirCampo, DecimalsAsTheirExactDigitsRounded)
{
    using enum TFisTipoCampo;
    const TFisTipoCampo tipos[] = {tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10};
    WriterDeCampos writer;
    std::mt19937_64 gerador(65);
    std::uniform_int_distribution<std::int64_t> inteiros(-(std::int64_t(1) << 40), std::int64_t(1) << 40);
    std::uniform_int_distribution<int> escalas(0, 12);
    std::uniform_int_distribution<int> tipo(0, static_cast<int>(std::size(tipos)) - 1);
    for (int i = 0; i < 20000; ++i) {
        QVariant valor;
        if (i % 2 == 0) {
            // Halfway tails (…5, …50) are frequent: the even rule matters.
            const std::int64_t n = inteiros(gerador) / 10 * 10 + (i % 4 == 0 ? 5 : 0);
            // Raw values end in 0 or 5, so with four raw places tcDe3 meets exact halves such as
            // 1.2345.
            valor = QVariant::fromValue(Currency::fromRaw(n));
        } else {
            const std::int64_t n = inteiros(gerador) / 10 * 10 + (i % 3 == 0 ? 5 : 1);
            // Doubles ending in 5 are halves in their decimal text, which the binary value does
            // not hold exactly.
            valor = static_cast<double>(n) / std::pow(10.0, escalas(gerador));
        }
        const TFisTipoCampo t = tipos[tipo(gerador)];
        const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(valor);
        ASSERT_TRUE(numero.has_value());
        const int casas = CasasDecimais(t);
        // With minimum 0 nothing is padded, and the maximum of 60 is never reached: a value holds
        // at most 13 integer digits (|n| ≤ 2^40) plus 10 places, a sign and a separator.
        ASSERT_EQ(writer.Campo(t, 0, 60, 1, valor), QStringLiteral("<campo>") + FormatarNumeroDecimal(*numero, casas, u'.')
                                                    + QStringLiteral("</campo>"))
            << valor.toString().toStdString() << " " << casas;
    }
}

// EmitirDecimal writes most numbers without EmitirCampo: for every kind, size, occurrence and
// option, both give the same element and the same alerts.
TEST(EmitirDecimal, SameElementAndAlertsAsEmitirCampo)
{
    const double nan = std::nan("");
    // Signed zeros, halves, tiny and huge values, NaN, infinity, and a sum with binary error, 0.1
    // + 0.2.
    const double reais[] = {0.0, -0.0, 1.5, -1.5, 2.675, 0.125, 0.005, -0.004, 12345.6789, 0.1 + 0.2, 1e-12,
                            1234567890123456.0, 1e300, -1e20, nan, INFINITY, 10.0, 99.995, 5e-5};
    // Raw Currency values, from exact zero up to one whose text exceeds every maximum tested.
    const std::int64_t brutos[] = {0, 1, -1, 5, 50, 15000, -15000, 125, 999999999, -4, 123456789012345678};
    // tcInt and tcStr are not decimal kinds, yet EmitirDecimal must still match EmitirCampo for
    // them.
    const TFisTipoCampo tipos[] = {tcDe2, tcDe3, tcDe4, tcDe6, tcDe10, tcInt, tcStr};
    // Ordinary sizes, a minimum that pads with zeros (many of them), maxima the text exceeds.
    const Tamanho tamanhos[] = {{1, 15}, {0, 21}, {5, 15}, {30, 40}, {1, 4}, {1, 2}};
    const Opcoes opcoes[] = {
        {"default", [](TFisXmlWriterOptions&) {}},
        {"no zero decimals", [](TFisXmlWriterOptions& o) { o.SuprimirDecimais = true; }},
        {"comma", [](TFisXmlWriterOptions& o) { o.DecimalChar = u','; }},
        {"blank separator", [](TFisXmlWriterOptions& o) { o.DecimalChar = u' '; }},
        {"separator outside ASCII", [](TFisXmlWriterOptions& o) { o.DecimalChar = u'\u00B7'; }},
        {"only validating", [](TFisXmlWriterOptions& o) { o.SomenteValidar = true; }},
    };
    // A tag with surrounding blanks must be trimmed the same way by both paths.
    const QString tags[] = {QStringLiteral("campo"), QStringLiteral(" campo\t")};
    // Runs every combination for one value: the typed value goes to EmitirDecimal, and the same
    // value in a QVariant goes to EmitirCampo.
    const auto comparar = [&](const auto& valor, const QVariant& variante, const std::string& descricao) {
        for (const Opcoes& o : opcoes) {
            // One writer per path, so each alert list holds only the alerts of its own path.
            WriterDeCampos geral;
            WriterDeCampos direto;
            o.aplicar(geral.Opcoes());
            o.aplicar(direto.Opcoes());
            for (const TFisTipoCampo tipo : tipos)
                for (const Tamanho t : tamanhos)
                    for (const int ocorrencias : {0, 1, -1})
                        for (const QString& tag : tags) {
                            geral.ListaDeAlertas.clear();
                            direto.ListaDeAlertas.clear();
                            // Only the general writer's document is cleared here; Decimal clears
                            // the direct one itself.
                            geral.Document().Limpar();
                            const TXmlElemento e = geral.EmitirCampo(tipo, QStringLiteral("X01"), tag, t.min, t.max,
                                                                     ocorrencias, variante, QStringLiteral("Descrição"));
                            QString esperado = QStringLiteral("-");
                            if (e) {
                                geral.Document().DefinirRaiz(e);
                                esperado = geral.Document().XmlTexto();
                            }
                            const QString obtido = direto.Decimal(tipo, tag, t.min, t.max, ocorrencias, valor);
                            const std::string caso = descricao + " " + o.nome + " kind " + std::to_string(int(tipo))
                                                     + " size " + std::to_string(t.min) + "-" + std::to_string(t.max)
                                                     + " occurrences " + std::to_string(ocorrencias);
                            // ASSERT stops at the first mismatch, so a broken path does not report
                            // thousands of failures.
                            ASSERT_EQ(obtido, esperado) << caso;
                            ASSERT_EQ(direto.ListaDeAlertas, geral.ListaDeAlertas) << caso;
                        }
        }
    };
    for (const double valor : reais)
        comparar(valor, QVariant(valor), "double " + std::to_string(valor));
    for (const std::int64_t bruto : brutos)
        comparar(Currency::fromRaw(bruto), QVariant::fromValue(Currency::fromRaw(bruto)),
                 "currency raw " + std::to_string(bruto));
}

// A text value takes its own path when nothing is wrong with it: for every kind, size, occurrence,
// option, tag, attribute and normalisation, it gives the same element and the same alerts as the
// same text in a QVariant.
TEST(EmitirCampo, TextSameElementAndAlertsAsVariant)
{
    // Covers a null and an empty QString, blank-only text, line breaks, a no-break space, a line
    // separator, markup characters, an emoji and a text one over 60.
    const QString textos[] = {QString(), QStringLiteral(""), QStringLiteral("   "), QStringLiteral("A"),
                              QStringLiteral("abc"), QStringLiteral("  x  "), QStringLiteral("0412"),
                              QStringLiteral("04a2"), QStringLiteral("12"), QStringLiteral("AÇÃO  DE"),
                              QStringLiteral("linha\r\nnova\rfim\n"), QStringLiteral("a  b\tc"),
                              QStringLiteral("\u00A0nbsp\u00A0"), QStringLiteral("\u2028sep"),
                              QStringLiteral("x < y & z"), QStringLiteral("emoji \U0001F600 fim"),
                              QStringLiteral("1.5"), QString(61, u'N')};
    // Non-text kinds are included, so a text value reaching a number or date field is compared as
    // well.
    const TFisTipoCampo tipos[] = {tcStr, tcStrOrig, tcNumStr, tcEsp, tcInt, tcDe2, tcDat};
    const Tamanho tamanhos[] = {{1, 60}, {0, 14}, {2, 60}, {4, 4}, {5, 9}, {1, 2}};
    const Opcoes opcoes[] = {
        {"default", [](TFisXmlWriterOptions&) {}},
        {"accents kept", [](TFisXmlWriterOptions& o) { o.RetirarAcentos = false; }},
        {"blanks kept", [](TFisXmlWriterOptions& o) { o.RetirarEspacos = false; }},
        {"line breaks kept", [](TFisXmlWriterOptions& o) { o.QuebraLinha = QStringLiteral("\n"); }},
        {"only validating", [](TFisXmlWriterOptions& o) { o.SomenteValidar = true; }},
    };
    const QString tags[] = {QStringLiteral("campo"), QStringLiteral(" campo\t")};
    // An attribute with blanks around both its name and its value.
    const QString atributos[] = {QString(), QStringLiteral(" dia = 5 ")};
    // Serialises through the writer that made the element, since each writer keeps its own
    // document.
    const auto texto = [](WriterDeCampos& writer, const TXmlElemento& e) {
        if (!e)
            return QStringLiteral("-");
        writer.Document().DefinirRaiz(e);
        return writer.Document().XmlTexto();
    };
    for (const Opcoes& o : opcoes) {
        WriterDeCampos geral;
        WriterDeCampos direto;
        o.aplicar(geral.Opcoes());
        o.aplicar(direto.Opcoes());
        for (const QString& valor : textos)
            for (const TFisTipoCampo tipo : tipos)
                for (const Tamanho t : tamanhos)
                    for (const int ocorrencias : {0, 1, -1})
                        for (const QString& tag : tags)
                            for (const QString& atributo : atributos)
                                for (const bool normalizar : {true, false}) {
                                    geral.ListaDeAlertas.clear();
                                    direto.ListaDeAlertas.clear();
                                    geral.Document().Limpar();
                                    // Both documents are cleared here because neither path goes
                                    // through Campo.
                                    direto.Document().Limpar();
                                    const TXmlElemento e = geral.EmitirCampo(
                                        tipo, QStringLiteral("X01"), tag, t.min, t.max, ocorrencias, QVariant(valor),
                                        QStringLiteral("Descrição"), normalizar, atributo);
                                    // The QString is passed as it is, not wrapped in a QVariant as
                                    // for the general writer.
                                    const TXmlElemento d = direto.EmitirCampo(
                                        tipo, QStringLiteral("X01"), tag, t.min, t.max, ocorrencias, valor,
                                        QStringLiteral("Descrição"), normalizar, atributo);
                                    const std::string caso = valor.toStdString() + " " + o.nome + " kind "
                                                             + std::to_string(int(tipo)) + " size "
                                                             + std::to_string(t.min) + "-" + std::to_string(t.max)
                                                             + " occurrences " + std::to_string(ocorrencias)
                                                             + (normalizar ? " normalised" : " as is");
                                    ASSERT_EQ(texto(direto, d), texto(geral, e)) << caso;
                                    ASSERT_EQ(direto.ListaDeAlertas, geral.ListaDeAlertas) << caso;
                                }
    }
}

TEST(EmitirCampo, OnlyValidatingRecordsAlertsButWritesNothing)
{
    WriterDeCampos writer;
    writer.Opcoes().SomenteValidar = true;
    // A mandatory empty text is reported and "ok" is not, yet neither writes an element.
    EXPECT_EQ(writer.Campo(tcStr, 2, 60, 1, QString()), Nada);
    EXPECT_EQ(writer.Campo(tcStr, 2, 60, 1, QStringLiteral("ok")), Nada);
    EXPECT_EQ(writer.Campo(tcStr, 4, 60, 1, QStringLiteral("abc")), Nada);
    EXPECT_EQ(writer.ListaDeAlertas, (QStringList{alerta(Nenhum), alerta(Menor + QStringLiteral(" [abc]"))}));
}

TEST(EmitirCampo, AttributeAndTrimmedNames)
{
    WriterDeCampos writer;
    // Blanks around the attribute's name and value are dropped, so " dia = 5 " is written as
    // dia="5".
    EXPECT_EQ(writer.Campo(tcStr, 1, 60, 1, QStringLiteral("v"), QStringLiteral(" dia = 5 ")),
              QStringLiteral("<campo dia=\"5\">v</campo>"));
    writer.Document().Limpar();
    // Id, tag and description are trimmed in both the element and the alert: " X02\t" becomes X02
    // and " Nome " becomes Nome, while "ab" under a minimum of 4 still alerts.
    const TXmlElemento elemento = writer.EmitirCampo(tcStr, QStringLiteral(" X02\t"), QStringLiteral("\tnome "), 4, 60,
                                                     1, QStringLiteral("ab"), QStringLiteral(" Nome "));
    writer.Document().DefinirRaiz(elemento);
    EXPECT_EQ(writer.Document().XmlTexto(), QStringLiteral("<nome>ab</nome>"));
    // value(0) gives an empty string when no alert was recorded, so a missing alert fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(writer.ListaDeAlertas.value(0),
              QStringLiteral("TAG:%TAGNIVEL% ID:X02/nome(Nome) - Tamanho menor que o mínimo permitido [ab]."));
}

TEST(RegistrarAlerta, PatternPlaceholders)
{
    WriterDeCampos writer;
    // Every occurrence of a placeholder is filled, so %MSG% is filled twice here; %TAGNIVEL% is
    // left as written, and %DESCRICAO% gets the trimmed description.
    writer.Opcoes().FormatoAlerta = QStringLiteral("[ %TAGNIVEL%%TAG% ] %DESCRICAO% - %MSG% %ID% %MSG%");
    writer.RegistrarAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), QStringLiteral("Conteúdo inválido"),
                           QStringLiteral("  Código IBGE da UF "));
    // A blank message records nothing, so three calls leave two alerts.
    writer.RegistrarAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), QStringLiteral("  "));
    // No description is given, so only the pattern's two blanks stand between "]" and "-".
    writer.RegistrarAlertaOcorrencias(QStringLiteral("G50"), QStringLiteral("autXML"), 10);
    EXPECT_EQ(writer.ListaDeAlertas,
              (QStringList{QStringLiteral("[ %TAGNIVEL%cUF ] Código IBGE da UF - Conteúdo inválido B02 Conteúdo inválido"),
                           QStringLiteral("[ %TAGNIVEL%autXML ]  - Número de ocorrências maior que o máximo permitido - "
                                          "Máximo 10 G50 Número de ocorrências maior que o máximo permitido - Máximo 10")}));
}
