/*
 * Turns script lines into statements in three ways. All three share LinhaUtil for trimming and
 * comment filtering, and the first two share TextoDaLista for joining. DividirLinhaALinha and
 * DividirProcedures gather lines into a list until a line ends with a semicolon; a line that opens
 * a trigger, block, function or procedure switches them into block mode, where they wait for
 * "END;" instead. DividirScriptCompleto joins lines into one single-line text per statement.
 * Dividir picks one of the three by kind, and DeveIgnorar later tests each statement's rule
 * against the failure message.
 */
#include "core/TDivisorScript.h"

namespace {

// Trims, and tells whether the line takes part in a statement. Blank lines are dropped without a
// trace; "--" comment lines are recorded as skipped. A "--" after code stays in the statement.
bool LinhaUtil(const QString& ALinha, QString& APreparada, TScriptDividido& AResultado)
{
    // The line is trimmed before any test, so an indented "--" still counts as a comment and a
    // line of only spaces counts as blank.
    APreparada = TDivisorScript::PrepararLinha(ALinha);
    if (APreparada.isEmpty())
        return false;
    if (APreparada.startsWith(QLatin1String("--"))) {
        AResultado.LinhasIgnoradas.append(APreparada);
        return false;
    }
    return true;
}

bool TerminaComPontoEVirgula(const QString& ALinha)
{
    return ALinha.endsWith(QLatin1Char(';'));
}

// The lines as one text, each followed by a carriage return and line feed.
QString TextoDaLista(const QStringList& ALista)
{
    QString texto;
    for (const QString& linha : ALista)
        texto += linha + QLatin1String("\r\n");
    return texto;
}

void Descartar(QStringList& ALista, TScriptDividido& AResultado)
{
    if (!ALista.isEmpty())
        AResultado.BlocosDescartados.append(ALista);
    ALista.clear();
}

} // namespace

QString TDivisorScript::PrepararLinha(const QString& ALinha)
{
    qsizetype inicio = 0;
    qsizetype fim = ALinha.size();
    // Every character of code 32 or less is stripped, tabs and carriage returns included. For "\t
    // SELECT 1; \r" inicio stops at 2 and fim at 11, giving "SELECT 1;".
    while (inicio < fim && ALinha.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && ALinha.at(fim - 1).unicode() <= 32)
        --fim;
    return ALinha.mid(inicio, fim - inicio);
}

TScriptDividido TDivisorScript::DividirLinhaALinha(const QStringList& ALinhas)
{
    TScriptDividido resultado;
    QStringList lista;
    bool bloco = false;
    QString linha;
    for (const QString& original : ALinhas) {
        if (!LinhaUtil(original, linha, resultado))
            continue;
        const QString maiuscula = linha.toUpper();
        // The keywords are searched anywhere in the uppercased line, even after a "--" on it.
        // Lines gathered before the match are moved to BlocosDescartados and never run.
        if (maiuscula.contains(QLatin1String("CREATE TRIGGER"))
            || maiuscula.contains(QLatin1String("CREATE EXCEPTION"))
            || maiuscula.contains(QLatin1String("EXECUTE BLOCK"))
            || maiuscula.contains(QLatin1String("CREATE OR ALTER FUNCTION"))) {
            bloco = true;
            Descartar(lista, resultado);
        }
        // The line joins the list before the semicolon test, so a statement spans every line up to
        // the one ending in ";".
        lista.append(linha);
        if (!TerminaComPontoEVirgula(linha))
            continue;

        if (bloco) {
            // Inside a block only "END;" or "COMMIT;" on a line of its own ends it.
            if (maiuscula != QLatin1String("END;") && maiuscula != QLatin1String("COMMIT;"))
                continue;
            bloco = false;
            // A block closed by "END;" becomes one command whose failure is forgiven only if its
            // text contains DROP TRIGGER. A block closed by "COMMIT;" is dropped whole.
            if (maiuscula == QLatin1String("END;"))
                resultado.Comandos.append({TextoDaLista(lista), TRegraIgnorar::DropTrigger});
            else
                resultado.BlocosDescartados.append(lista);
            lista.clear();
            continue;
        }

        const QString comando = TextoDaLista(lista);
        // A statement that is nothing but "COMMIT;" is not run; only its last line is recorded as
        // skipped, which for a one-line COMMIT is the whole statement.
        if (PrepararLinha(comando).toUpper() == QLatin1String("COMMIT;"))
            resultado.LinhasIgnoradas.append(linha);
        else
            resultado.Comandos.append({comando, TRegraIgnorar::JaExiste});
        lista.clear();
    }
    // Lines after the last semicolon never run; they end up in BlocosDescartados.
    Descartar(lista, resultado);
    return resultado;
}

