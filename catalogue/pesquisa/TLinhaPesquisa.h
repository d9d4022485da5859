#pragma once

// One row found by a look-up or chosen in a search dialog, its columns read by name with the
// NULL rules of Field. Empty when nothing was found.

#include <QList>
#include <QString>

#include "platform/db/Field.h"

class Query;
class QueryModel;

class TLinhaPesquisa
{
public:
    TLinhaPesquisa() = default;
    // The current row of an open query, or of a model.
    [[nodiscard]] static TLinhaPesquisa DaConsulta(const Query& AConsulta);
    [[nodiscard]] static TLinhaPesquisa DoModelo(const QueryModel& AModelo, int ALinha);

    [[nodiscard]] bool Vazia() const { return FCampos.isEmpty(); }
    [[nodiscard]] bool TemCampo(const QString& ANome) const;
    // The column of that name (any case); a NULL field for a column the row lacks.
    [[nodiscard]] Field Campo(const QString& ANome) const;

private:
    QList<Field> FCampos;
};
