/*
 * Builds DbError from a Firebird status vector, or from this layer's own failures, and decides
 * what the user reads. fromStatus walks the vector once to collect every isc_arg_gds code and the
 * last text of a schema exception. It then takes the engine's lines from fb_interpret and the
 * SQLSTATE and SQLCODE from the client library. interpretar gives codes a Meaning in a fixed
 * order: a refusal with a sentence, then a lock conflict, then a lost connection. All the
 * predicates go through hasAny, which looks for each code anywhere in the vector.
 */
#include "platform/db/DbError.h"

#include <ibase.h>
#include <iberror.h>

const QString DbError::TextoRegistroEmUso =
    QStringLiteral("Este registro está em uso em outro terminal e nada foi gravado.\r\n"
                   "Aguarde o outro terminal concluir e tente novamente.");
const QString DbError::TextoConexaoPerdida =
    QStringLiteral("Erro de comunicação com o banco de dados.\r\nVerifique sua conexão e tente novamente.");

DbError::DbError(const QString& mensagem, QList<std::intptr_t> codigos, int sqlCode, QString sqlState)
    : PlatformError(mensagem), FCodigos(std::move(codigos)), FSqlCode(sqlCode), FSqlState(std::move(sqlState)),
      FTextoMotor(mensagem)
{
    // The sentence is empty here, so this constructor never yields a Refusal. A refusal code
    // without a sentence falls to the later branches.
    interpretar(QString());
}

DbError::DbError(const QString& mensagem, const DbError& origem)
    : PlatformError(mensagem), FCodigos(origem.FCodigos), FSqlCode(origem.FSqlCode), FSqlState(origem.FSqlState),
      FSentido(origem.FSentido), FTextoUsuario(origem.FTextoUsuario), FTextoMotor(origem.FTextoMotor)
{
}

DbError::DbError(const QString& mensagem, Meaning sentido)
    : PlatformError(mensagem), FSentido(sentido), FTextoMotor(mensagem)
{
    // A Refusal shows the message itself. RecordInUse and ConnectionLost get the fixed texts.
    // Other leaves the user text empty.
    switch (sentido) {
    case Meaning::Refusal:
        FTextoUsuario = mensagem;
        break;
    case Meaning::RecordInUse:
        FTextoUsuario = TextoRegistroEmUso;
        break;
    case Meaning::ConnectionLost:
        FTextoUsuario = TextoConexaoPerdida;
        break;
    case Meaning::Other:
        break;
    }
}

DbError DbError::withUserText(const QString& ATexto) const
{
    // Only the message and the user text become ATexto. The codes, the meaning and the engine
    // lines stay those of *this.
    DbError dito(ATexto, *this);
    dito.FTextoUsuario = ATexto;
    return dito;
}

void DbError::interpretar(const QString& ASentenca)
{
    // A refusal counts only when it has a non-empty sentence. For example, codes {isc_except,
    // isc_lock_conflict} with an empty sentence become RecordInUse.
    if (isRefusal() && !ASentenca.trimmed().isEmpty()) {
        FSentido = Meaning::Refusal;
        FTextoUsuario = ASentenca.trimmed();
    } else if (isLockConflict()) {
        FSentido = Meaning::RecordInUse;
        FTextoUsuario = TextoRegistroEmUso;
    } else if (isConnectionLost()) {
        FSentido = Meaning::ConnectionLost;
        FTextoUsuario = TextoConexaoPerdida;
    } else {
        FSentido = Meaning::Other;
        FTextoUsuario.clear();
    }
}

DbError DbError::fromStatus(const std::intptr_t* vetor)
{
    // The schema's exceptions come as isc_except (its number) or isc_except2, then isc_random
    // with the exception's name and isc_random with its sentence, then isc_stack_trace with the
    // place ("At trigger 'X' line: 15, col: 5"). The sentence is the last text before the place.
    QList<std::intptr_t> codigos;
    std::intptr_t atual = 0;
    bool excecao = false;
    QString sentenca;
    // A text is kept only between an exception code and isc_stack_trace, and each later text
    // replaces the earlier one. So for except, random "ZAVO_ERRO", random "O caixa 3…",
    // stack_trace, the sentence is "O caixa 3…".
    const auto texto = [&](const QString& t) {
        if (excecao)
            sentenca = t;
    };
    // A null vector skips the walk, and also the fb_interpret and sqlstate calls below; the result
    // has no codes and an empty message.
    for (const std::intptr_t* p = vetor; p && *p != isc_arg_end;) {
        const std::intptr_t tipo = *p++;
        switch (tipo) {
        case isc_arg_gds:
            atual = *p++;
            codigos.append(atual);
            if (atual == isc_except || atual == isc_except2)
                excecao = true;
            else if (atual == isc_stack_trace)
                excecao = false;
            break;
        case isc_arg_cstring: {
            // A counted string takes two slots, its length and then its pointer, so it does not
            // need a terminator.
            const auto tamanho = static_cast<qsizetype>(*p++);
            texto(QString::fromUtf8(reinterpret_cast<const char*>(*p++), tamanho));
            break;
        }
        case isc_arg_string:
        case isc_arg_interpreted:
            texto(QString::fromUtf8(reinterpret_cast<const char*>(*p++)));
            break;
        default:
            ++p;  // one argument: a number, SQLSTATE, warning code
            break;
        }
    }

    QStringList linhas;
    char buffer[1024];
    const ISC_STATUS* cursor = vetor;
    // Each fb_interpret call moves cursor past one message and returns its length; a return of 0
    // ends the loop.
    while (vetor && fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        linhas.append(QString::fromUtf8(buffer));

    // The buffer starts zeroed, so a null vector gives an empty SQLSTATE.
    char estado[FB_SQLSTATE_SIZE] = {};
    int sqlCode = 0;
    if (vetor) {
        fb_sqlstate(estado, vetor);
        sqlCode = static_cast<int>(isc_sqlcode(vetor));
    }
    const QString motor = linhas.join(QLatin1Char('\n'));
    DbError erro(motor, std::move(codigos), sqlCode, QString::fromLatin1(estado));
    erro.interpretar(sentenca);
    // For Other, the engine's lines stay the message.
    if (erro.FSentido == Meaning::Other)
        return erro;
    // The user reads the meaning; the engine's lines stay for the log.
    DbError dito(erro.FTextoUsuario, erro);
    return dito;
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
    // A lock timeout counts the same as an immediate conflict or a deadlock, so callers can retry
    // all of them alike.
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
    // A shutdown of the attachment or of the database is treated the same as a broken network
    // link.
    return hasAny({isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
                   isc_att_shutdown, isc_shutdown});
}

bool DbError::isRefusal() const
{
    return hasAny({isc_except, isc_except2});
}
