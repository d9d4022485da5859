/*
 * Converts the text of XML fields into typed values, chosen by TFisTipoCampo in ConverterConteudo:
 * integers, decimals kept as significant digits with an exponent, dates and times, booleans and
 * trimmed strings. The number conversions do not throw; bad or out-of-range text yields 0 or an
 * empty optional. The date and time parsers throw EFisConversaoException on an invalid part, while
 * an empty text or the year "0000" gives an empty TDateTime.
 */
#include "nfe/model/xml/ConteudoXml.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include <QDate>
#include <QTime>

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/RenderizacaoCampo.h"

namespace {

bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

[[noreturn]] void erroDataHora(const QString& texto)
{
    throw EFisConversaoException(QStringLiteral("'%1' is not a valid date and time").arg(texto));
}

[[noreturn]] void erroInteiro(QStringView texto)
{
    throw EFisConversaoException(QStringLiteral("'%1' is not a valid integer value").arg(texto));
}

// One part of a date or time: digits only, else the integer error with the part's text.
int parteNumerica(QStringView parte)
{
    // At most nine digits keeps toInt within int range; for example "24" reads 24 and "2a" throws
    // with that part's text.
    if (!DigitosDFe::SoDigitos(parte) || parte.size() > 9)
        erroInteiro(parte);
    return parte.toInt();
}

// The same, but nothing for a part that is not a number.
std::optional<int> parteOpcional(QStringView parte)
{
    // Same limits without the throw; used for the optional seconds.
    if (!DigitosDFe::SoDigitos(parte) || parte.size() > 9)
        return std::nullopt;
    return parte.toInt();
}

template <typename Inteiro>
Inteiro inteiroDoTexto(const QString& bruto)
{
    // Non-digit characters are skipped and the first "." or "," ends the number, so " 1 234,56"
    // reads 1234: the fraction is cut, not rounded.
    const QString texto = Aparar(bruto);
    const bool negativo = texto.startsWith(u'-');
    // Accumulated as a magnitude that may reach one past the type's maximum (its minimum).
    using Magnitude = std::make_unsigned_t<Inteiro>;
    // For qint32: 2147483647 when positive, 2147483648 when negative.
    const Magnitude limite = static_cast<Magnitude>(std::numeric_limits<Inteiro>::max()) + (negativo ? 1u : 0u);
    Magnitude valor = 0;
    bool algumDigito = false;
    for (qsizetype i = negativo ? 1 : 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'.' || c == u',')
            break;
        if (!ehDigito(c))
            continue;
        algumDigito = true;
        const auto digito = static_cast<Magnitude>(c.unicode() - u'0');
        // Tests valor * 10 + digito > limite without overflowing. Example qint32 positive: valor
        // 214748364 with digit 8 exceeds (2147483647 - 8) / 10 = 214748363, so the result is 0;
        // digit 7 still fits.
        if (valor > (limite - digito) / 10)
            return 0;
        valor = valor * 10 + digito;
    }
    // Text with no digit, such as "abc" or "-", reads 0.
    if (!algumDigito)
        return 0;
    if (!negativo)
        return static_cast<Inteiro>(valor);
    // -limite without overflow: the minimum is reached through its magnitude minus one.
    return valor == 0 ? Inteiro{0} : static_cast<Inteiro>(-static_cast<Inteiro>(valor - 1) - 1);
}

QDate dataValida(int ano, int mes, int dia, const QString& original)
{
    const QDate data(ano, mes, dia);
    // QDate alone would take years outside 1 to 9999; an impossible day such as 30 in month 2 also
    // throws, quoting the whole original text.
    if (ano < 1 || ano > 9999 || !data.isValid())
        erroDataHora(original);
    return data;
}

