/*
 * Lets a window browse a query's rows and insert, edit or delete one row of one table, writing
 * straight to the database. FModelo holds the rows. mapearColunas pairs each query column with the
 * table column it comes from (FDaTabela) and, unless that column is computed, the one it writes
 * (FAlvos); grava also leaves out kept columns. insert and edit fill FValores, FOriginais and
 * FAlterados and switch to Insert or Edit. setValue normalises each value to the column's type.
 * post writes only the columns that need it, reads the table's columns back through RETURNING into
 * the model, and returns to Browse through descartarEdicao. Updates and deletes find the row by
 * the original key plus the extra key columns, and may first compare the stored values under a
 * lock.
 */
#include "platform/db/EditBuffer.h"

#include <algorithm>
#include <limits>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Parameter.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

namespace {

// The columns of a table as the catalogue describes them: NOT NULL (on the column or its
// domain), a default (on either), an identity, a computed column.
const char* const kSqlCatalogo =
    "SELECT TRIM(RF.RDB$FIELD_NAME) AS NOME, "
    "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) AS NAO_NULO, "
    "CASE WHEN RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL THEN 0 ELSE 1 END AS TEM_PADRAO, "
    "CASE WHEN RF.RDB$IDENTITY_TYPE IS NULL THEN 0 ELSE 1 END AS IDENTIDADE, "
    "CASE WHEN F.RDB$COMPUTED_BLR IS NULL THEN 0 ELSE 1 END AS CALCULADA "
    "FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "WHERE RF.RDB$RELATION_NAME = :TABELA "
    "ORDER BY RF.RDB$FIELD_POSITION";

// A name as it goes into SQL: the catalogue's upper-case form, quoted, so that no name can
// change the statement (names come from the query's description and the owner, never typed).
QString nomeSql(const QString& nome)
{
    // Doubles inner quotes, so ab"c becomes "ab""c". Quoting makes the name case-sensitive, so
    // callers pass names already upper-cased (setTable, mapearColunas, the setters of column
    // lists).
    QString n = nome;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

[[noreturn]] void recusar(const QString& mensagem)
{
    throw InvalidOperationError(mensagem);
}

TDateTime dataHora(const QVariant& v)
{
    // A string goes through StrToDateTime and is rejected with its text in the message. Any other
    // type is accepted only when the variant holds a TDateTime itself.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return TDateTime::fromDate(v.toDate());
    case QMetaType::QTime:
        return TDateTime::fromTime(v.toTime());
    case QMetaType::QDateTime:
        return TDateTime::fromDateTime(v.toDateTime());
    case QMetaType::QString: {
        const auto lida = StrToDateTime(v.toString());
        if (!lida)
            throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(v.toString()));
        return *lida;
    }
    default:
        if (v.canConvert<TDateTime>() && v.userType() == qMetaTypeId<TDateTime>())
            return v.value<TDateTime>();
        throw ConversionError(QStringLiteral("Valor não é uma data"));
    }
}

Currency moeda(const QVariant& v)
{
    // An int 5 becomes Currency(5) and a double goes through fromDouble. A string is parsed by
    // tryFromText; when that fails, the error carries the text.
    if (v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::Int:
        return Currency(v.toInt());
    case QMetaType::LongLong:
        return Currency::fromInt64(v.toLongLong());
    case QMetaType::Double:
        return Currency::fromDouble(v.toDouble());
    case QMetaType::QString: {
        const auto lido = Currency::tryFromText(v.toString());
        if (!lido)
            throw ConversionError(QStringLiteral("'%1' não é um valor válido").arg(v.toString()));
        return *lido;
    }
    default:
        throw ConversionError(QStringLiteral("Valor não é um número"));
    }
}

qint64 inteiro(const QVariant& v)
{
    // A Currency goes through Field's asInt64. A string is trimmed first, so " 12 " gives 12,
    // while "1.5" fails and raises ConversionError.
    if (v.userType() == qMetaTypeId<Currency>())
        return Field(QString(), FieldType::Numeric, v).asInt64();
    bool ok = false;
    const qint64 n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(v.toString()));
    return n;
}

