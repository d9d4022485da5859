/*
 * The date setters test TDateTime::isNull() first, binding NULL through setNull() or else a Date
 * or DateTime value.
 */
#include "platform/db/Parameter.h"

void Parameter::setDate(TDateTime v)
{
    if (v.isNull())
        setNull();
    else
        definir(Kind::Date, QVariant::fromValue(v.datePart()));
}

void Parameter::setDateTime(TDateTime v)
{
    if (v.isNull())
        setNull();
    else
        definir(Kind::DateTime, QVariant::fromValue(v));
}
