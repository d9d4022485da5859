#pragma once

// The rows of one query for a grid, a current row, and the editing of one table's row through
// it: what a register window, a settings window or a detail list keeps its record in instead of
// data-aware controls. The owner gives the SELECT (with its parameters) and, to edit, the main
// table and its key column; without a table the buffer only browses.
//
// States: Browse, Insert (a new row being filled), Edit (the current row being changed). While
// inserting or editing the values live in the buffer; post() writes them with one statement on
// the connection (inside its default transaction when that is active, else committed at once):
//   - INSERT of the main table's columns that hold a value (a NULL column is left out, so the
//     database default applies), RETURNING the table's columns of the query;
//   - UPDATE of the main table's columns whose value changed, by the key read when editing
//     began, RETURNING the same. With setCheckStoredRow (a register a user edits while other
//     terminals may save it) the stored row is first read under its lock and compared with the
//     values the edit started from: when another terminal changed any of them the write is
//     refused (RowChangedError), the row shown takes the stored values and the edit ends, so
//     nothing of the other save is overwritten;
//   - DELETE by the key (remove()).
// A column of the query is written only when it comes from the main table (its relation, from
// the statement's description) and is no computed column; a joined column is never written,
// and neither is a column the program keeps (setKeptColumns).
// The table's columns are read once from the catalogue, and give each field its Required flag
// (NOT NULL, no default, no identity); the owner may change it and the display label.
// After a write the grid's rows are changed in memory; refresh() reads them all again.
//
// Values are kept in Field's forms (int, qint64, Currency, double, bool, QString, QByteArray,
// TDateTime; an invalid QVariant is NULL). Failures raise DbError (Firebird's message and codes)
// and leave the state and values as they were. UI thread only.

#include <functional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/QueryModel.h"

class Connection;
class Parameter;
class Query;

// The row was changed by another terminal since the edit started; nothing was written.
class RowChangedError : public DbError
{
public:
    explicit RowChangedError(const QString& mensagem) : DbError(mensagem, Meaning::Refusal) {}
};

class EditBuffer : public QObject
{
    Q_OBJECT

public:
    enum class State { Browse, Insert, Edit };

    explicit EditBuffer(Connection& conexao, QObject* parent = nullptr);
    ~EditBuffer() override;

    // --- The query -------------------------------------------------------------------------
    // Closes the buffer (a pending insert or edit is dropped) and sets the SELECT.
    void setSql(const QString& sql);
    [[nodiscard]] QString sql() const { return FSql; }
    // The parameter of that name (any case); raises DbError when the SQL has none.
    Parameter& param(const QString& nome) { return FModelo.param(nome); }
    [[nodiscard]] bool hasParam(const QString& nome) const;
    // Runs before every open() and refresh(): binds the parameters that come from the session.
    void setBeforeOpen(std::function<void(EditBuffer&)> antes) { FAntesDeAbrir = std::move(antes); }

    // --- The table it writes ---------------------------------------------------------------
    // An empty table makes the buffer read-only. The key column must be among the query's.
    void setTable(const QString& tabela, const QString& colunaChave);
    [[nodiscard]] const QString& table() const { return FTabela; }
    [[nodiscard]] const QString& keyColumn() const { return FChave; }
    // Columns that complete the key (a detail table keyed by its master and a line number):
    // UPDATE and DELETE also match their values as read when editing began.
    void setExtraKeyColumns(const QStringList& colunas);
    // Columns the program keeps by its own operations (a stock balance moved only by stock
    // movements, a key the database gives): shown, never written by post(), never compared
    // for a concurrent change, and refused to editors (isKept).
    void setKeptColumns(const QStringList& colunas);
    [[nodiscard]] bool isKept(const QString& coluna) const { return FMantidas.contains(coluna.trimmed().toUpper()); }
    // Compare the stored row with the edit's originals before each UPDATE (above).
    void setCheckStoredRow(bool conferir) { FConferirGravada = conferir; }
    // A column an editor of the window writes (a register's field bindings mark theirs). The
    // comparison covers the columns so marked and those the edit writes; with none marked it
    // covers every column the buffer writes.
    void markEdited(const QString& coluna);
    // Columns the program or its triggers rewrite while a user edits the record (a stock date,
    // the last user, a flag another window clears): written when the edit changes them, never
    // compared, so another terminal's sale or label run never refuses an edit.
    void setProgramColumns(const QStringList& colunas);
    // Runs when insert() has started a row: the place for the row's defaults.
    void setNewRecord(std::function<void(EditBuffer&)> novo) { FNovoRegistro = std::move(novo); }
    // Runs at the start of every post(), inserting or editing, while the values may still be
    // set: the place for columns computed from the others. A failure raises from post(), which
    // then writes nothing and leaves the row in its state.
    void setBeforePost(std::function<void(EditBuffer&)> antes) { FAntesDeGravar = std::move(antes); }

    // --- Rows ------------------------------------------------------------------------------
    // Reads the rows (a pending insert or edit is dropped) and stands on the first; raises DbError.
    void open();
    void close();
    [[nodiscard]] bool isOpen() const { return FModelo.isActive(); }
    // Reads the rows again and stands on the row of the current key (or the nearest one).
    // Refused while inserting or editing.
    void refresh();
    // The rows for a grid; its row order is the buffer's.
    [[nodiscard]] QueryModel& model() { return FModelo; }
    [[nodiscard]] const QueryModel& model() const { return FModelo; }
    [[nodiscard]] int rowCount() const { return FModelo.rowCount(); }
    [[nodiscard]] bool isEmpty() const { return FModelo.rowCount() == 0; }
    // -1 when there is none.
    [[nodiscard]] int currentRow() const { return FLinha; }
    [[nodiscard]] bool hasCurrent() const { return FLinha >= 0; }
    // Clamped to the rows; refused while inserting or editing (another row cannot be chosen
    // before this one is posted or cancelled).
    void setCurrentRow(int linha);