// A value in the form Field keeps for the column's type; invalid stays NULL.
QVariant normalizar(FieldType tipo, const QVariant& v)
{
    // Both an invalid and a null variant become invalid, and ligar later binds that as NULL.
    if (!v.isValid() || v.isNull())
        return {};
    switch (tipo) {
    case FieldType::Integer: {
        const qint64 n = inteiro(v);
        // For example, 3000000000 passes inteiro but is refused here, because it exceeds the
        // 32-bit range.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw ConversionError(QStringLiteral("%1 está fora da faixa de um inteiro").arg(n));
        return static_cast<int>(n);
    }
    case FieldType::Int64:
        return QVariant::fromValue<qint64>(inteiro(v));
    case FieldType::Numeric:
        return QVariant::fromValue(moeda(v));
    case FieldType::Float:
        // A Float column keeps a double, taken from a Currency directly or through moeda for any
        // other input.
        return v.userType() == qMetaTypeId<Currency>() ? v.value<Currency>().toDouble() : moeda(v).toDouble();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Bytes:
    case FieldType::BinaryBlob:
        return v.toByteArray();
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return QVariant::fromValue(dataHora(v));
    default:
        // Text and other types: a Currency or TDateTime is formatted through Field's asString, so
        // the column receives its text form rather than QVariant's conversion.
        if (v.userType() == qMetaTypeId<Currency>() || v.userType() == qMetaTypeId<TDateTime>())
            return Field(QString(), v.userType() == qMetaTypeId<Currency>() ? FieldType::Numeric : FieldType::DateTime, v)
                .asString();
        return v.toString();
    }
}

// Binds a value kept in Field's form to a parameter, by the column's type.
void ligar(Parameter& p, FieldType tipo, const QVariant& v)
{
    // An invalid value, which is what normalizar makes of NULL, binds as NULL whatever the type.
    if (!v.isValid()) {
        p.setNull();
        return;
    }
    switch (tipo) {
    case FieldType::Integer:
        p.setInteger(v.toInt());
        break;
    case FieldType::Int64:
        p.setInt64(v.toLongLong());
        break;
    case FieldType::Numeric:
        p.setCurrency(v.value<Currency>());
        break;
    case FieldType::Float:
        p.setCurrency(Currency::fromDouble(v.toDouble()));
        break;
    case FieldType::Boolean:
        // A Boolean is bound as the text TRUE or FALSE.
        p.setString(v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case FieldType::Bytes:
    case FieldType::BinaryBlob:
        p.setBytes(v.toByteArray());
        break;
    case FieldType::Date:
        p.setDate(v.value<TDateTime>());
        break;
    case FieldType::Time:
        p.setTime(v.value<TDateTime>());
        break;
    case FieldType::DateTime:
        p.setDateTime(v.value<TDateTime>());
        break;
    default:
        p.setString(v.toString());
        break;
    }
}

bool iguais(const QVariant& a, const QVariant& b)
{
    // Two invalid values count as equal; an invalid value and a valid one never do.
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a == b;
}

} // namespace

EditBuffer::EditBuffer(Connection& conexao, QObject* parent) : QObject(parent), FConexao(conexao), FModelo(conexao)
{
}

EditBuffer::~EditBuffer() = default;

void EditBuffer::setSql(const QString& sql)
{
    // Closing first drops any edit and empties the rows before the new SQL takes effect.
    close();
    FSql = sql;
    FModelo.setQuery(sql);
}

bool EditBuffer::hasParam(const QString& nome) const
{
    // Matched in upper case, so "cliente" finds the parameter CLIENTE.
    return FModelo.paramNames().contains(nome.toUpper());
}

void EditBuffer::setTable(const QString& tabela, const QString& colunaChave)
{
    // Names are upper-cased to match the catalogue and the mapping. The catalogue is cleared until
    // the next open, so this mapping leaves every column unwritable until then.
    FTabela = tabela.trimmed().toUpper();
    FChave = colunaChave.trimmed().toUpper();
    FModelo.setKeyColumn(FChave);
    FCatalogoLido = false;
    FCatalogo.clear();
    mapearColunas();
}

void EditBuffer::open()
{
    // An edit in progress is dropped without saving. FAntesDeAbrir runs before the catalogue is
    // read and the rows are fetched.
    descartarEdicao();
    if (FAntesDeAbrir)
        FAntesDeAbrir(*this);
    // The catalogue is read before mapearColunas, which needs it to tell table columns from
    // others.
    lerCatalogo();
    FModelo.refresh();
    mapearColunas();
    // After open the first row is current, or -1 when there are no rows.
    FLinha = FModelo.rowCount() > 0 ? 0 : -1;
    Q_EMIT opened();
    Q_EMIT currentChanged();
}

