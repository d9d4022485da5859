/*
 * Builds the column index that all rows share, with names compared without regard to case, and
 * answers each row lookup by mapping a name to a position in that row's values.
 */
#include "platform/print/ReportRow.h"

#include "platform/print/ReportFormat.h"

ReportColumns::ReportColumns(const QStringList& nomes)
    : FNomes(nomes)
{
    // When a name repeats, the later position wins, because insert replaces the earlier entry.
    for (int i = 0; i < nomes.size(); ++i)
        FIndices.insert(nomes.at(i).toUpper(), i);
}

ReportRow::ReportRow(std::shared_ptr<const ReportColumns> colunas, QVariantList valores, int numero)
    : FColunas(std::move(colunas)), FValores(std::move(valores)), FNumero(numero)
{
}

QVariant ReportRow::value(const QString& coluna) const
{
    const int i = FColunas ? FColunas->indexOf(coluna) : -1;
    // A row with no columns, or one shorter than its column list, yields an invalid QVariant, the
    // same as NULL.
    return i >= 0 && i < FValores.size() ? FValores.at(i) : QVariant();
}

bool ReportRow::hasColumn(const QString& coluna) const
{
    return FColunas && FColunas->indexOf(coluna) >= 0;
}

QString ReportRow::text(const QString& coluna) const
{
    return FormatReportValue(value(coluna), QString());
}
