/*
 * Converts one column value, stored in a QVariant whose kind follows FieldType, into the type a
 * caller asks for. Each accessor first returns an empty or zero result for NULL, then takes the
 * stored value directly when the types match. Otherwise it falls back to another accessor:
 * asInteger goes through asInt64, asDateTime through asFloat, and asBoolean through asInt64. The
 * text form from asString is the common fallback, used by asInt64, asCurrency, asFloat and
 * asBytes. Every failed conversion throws a ConversionError that names the field.
 */
#include "platform/db/Field.h"

#include <cmath>
#include <limits>

#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

ConversionError erroConversao(const QString& nome, const QString& destino)
{
    return ConversionError(QStringLiteral("O campo \"%1\" não pode ser lido como %2.").arg(nome, destino));
}

// A fixed-point value as text: decimal comma, no thousands mark, no trailing zeros ("12,5", "3").
QString textoDecimal(Currency c)
{
    // The comma stops the zero-chopping, so integer zeros survive. 12,5000 becomes 12,5; 10,0000
    // becomes "10," and then 10; 0,0000 becomes 0.
    QString t = c.toText(4, false);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return t;
}

} // namespace

Field::Field(QString nome, FieldType tipo, QVariant valor)
    : FNome(std::move(nome)), FTipo(tipo), FValor(std::move(valor))
{
}

QString Field::asString() const
{
    if (isNull())
        return {};
    switch (FTipo) {
    case FieldType::Integer:
    case FieldType::Int64:
        return QString::number(FValor.toLongLong());
    case FieldType::Numeric:
        return textoDecimal(FValor.value<Currency>());
    case FieldType::Float:
        return FloatToStr(FValor.toDouble());
    case FieldType::Boolean:
        return FValor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return DateToStr(FValor.value<TDateTime>());
    case FieldType::Time:
        return TimeToStr(FValor.value<TDateTime>());
    case FieldType::DateTime:
        return DateTimeToStr(FValor.value<TDateTime>());
    case FieldType::Bytes:
    case FieldType::BinaryBlob:
        // Binary values are taken as UTF-8, so bytes that are not valid UTF-8 do not come back
        // unchanged.
        return QString::fromUtf8(FValor.toByteArray());
    default:
        return FValor.toString();
    }
}

std::int64_t Field::asInt64() const
{
    if (isNull())
        return 0;
    switch (FTipo) {
    case FieldType::Integer:
    case FieldType::Int64:
        return FValor.toLongLong();
    case FieldType::Numeric:
        return FValor.value<Currency>().inteiro();
    case FieldType::Float: {
        // 9.2e18 lies just inside the int64 range, so the cast below cannot overflow. NaN fails
        // both comparisons and is caught by the negated test.
        const double d = std::nearbyint(FValor.toDouble());
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw erroConversao(FNome, QStringLiteral("inteiro"));
        return static_cast<std::int64_t>(d);
    }
    case FieldType::Boolean:
        return FValor.toBool() ? 1 : 0;
    default: {
        bool ok = false;
        // Text, dates and other kinds are parsed from their text form. " 42 " gives 42, while
        // "4,5" or a date string throws.
        const qlonglong v = asString().trimmed().toLongLong(&ok);
        if (!ok)
            throw erroConversao(FNome, QStringLiteral("inteiro"));
        return v;
    }
    }
}

int Field::asInteger() const
{
    const std::int64_t v = asInt64();
    // A value such as 3000000000 fits int64 but not int, so it throws instead of wrapping.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw erroConversao(FNome, QStringLiteral("inteiro"));
    return static_cast<int>(v);
}

Currency Field::asCurrency() const
{
    if (isNull())
        return Currency();
    switch (FTipo) {
    case FieldType::Numeric:
        return FValor.value<Currency>();
    case FieldType::Integer:
    case FieldType::Int64:
        return Currency::fromInt64(FValor.toLongLong());
    case FieldType::Float:
        return Currency::fromDouble(FValor.toDouble());
    case FieldType::Boolean:
        return Currency(FValor.toBool() ? 1 : 0);
    default: {
        const auto c = Currency::tryFromText(asString().trimmed());
        if (!c)
            throw erroConversao(FNome, QStringLiteral("valor"));
        return *c;
    }
    }
}

double Field::asFloat() const
{
    if (isNull())
        return 0.0;
    switch (FTipo) {
    case FieldType::Numeric:
        return FValor.value<Currency>().toDouble();
    case FieldType::Integer:
    case FieldType::Int64:
    case FieldType::Float:
        return FValor.toDouble();
    case FieldType::Boolean:
        return FValor.toBool() ? 1.0 : 0.0;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // Date and time kinds return their serial number, the same value asDateTime rebuilds from
        // a number.
        return FValor.value<TDateTime>().value();
    default: {
        const auto d = StrToFloat(asString());
        if (!d)
            throw erroConversao(FNome, QStringLiteral("número"));
        return *d;
    }
    }
}

TDateTime Field::asDateTime() const
{
    if (isNull())
        return TDateTime();
    switch (FTipo) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return FValor.value<TDateTime>();
    case FieldType::Text:
    case FieldType::TextBlob: {
        // Only text kinds are parsed as dates. Numeric kinds become a serial date through asFloat,
        // so an Integer 45000 gives TDateTime(45000.0).
        const auto d = StrToDateTime(FValor.toString());
        if (!d)
            throw erroConversao(FNome, QStringLiteral("data"));
        return *d;
    }
    default:
        return TDateTime(asFloat());
    }
}

bool Field::asBoolean() const
{
    if (isNull())
        return false;
    switch (FTipo) {
    case FieldType::Boolean:
        return FValor.toBool();
    case FieldType::Text:
    case FieldType::TextBlob: {
        const QString t = FValor.toString().trimmed();
        // "true" and "FALSE" match in any case. Other text such as "1" goes to asInt64, which
        // parses it, so "sim" throws ConversionError.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return asInt64() != 0;
    }
    default:
        return asInt64() != 0;
    }
}

QByteArray Field::asBytes() const
{
    if (isNull())
        return {};
    switch (FTipo) {
    case FieldType::Bytes:
    case FieldType::BinaryBlob:
        return FValor.toByteArray();
    default:
        // Every non-binary kind gives the UTF-8 bytes of its asString form.
        return asString().toUtf8();
    }
}