void EditBuffer::close()
{
    descartarEdicao();
    // currentChanged is emitted only when something was open.
    const bool aberto = FModelo.isActive();
    FModelo.close();
    FAlvos.clear();
    FDaTabela.clear();
    FLinha = -1;
    if (aberto)
        Q_EMIT currentChanged();
}

void EditBuffer::refresh()
{
    // Refreshing would replace the edited row's values, so it is refused during an edit.
    if (isEditing())
        recusar(QStringLiteral("Grave ou cancele o registro antes de atualizar a lista."));
    if (FAntesDeAbrir)
        FAntesDeAbrir(*this);
    FLinha = FModelo.refresh(FLinha);
    mapearColunas();
    Q_EMIT opened();
    Q_EMIT currentChanged();
}

void EditBuffer::setCurrentRow(int linha)
{
    // The row is clamped to the list: -5 becomes 0, and 99 on 10 rows becomes 9. An empty list
    // gives -1. Asking for the current row again does nothing, even during an edit.
    const int nova = FModelo.rowCount() == 0 ? -1 : std::clamp(linha, 0, FModelo.rowCount() - 1);
    if (nova == FLinha)
        return;
    if (isEditing())
        recusar(QStringLiteral("Grave ou cancele o registro antes de mudar de linha."));
    FLinha = nova;
    Q_EMIT currentChanged();
}

void EditBuffer::insert()
{
    exigirTabela("incluir");
    if (!isOpen())
        recusar(QStringLiteral("A lista não está aberta."));
    if (isEditing())
        recusar(QStringLiteral("Já existe um registro em edição."));
    const qsizetype n = FModelo.columnCount();
    // Every value starts invalid (NULL) and none is marked changed, so post inserts only the
    // columns set since.
    FValores = QList<QVariant>(n);
    FOriginais = QList<QVariant>(n);
    FAlterados = QList<bool>(n, false);
    definirEstado(State::Insert);
    Q_EMIT currentChanged();
    if (FNovoRegistro) {
        try {
            FNovoRegistro(*this);
        } catch (...) {
            // A row whose defaults failed is not left half made.
            cancel();
            throw;
        }
    }
}

void EditBuffer::edit()
{
    exigirTabela("alterar");
    // Calling edit during an edit does nothing, and insert mode is left as it is.
    if (isEditing())
        return;
    if (!hasCurrent())
        recusar(QStringLiteral("Nenhum registro para alterar."));
    // FOriginais keeps the row as loaded. It supplies the key that finds the row and the values
    // compared in conferirOriginais.
    FValores = FModelo.rowValues(FLinha);
    FOriginais = FValores;
    FAlterados = QList<bool>(FValores.size(), false);
    definirEstado(State::Edit);
    Q_EMIT currentChanged();
}

