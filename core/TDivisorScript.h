#pragma once
// Splits the text of a numbered schema upgrade script into the statements the upgrade runner
// executes, by the rules of the script's kind. Pure: no database, so the rules can be checked
// line by line, and every shipped script can be checked for lines that would be lost.

#include <QList>
#include <QString>
#include <QStringList>

// How a script is split and run.
enum class TTipoExecucao {
    teLinhaALinha,    // statements end at ";"; triggers, EXECUTE BLOCK and functions end at "END;"
    teFDScript,       // statements end at ";"; procedures end at "END;"
    teScriptMemo3     // lines joined with one blank into single-line statements
};

// Which failure of a statement the runner forgives (the statement is skipped, the script goes on
// in the same transaction).
enum class TRegraIgnorar {
    Nenhuma,
    // Firebird's message contains "already exists" (teLinhaALinha, outside a block).
    JaExiste,
    // The statement contains "DROP TRIGGER" (teLinhaALinha, a block): any failure.
    DropTrigger,
    // The statement contains "DROP PROCEDURE" and the message "does not exist" (teFDScript,
    // outside a procedure).
    DropProcedureInexistente
};

struct TComandoScript
{
    QString Sql;
    TRegraIgnorar Regra = TRegraIgnorar::Nenhuma;
};

struct TScriptDividido
{
    // In script order, each with its final semicolon.
    QList<TComandoScript> Comandos;
    // Comment lines and top-level "COMMIT;" statements, skipped on purpose.
    QStringList LinhasIgnoradas;
    // Lines collected and then dropped without being executed: pending lines cut off by the
    // start of a block, a block closed by "COMMIT;", lines left after the last statement.
    QList<QStringList> BlocosDescartados;
    // teScriptMemo3 only: the last statement without its semicolon (the script fails).
    QString Incompleto;
};

class TDivisorScript
{
public:
    TDivisorScript() = delete;

    // The line without the characters of code 32 or less at both ends.
    [[nodiscard]] static QString PrepararLinha(const QString& ALinha);

    [[nodiscard]] static TScriptDividido DividirLinhaALinha(const QStringList& ALinhas);
    [[nodiscard]] static TScriptDividido DividirProcedures(const QStringList& ALinhas);
    [[nodiscard]] static TScriptDividido DividirScriptCompleto(const QStringList& ALinhas);
    [[nodiscard]] static TScriptDividido Dividir(TTipoExecucao ATipo, const QStringList& ALinhas);

    // True when the failure of ASql with Firebird's AMensagem is forgiven by ARegra.
    [[nodiscard]] static bool DeveIgnorar(TRegraIgnorar ARegra, const QString& ASql,
                                          const QString& AMensagem);
};
