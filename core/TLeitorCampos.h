#pragma once

// Copies one column of a query's current row into a record field of the matching type, with
// the NULL rules of the data layer (NULL text reads '', NULL numbers 0). A column the table
// does not have (yet: a schema upgrade adds it) leaves the field at its reset value. The
// settings records generate their row copy from their column lists with these.

#include <QByteArray>
#include <QString>

#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace LeitorCampos {

inline void Ler(const Query& q, const QString& coluna, QString& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asString();
}

inline void Ler(const Query& q, const QString& coluna, int& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asInteger();
}

inline void Ler(const Query& q, const QString& coluna, double& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asFloat();
}

inline void Ler(const Query& q, const QString& coluna, Currency& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asCurrency();
}

inline void Ler(const Query& q, const QString& coluna, TDateTime& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asDateTime();
}

inline void Ler(const Query& q, const QString& coluna, QByteArray& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asBytes();
}

// A 'SIM'/'NAO' column held as a Boolean: True only for 'SIM'.
inline void Ler(const Query& q, const QString& coluna, bool& destino)
{
    if (q.hasField(coluna))
        destino = q.field(coluna).asString() == QLatin1String("SIM");
}

} // namespace LeitorCampos