void EditBuffer::post()
{
    if (!isEditing())
        recusar(QStringLiteral("Nenhum registro em inclusão ou edição."));
    // FAntesDeGravar runs first. If it raises, nothing is written and the edit stays open.
    if (FAntesDeGravar)
        FAntesDeGravar(*this);
    // The key column must be in the query even for an insert; otherwise the save raises DbError
    // before any SQL runs.
    const int chave = indiceExigido(FChave);

    QList<int> colunas;
    // An insert writes each writable column that has a value, so unset columns take the database's
    // defaults. An edit writes only columns set through setValue that still differ from the
    // original, so setting 5 back to 5 writes nothing.
    if (FEstado == State::Insert) {
        for (int i = 0; i < FAlvos.size(); ++i)
            if (grava(i) && FValores.at(i).isValid())
                colunas.append(i);
    } else {
        for (int i = 0; i < FAlvos.size(); ++i)
            if (grava(i) && FAlterados.at(i) && !iguais(FValores.at(i), FOriginais.at(i)))
                colunas.append(i);
    }

    QList<QVariant> linha = FValores;
    if (FEstado == State::Insert) {
        QStringList nomes, marcadores;
        for (int i : std::as_const(colunas)) {
            nomes.append(nomeSql(FAlvos.at(i)));
            marcadores.append(QStringLiteral(":P%1").arg(i));
        }
        // With no column to write, the insert takes every value from the table's defaults.
        const QString sql = nomes.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(nomeSql(FTabela))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(nomeSql(FTabela), nomes.join(QStringLiteral(", ")),
                                           marcadores.join(QStringLiteral(", ")));
        // Parameters are named :P followed by the query column's index, for example :P3, so
        // escrever binds them from the same indexes.
        const QList<QVariant> escritos = escrever(sql, colunas, nullptr);
        // Only the table's columns take what the database returned (defaults, identity values,
        // trigger changes). The other columns keep the buffer's values.
        for (int i = 0; i < linha.size(); ++i)
            if (!FDaTabela.at(i).isEmpty())
                linha[i] = escritos.at(i);
        // The new row is appended to the model and becomes the current row.
        FLinha = FModelo.appendRowValues(linha);
    } else if (!colunas.isEmpty()) {
        // The columns the window edits and those this edit writes, never those the program
        // rewrites on its own.
        QList<int> conferidas;
        // The columns compared are the writable ones that the program does not rewrite. If
        // markEdited named any columns, only those plus the ones this save writes are compared; if
        // none were named, all of them are.
        for (int i = 0; i < FAlvos.size(); ++i)
            if (grava(i) && !FPrograma.contains(FAlvos.at(i))
                && (FEditadas.isEmpty() || FEditadas.contains(FAlvos.at(i)) || colunas.contains(i)))
                conferidas.append(i);
        QStringList atribuicoes;
        for (int i : std::as_const(colunas))
            atribuicoes.append(QStringLiteral("%1 = :P%2").arg(nomeSql(FAlvos.at(i))).arg(i));
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :CHAVE_ORIGINAL")
                                .arg(nomeSql(FTabela), atribuicoes.join(QStringLiteral(", ")),
                                     nomeSql(FChave)) +
                            condicaoChavesExtras();
        // The key is taken from FOriginais, so an edit that changes the key still finds the stored
        // row.
        const QVariant original = FOriginais.at(chave);
        // The comparison and the write under one lock: a save of another terminal between them
        // waits for this one, and is then compared itself.
        TransactionGuard guarda(FConexao);
        if (FConferirGravada && !conferidas.isEmpty())
            conferirOriginais(conferidas);
        const QList<QVariant> escritos = escrever(sql, colunas, &original);
        // The model is updated only after the commit succeeds.
        guarda.commit();
        for (int i = 0; i < linha.size(); ++i)
            if (!FDaTabela.at(i).isEmpty())
                linha[i] = escritos.at(i);
        FModelo.setRowValues(FLinha, linha);
    }
    // An edit that changed nothing runs no statement and just ends.
    descartarEdicao();
    Q_EMIT currentChanged();
}

void EditBuffer::conferirOriginais(const QList<int>& colunas)
{
    QStringList nomes;
    for (int i : colunas)
        nomes.append(nomeSql(FAlvos.at(i)));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :CHAVE_ORIGINAL%4")
                            .arg(nomes.join(QStringLiteral(", ")), nomeSql(FTabela), nomeSql(FChave),
                                 condicaoChavesExtras());
    const int chave = indiceExigido(FChave);
    // Binds the original key and the extra keys, then opens the query.
    auto ler = [&](Query& q) {
        ligar(q.param(QStringLiteral("CHAVE_ORIGINAL")), FModelo.columnType(chave), FOriginais.at(chave));
        ligarChavesExtras(q, FOriginais);
        q.open();
    };
    // WITH LOCK takes the row's lock as it reads, so the comparison and the UPDATE see the same
    // stored values.
    Query q(FConexao, sql + QStringLiteral(" WITH LOCK"));
    bool travada = true;
    try {
        ler(q);
    } catch (const DbError& e) {
        if (!e.isLockConflict())
            throw;
        // Another terminal saved the row while this one waited for it: its save is read as it
        // stands, and compared below like any other.
        travada = false;
        q.setSql(sql);
        ler(q);
    }
    if (q.eof())
        throw DbError(QStringLiteral("O registro não existe mais em %1: foi excluído por outro usuário?").arg(FTabela));
    // Starts from the model's current row and overlays the values just read, to show them if the
    // row was changed elsewhere.
    QList<QVariant> gravada = FModelo.rowValues(FLinha);
    bool mudou = false;
    for (int k = 0; k < colunas.size(); ++k) {
        const QVariant lido = q.field(k).value();
        const int i = colunas.at(k);
        if (!iguais(lido, FOriginais.at(i)))
            mudou = true;
        if (i < gravada.size())
            gravada[i] = lido;
    }
    q.close();
    // Unchanged and locked: the save goes on. Unchanged but read without the lock, because another
    // terminal held it: the person is asked to save again.
    if (!mudou && travada)
        return;
    if (!mudou)
        throw RowChangedError(QStringLiteral("Registro alterado em outro terminal: salve novamente."));
    // What the other terminal saved is shown; the values of this edit are dropped.
    FModelo.setRowValues(FLinha, gravada);
    descartarEdicao();
    Q_EMIT currentChanged();
    throw RowChangedError(QStringLiteral("Registro alterado em outro terminal. Os dados foram recarregados; "
                                         "refaça a alteração."));
}

