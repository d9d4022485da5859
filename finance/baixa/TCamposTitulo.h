#pragma once

// The small conversions the title windows share between their fields and the database: a date
// column read as a date (NULL: none), and a date or a code typed as text bound as a parameter
// (empty, not a number or not above 0: NULL).

#include <QDate>
#include <QString>

class Field;
class Query;

[[nodiscard]] QDate DataDoCampo(const Field& AField);
void LigarData(Query& AConsulta, const QString& ANome, const QDate& AData);
void LigarCodigo(Query& AConsulta, const QString& ANome, const QString& ATexto);
