#pragma once

// One column value of a query's current row, read with the NULL rules callers expect: a NULL text
// reads as '', a NULL number as 0, a NULL date or time as the "no date" value; isNull() tells
// them apart. NUMERIC/DECIMAL columns hold an exact Currency.

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

enum class FieldType {
    Unknown,
    Integer,     // SMALLINT, INTEGER
    Int64,       // BIGINT
    Numeric,     // NUMERIC/DECIMAL of any scale: Currency
    Float,       // FLOAT, DOUBLE PRECISION: double
    Boolean,
    Text,        // CHAR (trailing blanks removed), VARCHAR
    Bytes,       // CHAR/VARCHAR with character set OCTETS
    Date,
    Time,
    DateTime,    // TIMESTAMP, local wall time
    TextBlob,    // BLOB SUB_TYPE TEXT: QString
    BinaryBlob,  // other blobs: QByteArray
};

class Field
{
public:
    Field() = default;
    // `valor` holds: int / qint64 / Currency / double / bool / QString / QByteArray / TDateTime,
    // or an invalid QVariant for NULL.
    Field(QString nome, FieldType tipo, QVariant valor);

    [[nodiscard]] const QString& name() const { return FNome; }
    [[nodiscard]] FieldType type() const { return FTipo; }
    [[nodiscard]] bool isNull() const { return !FValor.isValid(); }
    // The typed value (see the constructor); invalid for NULL.
    [[nodiscard]] const QVariant& value() const { return FValor; }

    // Numbers with a decimal comma, no thousands mark and no trailing zeros, dates "dd/mm/yyyy",
    // times "hh:mm:ss", booleans "True"/"False".
    [[nodiscard]] QString asString() const;
    // Numeric values are truncated toward zero, floats rounded to the nearest (ties to even).
    // Raises ConversionError for text that is no integer or a value out of range.
    [[nodiscard]] int asInteger() const;
    [[nodiscard]] std::int64_t asInt64() const;
    // Exact for NUMERIC; DOUBLE PRECISION rounds to four decimals; text in pt-BR form.
    [[nodiscard]] Currency asCurrency() const;
    [[nodiscard]] double asFloat() const;
    [[nodiscard]] TDateTime asDateTime() const;
    [[nodiscard]] bool asBoolean() const;
    [[nodiscard]] QByteArray asBytes() const;

private:
    QString FNome;
    FieldType FTipo = FieldType::Unknown;
    QVariant FValor;
};
