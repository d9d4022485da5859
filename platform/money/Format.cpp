/*
 * Formats numbers and dates as pt-BR text (comma decimal, point thousands) and parses such text
 * back. Numbers are first turned into Decimal, an exact digit string built from a double's
 * shortest fixed text or from Currency's four-decimal XML text, so rounding works on digits and
 * not in binary. Only the 'e' and 'g' styles and FloatToStr work from the double itself. Format
 * walks a printf-like pattern over FormatArg values, FormatFloat applies ';'-separated picture
 * masks, and FormatDateTime expands date and time tokens. Bad patterns or argument type mismatches
 * raise ConversionError; the parsers return an empty optional instead.
 */
#include "platform/money/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/money/Errors.h"

namespace {

constexpr QChar SeparadorDecimal = u',';
constexpr QChar SeparadorMilhar = u'.';
const QString SimboloMoeda = QStringLiteral("R$");

// An exact decimal: sign, integer digits without leading zeros ("" for zero) and fraction digits.
struct Decimal
{
    bool negativo = false;
    QString inteiro;
    QString fracao;

    [[nodiscard]] bool ehZero() const
    {
        for (QChar c : inteiro)
            if (c != u'0')
                return false;
        for (QChar c : fracao)
            if (c != u'0')
                return false;
        return true;
    }
};

// Expects text shaped like to_chars fixed or toXml output (optional '-', digits, optional '.');
// leading integer zeros are stripped, so "0.5" gives inteiro "" and fracao "5".
Decimal decimalDeTexto(const QString& texto)
{
    Decimal d;
    QString t = texto;
    if (t.startsWith(u'-')) {
        d.negativo = true;
        t.remove(0, 1);
    }
    const qsizetype ponto = t.indexOf(u'.');
    d.inteiro = ponto < 0 ? t : t.left(ponto);
    d.fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    while (d.inteiro.startsWith(u'0'))
        d.inteiro.remove(0, 1);
    return d;
}

Decimal decimalDe(double valor)
{
    if (!std::isfinite(valor))
        throw ConversionError(QStringLiteral("Valor numérico inválido."));
    char buffer[512];
    // Without a precision, fixed to_chars gives the shortest text that reads back as the same
    // double, so 0.1 becomes "0.1" and not its full binary expansion.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    if (r.ec != std::errc())
        throw ConversionError(QStringLiteral("Valor numérico fora do limite."));
    return decimalDeTexto(QString::fromLatin1(buffer, r.ptr - buffer));
}

Decimal decimalDe(Currency valor)
{
    // Four decimals keep every digit a Currency holds, so formatting a Currency is exact.
    return decimalDeTexto(valor.toXml(Currency::CasasDecimais));
}

// Rounds half away from zero to `casas` decimals; the fraction gets exactly `casas` digits.
Decimal arredondar(Decimal d, int casas)
{
    // Too few digits are only padded with zeros: "5" at casas 3 becomes "500", with nothing
    // rounded.
    if (d.fracao.size() <= casas) {
        d.fracao = d.fracao.leftJustified(casas, u'0');
        return d;
    }
    // Only the first dropped digit decides, so at 2 places 0.125 gives 0.13 and 0.124999 gives
    // 0.12.
    const bool sobe = d.fracao[casas] >= u'5';
    QString digitos = d.inteiro + d.fracao.left(casas);
    if (sobe) {
        qsizetype i = digitos.size() - 1;
        for (; i >= 0; --i) {
            if (digitos[i] == u'9') {
                digitos[i] = u'0';
            } else {
                digitos[i] = QChar(digitos[i].unicode() + 1);
                break;
            }
        }
        // A carry out of every digit adds a new leading one: 9.995 at 2 places has digits "999",
        // turning into "000" and then "1000", so inteiro "10" and fracao "00".
        if (i < 0)
            digitos.prepend(u'1');
    }
    d.fracao = digitos.right(casas);
    d.inteiro = digitos.left(digitos.size() - casas);
    while (d.inteiro.startsWith(u'0'))
        d.inteiro.remove(0, 1);
    return d;
}

QString agrupar(const QString& digitos, QChar separador)
{
    QString r = digitos;
    // Inserting from the right keeps the positions still to visit valid: "1234567" gets a point at
    // 4 and then at 1, giving "1.234.567".
    for (qsizetype pos = r.size() - 3; pos > 0; pos -= 3)
        r.insert(pos, separador);
    return r;
}

QString textoFixo(const Decimal& original, int casas, bool milhar)
{
    const Decimal d = arredondar(original, casas);
    QString inteiro = d.inteiro.isEmpty() ? QStringLiteral("0") : d.inteiro;
    if (milhar)
        inteiro = agrupar(inteiro, SeparadorMilhar);
    QString r;
    // The sign is dropped when rounding leaves only zeros, so -0.001 at two places is "0,00" and
    // not "-0,00".
    if (d.negativo && !d.ehZero())
        r += u'-';
    r += inteiro;
    if (casas > 0) {
        r += SeparadorDecimal;
        r += d.fracao;
    }
    return r;
}

// Significant digits and decimal exponent of a double rounded to `precisao` digits:
// the value is 0.d1d2... x 10^expoente.
void significativos(double valor, int precisao, QString& digitos, int& expoente, bool& negativo)
{
    negativo = std::signbit(valor) && valor != 0.0;
    if (valor == 0.0) {
        digitos = QStringLiteral("0");
        expoente = 1;
        return;
    }
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor), std::chars_format::scientific,
                                 precisao - 1);
    const QString t = QString::fromLatin1(buffer, r.ptr - buffer);
    const qsizetype e = t.indexOf(u'e');
    QString mantissa = t.left(e);
    mantissa.remove(u'.');
    expoente = t.mid(e + 1).toInt() + 1;
    while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
        mantissa.chop(1);
    digitos = mantissa;
}