// The time part of a date-time text: it ends before its first "-", "+" or blank, the
// fraction of a second is dropped, and what remains is hh:mm or hh:mm:ss (empty: midnight).
QTime horaDaParte(QString parte, const QString& original)
{
    // Cuts off a zone offset, so "10:30:00-03:00" keeps "10:30:00".
    for (qsizetype i = 0; i < parte.size(); ++i) {
        const QChar c = parte[i];
        if (c == u'-' || c == u'+' || c == u' ') {
            parte.truncate(i);
            break;
        }
    }
    const qsizetype ponto = parte.indexOf(u'.');
    if (ponto >= 0)
        parte.truncate(ponto);
    if (parte.isEmpty())
        return QTime(0, 0);
    // "10" alone has one field and is an error; hh:mm and hh:mm:ss are the only shapes.
    const QStringList campos = parte.split(u':');
    if (campos.size() < 2 || campos.size() > 3)
        erroDataHora(original);
    const int hora = parteNumerica(campos[0]);
    const int minuto = parteNumerica(campos[1]);
    const int segundo = campos.size() == 3 ? parteNumerica(campos[2]) : 0;
    // Parts are digit-only, so no lower bound check is needed.
    if (hora > 23 || minuto > 59 || segundo > 59)
        erroDataHora(original);
    return QTime(hora, minuto, segundo);
}

enum class OrdemData { AnoMesDia, DiaMesAno, MesDiaAno };

// The date-time rule; the order names how the date part is written.
TDateTime dataHoraPelaRegra(const QString& bruto, OrdemData ordem)
{
    const QString original = Aparar(bruto);
    QString texto = original.toUpper();
    // The text is upper-cased first, so both "Z" and "z" UTC markers are removed.
    texto.remove(u'Z');
    texto = Aparar(texto);

    // A "T" separates date and time first; a blank is the fallback.
    qsizetype corte = texto.indexOf(u'T');
    if (corte < 0)
        corte = texto.indexOf(u' ');
    const bool temHora = corte >= 0;
    QString data = temHora ? texto.left(corte) : texto;
    const QString hora = temHora ? texto.mid(corte + 1) : QString();
    data = data.left(10);
    // ISO "-" dates and "/" dates then share one split.
    data.replace(u'-', u'/');

    QString ano;
    QString mes;
    QString dia = QStringLiteral("1");
    const QStringList partes = data.split(u'/');
    if (ordem == OrdemData::AnoMesDia) {
        // Four digits followed by "/" mark year first; a "YYYY-MM" text has two parts and keeps
        // day 1.
        const bool anoPrimeiro = data.size() >= 5 && DigitosDFe::SoDigitos(QStringView(data).left(4)) && data[4] == u'/';
        if (anoPrimeiro && (partes.size() == 2 || partes.size() == 3)) {
            ano = partes[0];
            mes = partes[1];
            if (partes.size() == 3)
                dia = partes[2];
        } else if (!temHora && data.size() == 8 && DigitosDFe::SoDigitos(data)) {
            ano = data.left(4);
            mes = data.mid(4, 2);
            dia = data.mid(6, 2);
        } else {
            erroDataHora(original);
        }
    } else {
        // The other orders require three parts with a four-digit year last.
        if (partes.size() != 3 || partes[2].size() != 4 || !DigitosDFe::SoDigitos(partes[2]))
            erroDataHora(original);
        ano = partes[2];
        mes = ordem == OrdemData::DiaMesAno ? partes[1] : partes[0];
        dia = ordem == OrdemData::DiaMesAno ? partes[0] : partes[1];
    }
    // Checked before month and day are parsed, so "0000-00-00" gives an empty value rather than an
    // error.
    if (ano == QLatin1StringView("0000"))
        return TDateTime();
    const int a = parteNumerica(ano);
    const int m = parteNumerica(mes);
    const int d = parteNumerica(dia);
    const QDate dataLida = dataValida(a, m, d, original);
    // The date is validated before the time, so a bad date is reported first.
    return TDateTime::fromDateTime(dataLida, horaDaParte(hora, original));
}

// hh:mm:ss (tcHor) or hhmmss (tcHorCFe) by character positions; a missing second reads 0.
TDateTime horaPorPosicao(const QString& bruto, bool compacta)
{
    const QString texto = Aparar(bruto);
    // The step of 3 skips the colons; compact text reads hours at 0, minutes at 2, seconds at 4,
    // so "103015" gives 10, 30 and 15.
    const int passo = compacta ? 2 : 3;
    const int hora = parteNumerica(QStringView(texto).mid(0, 2));
    const int minuto = parteNumerica(QStringView(texto).mid(passo, 2));
    const int segundo = parteOpcional(QStringView(texto).mid(2 * passo, 2)).value_or(0);
    // This message differs from the date-time rule's message.
    if (hora > 23 || minuto > 59 || segundo > 59)
        throw EFisConversaoException(QStringLiteral("Invalid argument to time encode"));
    return TDateTime::fromTime(QTime(hora, minuto, segundo));
}