bool EditBuffer::grava(int i) const
{
    // A column is writable when it maps to a stored table column and setKeptColumns did not name
    // it.
    return !FAlvos.at(i).isEmpty() && !FMantidas.contains(FAlvos.at(i));
}

void EditBuffer::markEdited(const QString& coluna)
{
    const QString c = coluna.trimmed().toUpper();
    // Names are kept upper-cased and without duplicates.
    if (!c.isEmpty() && !FEditadas.contains(c))
        FEditadas.append(c);
}

void EditBuffer::setProgramColumns(const QStringList& colunas)
{
    // Each call replaces the previous list.
    FPrograma.clear();
    for (const QString& coluna : colunas)
        FPrograma.append(coluna.trimmed().toUpper());
}

void EditBuffer::setKeptColumns(const QStringList& colunas)
{
    FMantidas.clear();
    for (const QString& coluna : colunas)
        FMantidas.append(coluna.trimmed().toUpper());
}

// Runs one INSERT or UPDATE with the values of `colunas` (and the original key), returning the
// table's columns of the query as written (RETURNING); the other entries stay invalid.
QList<QVariant> EditBuffer::escrever(const QString& sqlBase, const QList<int>& colunas, const QVariant* chave)
{
    QStringList retorno;
    QList<int> retornadas;
    // RETURNING lists every table column in query order, and retornadas maps each result position
    // back to its query column. For example, query columns ID, NOME and a joined CIDADE give
    // RETURNING "ID", "NOME" and retornadas [0, 1].
    for (int i = 0; i < FDaTabela.size(); ++i) {
        if (FDaTabela.at(i).isEmpty())
            continue;
        retorno.append(nomeSql(FDaTabela.at(i)));
        retornadas.append(i);
    }
    Query q(FConexao, sqlBase + QStringLiteral(" RETURNING ") + retorno.join(QStringLiteral(", ")));
    for (int i : colunas)
        ligar(q.param(QStringLiteral("P%1").arg(i)), FModelo.columnType(i), FValores.at(i));
    // indice gives -1 when the key is not a query column; post and conferirOriginais use
    // indiceExigido and raise instead.
    const int indiceChave = indice(FChave);
    if (chave) {
        ligar(q.param(QStringLiteral("CHAVE_ORIGINAL")), FModelo.columnType(indiceChave), *chave);
        ligarChavesExtras(q, FOriginais);
    }
    q.execute();
    // An UPDATE that touches no row means the original key and extra keys no longer match any
    // stored row.
    if (chave && q.rowsAffected() == 0)
        throw DbError(QStringLiteral("O registro não existe mais em %1: foi excluído por outro usuário?").arg(FTabela));
    QList<QVariant> valores(FDaTabela.size());
    for (int k = 0; k < retornadas.size(); ++k)
        valores[retornadas.at(k)] = q.field(k).value();
    return valores;
}

void EditBuffer::setExtraKeyColumns(const QStringList& colunas)
{
    FChavesExtras.clear();
    for (const QString& coluna : colunas)
        FChavesExtras.append(coluna.trimmed().toUpper());
}

QString EditBuffer::condicaoChavesExtras() const
{
    QString condicao;
    // For example, extra keys ["LOJA"] give ` AND "LOJA" = :CHAVE_EXTRA0`.
    for (int k = 0; k < FChavesExtras.size(); ++k)
        condicao += QStringLiteral(" AND %1 = :CHAVE_EXTRA%2").arg(nomeSql(FChavesExtras.at(k))).arg(k);
    return condicao;
}

