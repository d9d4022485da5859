#pragma once

// The small conversions the title windows share between their fields and the database: a date
// column read as a date (NULL: none), a date or a code typed as text bound as a parameter
// (empty, not a number or not above 0: NULL), and a title's amount as typed.

#include <optional>

#include <QDate>
#include <QString>

#include "platform/money/Currency.h"

class Field;
class Query;

[[nodiscard]] QDate DataDoCampo(const Field& AField);
void LigarData(Query& AConsulta, const QString& ANome, const QDate& AData);
void LigarCodigo(Query& AConsulta, const QString& ANome, const QString& ATexto);
// A title's amount as typed: read by the one reader of typed money (its message when refused)
// and above zero, or the plain box "É Obrigatorio inserir o valor!" (an open title of 0 could
// never be settled); nothing when refused.
[[nodiscard]] std::optional<Currency> ValorDoTitulo(const QString& ATexto);
