/*
 * Turns field values held in QVariant into the layout's text, in UTF-16 and then UTF-8, reusing
 * the caller's storage instead of building temporary strings. LerDigitos reads any number
 * (Currency, integer, double or point-form text) into TDigitos, its exact decimal digits, and
 * EscreverDecimal rounds those digits by NBR 5891. RenderizarCampo picks a path by field kind and
 * leaves campo.texto viewing either the value's own QString or one of campo's buffers, so that
 * view holds only while the QVariant lives and until the next RenderizarCampo on the same campo.
 * TextoDoCampoUtf8 must come after it: it first tries a straight ASCII copy and falls back to
 * Normalizar only when normalisation would change the text.
 */
#include "nfe/model/xml/RenderizacaoCampo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <QDate>
#include <QDateTime>

#include "nfe/model/xml/EscritaDecimal.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"
#include "platform/money/Currency.h"

namespace {

// Signed and unsigned built-in integer ids, char kinds included; Bool is not one, so LerDigitos
// and LerInteiro refuse a boolean.
bool ehTipoInteiro(int tipo)
{
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool ehTipoReal(int tipo)
{
    return tipo == QMetaType::Double || tipo == QMetaType::Float;
}

// A number as its exact decimal digits: the integer part (at least one digit) followed by the
// fraction, in one reusable string.
struct TDigitos
{
    // Set only for a non-zero value, so "-0" is never produced from the input.
    bool negativo = false;
    // Refers to a string the caller owns, such as campo.digitos, so each field reuses its
    // capacity; the reference also means a TDigitos must be built with it.
    std::string& digitos;
    // How many leading characters of digitos are the integer part; the rest is the fraction.
    std::size_t inteiro = 0;

    [[nodiscard]] std::string_view ParteInteira() const { return std::string_view(digitos).substr(0, inteiro); }
    [[nodiscard]] std::string_view Fracao() const { return std::string_view(digitos).substr(inteiro); }
    // True for an empty string as well.
    [[nodiscard]] bool Zero() const { return digitos.find_first_not_of('0') == std::string::npos; }
    [[nodiscard]] bool SemFracao() const { return Fracao().find_first_not_of('0') == std::string_view::npos; }
};

// 24 characters hold the 20 digits of the largest unsigned long long, so to_chars cannot fail and
// its error is ignored.
void AcrescentarNatural(std::string& saida, unsigned long long valor)
{
    char digitos[24];
    const auto [fim, erro] = std::to_chars(digitos, digitos + sizeof digitos, valor);
    (void)erro;
    saida.append(digitos, fim);
}

// Prices, quantities and rates are doubles nearest to n / 10^k for a small k: their shortest
// round-trip text is then n with k decimals, found without the general shortest-text algorithm.
// While n stays below 2^50 the product lands within a millionth of n, so the nearest integer to
// it is n; the smallest k whose n reads back as the same double gives the shortest text.
// A product far from its nearest integer cannot be such an n (it lies within n times a few units
// of the last place of n), so the exact test by division runs only for the near ones.
bool DecimalCurto(double absoluto, unsigned long long& n, int& k)
{
    // Ten decimals at most, the widest kind (tcDe10); a double needing more goes to the exact
    // shortest text.
    static constexpr double Potencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    constexpr double Limite = 1125899906842624.0; // 2^50
    constexpr double DoisA52 = 4503599627370496.0;
    // k rises from 0, so the first k that passes is the smallest. Example 0.1: at k 0 the product
    // 0.1 is far from 0 and is skipped; at k 1 it is 1, and 1 / 10 reads back as 0.1, giving n 1,
    // k 1.
    for (k = 0; k < static_cast<int>(std::size(Potencias)); ++k) {
        const double produto = absoluto * Potencias[k];
        // A product reaching 2^50 ends the search, since a larger k only makes it bigger.
        if (!(produto < Limite))
            return false;
        // Nearest integer, ties to even (as nearbyint in the default rounding mode): exact for
        // 0 <= produto < 2^52.
        const double inteiro = (produto + DoisA52) - DoisA52;
        // The tolerance scales with the product; for 0 it is 0 and passes, so 0 gives n 0 at k 0.
        if (std::fabs(produto - inteiro) > produto * 1e-12)
            continue;
        // Division is the exact test: n / 10^k must be this very double, not merely close to it.
        if (inteiro / Potencias[k] == absoluto) {
            n = static_cast<unsigned long long>(inteiro);
            return true;
        }
    }
    // No k up to 10 gave a short decimal.
    return false;
}

// Lays n out with k decimals and at least one integer digit. Example n 5, k 3: "5" is padded to
// "0005", inteiro is 4 - 3 = 1, so "0" and "005", that is 0.005.
bool DeDoubleDecimal(double valor, TDigitos& d)
{
    unsigned long long n = 0;
    int k = 0;
    if (!DecimalCurto(std::fabs(valor), n, k))
        return false;
    char digitos[24];
    const auto [fim, erro] = std::to_chars(digitos, digitos + sizeof digitos, n);
    (void)erro;
    const auto tamanho = static_cast<std::size_t>(fim - digitos);
    d.digitos.clear();
    if (tamanho <= static_cast<std::size_t>(k))
        d.digitos.append(static_cast<std::size_t>(k) + 1 - tamanho, '0');
    d.digitos.append(digitos, tamanho);
    d.inteiro = d.digitos.size() - static_cast<std::size_t>(k);
    // n 0 covers -0.0, which is then written without a sign.
    d.negativo = valor < 0 && n != 0;
    return true;
}

// Rejects NaN and infinity, then takes the integer shortcut when it applies.
bool DeDouble(double valor, TDigitos& d)
{
    if (!std::isfinite(valor))
        return false;
    if (DeDoubleDecimal(valor, d))
        return true;
    // Shortest text that reads back as the same double, in plain (not exponent) notation.
    std::array<char, 400> buffer;
    // Fixed notation with no precision gives the shortest round-trip digits; 400 characters cover
    // the 309 integer digits of the largest double and the decimals of the smallest subnormal.
    const auto [fim, erro] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(valor),
                                           std::chars_format::fixed);
    if (erro != std::errc())
        return false;
    const std::string_view texto(buffer.data(), static_cast<std::size_t>(fim - buffer.data()));
    // With no point the find gives npos, and substr takes the whole text as the integer part.
    const std::size_t ponto = texto.find('.');
    d.digitos.assign(texto.substr(0, ponto));
    d.inteiro = d.digitos.size();
    if (ponto != std::string_view::npos)
        d.digitos.append(texto.substr(ponto + 1));
    d.negativo = valor < 0 && !d.Zero();
    return true;
}

// The point form ("-12.5", blanks around it allowed) of a text.
bool DeTexto(QStringView valor, TDigitos& d)
{
    // Accepts an optional sign, one or more digits, then optionally a point and digits: "12."
    // passes, ".5", "1e3" and "1,5" fail. Appends to d.digitos, so the caller clears it first.
    const QStringView texto = valor.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+'))
        negativo = texto[i++] == u'-';
    const auto digito = [&texto](qsizetype k) { return texto[k] >= u'0' && texto[k] <= u'9'; };
    const qsizetype inicioInteiro = i;
    while (i < texto.size() && digito(i))
        d.digitos.push_back(static_cast<char>(texto[i++].unicode()));
    // No integer digit, as in "-" or ".5".
    if (i == inicioInteiro)
        return false;
    d.inteiro = d.digitos.size();
    if (i < texto.size() && texto[i] == u'.') {
        ++i;
        while (i < texto.size() && digito(i))
            d.digitos.push_back(static_cast<char>(texto[i++].unicode()));
    }
    // Anything left over, such as an exponent or a comma, refuses the whole text.
    if (i != texto.size())
        return false;
    d.negativo = negativo && !d.Zero();
    return true;
}

// The digits of a value: integers exactly, a Currency by its four decimals, a double by its
// shortest round-trip text, a text in the point form. False for anything else.
bool LerDigitos(const QVariant& valor, TDigitos& d)
{
    // Cleared here because DeTexto and the integer paths only append.
    d.digitos.clear();
    d.negativo = false;
    d.inteiro = 0;
    const QMetaType tipo = valor.metaType();
    // The raw value is scaled by Currency::Escala; the fraction is written by dividing from Escala
    // / 10 down, one digit per zero of Escala. With Escala 10000, raw -123450 gives "12" and
    // "3450", negative.
    if (tipo == QMetaType::fromType<Currency>()) {
        const std::int64_t bruto = static_cast<const Currency*>(valor.constData())->raw();
        // Unsigned subtraction gives the magnitude even for the smallest int64, whose signed
        // negation would overflow.
        const unsigned long long magnitude = bruto < 0 ? 0ULL - static_cast<unsigned long long>(bruto)
                                                       : static_cast<unsigned long long>(bruto);
        AcrescentarNatural(d.digitos, magnitude / Currency::Escala);
        d.inteiro = d.digitos.size();
        const auto fracao = static_cast<unsigned>(magnitude % Currency::Escala);
        for (unsigned divisor = Currency::Escala / 10; divisor > 0; divisor /= 10)
            d.digitos.push_back(static_cast<char>('0' + fracao / divisor % 10));
        d.negativo = bruto < 0;
        return true;
    }
    const int id = tipo.id();
    if (ehTipoReal(id))
        return DeDouble(valor.toDouble(), d);
    // Unsigned kinds are read as unsigned so values above the qint64 maximum keep their digits.
    if (id == QMetaType::ULongLong || id == QMetaType::ULong || id == QMetaType::UInt) {
        AcrescentarNatural(d.digitos, valor.toULongLong());
        d.inteiro = d.digitos.size();
        return true;
    }
    if (ehTipoInteiro(id)) {
        const qint64 inteiro = valor.toLongLong();
        AcrescentarNatural(d.digitos, inteiro < 0 ? 0ULL - static_cast<unsigned long long>(inteiro)
                                                  : static_cast<unsigned long long>(inteiro));
        d.inteiro = d.digitos.size();
        d.negativo = inteiro < 0;
        return true;
    }
    // Only a real QString is parsed; other kinds, bool included, are refused.
    if (id == QMetaType::QString)
        return DeTexto(*static_cast<const QString*>(valor.constData()), d);
    return false;
}

// Appends the number rounded to `casas` decimals by NBR 5891, applied once to the whole tail
// (below 5 keep; above 5, or 5 followed by a non-zero digit, up; exactly 5 to the even digit),
// with at least one integer digit, exactly `casas` decimals after `separador`, no grouping and
// "-" when the rounded value is negative.
void EscreverDecimal(const TDigitos& d, int casas, char16_t separador, std::u16string& saida)
{
    // Appends after whatever saida already holds, working only from inicio. Example 2.345 at 2
    // places: "234", tail "5" with nothing after and 4 even, so "2.34"; 2.355 gives "236", 5 being
    // odd; 9.995 carries through "999" to "1000", that is "10.00".
    const std::size_t inicio = saida.size();
    const std::string_view fracao = d.Fracao();
    const auto n = static_cast<std::size_t>(casas);
    for (const char c : d.ParteInteira())
        saida.push_back(static_cast<char16_t>(c));
    for (std::size_t i = 0; i < n; ++i)
        saida.push_back(i < fracao.size() ? static_cast<char16_t>(fracao[i]) : u'0');
    // No tail digit means nothing to round.
    const char primeiroDaCauda = n < fracao.size() ? fracao[n] : '0';
    bool sobe = primeiroDaCauda > '5';
    if (primeiroDaCauda == '5') {
        const bool restoNaoNulo = n + 1 < fracao.size() && fracao.substr(n + 1).find_first_not_of('0') != std::string_view::npos;
        // The last kept digit decides the tie; with casas 0 it is the last integer digit, which
        // always exists because the integer part has at least one digit.
        sobe = restoNaoNulo || (saida.back() - u'0') % 2 != 0;
    }
    if (sobe) {
        std::size_t i = saida.size();
        while (i > inicio && saida[i - 1] == u'9')
            saida[--i] = u'0';
        if (i > inicio)
            ++saida[i - 1];
        else
            saida.insert(saida.begin() + static_cast<std::ptrdiff_t>(inicio), u'1');
    }
    // Drops leading zeros but keeps n + 1 digits, so one integer digit stays: "000123" at 2 places
    // becomes "123", "1.23", while "0005" at 3 stays as "0.005".
    std::size_t zerosAEsquerda = 0;
    while (saida.size() - inicio - zerosAEsquerda > n + 1 && saida[inicio + zerosAEsquerda] == u'0')
        ++zerosAEsquerda;
    saida.erase(inicio, zerosAEsquerda);
    // Tested after rounding, so -0.004 at 2 places is written "0.00" with no sign.
    const bool zero = saida.find_first_not_of(u'0', inicio) == std::u16string::npos;
    if (casas > 0)
        saida.insert(saida.end() - static_cast<std::ptrdiff_t>(n), separador);
    if (d.negativo && !zero)
        saida.insert(saida.begin() + static_cast<std::ptrdiff_t>(inicio), u'-');
}

// Windows-1252 code of a Unicode character; -1 when the code page has none.
int codigoWindows1252(char32_t caractere)
{
    // For each code 0x80 to 0x9F, the Unicode character the code page gives it, 0 where it has
    // none.
    static constexpr std::array<char16_t, 32> Faixa80 = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // Below 0x80 and from 0xA0 to 0xFF the code equals the Unicode value; the C1 controls
    // themselves match no entry and give -1.
    if (caractere < 0x80 || (caractere >= 0xA0 && caractere <= 0xFF))
        return static_cast<int>(caractere);
    for (std::size_t i = 0; i < Faixa80.size(); ++i) {
        if (Faixa80[i] != 0 && Faixa80[i] == caractere)
            return 0x80 + static_cast<int>(i);
    }
    return -1;
}

// The plain-ASCII letter of a Windows-1252 code from 192 to 255; the code itself below that.
char16_t semAcento(int codigo)
{
    // Indexed by code - 192; codes from 128 to 191 are returned as they are and later turned into
    // blanks by aceitoNoLayout.
    static constexpr char Letras[] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
    return codigo >= 192 && codigo <= 255 ? static_cast<char16_t>(Letras[codigo - 192]) : static_cast<char16_t>(codigo);
}

bool aceitoNoLayout(char16_t letra)
{
    // Besides printable ASCII only codes 8, 10 and 13 pass, so a tab or other control becomes a
    // blank.
    return letra == 8 || letra == 10 || letra == 13 || (letra >= 32 && letra <= 126);
}

// NormalizarTextoXml in one pass, from `zeros` zeros followed by `entrada` into `saida`
// (appended): the characters reduced to plain ASCII (RetirarAcentos), runs of blanks shrunk
// (RetirarEspacos), then, unless everything left is blank, CR LF, CR and LF each to one line
// break and line breaks to QuebraLinha, and the ends trimmed of blanks and control characters.
void Normalizar(qsizetype zeros, QStringView entrada, const TFisXmlWriterOptions& opcoes, std::u16string& saida)
{
    const std::size_t inicio = saida.size();
    const QStringView quebra = opcoes.QuebraLinha;
    // Decided once so the usual "\n" costs a single push.
    const bool trocarQuebra = quebra != u"\n";
    // The last character passed on, after shrinking; starting at 0 keeps a leading blank, which
    // the trimming removes later.
    char16_t anterior = 0;
    // Set by any character above 32; zeros count, being '0'.
    bool visivel = false;
    // A CR is held until the next character shows whether it starts a CR LF pair.
    bool retornoPendente = false;
    const auto quebraDeLinha = [&] {
        if (trocarQuebra)
            saida.append(quebra.utf16(), static_cast<std::size_t>(quebra.size()));
        else
            saida.push_back(u'\n');
    };
    const auto acrescentar = [&](char16_t c) {
        // Compares with the last character kept, so "a   b" becomes "a b"; a line break between
        // blanks keeps both.
        if (opcoes.RetirarEspacos && c == u' ' && anterior == u' ')
            return;
        anterior = c;
        if (c > 32)
            visivel = true;
        // The pending CR yields one break; an LF right after is its second half and is dropped.
        // "a\r\nb" gives one break, "a\r\rb" two.
        if (retornoPendente) {
            retornoPendente = false;
            quebraDeLinha();
            if (c == u'\n')
                return;
        }
        if (c == u'\r')
            retornoPendente = true;
        else if (c == u'\n')
            quebraDeLinha();
        else
            saida.push_back(c);
    };
    // Zeros go through acrescentar so they take part in shrinking and visibility like any text.
    for (qsizetype i = 0; i < zeros; ++i)
        acrescentar(u'0');
    const char16_t* u = entrada.utf16();
    const qsizetype n = entrada.size();
    if (!opcoes.RetirarAcentos) {
        for (qsizetype i = 0; i < n; ++i)
            acrescentar(u[i]);
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            char32_t caractere = u[i];
            // A surrogate pair is one character and becomes one "?"; a lone surrogate finds no
            // code and becomes "?" too.
            if (QChar::isHighSurrogate(caractere) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
                caractere = QChar::surrogateToUcs4(u[i], u[i + 1]);
                ++i;
            }
            const int codigo = codigoWindows1252(caractere);
            const char16_t letra = codigo < 0 ? u'?' : semAcento(codigo);
            acrescentar(aceitoNoLayout(letra) ? letra : u' ');
        }
    }
    // A CR at the very end still gives its break.
    if (retornoPendente)
        quebraDeLinha();
    // Text that is all blanks and breaks appends nothing.
    if (!visivel) {
        saida.resize(inicio);
        return;
    }
    std::size_t fim = saida.size();
    // Trims only the part this call appended; a QuebraLinha made of codes up to 32 at an end is
    // trimmed too.
    while (fim > inicio && saida[fim - 1] <= 32)
        --fim;
    saida.resize(fim);
    std::size_t primeiro = inicio;
    while (primeiro < fim && saida[primeiro] <= 32)
        ++primeiro;
    saida.erase(inicio, primeiro - inicio);
}