TScriptDividido TDivisorScript::DividirProcedures(const QStringList& ALinhas)
{
    TScriptDividido resultado;
    QStringList lista;
    bool procedimento = false;
    QString linha;
    for (const QString& original : ALinhas) {
        if (!LinhaUtil(original, linha, resultado))
            continue;
        const QString maiuscula = linha.toUpper();
        if (maiuscula.contains(QLatin1String("CREATE PROCEDURE"))
            || maiuscula.contains(QLatin1String("CREATE OR ALTER PROCEDURE"))) {
            procedimento = true;
            Descartar(lista, resultado);
        }
        lista.append(linha);
        if (!TerminaComPontoEVirgula(linha))
            continue;

        if (procedimento) {
            if (maiuscula != QLatin1String("END;"))
                continue;
            procedimento = false;
            // A procedure is kept as one trimmed text with its inner semicolons, and no failure of
            // it is forgiven.
            resultado.Comandos.append({PrepararLinha(TextoDaLista(lista)), TRegraIgnorar::Nenhuma});
            lista.clear();
            continue;
        }

        // Outside a procedure every statement carries the rule that later forgives a DROP
        // PROCEDURE of one that does not exist.
        const QString comando = PrepararLinha(TextoDaLista(lista));
        if (!comando.isEmpty())
            resultado.Comandos.append({comando, TRegraIgnorar::DropProcedureInexistente});
        lista.clear();
    }
    Descartar(lista, resultado);
    return resultado;
}

TScriptDividido TDivisorScript::DividirScriptCompleto(const QStringList& ALinhas)
{
    TScriptDividido resultado;
    QString acumulado;
    QString linha;
    for (const QString& original : ALinhas) {
        if (!LinhaUtil(original, linha, resultado))
            continue;
        if (!acumulado.isEmpty()) {
            // Lines are joined with one space, so "SELECT *" and "FROM T;" become "SELECT * FROM
            // T;".
            if (!acumulado.endsWith(QLatin1Char(' ')))
                acumulado += QLatin1Char(' ');
            acumulado += linha;
        } else {
            acumulado = linha;
        }
        if (!TerminaComPontoEVirgula(linha))
            continue;
        const QString comando = PrepararLinha(acumulado);
        if (!comando.isEmpty())
            resultado.Comandos.append({comando, TRegraIgnorar::Nenhuma});
        acumulado.clear();
    }
    // A trailing statement without its semicolon is not run but kept here; empty when the script
    // ends with a complete statement.
    resultado.Incompleto = PrepararLinha(acumulado);
    return resultado;
}

TScriptDividido TDivisorScript::Dividir(TTipoExecucao ATipo, const QStringList& ALinhas)
{
    switch (ATipo) {
    case TTipoExecucao::teLinhaALinha:
        return DividirLinhaALinha(ALinhas);
    case TTipoExecucao::teFDScript:
        return DividirProcedures(ALinhas);
    case TTipoExecucao::teScriptMemo3:
        return DividirScriptCompleto(ALinhas);
    }
    // Reached only for a value outside the three enumerators: an empty result with no commands.
    return {};
}

bool TDivisorScript::DeveIgnorar(TRegraIgnorar ARegra, const QString& ASql, const QString& AMensagem)
{
    // Each test is a plain substring match. The message is matched case-sensitively, while the SQL
    // is uppercased first, so "drop trigger x" matches too.
    switch (ARegra) {
    case TRegraIgnorar::Nenhuma:
        return false;
    case TRegraIgnorar::JaExiste:
        return AMensagem.contains(QLatin1String("already exists"));
    case TRegraIgnorar::DropTrigger:
        return ASql.toUpper().contains(QLatin1String("DROP TRIGGER"));
    case TRegraIgnorar::DropProcedureInexistente:
        return ASql.toUpper().contains(QLatin1String("DROP PROCEDURE"))
               && AMensagem.contains(QLatin1String("does not exist"));
    }
    return false;
}