    // --- Editing ---------------------------------------------------------------------------
    [[nodiscard]] State state() const { return FEstado; }
    [[nodiscard]] bool isEditing() const { return FEstado != State::Browse; }
    // Refused without an open buffer and a table, or while inserting or editing. A failing
    // new-record step cancels the row and raises its failure.
    void insert();
    // Refused without a current row.
    void edit();
    // Writes the row (above) and returns to Browse on the written row. Refused in Browse.
    void post();
    // Drops the pending values; nothing in Browse.
    void cancel();
    // Deletes the current row by its key. Refused while inserting or editing.
    void remove();

    // --- Fields ----------------------------------------------------------------------------
    // The query's columns, in order (empty before the first open).
    [[nodiscard]] QStringList fieldNames() const;
    [[nodiscard]] bool hasField(const QString& coluna) const { return indice(coluna) >= 0; }
    [[nodiscard]] FieldType fieldType(const QString& coluna) const;
    // The pending value while inserting or editing, else the current row's (NULL rules with no
    // row). Raises DbError naming an unknown column.
    [[nodiscard]] Field field(const QString& coluna) const;
    [[nodiscard]] QVariant value(const QString& coluna) const { return field(coluna).value(); }
    // Only while inserting or editing. Converts int, qint64, Currency, double, bool, QString
    // (pt-BR numbers), QByteArray, QDate, QTime, QDateTime and TDateTime to the column's form;
    // an invalid QVariant stores NULL. Raises ConversionError for a value that does not fit, and
    // InvalidOperationError for a column the program keeps.
    void setValue(const QString& coluna, const QVariant& valor);
    void setNull(const QString& coluna) { setValue(coluna, QVariant()); }
    // Some value of the pending row differs from what was read (or, inserting, is set).
    [[nodiscard]] bool isModified() const;
    // A column this buffer writes (of the main table, not computed).
    [[nodiscard]] bool isWritable(const QString& coluna) const;

    // The Required flag and the display label (the column name unless set) are kept by column
    // name, set before or after open().
    [[nodiscard]] bool isRequired(const QString& coluna) const;
    void setRequired(const QString& coluna, bool obrigatorio);
    [[nodiscard]] QString displayLabel(const QString& coluna) const;
    void setDisplayLabel(const QString& coluna, const QString& rotulo);

Q_SIGNALS:
    // The current row moved, or the values of the record shown were replaced as a whole
    // (open, insert, edit, post, cancel, remove). Editors reload, detail lists follow.
    void currentChanged();
    void stateChanged(EditBuffer::State estado);
    // One value was set through setValue().
    void fieldChanged(const QString& coluna);
    // The rows were read (open, refresh), before currentChanged.
    void opened();

private:
    struct ColunaTabela
    {
        bool notNull = false;
        bool temPadrao = false;
        bool identidade = false;
        bool calculada = false;
    };

    [[nodiscard]] int indice(const QString& coluna) const;
    [[nodiscard]] int indiceExigido(const QString& coluna) const;
    void lerCatalogo();
    void mapearColunas();
    void exigirTabela(const char* operacao) const;
    void definirEstado(State estado);
    void descartarEdicao();
    [[nodiscard]] QList<QVariant> escrever(const QString& sql, const QList<int>& colunas,
                                           const QVariant* chave);
    // " AND C = :CHAVE_EXTRA0 ..." for the extra key columns, and their binding from `valores`.
    [[nodiscard]] QString condicaoChavesExtras() const;
    // Reads the stored row of `colunas` under its lock and refuses (RowChangedError, the row
    // shown refreshed, the edit ended) when one differs from the value the edit started from.
    void conferirOriginais(const QList<int>& colunas);
    // The query column i is written: of the main table, not computed, not kept by the program.
    [[nodiscard]] bool grava(int i) const;
    void ligarChavesExtras(Query& q, const QList<QVariant>& valores) const;

    Connection& FConexao;
    QueryModel FModelo;
    QString FSql;
    QString FTabela;
    QString FChave;
    std::function<void(EditBuffer&)> FAntesDeAbrir;
    std::function<void(EditBuffer&)> FNovoRegistro;
    std::function<void(EditBuffer&)> FAntesDeGravar;
    QStringList FChavesExtras;
    QStringList FMantidas;  // upper-case names of the columns the program keeps
    QStringList FEditadas;  // upper-case names of the columns an editor writes
    QStringList FPrograma;  // upper-case names of the columns the program rewrites
    bool FConferirGravada = false;

    bool FCatalogoLido = false;
    QHash<QString, ColunaTabela> FCatalogo;  // by upper-case column name
    QStringList FAlvos;                      // per query column: the table column it writes, or ''
    QStringList FDaTabela;                   // per query column: its table column (computed too), or ''

    QHash<QString, bool> FObrigatorios;  // the owner's Required flags, by upper-case name
    QHash<QString, QString> FRotulos;    // display labels, by upper-case name

    State FEstado = State::Browse;
    int FLinha = -1;
    QList<QVariant> FValores;
    QList<QVariant> FOriginais;
    QList<bool> FAlterados;
};