void AcrescentarUtf8(QStringView texto, std::string& saida)
{
    const char16_t* u = texto.utf16();
    const qsizetype n = texto.size();
    qsizetype i = 0;
    // Scans for the first non-ASCII unit; an all-ASCII text is copied byte for byte, any other
    // through toUtf8 as a whole.
    while (i < n && u[i] < 0x80)
        ++i;
    if (i == n) {
        const std::size_t antes = saida.size();
        saida.resize(antes + static_cast<std::size_t>(n));
        for (qsizetype k = 0; k < n; ++k)
            saida[antes + static_cast<std::size_t>(k)] = static_cast<char>(u[k]);
        return;
    }
    const QByteArray utf8 = texto.toUtf8();
    saida.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Appends the decimal text of an integer.
void EscreverInteiro(std::u16string& saida, qint64 valor)
{
    // Room for any qint64 with its sign.
    char digitos[24];
    const auto [fim, erro] = std::to_chars(digitos, digitos + sizeof digitos, valor);
    (void)erro;
    for (const char* p = digitos; p != fim; ++p)
        saida.push_back(static_cast<char16_t>(*p));
}

// A number written with at least `largura` characters, zeros in front (as rightJustified does,
// also before a sign).
void EscreverPreenchido(std::u16string& saida, int valor, int largura)
{
    // Width 2 turns 5 into "05", width 4 turns 800 into "0800"; -5 at width 3 becomes "0-5".
    char digitos[16];
    const auto [fim, erro] = std::to_chars(digitos, digitos + sizeof digitos, valor);
    (void)erro;
    for (auto k = static_cast<int>(fim - digitos); k < largura; ++k)
        saida.push_back(u'0');
    for (const char* p = digitos; p != fim; ++p)
        saida.push_back(static_cast<char16_t>(*p));
}

QDate dataDe(TDateTime valor)
{
    // A null value gives the same date RenderizarCampo tests for an empty date field.
    return valor.isNull() ? QDate(1899, 12, 30) : valor.date();
}

// The date by the pattern of its kind: YYYY-MM-DD, YYYYMMDD or DD/MM/YYYY.
void EscreverData(std::u16string& saida, const QDate& data, TFisTipoCampo tipo)
{
    // tcDatVcto is day first with slashes; tcDatCFe is year first with no separators; tcDat and
    // the other kinds use hyphens.
    if (tipo == TFisTipoCampo::tcDatVcto) {
        EscreverPreenchido(saida, data.day(), 2);
        saida.push_back(u'/');
        EscreverPreenchido(saida, data.month(), 2);
        saida.push_back(u'/');
        EscreverPreenchido(saida, data.year(), 4);
        return;
    }
    const bool hifens = tipo != TFisTipoCampo::tcDatCFe;
    EscreverPreenchido(saida, data.year(), 4);
    if (hifens)
        saida.push_back(u'-');
    EscreverPreenchido(saida, data.month(), 2);
    if (hifens)
        saida.push_back(u'-');
    EscreverPreenchido(saida, data.day(), 2);
}

void EscreverHora(std::u16string& saida, const QTime& hora, bool separada)
{
    EscreverPreenchido(saida, hora.hour(), 2);
    // Without separators the time is HHMMSS, as tcHorCFe needs.
    if (separada)
        saida.push_back(u':');
    EscreverPreenchido(saida, hora.minute(), 2);
    if (separada)
        saida.push_back(u':');
    EscreverPreenchido(saida, hora.second(), 2);
}

// The value as text: a view of its own string, or its plain text kept in the field.
QStringView TextoDoValor(const QVariant& valor, TCampoRenderizado& campo)
{
    // A view into the variant's own QString, so the variant must outlive campo.texto; anything
    // else is converted into campo.proprio, which the next call overwrites.
    if (valor.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(valor.constData());
    campo.proprio = TextoSimples(valor);
    return campo.proprio;
}

void Justificar(TCampoRenderizado& campo, int Min)
{
    // Zeros that bring the text up to Min, none when already long enough: Min 5 and "123" give 2.
    // They go before a sign too, "00-12".
    campo.zeros = std::max<qsizetype>(0, Min - campo.texto.size());
}

} // namespace

using namespace escrita_decimal;

QString Aparar(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Codes up to 32 at either end go; an all-blank text becomes empty.
    while (inicio < fim && texto[inicio].unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

bool TNumeroDecimal::ehZero() const
{
    const auto soZeros = [](const QByteArray& digitos) {
        return std::all_of(digitos.begin(), digitos.end(), [](char c) { return c == '0'; });
    };
    // Empty digit arrays count as zero.
    return soZeros(inteiro) && soZeros(fracao);
}

bool TNumeroDecimal::ehInteiro() const
{
    return std::all_of(fracao.begin(), fracao.end(), [](char c) { return c == '0'; });
}

std::optional<TNumeroDecimal> LerNumeroDecimal(const QVariant& valor)
{
    std::string digitos;
    TDigitos d {false, digitos};
    if (!LerDigitos(valor, d))
        return std::nullopt;
    TNumeroDecimal numero;
    numero.negativo = d.negativo;
    // Copied because d refers to the local string, which dies on return.
    numero.inteiro = QByteArray(d.ParteInteira().data(), static_cast<qsizetype>(d.inteiro));
    numero.fracao = QByteArray(d.Fracao().data(), static_cast<qsizetype>(d.Fracao().size()));
    return numero;
}

QString FormatarNumeroDecimal(const TNumeroDecimal& numero, int casas, QChar separador)
{
    std::string digitos(numero.inteiro.constData(), static_cast<std::size_t>(numero.inteiro.size()));
    digitos.append(numero.fracao.constData(), static_cast<std::size_t>(numero.fracao.size()));
    // Rebuilds the digits from the number; its integer part must hold at least one digit for the
    // rounding tie test.
    const TDigitos d {numero.negativo, digitos, static_cast<std::size_t>(numero.inteiro.size())};
    std::u16string texto;
    EscreverDecimal(d, casas, separador.unicode(), texto);
    return QString::fromUtf16(texto.data(), static_cast<qsizetype>(texto.size()));
}

std::optional<qint64> LerInteiro(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::QString) {
        bool ok = false;
        // A text must be a whole number with no point: "12.0" is refused, while a double 12.0
        // passes below.
        const qint64 inteiro = valor.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(inteiro) : std::nullopt;
    }
    if (ehTipoInteiro(tipo)) {
        // An unsigned 64-bit value above the qint64 maximum is refused rather than wrapped; UInt
        // always fits.
        if ((tipo == QMetaType::ULongLong || tipo == QMetaType::ULong)
            && valor.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return valor.toLongLong();
    }
    const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(valor);
    // A fraction with a non-zero digit, as in 2.5, is refused; up to 18 integer digits always fit
    // in qint64, so toLongLong cannot overflow.
    if (!numero || !numero->ehInteiro() || numero->inteiro.size() > 18)
        return std::nullopt;
    const qint64 magnitude = numero->inteiro.toLongLong();
    return numero->negativo ? -magnitude : magnitude;
}

TDateTime LerDataHora(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::fromType<TDateTime>().id())
        return valor.value<TDateTime>();
    // A double is taken as a TDateTime's number; texts are not parsed and give a null TDateTime.
    if (ehTipoReal(tipo))
        return TDateTime(valor.toDouble());
    if (tipo == QMetaType::QDate)
        return TDateTime::fromDate(valor.toDate());
    if (tipo == QMetaType::QDateTime)
        return TDateTime::fromDateTime(valor.toDateTime());
    return TDateTime();
}

QString TextoSimples(const QVariant& valor)
{
    const int tipo = valor.typeId();
    if (tipo == QMetaType::QString)
        return valor.toString();
    if (tipo == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (tipo == QMetaType::fromType<TDateTime>().id())
        return QString::number(valor.value<TDateTime>().value());
    // Trailing fraction zeros are dropped, so a Currency 12.5000 reads "12.5" and 3.0000 reads
    // "3".
    if (const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(valor)) {
        QByteArray fracao = numero->fracao;
        while (fracao.endsWith('0'))
            fracao.chop(1);
        const QString texto = QString::fromLatin1(fracao.isEmpty() ? numero->inteiro : numero->inteiro + '.' + fracao);
        return numero->negativo ? u'-' + texto : texto;
    }
    return valor.toString();
}

QString FormatarVersaoXml(double versao)
{
    // 4.0 gives "4.00", 3.1 gives "3.10"; NaN or infinity gives "0.00".
    const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(QVariant(versao));
    return numero ? FormatarNumeroDecimal(*numero, 2, u'.') : QStringLiteral("0.00");
}

QString NormalizarTextoXml(const QString& entrada, const TFisXmlWriterOptions& opcoes)
{
    std::u16string saida;
    Normalizar(0, entrada, opcoes, saida);
    return QString::fromUtf16(saida.data(), static_cast<qsizetype>(saida.size()));
}

TDecimalEscalado DecimalEscalado(double valor)
{
    TDecimalEscalado numero;
    // DecimalCurto leaves its outputs set even when it fails, hence the reset to escala -1.
    // Example 0.1 gives magnitude 1, escala 1.
    if (std::isfinite(valor) && DecimalCurto(std::fabs(valor), numero.magnitude, numero.escala))
        numero.negativo = valor < 0 && numero.magnitude != 0;
    else
        numero = {};
    return numero;
}

QString TCampoRenderizado::Texto() const
{
    return QString(zeros, u'0') + texto.toString();
}

void RenderizarCampo(TFisTipoCampo Tipo, const QVariant& Valor, int Min, int Ocorrencias,
                     const TFisXmlWriterOptions& opcoes, TCampoRenderizado& campo)
{
    using enum TFisTipoCampo;
    // Every output is reset, since campo is reused; clear keeps the buffer's capacity.
    campo.texto = {};
    campo.zeros = 0;
    campo.vazio = false;
    campo.buffer.clear();
    // Taken only after the writing ends, as appending may move the buffer.
    const auto escrito = [&campo] { return QStringView(campo.buffer.data(), static_cast<qsizetype>(campo.buffer.size())); };
    switch (Tipo) {
    case tcStr:
    case tcStrOrig:
    case tcNumStr:
        campo.texto = TextoDoValor(Valor, campo);
        // tcStrOrig keeps its blanks; tcNumStr is also right-justified with zeros.
        if (Tipo != tcStrOrig)
            campo.texto = campo.texto.trimmed();
        campo.vazio = campo.texto.isEmpty();
        if (Tipo == tcNumStr)
            Justificar(campo, Min);
        break;
    case tcEsp:
        // A null variant gives an empty, hence empty-counted, field.
        campo.texto = Valor.isNull() ? QStringView() : TextoDoValor(Valor, campo).trimmed();
        campo.vazio = campo.texto.isEmpty();
        break;
    case tcInt:
    case tcInt64: {
        std::optional<qint64> inteiro = LerInteiro(Valor);
        // A tcInt value outside 32 bits is written as 0, like an unreadable one.
        if (inteiro && Tipo == tcInt
            && (*inteiro < std::numeric_limits<qint32>::min() || *inteiro > std::numeric_limits<qint32>::max()))
            inteiro.reset();
        const qint64 valor = inteiro.value_or(0);
        EscreverInteiro(campo.buffer, valor);
        campo.texto = escrito();
        // Zero counts as empty only for an optional field (Ocorrencias 0).
        campo.vazio = valor == 0 && Ocorrencias == 0;
        Justificar(campo, Min);
        break;
    }
    case tcDat:
    case tcDatCFe:
    case tcDatVcto: {
        const QDate data = dataDe(LerDataHora(Valor));
        EscreverData(campo.buffer, data, Tipo);
        campo.texto = escrito();
        campo.vazio = data == QDate(1899, 12, 30);
        break;
    }
    case tcDatHor: {
        const TDateTime dataHora = LerDataHora(Valor);
        const QDate data = dataDe(dataHora);
        EscreverData(campo.buffer, data, tcDat);
        campo.buffer.push_back(u'T');
        // Always a hyphenated date, "T" and HH:MM:SS, with no time zone.
        EscreverHora(campo.buffer, dataHora.time(), true);
        campo.texto = escrito();
        campo.vazio = data == QDate(1899, 12, 30);
        break;
    }
    case tcHor:
    case tcHorCFe: {
        const QTime hora = LerDataHora(Valor).time();
        EscreverHora(campo.buffer, hora, Tipo == tcHor);
        campo.texto = escrito();
        // Midnight counts as an empty time.
        campo.vazio = hora == QTime(0, 0);
        break;
    }
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10: {
        // A Currency, or a double that is a short decimal (as prices and rates are), by integer
        // arithmetic; anything else through its exact digits.
        const QMetaType tipo = Valor.metaType();
        TDecimalEscalado escalado;
        // Only exact Currency or double variants take the integer path; a float or a text goes
        // through its exact digits.
        if (tipo == QMetaType::fromType<Currency>())
            escalado = DecimalEscalado(*static_cast<const Currency*>(Valor.constData()));
        else if (tipo == QMetaType::fromType<double>())
            escalado = DecimalEscalado(*static_cast<const double*>(Valor.constData()));
        if (escalado.escala >= 0) {
            // EscreverEscalado gets the end of campo.numero and returns where its text starts, so
            // texto views that array.
            char16_t* const fim = campo.numero.data() + campo.numero.size();
            const char16_t* inicio = EscreverEscalado(escalado.magnitude, escalado.escala, escalado.negativo,
                                                      CasasEscritas(escalado, Tipo, opcoes),
                                                      opcoes.DecimalChar.unicode(), fim);
            campo.texto = QStringView(inicio, fim);
            campo.vazio = escalado.magnitude == 0 && Ocorrencias == 0;
            Justificar(campo, Min);
            break;
        }
        TDigitos d {false, campo.digitos};
        const bool numero = LerDigitos(Valor, d);
        if (!numero)
            campo.buffer.append(u"0.00");
        else
            EscreverDecimal(d, opcoes.SuprimirDecimais && d.SemFracao() ? 0 : CasasDecimais(Tipo),
                            opcoes.DecimalChar.unicode(), campo.buffer);
        campo.texto = escrito();
        campo.vazio = (!numero || d.Zero()) && Ocorrencias == 0;
        Justificar(campo, Min);
        break;
    }
    case tcBool:
        // Static literals, so no buffer is needed; vazio stays false, so a boolean is never empty.
        campo.texto = Valor.toBool() ? QStringView(u"true") : QStringView(u"false");
        break;
    case tcDe1:
    // These kinds render nothing: empty text, not counted empty.
    case tcDatHorCFe:
    case tcDatUSA:
    case tcBoolStr:
    case tcDatBol:
        break;
    }
}

bool TextoDoCampoComoEsta(const TCampoRenderizado& campo, bool normalizar, const TFisXmlWriterOptions& opcoes,
                          char* saida)
{
    const char16_t* u = campo.texto.utf16();
    const qsizetype n = campo.texto.size();
    // Most fields are printable ASCII with single blanks inside, which normalisation keeps as they
    // are: copied straight, in the same pass that tells so. A blank in front (no zeros before it),
    // a doubled one when runs shrink, or one at the end is not kept as it is.
    const auto zeros = static_cast<std::size_t>(campo.zeros);
    // Writes the zeros first; the text then goes at p[i].
    char* p = saida;
    std::fill_n(p, zeros, '0');
    p += zeros;
    // Starting as a blank makes a leading blank fail when normalising; after zeros it is inner and
    // allowed.
    char16_t anterior = zeros > 0 ? u'0' : u' ';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        // Controls, CR and LF included, and codes 127 and up always fail; a blank fails when
        // normalising if it follows a blank and either runs shrink or it is the first character.
        if (c > 32 ? c >= 127 : c != u' ' || (normalizar && anterior == u' ' && (opcoes.RetirarEspacos || i == 0)))
            return false;
        p[i] = static_cast<char>(c);
        anterior = c;
    }
    // A blank at the end fails when normalising; so does an empty field without zeros, whose
    // fallback gives the same empty text.
    return !normalizar || anterior != u' ';
}

void TextoDoCampoUtf8(const TCampoRenderizado& campo, bool normalizar, const TFisXmlWriterOptions& opcoes,
                      std::u16string& trabalho, std::string& saida)
{
    // Sized first so the straight copy writes in place; if it fails the content is thrown away and
    // rebuilt.
    saida.resize(static_cast<std::size_t>(campo.Tamanho()));
    if (TextoDoCampoComoEsta(campo, normalizar, opcoes, saida.data()))
        return;
    saida.clear();
    if (!normalizar) {
        // Not normalising: zeros then the text unchanged, only converted to UTF-8.
        saida.append(static_cast<std::size_t>(campo.zeros), '0');
        AcrescentarUtf8(campo.texto, saida);
        return;
    }
    trabalho.clear();
    // Zeros go through Normalizar with the text so shrinking and trimming see them as written.
    Normalizar(campo.zeros, campo.texto, opcoes, trabalho);
    AcrescentarUtf8(QStringView(trabalho.data(), static_cast<qsizetype>(trabalho.size())), saida);
}
