#pragma once

// The value bound to one named parameter of a Query. A parameter stays unbound until one of
// the setters runs; executing with an unbound parameter is refused before the server sees it.

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class Parameter
{
public:
    enum class Kind { Unbound, Null, Integer, Int64, Currency, Text, Date, Time, DateTime, Bytes };

    explicit Parameter(QString nome = {}) : FNome(std::move(nome)) {}

    void setInteger(int v) { definir(Kind::Integer, v); }
    void setInt64(std::int64_t v) { definir(Kind::Int64, QVariant::fromValue<qint64>(v)); }
    void setCurrency(Currency v) { definir(Kind::Currency, QVariant::fromValue(v)); }
    void setString(const QString& v) { definir(Kind::Text, v); }
    // The date part only; "no date" (0) binds NULL.
    void setDate(TDateTime v);
    // The time of day only.
    void setTime(TDateTime v) { definir(Kind::Time, QVariant::fromValue(v.timePart())); }
    // Local wall time; "no date" (0) binds NULL.
    void setDateTime(TDateTime v);
    void setBytes(const QByteArray& v) { definir(Kind::Bytes, v); }
    void setNull() { definir(Kind::Null, QVariant()); }
    void clear() { definir(Kind::Unbound, QVariant()); }

    [[nodiscard]] const QString& name() const { return FNome; }
    [[nodiscard]] Kind kind() const { return FTipo; }
    [[nodiscard]] bool isBound() const { return FTipo != Kind::Unbound; }
    [[nodiscard]] const QVariant& value() const { return FValor; }

private:
    void definir(Kind tipo, QVariant valor)
    {
        FTipo = tipo;
        FValor = std::move(valor);
    }

    QString FNome;
    Kind FTipo = Kind::Unbound;
    QVariant FValor;
};
