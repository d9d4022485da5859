#include "platform/db/DbError.h"

#include <ibase.h>
#include <iberror.h>

DbError::DbError(const QString& mensagem, QList<std::intptr_t> codigos, int sqlCode, QString sqlState)
    : PlatformError(mensagem), FCodigos(std::move(codigos)), FSqlCode(sqlCode), FSqlState(std::move(sqlState))
{
}

DbError DbError::fromStatus(const std::intptr_t* vetor)
{
    QList<std::intptr_t> codigos;
    for (const std::intptr_t* p = vetor; p && *p != isc_arg_end;) {
        const std::intptr_t tipo = *p++;
        switch (tipo) {
        case isc_arg_gds:
            codigos.append(*p++);
            break;
        case isc_arg_cstring:
            p += 2;  // length and pointer
            break;
        default:
            ++p;  // one argument: string, number, interpreted text, SQLSTATE, warning code
            break;
        }
    }

    QStringList linhas;
    char buffer[1024];
    const ISC_STATUS* cursor = vetor;
    while (vetor && fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        linhas.append(QString::fromUtf8(buffer));

    char estado[FB_SQLSTATE_SIZE] = {};
    int sqlCode = 0;
    if (vetor) {
        fb_sqlstate(estado, vetor);
        sqlCode = static_cast<int>(isc_sqlcode(vetor));
    }
    return DbError(linhas.join(QLatin1Char('\n')), std::move(codigos), sqlCode, QString::fromLatin1(estado));
}

bool DbError::hasAny(std::initializer_list<std::intptr_t> codigos) const
{
    for (const std::intptr_t c : codigos) {
        if (FCodigos.contains(c))
            return true;
    }
    return false;
}

bool DbError::isLockConflict() const
{
    return hasAny({isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout});
}

bool DbError::isUniqueKeyViolation() const
{
    return hasAny({isc_unique_key_violation, isc_no_dup});
}

bool DbError::isForeignKeyViolation() const
{
    return hasAny({isc_foreign_key});
}

bool DbError::isCheckViolation() const
{
    return hasAny({isc_check_constraint, isc_not_valid});
}

bool DbError::isConversionError() const
{
    return hasAny({isc_convert_error, isc_arith_except});
}

bool DbError::isConnectionLost() const
{
    return hasAny({isc_network_error, isc_conn_lost, isc_att_shutdown, isc_shutdown});
}
