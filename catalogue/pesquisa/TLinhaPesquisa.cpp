/*
 * Builds a TLinhaPesquisa by copying every field of a query's current row or of one model row, and
 * reads fields back by name without regard to case, the first match winning.
 */
#include "catalogue/pesquisa/TLinhaPesquisa.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

TLinhaPesquisa TLinhaPesquisa::DaConsulta(const Query& AConsulta)
{
    TLinhaPesquisa linha;
    for (int i = 0; i < AConsulta.fieldCount(); ++i)
        linha.FCampos.append(AConsulta.field(i));
    return linha;
}

TLinhaPesquisa TLinhaPesquisa::DoModelo(const QueryModel& AModelo, int ALinha)
{
    TLinhaPesquisa linha;
    // A row outside the model, for example -1 for no current row, gives the empty row that Vazia
    // reports.
    if (ALinha < 0 || ALinha >= AModelo.rowCount())
        return linha;
    // Fields are copied in column order, each looked up by its column name.
    for (int i = 0; i < AModelo.columnCount(); ++i)
        linha.FCampos.append(AModelo.field(ALinha, AModelo.columnName(i)));
    return linha;
}

bool TLinhaPesquisa::TemCampo(const QString& ANome) const
{
    for (const Field& f : FCampos)
        if (f.name().compare(ANome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Field TLinhaPesquisa::Campo(const QString& ANome) const
{
    for (const Field& f : FCampos)
        if (f.name().compare(ANome, Qt::CaseInsensitive) == 0)
            return f;
    // A missing column gives a field of that name with type Unknown and a null value, so callers
    // read it through Field's NULL rules rather than failing.
    return Field(ANome, FieldType::Unknown, QVariant());
}