// DDMMYYYY.
TDateTime dataBoleto(const QString& bruto)
{
    const QString texto = Aparar(bruto);
    // Positions are fixed: day at 0-1, month at 2-3, year at 4-7.
    const int dia = parteNumerica(QStringView(texto).mid(0, 2));
    const int mes = parteNumerica(QStringView(texto).mid(2, 2));
    const int ano = parteNumerica(QStringView(texto).mid(4, 4));
    const QDate data(ano, mes, dia);
    if (ano < 1 || ano > 9999 || !data.isValid())
        throw EFisConversaoException(QStringLiteral("Invalid argument to date encode"));
    return TDateTime::fromDate(data);
}

} // namespace

qint32 ConteudoInteiro(const QString& texto)
{
    return inteiroDoTexto<qint32>(texto);
}

qint64 ConteudoInteiro64(const QString& texto)
{
    return inteiroDoTexto<qint64>(texto);
}

std::optional<TFisDecimal> ConteudoDecimal(const QString& bruto)
{
    QString texto = Aparar(bruto);
    // Every "," becomes "." and all but the last separator are dropped: "1.234,56" becomes
    // "1234.56".
    texto.replace(u',', u'.');
    for (qsizetype separadores = texto.count(u'.'); separadores > 1; --separadores)
        texto.remove(texto.indexOf(u'.'), 1);

    TFisDecimal numero;
    qsizetype i = 0;
    // The sign is kept apart; the digits stay unsigned.
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        numero.negativo = texto[i] == u'-';
        ++i;
    }
    QByteArray digitos;
    qint64 casas = 0;
    bool algumDigito = false;
    bool depoisDoPonto = false;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'.' && !depoisDoPonto) {
            depoisDoPonto = true;
            continue;
        }
        // The first non-digit ends the mantissa; anything but an exponent after it fails below, so
        // "12abc" gives nothing.
        if (!ehDigito(c))
            break;
        algumDigito = true;
        // Leading zeros are dropped but decimal places are still counted: "0.050" gives digits
        // "50" with three places, so exponent -3.
        if (!digitos.isEmpty() || c != u'0')
            digitos.append(static_cast<char>(c.unicode()));
        if (depoisDoPonto)
            ++casas;
    }
    if (!algumDigito)
        return std::nullopt;
    // Exponents this large make any non-zero value overflow or vanish; saturating keeps the
    // arithmetic below in range.
    constexpr qint64 ExpoenteMaximo = 1'000'000'000;
    qint64 expoente = 0;
    if (i < texto.size() && (texto[i] == u'e' || texto[i] == u'E')) {
        ++i;
        bool expoenteNegativo = false;
        if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
            expoenteNegativo = texto[i] == u'-';
            ++i;
        }
        // "1e" and "1e+" have no exponent digits and fail.
        if (i >= texto.size())
            return std::nullopt;
        for (; i < texto.size() && ehDigito(texto[i]); ++i)
            expoente = std::min(expoente * 10 + (texto[i].unicode() - u'0'), ExpoenteMaximo);
        if (expoenteNegativo)
            expoente = -expoente;
    }
    if (i != texto.size())
        return std::nullopt;
    // An all-zero mantissa such as "0.000" is stored as "0" with exponent 0.
    if (digitos.isEmpty()) {
        numero.digitos = "0";
        numero.expoente = 0;
    } else {
        numero.digitos = digitos;
        numero.expoente = expoente - casas;
    }
    return numero;
}

std::optional<Currency> TFisDecimal::paraCurrency() const
{
    // n + expoente is the count of integer digits; "12345" with exponent -2 has 3, giving
    // "123.45".
    const auto n = static_cast<qint64>(digitos.size());
    if (digitos == "0")
        return Currency();
    // Beyond 19 integer digits no value fits; below the tenth decimal every value rounds to 0.
    if (n + expoente > 19)
        return std::nullopt;
    if (n + expoente < -10)
        return Currency();
    QByteArray texto = negativo ? QByteArray("-") : QByteArray();
    if (expoente >= 0) {
        texto += digitos + QByteArray(expoente, '0');
    } else if (-expoente >= n) {
        // Example "5" with exponent -3: two zeros are padded, giving "0.005".
        texto += "0." + QByteArray(-expoente - n, '0') + digitos;
    } else {
        texto += digitos.left(n + expoente) + '.' + digitos.mid(n + expoente);
    }
    // The built decimal text is left to Currency::fromXml.
    return Currency::fromXml(QString::fromLatin1(texto));
}

