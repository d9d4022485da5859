#pragma once

// One row of a report's data, copied out of its model when the report is laid out, so that a
// prepared report outlives the model it came from. Values are the model's typed values
// (EditRole): Currency, int, qint64, double, QString, QDate, QTime, QDateTime; a null value is
// an invalid QVariant.

#include <memory>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class ReportColumns
{
public:
    explicit ReportColumns(const QStringList& nomes);

    [[nodiscard]] const QStringList& names() const { return FNomes; }
    // The column's position, compared without regard to case; -1 when the model has none.
    [[nodiscard]] int indexOf(const QString& nome) const { return FIndices.value(nome.toUpper(), -1); }

private:
    QStringList FNomes;
    QHash<QString, int> FIndices;
};

class ReportRow
{
public:
    ReportRow() = default;
    ReportRow(std::shared_ptr<const ReportColumns> colunas, QVariantList valores, int numero);

    // The typed value of a column; invalid for NULL and for a column the row does not have.
    [[nodiscard]] QVariant value(const QString& coluna) const;
    [[nodiscard]] bool hasColumn(const QString& coluna) const;
    // The value as the report shows it without a mask (see FormatReportValue).
    [[nodiscard]] QString text(const QString& coluna) const;
    // 1 for the first detail row; 0 outside the detail rows.
    [[nodiscard]] int number() const { return FNumero; }

private:
    std::shared_ptr<const ReportColumns> FColunas;
    QVariantList FValores;
    int FNumero = 0;
};
