#pragma once

// How field values become layout text: exact decimals rounded by NBR 5891 (never through the C
// library's locale or printf), integers, dates and times, the plain text of a value in an alert,
// and the normalisation of free text to the layout's plain ASCII. The writer's field routine
// renders each field once, without building temporary strings (RenderizarCampo, TextoDoCampoUtf8);
// the text-returning functions below give the same results for tests and other callers.

#include <array>
#include <optional>
#include <string>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "nfe/model/codes/TFisTipoCampo.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class TFisXmlWriterOptions;

// One field's text before normalisation (the layout's T) and whether the value counts as empty
// (E), rendered once by its kind: `zeros` zeros (right-justification to the minimum size) followed
// by `texto`, a view of the value's own string or of the digits written into `buffer`.
struct TCampoRenderizado
{
    QStringView texto;
    qsizetype zeros = 0;
    bool vazio = false;

    // Length in UTF-16 code units, as the layout's size limits count it.
    [[nodiscard]] qsizetype Tamanho() const { return zeros + texto.size(); }
    [[nodiscard]] QString Texto() const;

    // Storage the rendering reuses from field to field.
    std::u16string buffer;  // digits, dates and times
    std::array<char16_t, 48> numero {}; // a decimal written by integer arithmetic
    QString proprio;        // a value that had to be converted to text first
    std::string digitos;    // a number's exact digits
};

// Decimal places of the decimal kinds (tcDe2 ... tcDe10); 0 for the others.
[[nodiscard]] constexpr int CasasDecimais(TFisTipoCampo tipo)
{
    switch (tipo) {
    case TFisTipoCampo::tcDe2:
        return 2;
    case TFisTipoCampo::tcDe3:
        return 3;
    case TFisTipoCampo::tcDe4:
        return 4;
    case TFisTipoCampo::tcDe5:
        return 5;
    case TFisTipoCampo::tcDe6:
        return 6;
    case TFisTipoCampo::tcDe7:
        return 7;
    case TFisTipoCampo::tcDe8:
        return 8;
    case TFisTipoCampo::tcDe10:
        return 10;
    default:
        return 0;
    }
}

[[nodiscard]] constexpr bool EhTipoDecimal(TFisTipoCampo tipo)
{
    return CasasDecimais(tipo) > 0;
}

// A decimal value as magnitude / 10^escala (escala up to 10), the form in which the decimal kinds
// are written by integer arithmetic: a Currency always, a double when it is a short decimal (as
// prices, quantities and rates are). Escala below 0 for a double that is not (NaN and infinity
// included): such a value is written from its exact digits instead.
struct TDecimalEscalado
{
    unsigned long long magnitude = 0;
    int escala = -1;
    bool negativo = false;
};
[[nodiscard]] inline TDecimalEscalado DecimalEscalado(Currency valor)
{
    const std::int64_t bruto = valor.raw();
    TDecimalEscalado numero;
    numero.magnitude = bruto < 0 ? 0ULL - static_cast<unsigned long long>(bruto) : static_cast<unsigned long long>(bruto);
    numero.escala = Currency::CasasDecimais;
    numero.negativo = bruto < 0;
    return numero;
}
[[nodiscard]] TDecimalEscalado DecimalEscalado(double valor);

// Renders the value by its kind as the writer's field routine writes it: `Min` is the field's
// minimum size (already widened by one for the decimal separator), `Ocorrencias` tells optional
// (0) from mandatory (1) for the kinds whose zero counts as empty.
void RenderizarCampo(TFisTipoCampo Tipo, const QVariant& Valor, int Min, int Ocorrencias,
                     const TFisXmlWriterOptions& opcoes, TCampoRenderizado& campo);

// The field's text written as it is into `saida` (room for Tamanho() characters) when
// normalisation keeps it so (printable ASCII with single blanks inside, or as given when not
// normalised); false, with `saida` spoilt, otherwise.
[[nodiscard]] bool TextoDoCampoComoEsta(const TCampoRenderizado& campo, bool normalizar,
                                        const TFisXmlWriterOptions& opcoes, char* saida);

// The field's element text as UTF-8 in `saida` (replaced): normalised as NormalizarTextoXml
// does, or as rendered. `trabalho` is scratch space the caller keeps between fields.
void TextoDoCampoUtf8(const TCampoRenderizado& campo, bool normalizar, const TFisXmlWriterOptions& opcoes,
                      std::u16string& trabalho, std::string& saida);

// A number as its exact decimal digits.
struct TNumeroDecimal
{
    bool negativo = false;
    QByteArray inteiro = "0"; // at least one digit
    QByteArray fracao;        // as many digits as the value has

    [[nodiscard]] bool ehZero() const;
    // No non-zero digit after the point.
    [[nodiscard]] bool ehInteiro() const;
};

// Integers exactly; a Currency by its four decimals; a double by its shortest round-trip text;
// a text in the point form ("-12.5"). Nothing for anything else (and for NaN or infinity).
[[nodiscard]] std::optional<TNumeroDecimal> LerNumeroDecimal(const QVariant& valor);

// The number rounded to `casas` decimals by NBR 5891 (below 5 keep, above 5 or 5 followed by a
// non-zero digit up, exactly 5 to the even digit), written with at least one integer digit,
// exactly `casas` decimals after `separador`, no grouping and "-" when negative.
[[nodiscard]] QString FormatarNumeroDecimal(const TNumeroDecimal& numero, int casas, QChar separador);

// An integer value; a whole double or Currency, or a trimmed decimal text, counts too.
[[nodiscard]] std::optional<qint64> LerInteiro(const QVariant& valor);

// A date-time value held as TDateTime, as its day count (double), QDate or QDateTime; the zero
// date for anything else.
[[nodiscard]] TDateTime LerDataHora(const QVariant& valor);

// The value's plain text for an alert: integers in decimal, decimals with a point and only the
// digits they need, texts as given.
[[nodiscard]] QString TextoSimples(const QVariant& valor);

// A version number as "#0.00" with a point ("4.00", "3.10"), whatever the options say.
[[nodiscard]] QString FormatarVersaoXml(double versao);

// The text without the blanks and control characters (codes up to 32) at its ends.
[[nodiscard]] QString Aparar(const QString& texto);

// Free text made fit for a layout field, by the options: RetirarAcentos reduces it to plain
// ASCII through the Windows-1252 code table (accented letters to their base letter, other
// signs and control characters to blanks, characters outside the code page to "?"),
// RetirarEspacos shrinks runs of blanks, line breaks become QuebraLinha, and the ends are
// trimmed.
[[nodiscard]] QString NormalizarTextoXml(const QString& texto, const TFisXmlWriterOptions& opcoes);