void EditBuffer::ligarChavesExtras(Query& q, const QList<QVariant>& valores) const
{
    for (int k = 0; k < FChavesExtras.size(); ++k) {
        // Each extra key must be a query column; if one is not, DbError is raised before the
        // statement runs.
        const int i = indiceExigido(FChavesExtras.at(k));
        ligar(q.param(QStringLiteral("CHAVE_EXTRA%1").arg(k)), FModelo.columnType(i), valores.at(i));
    }
}

void EditBuffer::cancel()
{
    // Cancelling outside an edit does nothing and emits nothing.
    if (!isEditing())
        return;
    descartarEdicao();
    Q_EMIT currentChanged();
}

void EditBuffer::remove()
{
    exigirTabela("excluir");
    if (isEditing())
        recusar(QStringLiteral("Grave ou cancele o registro antes de excluir."));
    if (!hasCurrent())
        recusar(QStringLiteral("Nenhum registro para excluir."));
    const int chave = indiceExigido(FChave);
    Query q(FConexao, QStringLiteral("DELETE FROM %1 WHERE %2 = :CHAVE")
                              .arg(nomeSql(FTabela), nomeSql(FChave)) +
                          condicaoChavesExtras());
    // The key and the extra keys come from the current row as the model holds it.
    ligar(q.param(QStringLiteral("CHAVE")), FModelo.columnType(chave), FModelo.rowValues(FLinha).at(chave));
    ligarChavesExtras(q, FModelo.rowValues(FLinha));
    q.execute();
    FModelo.removeRowAt(FLinha);
    // The same position stays current, or the new last row when the last row was removed; an empty
    // list gives -1.
    FLinha = FModelo.rowCount() == 0 ? -1 : std::min(FLinha, FModelo.rowCount() - 1);
    Q_EMIT currentChanged();
}

QStringList EditBuffer::fieldNames() const
{
    QStringList nomes;
    for (int i = 0; i < FModelo.columnCount(); ++i)
        nomes.append(FModelo.columnName(i));
    return nomes;
}

FieldType EditBuffer::fieldType(const QString& coluna) const
{
    return FModelo.columnType(indiceExigido(coluna));
}

Field EditBuffer::field(const QString& coluna) const
{
    const int i = indiceExigido(coluna);
    // During an edit the value comes from the buffer, so unsaved changes are visible.
    if (isEditing())
        return Field(FModelo.columnName(i), FModelo.columnType(i), FValores.at(i));
    return FModelo.field(FLinha, coluna);
}

void EditBuffer::setValue(const QString& coluna, const QVariant& valor)
{
    const int i = indiceExigido(coluna);
    if (!isEditing())
        recusar(QStringLiteral("O campo \"%1\" só pode ser alterado em inclusão ou edição.").arg(FModelo.columnName(i)));
    // A column named in setKeptColumns is refused, even though the query returns it.
    if (i < FAlvos.size() && !FAlvos.at(i).isEmpty() && FMantidas.contains(FAlvos.at(i)))
        recusar(QStringLiteral("O campo \"%1\" é mantido pelo sistema e não pode ser alterado.").arg(FModelo.columnName(i)));
    const QVariant novo = normalizar(FModelo.columnType(i), valor);
    // Setting an already-changed column to the same value emits nothing. The first setValue always
    // marks the column, even when the value equals the original.
    if (FAlterados.at(i) && iguais(novo, FValores.at(i)))
        return;
    FValores[i] = novo;
    FAlterados[i] = true;
    Q_EMIT fieldChanged(FModelo.columnName(i));
}

bool EditBuffer::isModified() const
{
    if (!isEditing())
        return false;
    // Counts a column as modified only when it was set and now differs from the original, so
    // setting a value back to the original clears it.
    for (int i = 0; i < FValores.size(); ++i)
        if (FAlterados.at(i) && !iguais(FValores.at(i), FOriginais.at(i)))
            return true;
    return false;
}

bool EditBuffer::isWritable(const QString& coluna) const
{
    const int i = indice(coluna);
    return i >= 0 && i < FAlvos.size() && grava(i);
}

bool EditBuffer::isRequired(const QString& coluna) const
{
    const QString nome = coluna.toUpper();
    // A setRequired entry overrides the catalogue, in either direction.
    const auto dono = FObrigatorios.constFind(nome);
    if (dono != FObrigatorios.constEnd())
        return dono.value();
    const int i = indice(coluna);
    if (i < 0 || i >= FAlvos.size() || !grava(i))
        return false;
    const ColunaTabela c = FCatalogo.value(FAlvos.at(i));
    // Required by the catalogue means NOT NULL with no default and not an identity; a column the
    // buffer does not write is never required.
    return c.notNull && !c.temPadrao && !c.identidade;
}

