/*
 * A Qt table model that copies every row of a Query into memory and serves them to views.
 * refresh() runs the query, reads all rows into local lists, closes the query and only then swaps
 * the lists into the model. Display text comes from per-column value names, display masks or a
 * default text, keyed by upper-cased column name so that they survive new SQL. Sorting happens in
 * memory, and only for columns marked sortable. The key column FChave lets refresh() find the same
 * record again, and the row edits change the cached rows without touching the database.
 */
#include "platform/db/QueryModel.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>

#include "platform/db/DbError.h"
#include "platform/money/Format.h"

namespace {

// Decides right alignment in data(): only these four types align right.
bool ehNumero(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Int64 || t == FieldType::Numeric || t == FieldType::Float;
}

// Editors get QDate, QTime or QDateTime rather than TDateTime; an invalid (NULL) value stays
// invalid for every type.
QVariant valorEdicao(FieldType tipo, const QVariant& v)
{
    if (!v.isValid())
        return {};
    switch (tipo) {
    case FieldType::Date:
        return v.value<TDateTime>().date();
    case FieldType::Time:
        return v.value<TDateTime>().time();
    case FieldType::DateTime:
        return v.value<TDateTime>().toDateTime();
    default:
        return v;
    }
}

// The default display text, also used as the lookup key for value names, so a name for a Numeric
// column must be keyed by its two-decimal Currency text; NULL gives an empty string.
QString texto(FieldType tipo, const QVariant& v)
{
    if (!v.isValid())
        return {};
    switch (tipo) {
    case FieldType::Numeric:
        return v.value<Currency>().toText(2);
    case FieldType::Float:
        return FormatFloat(u"#,##0.00", v.toDouble());
    default:
        return Field(QString(), tipo, v).asString();
    }
}

} // namespace

QueryModel::QueryModel(Connection& conexao, QObject* parent) : QAbstractTableModel(parent), FQuery(conexao)
{
}

// Clears the sort column and marks the model inactive until refresh(); formats, titles, value
// names and the money and sortable lists stay, since they are keyed by name.
void QueryModel::setQuery(const QString& sql)
{
    beginResetModel();
    FQuery.setSql(sql);
    FNomes.clear();
    FTipos.clear();
    FRelacoes.clear();
    FOrigens.clear();
    FLinhas.clear();
    FColunaOrdem = -1;
    FAtiva = false;
    endResetModel();
}

// Unlike setQuery(), keeps the SQL and the sort column, so the next refresh() sorts again the same
// way.
void QueryModel::close()
{
    beginResetModel();
    FQuery.close();
    FNomes.clear();
    FTipos.clear();
    FRelacoes.clear();
    FOrigens.clear();
    FLinhas.clear();
    FAtiva = false;
    endResetModel();
}

// Stored even before the column exists; the signal is sent only when the column is loaded and has
// rows, since index(-1, c) would be invalid.
void QueryModel::setColumnFormat(const QString& coluna, const ColumnFormat& formato)
{
    FFormatos.insert(coluna.toUpper(), formato);
    const int c = columnIndex(coluna);
    if (c >= 0 && !FLinhas.isEmpty())
        Q_EMIT dataChanged(index(0, c), index(static_cast<int>(FLinhas.size()) - 1, c));
}

QueryModel::ColumnFormat QueryModel::columnFormat(const QString& coluna) const
{
    return FFormatos.value(coluna.toUpper());
}