QString textoGeral(double valor, int precisao)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString digitos;
    int expoente = 0;
    bool negativo = false;
    significativos(valor, precisao, digitos, expoente, negativo);
    if (digitos == u"0")
        return QStringLiteral("0");
    QString r = negativo ? QStringLiteral("-") : QString();
    // Scientific form is used when the exponent leaves the range that fixed form shows well:
    // 0.00001 has expoente -4 and prints "0,00001", 0.000001 has -5 and prints "1E-6", and 1e16
    // with precisao 15 prints "1E+16".
    if (expoente > precisao || expoente < -4) {
        r += digitos.left(1);
        if (digitos.size() > 1) {
            r += SeparadorDecimal;
            r += digitos.mid(1);
        }
        const int exp = expoente - 1;
        r += u'E';
        r += exp < 0 ? u'-' : u'+';
        r += QString::number(std::abs(exp));
        return r;
    }
    if (expoente <= 0) {
        r += u'0';
        r += SeparadorDecimal;
        r += QString(-expoente, u'0');
        r += digitos;
    } else if (digitos.size() <= expoente) {
        r += digitos;
        r += QString(expoente - digitos.size(), u'0');
    } else {
        r += digitos.left(expoente);
        r += SeparadorDecimal;
        r += digitos.mid(expoente);
    }
    return r;
}

QString textoCientifico(double valor, int precisao)
{
    QString digitos;
    int expoente = 0;
    bool negativo = false;
    significativos(valor, precisao, digitos, expoente, negativo);
    // Unlike the general form, all precisao digits are kept and the exponent has at least three
    // digits: 1234.5 with precisao 3 gives "1,23E+003", and zero gives "0,00E+000".
    digitos = digitos.leftJustified(precisao, u'0');
    const int exp = digitos == QString(precisao, u'0') ? 0 : expoente - 1;
    QString r = negativo ? QStringLiteral("-") : QString();
    r += digitos.left(1);
    if (precisao > 1) {
        r += SeparadorDecimal;
        r += digitos.mid(1);
    }
    r += u'E';
    r += exp < 0 ? u'-' : u'+';
    r += QString::number(std::abs(exp)).rightJustified(3, u'0');
    return r;
}

