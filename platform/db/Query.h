#pragma once

// An SQL statement on a Connection with named parameters (":NOME", see NamedParameters) and
// fields read by name. The statement is prepared once and executed again with new values.
//
// Which transaction runs it: the one given by setTransaction(); else the connection's default
// transaction while it is active; else a short transaction of its own: a write commits as soon
// as it ran, a read runs in a read-only transaction that ends with its cursor.
//
// open() runs a SELECT (or a selectable procedure, or EXECUTE BLOCK with SUSPEND) and stands on
// its first row, as callers expect; eof() tells the end. execute() runs anything
// else; values of RETURNING or of an executable procedure are read like fields afterwards.

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/Field.h"
#include "platform/db/NamedParameters.h"
#include "platform/db/Parameter.h"

namespace Firebird {
class IMessageMetadata;
class IResultSet;
class IStatement;
}
class Connection;
class Transaction;

class Query
{
public:
    explicit Query(Connection& conexao, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Closes the query, drops the prepared statement and every bound value.
    void setSql(const QString& sql);
    [[nodiscard]] const QString& sql() const { return FSql; }
    // nullptr (the default) follows the rule above.
    void setTransaction(Transaction* transacao);
    // Runs before every open(), as a before-open event: binds the parameters that
    // come from the session.
    void setBeforeOpen(std::function<void(Query&)> antes) { FAntesDeAbrir = std::move(antes); }

    // The parameter of that name (any case). Raises DbError naming it when the SQL has none.
    Parameter& param(const QString& nome);
    [[nodiscard]] QStringList paramNames() const { return FNomeados.names; }

    // Raises DbError with Firebird's message, or naming an unbound parameter.
    void open();
    // Moves to the next row; false at the end.
    bool next();
    [[nodiscard]] bool eof() const { return FEof; }
    [[nodiscard]] bool isOpen() const { return FAberta; }
    // Open and without rows.
    [[nodiscard]] bool isEmpty() const { return FAberta && !FTemLinha; }
    void close();

    void execute();
    // Prepares the statement without running it and without values, in the transaction the
    // rule above names (a read-only one of its own when none); raises DbError with Firebird's
    // message for a statement the database cannot run (an unknown table, column or procedure).
    void prepare();
    // Rows inserted, updated or deleted by the last execute().
    [[nodiscard]] qint64 rowsAffected() const { return FLinhasAfetadas; }

    [[nodiscard]] int fieldCount() const { return static_cast<int>(FColunas.size()); }
    [[nodiscard]] QString fieldName(int indice) const;
    [[nodiscard]] FieldType fieldType(int indice) const;
    // Where the column comes from: its table or view and its name there (both empty for an
    // expression). An alias does not change them.
    [[nodiscard]] QString fieldRelation(int indice) const;
    [[nodiscard]] QString fieldOrigin(int indice) const;
    [[nodiscard]] bool hasField(const QString& nome) const;
    // The current row's value; NULL rules when there is no row. Raises DbError naming an
    // unknown field.
    [[nodiscard]] Field field(const QString& nome) const;
    [[nodiscard]] Field field(int indice) const;
    // The current row's values (see Field::value()).
    [[nodiscard]] const QList<QVariant>& row() const { return FLinha; }

private:
    friend class Connection;

    struct Coluna
    {
        QString nome;
        QString relacao;
        QString origem;
        FieldType tipo = FieldType::Unknown;
        unsigned tipoSql = 0;
        unsigned subTipo = 0;
        unsigned tamanho = 0;
        int escala = 0;
        unsigned offset = 0;
        unsigned offsetNulo = 0;
    };
    struct Entrada
    {
        unsigned tipoSql = 0;
        unsigned subTipo = 0;
        unsigned tamanho = 0;
        unsigned charset = 0;
        int escala = 0;
        bool operator==(const Entrada&) const = default;
    };

    Transaction& iniciarExecucao(bool& propria);
    void preparar(Transaction& t);
    void montarEntrada(Transaction& t);
    void lerColunas();
    void decodificarLinha(Transaction& t);
    bool buscar();
    void encerrarCursor(bool confirmarPropria);
    void terminarPropria(bool confirmar);
    // From Connection: free every client resource before the attachment goes.
    void liberarRecursos();
    void transacaoTerminando(Transaction* t);

    Connection& FConexao;
    QString FSql;
    NamedParameters FNomeados;
    QHash<QString, Parameter> FParametros;
    Transaction* FTransacaoDada = nullptr;
    std::function<void(Query&)> FAntesDeAbrir;
    std::unique_ptr<Transaction> FPropria;  // the short transaction of the rule above
    Transaction* FTransacaoCursor = nullptr;

    Firebird::IStatement* FComando = nullptr;
    unsigned FTipoComando = 0;
    bool FTemCursor = false;
    Firebird::IResultSet* FCursor = nullptr;
    Firebird::IMessageMetadata* FMetaEntrada = nullptr;
    std::vector<Entrada> FAssinatura;
    Firebird::IMessageMetadata* FMetaSaida = nullptr;
    std::vector<unsigned char> FBufferEntrada;
    std::vector<unsigned char> FBufferSaida;
    std::vector<Coluna> FColunas;
    QHash<QString, int> FIndice;

    QList<QVariant> FLinha;
    bool FAberta = false;
    bool FEof = true;
    bool FTemLinha = false;
    qint64 FLinhasAfetadas = 0;
};