void QueryModel::setColumnTitle(const QString& coluna, const QString& titulo)
{
    FTitulos.insert(coluna.toUpper(), titulo);
    const int c = columnIndex(coluna);
    if (c >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

QString QueryModel::columnTitle(const QString& coluna) const
{
    const QString titulo = FTitulos.value(coluna.toUpper());
    return titulo.isEmpty() ? coluna : titulo;
}

// An empty map removes the names, and only the display text of that column changes.
void QueryModel::setColumnValueNames(const QString& coluna, const QHash<QString, QString>& nomes)
{
    if (nomes.isEmpty())
        FNomesValores.remove(coluna.toUpper());
    else
        FNomesValores.insert(coluna.toUpper(), nomes);
    const int c = columnIndex(coluna);
    if (c >= 0 && !FLinhas.isEmpty())
        Q_EMIT dataChanged(index(0, c), index(int(FLinhas.size()) - 1, c), {Qt::DisplayRole});
}

QHash<QString, QString> QueryModel::columnValueNames(const QString& coluna) const
{
    return FNomesValores.value(coluna.toUpper());
}

// Names are stored upper-cased, so isMoneyColumn() ignores case.
void QueryModel::setMoneyColumns(const QStringList& colunas)
{
    FMonetarias.clear();
    for (const QString& c : colunas)
        FMonetarias.append(c.toUpper());
}

bool QueryModel::isMoneyColumn(const QString& coluna) const
{
    return FMonetarias.contains(coluna.toUpper());
}

// Both sort() and sortBy() refuse any column left out of this list.
void QueryModel::setSortableColumns(const QStringList& colunas)
{
    FOrdenaveis.clear();
    for (const QString& c : colunas)
        FOrdenaveis.append(c.toUpper());
}

// Everything is read into locals before beginResetModel(), so if open() throws the model keeps its
// old rows. The key of the current row is taken first. The result is that key's new row, or else
// the old index clamped: 5 rows at row 4 reloading to 3 rows gives clamp(4, 0, 2) = 2. It is -1
// when empty.
int QueryModel::refresh(int linhaAtual)
{
    const QVariant chave = keyAt(linhaAtual);
    QStringList nomes;
    QList<FieldType> tipos;
    QStringList relacoes;
    QStringList origens;
    QList<QList<QVariant>> linhas;
    FQuery.open();
    for (int i = 0; i < FQuery.fieldCount(); ++i) {
        nomes.append(FQuery.fieldName(i));
        tipos.append(FQuery.fieldType(i));
        relacoes.append(FQuery.fieldRelation(i));
        origens.append(FQuery.fieldOrigin(i));
    }
    // Relies on open() standing on the first row, so no next() comes before the first read.
    for (; !FQuery.eof(); FQuery.next())
        linhas.append(FQuery.row());
    FQuery.close();

    beginResetModel();
    FNomes = nomes;
    FTipos = tipos;
    FRelacoes = relacoes;
    FOrigens = origens;
    FLinhas = std::move(linhas);
    FAtiva = true;
    // Applies the stored sort column to the new rows inside the reset.
    ordenar();
    endResetModel();

    if (FLinhas.isEmpty())
        return -1;
    const int achada = chave.isValid() ? rowOfKey(chave) : -1;
    if (achada >= 0)
        return achada;
    return std::clamp(linhaAtual, 0, static_cast<int>(FLinhas.size()) - 1);
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FLinhas.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FNomes.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    // Guards against stale indexes held by a view after the lists shrank.
    if (!index.isValid() || index.row() >= FLinhas.size() || index.column() >= FNomes.size())
        return {};
    const FieldType tipo = FTipos.at(index.column());
    const QVariant& v = FLinhas.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return textoExibido(index.column(), v);
    case Qt::EditRole:
        return valorEdicao(tipo, v);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ehNumero(tipo) ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                                  : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

// The order is the value name for the value's default text, then the column's display mask by
// type, then the default text; NULL never gets a name or a mask.
QString QueryModel::textoExibido(int coluna, const QVariant& valor) const
{
    const FieldType tipo = FTipos.at(coluna);
    if (const auto nomes = FNomesValores.constFind(FNomes.at(coluna).toUpper());
        nomes != FNomesValores.constEnd() && valor.isValid()) {
        if (const auto nome = nomes->constFind(texto(tipo, valor)); nome != nomes->constEnd())
            return *nome;
    }
    const auto formato = FFormatos.constFind(FNomes.at(coluna).toUpper());
    if (formato == FFormatos.constEnd() || formato->displayFormat.isEmpty() || !valor.isValid())
        return texto(tipo, valor);
    const QString& mascara = formato->displayFormat;
    switch (tipo) {
    case FieldType::Integer:
    case FieldType::Int64:
        // Integers pass through double to reach the numeric mask.
        return FormatFloat(mascara, static_cast<double>(valor.toLongLong()));
    case FieldType::Numeric:
        return FormatFloat(mascara, valor.value<Currency>());
    case FieldType::Float:
        return FormatFloat(mascara, valor.toDouble());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return FormatDateTime(mascara, valor.value<TDateTime>());
    default:
        return texto(tipo, valor);
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The title set for the column, or else its query name.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < FNomes.size())
        return columnTitle(FNomes.at(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// A view's header click on a column not marked sortable is ignored, where sortBy() would throw.
void QueryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= FNomes.size() || !FOrdenaveis.contains(FNomes.at(column).toUpper()))
        return;
    sortBy(FNomes.at(column), order);
}

void QueryModel::sortBy(const QString& coluna, Qt::SortOrder ordem)
{
    const int indice = columnIndex(coluna);
    if (indice < 0 || !FOrdenaveis.contains(coluna.toUpper()))
        throw DbError(QStringLiteral("Não é possível ordenar pela coluna \"%1\".").arg(coluna));
    // Rows are reordered in place between the layout signals, with no reset, so the view keeps its
    // columns.
    Q_EMIT layoutAboutToBeChanged();
    FColunaOrdem = indice;
    FOrdem = ordem;
    ordenar();
    Q_EMIT layoutChanged();
}

// NULLs sort first when ascending and last when descending, because the descending comparator
// swaps its arguments. stable_sort keeps equal rows in the order they were loaded, in both
// directions. Date and time values compare by asFloat(), and text by a case-insensitive pt-BR
// collator, so accents sort as Portuguese expects.
void QueryModel::ordenar()
{
    if (FColunaOrdem < 0 || FColunaOrdem >= FNomes.size())
        return;
    const int c = FColunaOrdem;
    const FieldType tipo = FTipos.at(c);
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto menor = [&](const QList<QVariant>& a, const QList<QVariant>& b) {
        const QVariant& va = a.at(c);
        const QVariant& vb = b.at(c);
        if (!va.isValid() || !vb.isValid())
            return !va.isValid() && vb.isValid();  // NULL first
        const Field fa(QString(), tipo, va);
        const Field fb(QString(), tipo, vb);
        switch (tipo) {
        case FieldType::Integer:
        case FieldType::Int64:
            return fa.asInt64() < fb.asInt64();
        case FieldType::Numeric:
            return fa.asCurrency() < fb.asCurrency();
        case FieldType::Float:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            return fa.asFloat() < fb.asFloat();
        case FieldType::Boolean:
            return !fa.asBoolean() && fb.asBoolean();
        default:
            return collator.compare(fa.asString(), fb.asString()) < 0;
        }
    };
    if (FOrdem == Qt::AscendingOrder)
        std::stable_sort(FLinhas.begin(), FLinhas.end(), menor);
    else
        std::stable_sort(FLinhas.begin(), FLinhas.end(), [&](const auto& a, const auto& b) { return menor(b, a); });
}

// A linear search ignoring case; with duplicate names the first column wins.
int QueryModel::columnIndex(const QString& coluna) const
{
    const QString nome = coluna.toUpper();
    for (int i = 0; i < FNomes.size(); ++i) {
        if (FNomes.at(i).toUpper() == nome)
            return i;
    }
    return -1;
}

// A row out of range yields a NULL field of the right name and type, but an unknown column throws.
Field QueryModel::field(int linha, const QString& coluna) const
{
    const int c = columnIndex(coluna);
    if (c < 0)
        throw DbError(QStringLiteral("Campo \"%1\" não encontrado.").arg(coluna));
    const QVariant v = linha >= 0 && linha < FLinhas.size() ? FLinhas.at(linha).at(c) : QVariant();
    return Field(FNomes.at(c), FTipos.at(c), v);
}

// Invalid when no key column is set, it is not in the result, or the row is out of range;
// refresh() then falls back to clamping.
QVariant QueryModel::keyAt(int linha) const
{
    const int c = FChave.isEmpty() ? -1 : columnIndex(FChave);
    if (c < 0 || linha < 0 || linha >= FLinhas.size())
        return {};
    return FLinhas.at(linha).at(c);
}

// The first row whose key equals by QVariant comparison, so the key needs the same type as loaded.
int QueryModel::rowOfKey(const QVariant& chave) const
{
    const int c = FChave.isEmpty() ? -1 : columnIndex(FChave);
    if (c < 0 || !chave.isValid())
        return -1;
    for (int i = 0; i < FLinhas.size(); ++i) {
        if (FLinhas.at(i).at(c) == chave)
            return i;
    }
    return -1;
}

// The whole row is replaced and must have one value per column; the row is not re-sorted.
void QueryModel::setRowValues(int linha, const QList<QVariant>& valores)
{
    if (linha < 0 || linha >= FLinhas.size() || valores.size() != FNomes.size())
        throw DbError(QStringLiteral("Linha %1 inválida para a consulta.").arg(linha));
    FLinhas[linha] = valores;
    if (!FNomes.isEmpty())
        Q_EMIT dataChanged(index(linha, 0), index(linha, static_cast<int>(FNomes.size()) - 1));
}

// Needs a loaded result (FAtiva), so it throws after setQuery() or close(); the row goes at the
// end, outside any sort order.
int QueryModel::appendRowValues(const QList<QVariant>& valores)
{
    if (!FAtiva || valores.size() != FNomes.size())
        throw DbError(QStringLiteral("Linha inválida para a consulta."));
    const int linha = static_cast<int>(FLinhas.size());
    beginInsertRows({}, linha, linha);
    FLinhas.append(valores);
    endInsertRows();
    return linha;
}

// An index out of range is ignored rather than thrown.
void QueryModel::removeRowAt(int linha)
{
    if (linha < 0 || linha >= FLinhas.size())
        return;
    beginRemoveRows({}, linha, linha);
    FLinhas.removeAt(linha);
    endRemoveRows();
}
