#pragma once

// A failure of the database: Firebird's error codes (the isc_* values of the status vector),
// its SQLCODE and SQLSTATE, and its message. Callers tell a lock conflict or a duplicate key
// from other failures through the predicates, which look for the code anywhere in the vector.
// Errors raised by this layer itself (an unknown field, an unbound parameter) carry no codes.

#include <cstdint>

#include <QList>
#include <QString>

#include "platform/money/Errors.h"

class DbError : public PlatformError
{
public:
    explicit DbError(const QString& mensagem, QList<std::intptr_t> codigos = {}, int sqlCode = 0,
                     QString sqlState = {});

    // Reads a Firebird status vector (isc_arg_gds entries, messages through fb_interpret).
    [[nodiscard]] static DbError fromStatus(const std::intptr_t* vetor);

    // Every isc_* code of the vector, in order.
    [[nodiscard]] const QList<std::intptr_t>& codes() const { return FCodigos; }
    // The first code, 0 for errors of this layer.
    [[nodiscard]] std::intptr_t code() const { return FCodigos.isEmpty() ? 0 : FCodigos.first(); }
    [[nodiscard]] bool hasCode(std::intptr_t codigo) const { return FCodigos.contains(codigo); }
    [[nodiscard]] int sqlCode() const { return FSqlCode; }
    [[nodiscard]] const QString& sqlState() const { return FSqlState; }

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
    // isc_network_error, isc_conn_lost, isc_att_shutdown, isc_shutdown
    [[nodiscard]] bool isConnectionLost() const;

private:
    [[nodiscard]] bool hasAny(std::initializer_list<std::intptr_t> codigos) const;

    QList<std::intptr_t> FCodigos;
    int FSqlCode = 0;
    QString FSqlState;
};
