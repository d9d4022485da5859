#pragma once

// A failure of the database: Firebird's error codes (the isc_* values of the status vector),
// its SQLCODE and SQLSTATE, and its message. Callers tell a lock conflict or a duplicate key
// from other failures through the predicates, which look for the code anywhere in the vector.
// Errors raised by this layer itself (an unknown field, an unbound parameter) carry no codes.
//
// fromStatus is the one place that reads what an engine error means for the person at the
// screen (meaning()):
//   - a refusal of the database's own rules: a trigger or procedure raised one of the schema's
//     exceptions with a sentence ("EXCEPTION ZAVO_ERRO 'O caixa 3 não está aberto...'"); the
//     message is that sentence alone;
//   - a record in use by another terminal: a lock held past the lock timeout, or a row another
//     transaction changed meanwhile; nothing of the statement was written;
//   - a lost connection to the server.
// For these the message is the text the user reads; the engine's own lines (exception name, "At
// trigger ... line ...") stay in engineText() for the log. Any other failure keeps the engine's
// lines as its message.

#include <cstdint>

#include <QList>
#include <QString>

#include "platform/money/Errors.h"

class DbError : public PlatformError
{
public:
    enum class Meaning { Other, Refusal, RecordInUse, ConnectionLost };

    explicit DbError(const QString& mensagem, QList<std::intptr_t> codigos = {}, int sqlCode = 0,
                     QString sqlState = {});
    // The same failure told with another message (a caller's prefix): codes, meaning, the user's
    // text and the engine's lines stay.
    DbError(const QString& mensagem, const DbError& origem);
    // An error of this layer with a meaning of its own: a connection that is not open is one
    // lost; a row changed by another terminal is told as it is.
    DbError(const QString& mensagem, Meaning sentido);

    // Reads a Firebird status vector (isc_arg_gds entries, messages through fb_interpret).
    [[nodiscard]] static DbError fromStatus(const std::intptr_t* vetor);

    // Every isc_* code of the vector, in order.
    [[nodiscard]] const QList<std::intptr_t>& codes() const { return FCodigos; }
    // The first code, 0 for errors of this layer.
    [[nodiscard]] std::intptr_t code() const { return FCodigos.isEmpty() ? 0 : FCodigos.first(); }
    [[nodiscard]] bool hasCode(std::intptr_t codigo) const { return FCodigos.contains(codigo); }
    [[nodiscard]] int sqlCode() const { return FSqlCode; }
    [[nodiscard]] const QString& sqlState() const { return FSqlState; }

    // The same failure told to the user as ATexto (a record in use named by what it is: "Outro
    // terminal está gravando a venda 12; tente de novo."): codes, meaning and engine lines stay,
    // so the callers that try again on a lock conflict still recognise it.
    [[nodiscard]] DbError withUserText(const QString& ATexto) const;

    [[nodiscard]] Meaning meaning() const { return FSentido; }
    // What the user reads for a refusal, a record in use or a lost connection; empty otherwise.
    [[nodiscard]] const QString& userText() const { return FTextoUsuario; }
    // The engine's lines as fb_interpret gives them (the message itself for errors of this layer).
    [[nodiscard]] const QString& engineText() const { return FTextoMotor; }

    // isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout
    [[nodiscard]] bool isLockConflict() const;
    // isc_unique_key_violation, isc_no_dup
    [[nodiscard]] bool isUniqueKeyViolation() const;
    // isc_foreign_key
    [[nodiscard]] bool isForeignKeyViolation() const;
    // isc_check_constraint, isc_not_valid
    [[nodiscard]] bool isCheckViolation() const;
    // isc_convert_error, isc_arith_except: a value the column's type cannot take ("abc" for an
    // integer, a number too large).
    [[nodiscard]] bool isConversionError() const;
    // isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
    // isc_conn_lost, isc_att_shutdown, isc_shutdown
    [[nodiscard]] bool isConnectionLost() const;
    // isc_except, isc_except2: one of the schema's exceptions, raised by a trigger or procedure.
    [[nodiscard]] bool isRefusal() const;

    static const QString TextoRegistroEmUso;
    static const QString TextoConexaoPerdida;

private:
    [[nodiscard]] bool hasAny(std::initializer_list<std::intptr_t> codigos) const;
    // The meaning by the codes, and its text (ASentenca: the refusal's own sentence).
    void interpretar(const QString& ASentenca);

    QList<std::intptr_t> FCodigos;
    int FSqlCode = 0;
    QString FSqlState;
    Meaning FSentido = Meaning::Other;
    QString FTextoUsuario;
    QString FTextoMotor;
};
