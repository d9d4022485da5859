#pragma once

// A query's rows for a grid, read whole into memory so that no cursor outlives a commit.
// Read-only. DisplayRole gives pt-BR text (amounts with two decimals), EditRole the typed value
// (Currency, int, qint64, double, QString, QByteArray, QDate, QTime, QDateTime), amounts and
// numbers align right. Sorting is done on the rows in memory and only by a column of the fixed
// list the caller gives; refresh() keeps the current row by a key column.
//
// A column may carry a title for the grid header (else its name) and names for its coded values. Each column may carry a display format (FormatFloat mask for numbers, FormatDateTime mask for
// dates and times) that DisplayRole applies, and an edit format and input mask that the edit
// widgets bound to the column read. Formats and the money declaration are kept by column name
// across refresh() and close().

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include "platform/db/Field.h"
#include "platform/db/Query.h"

class Connection;

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct ColumnFormat
    {
        // Empty: the default text of the column's type.
        QString displayFormat;
        // FormatFloat mask of the text an edit widget starts with.
        QString editFormat;
        // QLineEdit input mask, e.g. "999.999.999-99;_".
        QString editMask;
        // Whether the text written back keeps the mask's literals ("." "-" "/").
        bool editMaskKeepsLiterals = false;
    };

    explicit QueryModel(Connection& conexao, QObject* parent = nullptr);

    // Sets the SELECT; parameters are bound through param() before refresh().
    void setQuery(const QString& sql);
    Parameter& param(const QString& nome) { return FQuery.param(nome); }
    [[nodiscard]] QStringList paramNames() const { return FQuery.paramNames(); }
    [[nodiscard]] const QString& sql() const { return FQuery.sql(); }
    // The column whose value identifies a row (e.g. "ID").
    void setKeyColumn(const QString& coluna) { FChave = coluna.toUpper(); }
    // The columns a user may sort by; any other is refused.
    void setSortableColumns(const QStringList& colunas);

    // Reads the rows again (keeping the sort) and returns the row of the key that `linhaAtual`
    // had, or the nearest row when that key is gone; -1 when empty. Raises DbError.
    int refresh(int linhaAtual = -1);
    // True from a refresh() that succeeded until close() or setQuery().
    [[nodiscard]] bool isActive() const { return FAtiva; }
    // Drops the rows and columns; formats stay.
    void close();

    void setColumnFormat(const QString& coluna, const ColumnFormat& formato);
    // An empty format for a column that has none.
    [[nodiscard]] ColumnFormat columnFormat(const QString& coluna) const;
    // The header text of a column, kept by name like the formats; empty gives the name back.
    void setColumnTitle(const QString& coluna, const QString& titulo);
    [[nodiscard]] QString columnTitle(const QString& coluna) const;
    // The names the stored values of a coded column show as (a register's "FPCARTAODEBITO" as
    // "Cartão de Debito", the name its edit page gives it), by the value's text; a value without
    // a name shows as it is. Kept by column name like the formats; empty names drop them.
    void setColumnValueNames(const QString& coluna, const QHash<QString, QString>& nomes);
    [[nodiscard]] QHash<QString, QString> columnValueNames(const QString& coluna) const;
    // The columns a window shows as money.
    void setMoneyColumns(const QStringList& colunas);
    [[nodiscard]] bool isMoneyColumn(const QString& coluna) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column outside the sortable list is ignored (a header click does nothing).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Raises DbError naming a column outside the sortable list.
    void sortBy(const QString& coluna, Qt::SortOrder ordem = Qt::AscendingOrder);

    [[nodiscard]] int columnIndex(const QString& coluna) const;
    [[nodiscard]] QString columnName(int coluna) const { return FNomes.value(coluna); }
    // The column's database type; Unknown outside the columns.
    [[nodiscard]] FieldType columnType(int coluna) const { return FTipos.value(coluna, FieldType::Unknown); }
    // The table (or view) and column a result column comes from (Query::fieldRelation/fieldOrigin).
    [[nodiscard]] QString columnRelation(int coluna) const { return FRelacoes.value(coluna); }
    [[nodiscard]] QString columnOrigin(int coluna) const { return FOrigens.value(coluna); }
    // The field of a row, with the NULL rules of Field.
    [[nodiscard]] Field field(int linha, const QString& coluna) const;
    [[nodiscard]] QVariant keyAt(int linha) const;
    [[nodiscard]] int rowOfKey(const QVariant& chave) const;
    // The values of a row, one per column, in the form Field keeps them.
    [[nodiscard]] QList<QVariant> rowValues(int linha) const { return FLinhas.value(linha); }

    // Changes of the rows in memory only, for an editor that has just written the database
    // (EditBuffer): the next refresh() reads them all again. A row holds one value per column.
    void setRowValues(int linha, const QList<QVariant>& valores);
    // Returns the new row's index (the last one).
    int appendRowValues(const QList<QVariant>& valores);
    void removeRowAt(int linha);

private:
    void ordenar();
    [[nodiscard]] QString textoExibido(int coluna, const QVariant& valor) const;

    Query FQuery;
    QStringList FNomes;
    QList<FieldType> FTipos;
    QStringList FRelacoes;
    QStringList FOrigens;
    QList<QList<QVariant>> FLinhas;
    QString FChave;
    QStringList FOrdenaveis;
    int FColunaOrdem = -1;
    Qt::SortOrder FOrdem = Qt::AscendingOrder;
    bool FAtiva = false;
    QHash<QString, ColumnFormat> FFormatos;  // by upper-case column name
    QHash<QString, QString> FTitulos;        // by upper-case column name
    QHash<QString, QHash<QString, QString>> FNomesValores;  // by upper-case column name
    QStringList FMonetarias;                 // upper-case column names
};
