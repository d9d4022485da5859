#pragma once

// The audit and system log: selected events become rows of LOG_SISTEMA, LOG_OPERACOES and
// LOG_ACESSOS on the program's one connection, and every event a line in a daily file under
// <data root>/Logs/yyyy/mm/, buffered and written 100 at a time. Used through class operations;
// logging never raises: its own failures go to <data root>/erro_critico_log.txt and to standard
// error.

#include <QString>

enum class TNivelLog { nlInfo, nlWarn, nlError, nlDebug, nlCritico };

struct TConfigLog
{
    bool LogarAberturasFormulario = false;
    bool LogarTeclasPressionadas = false;
    bool LogarPermissoesPermitidas = false;
    bool LogarPermissoesNegadas = true;
    bool LogarConfiguracoesTema = false;
    // Only this one changes what the log manager does: nlDebug events are logged when it is on.
    bool ModoDebug = false;

    [[nodiscard]] static TConfigLog Padrao() { return {}; }
};

class TGerenciadorLog
{
public:
    TGerenciadorLog() = delete;

    // A system event; nlError and nlCritico also write a LOG_SISTEMA row, flagged CRITICO only
    // for nlCritico. When that row cannot be written, the event with its details goes to the
    // fallback file.
    static void LogarSistema(int AUsuarioID, const QString& AModulo, const QString& AFormulario,
                             const QString& AAcao, const QString& ADetalhes, TNivelLog ANivel);
    // A change to a table; a row only for the critical tables.
    static void LogarOperacao(int AUsuarioID, const QString& ATabela, const QString& AOperacao,
                              int ARegistroID, const QString& AValoresAntigos,
                              const QString& AValoresNovos);
    static void LogarSeguranca(int AUsuarioID, const QString& AAcao, const QString& ADetalhes,
                               bool ANegado);
    static void LogarAcesso(int AUsuarioID, const QString& AIP, const QString& ANomeMaquina,
                            bool ASucesso, const QString& AMotivoFalha);
    // Stamps the logout time on the access row ALogID.
    static void LogarLogout(int ALogID);
    // Deletes access rows older than 730 days and non-critical operation (730) and system (365)
    // rows (a system row is critical when its level is CRITICO), and the daily files older than
    // their rows: "acessos_" and "operacoes_" after 730 days, "sistema_" and the message log
    // after 365.
    static void ExecutarManutencao();
    static void FlushLogs();
    static void ConfigurarLogs(const TConfigLog& AConfig);
    [[nodiscard]] static TConfigLog ObterConfig();

    [[nodiscard]] static QString NomeNivel(TNivelLog ANivel);
    // One of the seven critical tables, compared without regard to case.
    [[nodiscard]] static bool TabelaCritica(const QString& ATabela);
    // <data root>/Logs/yyyy/mm/<APrefixo>yyyy-mm-dd.log for today, the folders created.
    // APrefixo is "acessos_", "operacoes_" or "sistema_". Raises InputOutputError.
    [[nodiscard]] static QString CaminhoArquivoLog(const QString& APrefixo);
    // Queues a line for a file; the 100th queued line writes the whole buffer out.
    static void AdicionarAoBuffer(const QString& ACaminho, const QString& ALinha);
    // Writes the buffer out in order, one opening per run of lines to the same file, and
    // empties it. Lines that cannot be written go to the fallback file. Returns the number of
    // file openings.
    static int ProcessarBufferLogs();
    // Appends "[dd/mm/yyyy hh:nn:ss] [ACodigo] ATexto" to <data root>/erro_critico_log.txt.
    static void GravarLogCritico(const QString& ACodigo, const QString& ATexto);
    // "[LOG_SISTEMA] " + ATexto on standard error.
    static void LogarDepuracao(const QString& ATexto);
};