std::optional<double> TFisDecimal::paraDouble() const
{
    // from_chars parses the "digits e exponent" form in one pass, for example "-125e-2".
    std::string texto = (negativo ? "-" : "") + digitos.toStdString() + 'e' + std::to_string(expoente);
    double valor = 0.0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large does not convert.
        if (static_cast<qint64>(digitos.size()) + expoente < 0)
            return negativo ? -0.0 : 0.0;
        return std::nullopt;
    }
    // Trailing unparsed characters or a non-finite value also give nothing.
    if (erro != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

Currency ConteudoCurrency(const QString& texto)
{
    const auto numero = ConteudoDecimal(texto);
    // Any parse or range failure gives a zero Currency.
    return numero ? numero->paraCurrency().value_or(Currency()) : Currency();
}

double ConteudoDouble(const QString& texto)
{
    const auto numero = ConteudoDecimal(texto);
    return numero ? numero->paraDouble().value_or(0.0) : 0.0;
}

TDateTime ConteudoDataHora(const QString& texto, TFisTipoCampo tipo)
{
    // A blank text is empty for every date and time type, before any parser can throw.
    if (Aparar(texto).isEmpty())
        return TDateTime();
    switch (tipo) {
    case TFisTipoCampo::tcHor:
        return horaPorPosicao(texto, false);
    case TFisTipoCampo::tcHorCFe:
        return horaPorPosicao(texto, true);
    case TFisTipoCampo::tcDatVcto:
        return dataHoraPelaRegra(texto, OrdemData::DiaMesAno);
    case TFisTipoCampo::tcDatUSA:
        return dataHoraPelaRegra(texto, OrdemData::MesDiaAno);
    case TFisTipoCampo::tcDatBol:
        return dataBoleto(texto);
    // The other date and time types use the year-month-day rule.
    default:
        return dataHoraPelaRegra(texto, OrdemData::AnoMesDia);
    }
}

bool ConteudoBooleano(const QString& texto)
{
    // Only "true" in any case is true; "1" reads false.
    return Aparar(texto).compare(u"true", Qt::CaseInsensitive) == 0;
}

TFisConteudo ConverterConteudo(const QString& texto, TFisTipoCampo tipo)
{
    switch (tipo) {
    case TFisTipoCampo::tcInt:
        return ConteudoInteiro(texto);
    case TFisTipoCampo::tcInt64:
        return ConteudoInteiro64(texto);
    case TFisTipoCampo::tcDe1:
    case TFisTipoCampo::tcDe2:
    case TFisTipoCampo::tcDe3:
    case TFisTipoCampo::tcDe4:
    case TFisTipoCampo::tcDe5:
    case TFisTipoCampo::tcDe6:
    case TFisTipoCampo::tcDe7:
    case TFisTipoCampo::tcDe8:
    case TFisTipoCampo::tcDe10:
        // Unparsable text gives a default TFisDecimal.
        return ConteudoDecimal(texto).value_or(TFisDecimal());
    case TFisTipoCampo::tcDat:
    case TFisTipoCampo::tcDatHor:
    case TFisTipoCampo::tcDatCFe:
    case TFisTipoCampo::tcDatHorCFe:
    case TFisTipoCampo::tcHor:
    case TFisTipoCampo::tcHorCFe:
    case TFisTipoCampo::tcDatVcto:
    case TFisTipoCampo::tcDatUSA:
    case TFisTipoCampo::tcDatBol:
        return ConteudoDataHora(texto, tipo);
    case TFisTipoCampo::tcBool:
    case TFisTipoCampo::tcBoolStr:
        return ConteudoBooleano(texto);
    case TFisTipoCampo::tcStr:
    case TFisTipoCampo::tcEsp:
    case TFisTipoCampo::tcStrOrig:
    case TFisTipoCampo::tcNumStr:
        break;
    }
    // String types, and any type not listed above, give the trimmed text.
    return Aparar(texto);
}