[[noreturn]] void formatoInvalido(const QString& formato)
{
    throw ConversionError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(formato));
}

} // namespace

// Each directive reads %[index:][-][width][.precision]type, with the type letter case-insensitive.
// Arguments are taken in order from proximo; an explicit index moves proximo, and later directives
// continue from there. Width pads with spaces, on the right when '-' is given.
QString Format(QStringView formatoVista, std::initializer_list<FormatArg> lista)
{
    const QString formato = formatoVista.toString();
    const std::vector<FormatArg> args(lista);
    QString saida;
    std::size_t proximo = 0;
    qsizetype i = 0;
    const qsizetype n = formato.size();

    auto lerNumero = [&](int& valor) -> bool {
        // '*' takes the width or precision from the next argument, which must be an integer.
        if (i < n && formato[i] == u'*') {
            ++i;
            if (proximo >= args.size() || !std::holds_alternative<std::int64_t>(args[proximo].valor()))
                formatoInvalido(formato);
            valor = static_cast<int>(std::get<std::int64_t>(args[proximo++].valor()));
            return true;
        }
        bool achou = false;
        valor = 0;
        while (i < n && formato[i].isDigit()) {
            valor = valor * 10 + (formato[i].unicode() - u'0');
            ++i;
            achou = true;
        }
        return achou;
    };

    while (i < n) {
        const QChar c = formato[i];
        if (c != u'%') {
            saida += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            formatoInvalido(formato);
        if (formato[i] == u'%') {
            saida += u'%';
            ++i;
            continue;
        }
        // Optional index "n:".
        {
            qsizetype k = i;
            int indice = 0;
            while (k < n && formato[k].isDigit()) {
                indice = indice * 10 + (formato[k].unicode() - u'0');
                ++k;
            }
            // Digits count as an index only when a ':' follows; otherwise i is left alone and they
            // are read again as the width, so "%10d" is width 10 and "%1:d" is the second
            // argument.
            if (k > i && k < n && formato[k] == u':') {
                proximo = static_cast<std::size_t>(indice);
                i = k + 1;
            }
        }
        bool esquerda = false;
        if (i < n && formato[i] == u'-') {
            esquerda = true;
            ++i;
        }
        int largura = 0;
        lerNumero(largura);
        int precisao = -1;
        if (i < n && formato[i] == u'.') {
            ++i;
            int p = 0;
            lerNumero(p);
            precisao = p;
        }
        if (i >= n)
            formatoInvalido(formato);
        const QChar tipo = formato[i].toLower();
        ++i;
        if (proximo >= args.size())
            formatoInvalido(formato);
        const auto& valor = args[proximo++].valor();

        QString texto;
        switch (tipo.unicode()) {
        case u'd':
        case u'u': {
            if (!std::holds_alternative<std::int64_t>(valor))
                formatoInvalido(formato);
            std::int64_t v = std::get<std::int64_t>(valor);
            if (tipo == u'u' && v < 0)
                v = static_cast<std::int64_t>(static_cast<std::uint32_t>(v));
            // Negating through unsigned long long gives the magnitude even for the smallest int64,
            // whose negation overflows as signed. Precision then zero-pads the digits after the
            // sign, so -5 with "%.3d" is "-005".
            QString digitos = QString::number(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
            if (precisao > 0)
                digitos = digitos.rightJustified(precisao, u'0');
            texto = (v < 0 ? QStringLiteral("-") : QString()) + digitos;
            break;
        }
        case u'x': {
            if (!std::holds_alternative<std::int64_t>(valor))
                formatoInvalido(formato);
            texto = QString::number(static_cast<qulonglong>(std::get<std::int64_t>(valor)), 16).toUpper();
            if (precisao > 0)
                texto = texto.rightJustified(precisao, u'0');
            break;
        }
        case u'f':
        case u'n':
        case u'm':
        case u'e':
        case u'g': {
            Decimal d;
            double comoDouble = 0.0;
            if (std::holds_alternative<double>(valor)) {
                comoDouble = std::get<double>(valor);
                // The 'e' and 'g' styles use only comoDouble, so no Decimal is built for them.
                if (tipo != u'e' && tipo != u'g')
                    d = decimalDe(comoDouble);
            } else if (std::holds_alternative<Currency>(valor)) {
                comoDouble = std::get<Currency>(valor).toDouble();
                d = decimalDe(std::get<Currency>(valor));
            } else {
                formatoInvalido(formato);
            }
            if (tipo == u'f') {
                texto = textoFixo(d, precisao < 0 ? 2 : precisao, false);
            } else if (tipo == u'n') {
                texto = textoFixo(d, precisao < 0 ? 2 : precisao, true);
            } else if (tipo == u'm') {
                // The number is formatted without its sign and the sign is put before the symbol,
                // so -1234.5 gives "-R$ 1.234,50"; a value that rounds to zero loses its sign.
                const QString numero = textoFixo(Decimal{false, d.inteiro, d.fracao}, precisao < 0 ? 2 : precisao, true);
                const bool negativo = d.negativo && !arredondar(d, precisao < 0 ? 2 : precisao).ehZero();
                texto = (negativo ? QStringLiteral("-") : QString()) + SimboloMoeda + u' ' + numero;
            } else if (tipo == u'e') {
                // A precision that is missing or above 18 becomes 15, and 0 becomes 1.
                texto = textoCientifico(comoDouble, precisao < 0 || precisao > 18 ? 15 : std::max(precisao, 1));
            } else {
                texto = textoGeral(comoDouble, precisao < 0 || precisao > 18 ? 15 : std::max(precisao, 1));
            }
            break;
        }
        case u's': {
            if (!std::holds_alternative<QString>(valor))
                formatoInvalido(formato);
            texto = std::get<QString>(valor);
            // For strings, precision is a maximum length.
            if (precisao >= 0 && texto.size() > precisao)
                texto.truncate(precisao);
            break;
        }
        case u'p': {
            if (!std::holds_alternative<std::int64_t>(valor))
                formatoInvalido(formato);
            texto = QString::number(static_cast<qulonglong>(std::get<std::int64_t>(valor)), 16).toUpper().rightJustified(16, u'0');
            break;
        }
        default:
            formatoInvalido(formato);
        }
        if (texto.size() < largura)
            texto = esquerda ? texto.leftJustified(largura, u' ') : texto.rightJustified(largura, u' ');
        saida += texto;
    }
    return saida;
}

namespace {

// Splits a mask at ';' outside quotes; quote characters stay in the sections so that formatarSecao
// still sees them as literals.
QList<QString> secoes(const QString& mascara)
{
    QList<QString> lista;
    QString atual;
    QChar aspas;
    for (QChar c : mascara) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            atual += c;
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
            atual += c;
        } else if (c == u';') {
            lista.append(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    lista.append(atual);
    return lista;
}

QString formatarSecao(const QString& secao, const Decimal& valor, bool comSinal)
{
    // First pass: placeholders, decimal point, thousands flag, exponent.
    int marcadoresInteiros = 0;
    // This is the minimum number of integer digits: counting starts at the first '0' and goes on
    // over any '#' after it, so "#0.00" gives 1 and "00#" gives 3.
    int zerosInteiros = -1; // placeholders counted from the first '0' of the integer part
    int marcadoresFracao = 0;
    // Fraction digits up to this position always show, and trailing zeros after it are dropped:
    // "0.0#" shows 1,50 as "1,5" and "0.##" shows 1,00 as "1" with no decimal comma.
    int ultimoZeroFracao = 0;
    bool milhar = false;
    bool achouPonto = false;
    bool temMarcador = false;
    {
        QChar aspas;
        for (qsizetype i = 0; i < secao.size(); ++i) {
            const QChar c = secao[i];
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                aspas = c;
            } else if (c == u'0' || c == u'#') {
                temMarcador = true;
                if (achouPonto) {
                    ++marcadoresFracao;
                    if (c == u'0')
                        ultimoZeroFracao = marcadoresFracao;
                } else {
                    ++marcadoresInteiros;
                    if (c == u'0' && zerosInteiros < 0)
                        zerosInteiros = 0;
                    if (zerosInteiros >= 0)
                        ++zerosInteiros;
                }
            } else if (c == u'.' && !achouPonto) {
                achouPonto = true;
            } else if (c == u',' && !achouPonto) {
                milhar = true;
            }
        }
    }
    if (!temMarcador) {
        // A section without placeholders is shown as it stands (literals only).
        QString r;
        QChar aspas;
        for (QChar c : secao) {
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
                else
                    r += c;
            } else if (c == u'"' || c == u'\'') {
                aspas = c;
            } else {
                r += c;
            }
        }
        return r;
    }
    if (zerosInteiros < 0)
        zerosInteiros = 0;

    // Rounding to the number of fraction placeholders makes the fraction exactly that long, and
    // the trimming below cuts it back.
    const Decimal d = arredondar(valor, marcadoresFracao);
    QString inteiro = d.inteiro;
    if (inteiro.size() < zerosInteiros)
        inteiro = inteiro.rightJustified(zerosInteiros, u'0');
    QString fracao = d.fracao;
    while (fracao.size() > ultimoZeroFracao && fracao.endsWith(u'0'))
        fracao.chop(1);
    const bool negativo = comSinal && d.negativo && !d.ehZero();

    QString r;
    const qsizetype L = inteiro.size();
    int indiceMarcador = 0;
    int indiceFracao = 0;
    bool sinalEscrito = false;
    bool depoisDoPonto = false;
    QChar aspas;
    auto escreverDigito = [&](qsizetype idx) {
        r += inteiro[idx];
        const qsizetype aDireita = L - 1 - idx;
        if (milhar && aDireita > 0 && aDireita % 3 == 0)
            r += SeparadorMilhar;
    };
    for (qsizetype i = 0; i < secao.size(); ++i) {
        const QChar c = secao[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            else
                r += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            aspas = c;
            continue;
        }
        if ((c == u'0' || c == u'#') && !depoisDoPonto) {
            if (negativo && !sinalEscrito) {
                r += u'-';
                sinalEscrito = true;
            }
            // Integer digits are aligned to the right of the placeholders. The first placeholder
            // also writes every digit beyond the placeholder count, and a negative position writes
            // nothing. Example: "#,##0" with 1234567 has L 7 and four placeholders, so the first
            // writes "1.234.5" and the rest "67". Zero gives inteiro "" padded to "0", shown only
            // by the last placeholder.
            const qsizetype posicao = L - marcadoresInteiros + indiceMarcador;
            if (indiceMarcador == 0) {
                for (qsizetype k = 0; k < posicao; ++k)
                    escreverDigito(k);
            }
            if (posicao >= 0)
                escreverDigito(posicao);
            ++indiceMarcador;
        } else if ((c == u'0' || c == u'#') && depoisDoPonto) {
            if (indiceFracao < fracao.size())
                r += fracao[indiceFracao];
            ++indiceFracao;
        } else if (c == u'.' && !depoisDoPonto) {
            depoisDoPonto = true;
            // The sign goes before the first integer placeholder or before the decimal point,
            // whichever comes first, and only once.
            if (negativo && !sinalEscrito) {
                r += u'-';
                sinalEscrito = true;
            }
            if (marcadoresInteiros == 0) {
                // No integer placeholder: the integer digits still show.
                for (qsizetype k = 0; k < L; ++k)
                    escreverDigito(k);
            }
            if (!fracao.isEmpty())
                r += SeparadorDecimal;
        } else if (c == u',' && !depoisDoPonto) {
            // Thousands flag only.
        } else {
            r += c;
        }
    }
    return r;
}

// Sections work as in spreadsheet masks: the third is used for zero and the second for negatives,
// with the sign left to the section's own literals; otherwise the first section is used and the
// sign is written by formatarSecao. An empty section falls back to the first one.
QString formatFloatDecimal(const QString& mascara, const Decimal& valor, double comoDouble)
{
    if (mascara.isEmpty())
        return textoGeral(comoDouble, 15);
    const QList<QString> lista = secoes(mascara);
    if (valor.ehZero() && lista.size() >= 3 && !lista[2].isEmpty())
        return formatarSecao(lista[2], valor, false);
    if (valor.negativo && lista.size() >= 2 && !lista[1].isEmpty())
        return formatarSecao(lista[1], valor, false);
    return formatarSecao(lista[0], valor, true);
}

} // namespace

// The double goes through its shortest fixed text, so the mask rounds what the double prints as,
// not its binary expansion.
QString FormatFloat(QStringView mascara, double valor)
{
    return formatFloatDecimal(mascara.toString(), decimalDe(valor), valor);
}

QString FormatFloat(QStringView mascara, Currency valor)
{
    return formatFloatDecimal(mascara.toString(), decimalDe(valor), valor.toDouble());
}

namespace {

// Day tables start at Sunday, index 0, because Qt's dayOfWeek 7 (Sunday) modulo 7 is 0.
const char16_t* const MesesCurtos[] = {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                       u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
const char16_t* const MesesLongos[] = {u"janeiro", u"fevereiro", u"março",    u"abril",   u"maio",     u"junho",
                                       u"julho",   u"agosto",    u"setembro", u"outubro", u"novembro", u"dezembro"};
const char16_t* const DiasCurtos[] = {u"dom", u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb"};
const char16_t* const DiasLongos[] = {u"domingo",      u"segunda-feira", u"terça-feira", u"quarta-feira",
                                      u"quinta-feira", u"sexta-feira",   u"sábado"};

QString doisDigitos(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

void formatarData(QString& r, const QString& mascara, const QDate& data, const QTime& hora, int nivel);

void formatarData(QString& r, const QString& mascara, const QDate& data, const QTime& hora, int nivel)
{
    // Built-in shortcuts (ddddd, dddddd, t, tt, c) call back with a fixed mask one level deeper;
    // this caps the depth.
    if (nivel > 2)
        return;
    const QString baixa = mascara.toLower();
    // When the mask has any AM/PM marker, hours are shown on the 12-hour clock (0 becomes 12).
    const bool ampm = baixa.contains(u"am/pm") || baixa.contains(u"a/p") || baixa.contains(u"ampm");
    QChar ultimo;
    qsizetype i = 0;
    const qsizetype n = mascara.size();
    // An invalid date is shown as 1899-12-30, with weekday index 6.
    const int ano = data.isValid() ? data.year() : 1899;
    const int mes = data.isValid() ? data.month() : 12;
    const int dia = data.isValid() ? data.day() : 30;
    const int diaSemana = data.isValid() ? data.dayOfWeek() % 7 : 6;
    auto contar = [&](QChar letra) {
        qsizetype k = i;
        while (k < n && mascara[k].toLower() == letra)
            ++k;
        const int c = static_cast<int>(k - i);
        i = k;
        return c;
    };
    while (i < n) {
        const QChar c = mascara[i];
        const QChar l = c.toLower();
        // Text between matching quotes is copied without the quotes; an unclosed quote copies the
        // rest of the mask.
        if (c == u'"' || c == u'\'') {
            const qsizetype fim = mascara.indexOf(c, i + 1);
            r += mascara.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
            i = fim < 0 ? n : fim + 1;
            continue;
        }
        if (l == u'a' && baixa.mid(i, 5) == u"am/pm") {
            // The marker keeps the mask's own case: "AM/PM" gives "AM" or "PM", and "am/pm" gives
            // "am" or "pm".
            r += hora.hour() < 12 ? mascara.mid(i, 2) : mascara.mid(i + 3, 2);
            i += 5;
            continue;
        }
        if (l == u'a' && baixa.mid(i, 3) == u"a/p") {
            r += hora.hour() < 12 ? mascara.mid(i, 1) : mascara.mid(i + 2, 1);
            i += 3;
            continue;
        }
        if (l == u'a' && baixa.mid(i, 4) == u"ampm") {
            r += hora.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        if (l.isLetter() && l.unicode() < 128) {
            QChar token = l;
            // An 'm' right after an hour token means minutes. Non-letters do not change ultimo, so
            // in "hh:mm" the ':' between them still lets "mm" read as minutes.
            if (token == u'm' && ultimo == u'h')
                token = u'n';
            switch (token.unicode()) {
            case u'y': {
                const int k = contar(u'y');
                // One or two 'y' give a two-digit year and three or more give four digits.
                r += k <= 2 ? doisDigitos(ano % 100) : QString::number(ano).rightJustified(4, u'0');
                break;
            }
            case u'm': {
                const int k = contar(u'm');
                if (k == 1)
                    r += QString::number(mes);
                else if (k == 2)
                    r += doisDigitos(mes);
                else if (k == 3)
                    r += QString::fromUtf16(MesesCurtos[mes - 1]);
                else
                    r += QString::fromUtf16(MesesLongos[mes - 1]);
                break;
            }
            case u'd': {
                const int k = contar(u'd');
                if (k == 1)
                    r += QString::number(dia);
                else if (k == 2)
                    r += doisDigitos(dia);
                else if (k == 3)
                    r += QString::fromUtf16(DiasCurtos[diaSemana]);
                else if (k == 4)
                    r += QString::fromUtf16(DiasLongos[diaSemana]);
                else if (k == 5)
                    formatarData(r, QStringLiteral("dd/mm/yyyy"), data, hora, nivel + 1);
                else
                    formatarData(r, QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"), data, hora, nivel + 1);
                break;
            }
            case u'h': {
                const int k = contar(u'h');
                int h = hora.hour();
                if (ampm) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                r += k == 1 ? QString::number(h) : doisDigitos(h);
                break;
            }
            case u'n': {
                // A real 'n' counts 'n' letters; an 'm' turned into minutes counts 'm' letters.
                const int k = token == c.toLower() ? contar(u'n') : contar(u'm');
                r += k == 1 ? QString::number(hora.minute()) : doisDigitos(hora.minute());
                token = u'n';
                break;
            }
            case u's': {
                const int k = contar(u's');
                r += k == 1 ? QString::number(hora.second()) : doisDigitos(hora.second());
                break;
            }
            case u'z': {
                const int k = contar(u'z');
                r += k == 1 ? QString::number(hora.msec()) : QString::number(hora.msec()).rightJustified(3, u'0');
                break;
            }
            case u't': {
                const int k = contar(u't');
                formatarData(r, k == 1 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"), data, hora, nivel + 1);
                break;
            }
            case u'c': {
                contar(u'c');
                formatarData(r, QStringLiteral("dd/mm/yyyy"), data, hora, nivel + 1);
                // 'c' adds the time only when it is not exactly midnight.
                if (hora.msecsSinceStartOfDay() != 0) {
                    r += u' ';
                    formatarData(r, QStringLiteral("hh:mm:ss"), data, hora, nivel + 1);
                }
                break;
            }
            default:
                // Any other ASCII letter is copied one character at a time.
                r += c;
                ++i;
                break;
            }
            ultimo = token;
            continue;
        }
        r += c;
        ++i;
    }
}

} // namespace

QString FormatDateTime(QStringView mascara, TDateTime valor)
{
    QString r;
    // A null value is shown with the 1899-12-30 date, the same fallback formatarData uses for an
    // invalid date.
    formatarData(r, mascara.toString(), valor.isNull() ? QDate(1899, 12, 30) : valor.date(), valor.time(), 0);
    return r;
}

QString FormatDateTime(QStringView mascara, const QDateTime& valor)
{
    return FormatDateTime(mascara, TDateTime::fromDateTime(valor));
}

QString FloatToStr(double valor)
{
    // 15 significant digits with the general form's switch to scientific notation, comma decimal
    // and no grouping.
    return textoGeral(valor, 15);
}

std::optional<double> StrToFloat(const QString& texto)
{
    QString t = texto.trimmed();
    // Only a comma is accepted as the decimal mark; any '.' rejects the text, so thousands points
    // are not allowed here.
    if (t.isEmpty() || t.contains(u'.'))
        return std::nullopt;
    t.replace(SeparadorDecimal, u'.');
    // from_chars does not accept a leading '+', so one is removed; the whole remaining text must
    // be consumed.
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    const QByteArray bytes = t.toLatin1();
    double v = 0.0;
    const auto r = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    if (r.ec != std::errc() || r.ptr != bytes.constData() + bytes.size())
        return std::nullopt;
    return v;
}

QString DateToStr(TDateTime valor)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), valor);
}

QString TimeToStr(TDateTime valor)
{
    return FormatDateTime(QStringLiteral("hh:nn:ss"), valor);
}

QString DateTimeToStr(TDateTime valor)
{
    return FormatDateTime(QStringLiteral("c"), valor);
}

std::optional<TDateTime> StrToDateTime(const QString& texto)
{
    const QString t = texto.trimmed();
    // Accepts "d/m/y" optionally followed by "h:m" or "h:m:s", separated by blanks.
    const QStringList partes = t.split(u' ', Qt::SkipEmptyParts);
    if (partes.isEmpty() || partes.size() > 2)
        return std::nullopt;
    const QStringList d = partes[0].split(u'/');
    if (d.size() != 3)
        return std::nullopt;
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    const int dia = d[0].toInt(&ok1);
    const int mes = d[1].toInt(&ok2);
    int ano = d[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    if (d[2].size() <= 2) {
        // A two-digit year falls in the window of 50 years before and after the current year.
        const int atual = QDate::currentDate().year();
        // The year is first placed in the current century and then moved a century back when it is
        // more than 50 years ahead, or forward when it is 50 or more years behind. A one-digit
        // year goes through the same window.
        const int seculo = atual - atual % 100;
        ano += seculo;
        if (ano > atual + 50)
            ano -= 100;
        else if (ano <= atual - 50)
            ano += 100;
    }
    const QDate data(ano, mes, dia);
    if (!data.isValid())
        return std::nullopt;
    // With no time part the result is at midnight.
    QTime hora(0, 0);
    if (partes.size() == 2) {
        const QStringList h = partes[1].split(u':');
        if (h.size() < 2 || h.size() > 3)
            return std::nullopt;
        bool okh = false;
        bool okm = false;
        bool oks = true;
        const int hh = h[0].toInt(&okh);
        const int mm = h[1].toInt(&okm);
        const int ss = h.size() == 3 ? h[2].toInt(&oks) : 0;
        // QTime::isValid rejects hours, minutes or seconds out of range, such as 24:00.
        if (!okh || !okm || !oks || !QTime::isValid(hh, mm, ss))
            return std::nullopt;
        hora = QTime(hh, mm, ss);
    }
    return TDateTime::fromDateTime(data, hora);
}