void EditBuffer::setRequired(const QString& coluna, bool obrigatorio)
{
    FObrigatorios.insert(coluna.toUpper(), obrigatorio);
}

QString EditBuffer::displayLabel(const QString& coluna) const
{
    const QString rotulo = FRotulos.value(coluna.toUpper());
    if (!rotulo.isEmpty())
        return rotulo;
    const int i = indice(coluna);
    // Without a label, the column's name is shown as the model gives it, or as passed when the
    // query lacks it.
    return i >= 0 ? FModelo.columnName(i) : coluna;
}

void EditBuffer::setDisplayLabel(const QString& coluna, const QString& rotulo)
{
    FRotulos.insert(coluna.toUpper(), rotulo);
}

int EditBuffer::indice(const QString& coluna) const
{
    return FModelo.columnIndex(coluna);
}

int EditBuffer::indiceExigido(const QString& coluna) const
{
    const int i = indice(coluna);
    if (i < 0)
        throw DbError(QStringLiteral("Campo \"%1\" não encontrado.").arg(coluna));
    return i;
}

void EditBuffer::lerCatalogo()
{
    // The catalogue is read once per table; setTable clears the flag so the next open reads it
    // again.
    if (FCatalogoLido || FTabela.isEmpty())
        return;
    Query q(FConexao, QString::fromLatin1(kSqlCatalogo));
    q.param(QStringLiteral("TABELA")).setString(FTabela);
    QHash<QString, ColunaTabela> colunas;
    for (q.open(); !q.eof(); q.next()) {
        ColunaTabela c;
        c.notNull = q.field(QStringLiteral("NAO_NULO")).asInteger() != 0;
        c.temPadrao = q.field(QStringLiteral("TEM_PADRAO")).asInteger() != 0;
        c.identidade = q.field(QStringLiteral("IDENTIDADE")).asInteger() != 0;
        c.calculada = q.field(QStringLiteral("CALCULADA")).asInteger() != 0;
        colunas.insert(q.field(QStringLiteral("NOME")).asString(), c);
    }
    q.close();
    // An empty result means the table does not exist, since every table has at least one column.
    if (colunas.isEmpty())
        throw DbError(QStringLiteral("A tabela %1 não existe no banco de dados.").arg(FTabela));
    FCatalogo = std::move(colunas);
    FCatalogoLido = true;
}

// Which query column writes which table column: those whose relation is the main table, whose
// origin is one of its stored columns, each table column once.
void EditBuffer::mapearColunas()
{
    FAlvos = QStringList();
    FDaTabela = QStringList();
    for (int i = 0; i < FModelo.columnCount(); ++i) {
        QString alvo;
        QString daTabela;
        const QString origem = FModelo.columnOrigin(i).trimmed().toUpper();
        const auto c = FCatalogo.constFind(origem);
        // A column maps only when it comes from this table and its origin is in the catalogue. If
        // a table column is selected twice, only the first occurrence maps. A computed column is
        // read back through RETURNING but never written.
        if (!FTabela.isEmpty() && FModelo.columnRelation(i).trimmed().toUpper() == FTabela && c != FCatalogo.constEnd() &&
            !FDaTabela.contains(origem)) {
            daTabela = origem;
            if (!c->calculada)
                alvo = origem;
        }
        FAlvos.append(alvo);
        FDaTabela.append(daTabela);
    }
}

void EditBuffer::exigirTabela(const char* operacao) const
{
    // Without setTable the list is read-only, and every write operation is refused.
    if (FTabela.isEmpty())
        recusar(QStringLiteral("Esta lista é somente leitura: não é possível %1.").arg(QString::fromLatin1(operacao)));
}

void EditBuffer::definirEstado(State estado)
{
    // stateChanged is emitted only on an actual change of state.
    if (estado == FEstado)
        return;
    FEstado = estado;
    Q_EMIT stateChanged(estado);
}

void EditBuffer::descartarEdicao()
{
    // Clearing the buffers outside an edit would be a no-op, so it returns early and no signal is
    // emitted.
    if (!isEditing())
        return;
    FValores.clear();
    FOriginais.clear();
    FAlterados.clear();
    definirEstado(State::Browse);
}
