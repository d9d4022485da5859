/*
 * Writes the program's logs to daily text files under DataRoot's Logs folder. Errors, critical
 * events, security events, accesses and operations on a fixed set of tables also go to the LOG_*
 * tables through dmConexao's connection. Each logging method builds one line, inserts its row
 * first when there is one, then passes the line to AdicionarAoBuffer. AdicionarAoBuffer queues the
 * line under the shared TEstadoMensagensLog lock and drains the queue at once through
 * gravarLinhas. Failures inside the logging methods fall back to GravarLogCritico, which appends
 * to erro_critico_log.txt, and from there to LogarDepuracao on stderr. ExecutarManutencao removes
 * files and rows older than 365 or 730 days.
 */
#include "core/TGerenciadorLog.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"
#include "platform/money/Format.h"
#include "platform/paths/DataRoot.h"

namespace {

using TLinhaPendente = TEstadoMensagensLog::TLinhaPendente;
using TValor = std::variant<int, QString, QDateTime>;
using TParametros = std::initializer_list<std::pair<const char*, TValor>>;

QString dataHora(const QDateTime& momento)
{
    // In these patterns "mm" is the month and "nn" the minutes, as the "mm" month folder in
    // caminhoDoArquivo also shows.
    return FormatDateTime(u"dd/mm/yyyy hh:nn:ss", momento);
}

QString simNao(bool valor)
{
    return valor ? QStringLiteral("SIM") : QStringLiteral("NAO");
}

QString mensagemDe(const std::exception& erro)
{
    return TClassificacaoErro::Mensagem(erro);
}

QString caminhoDoArquivo(const QString& prefixo, const QDateTime& momento)
{
    // The path is Logs/<yyyy>/<mm>/<prefix><yyyy-mm-dd>.log, taken from the line's own moment, so
    // each prefix gets one file per day. For example, "sistema_" yields sistema_yyyy-mm-dd.log,
    // the shape that removerArquivosAntigos matches when it removes old files.
    const QString pasta = DataRoot::folder(QStringLiteral("Logs/") + FormatDateTime(u"yyyy", momento)
                                           + u'/' + FormatDateTime(u"mm", momento));
    return pasta + u'/' + prefixo + FormatDateTime(u"yyyy-mm-dd", momento) + QStringLiteral(".log");
}

// Appends whole lines to the fallback file; a failure goes to stderr, the last place left.
void acrescentarAoArquivoCritico(const QStringList& linhas)
{
    try {
        // The root is created first, so that on a run with no data folder yet the open below can
        // still create the file.
        QDir().mkpath(DataRoot::root());
        QFile arquivo(DataRoot::path(QStringLiteral("erro_critico_log.txt")));
        // When the file cannot be opened, the lines go to stderr with the reason, the only copy
        // left of them.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
            TGerenciadorLog::LogarDepuracao(QStringLiteral("Não foi possível gravar ") + arquivo.fileName() + u':'
                                            + u' ' + arquivo.errorString() + u' ' + linhas.join(u' '));
            return;
        }
        // All lines are joined before a single write, so they arrive together and in order.
        QByteArray bytes;
        for (const QString& linha : linhas)
            bytes += (linha + u'\n').toUtf8();
        arquivo.write(bytes);
    } catch (...) {
        TGerenciadorLog::LogarDepuracao(QStringLiteral("Falha ao gravar erro_critico_log.txt: ")
                                        + FailureLog::currentExceptionText());
    }
}

// Writes the lines in order, keeping one file open while consecutive lines go to it. At the
// first line that cannot be written, the failure and every line not yet written go to the
// fallback file. Returns the number of file openings.
int gravarLinhas(const std::vector<TLinhaPendente>& linhas)
{
    int aberturas = 0;
    QFile arquivo;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const TLinhaPendente& pendente = linhas[i];
        QString falha;
        // The file is reopened only when the path changes. For example, a batch going to sistema,
        // sistema, operacoes opens 2 files, while sistema, operacoes, sistema opens 3.
        if (!arquivo.isOpen() || arquivo.fileName() != pendente.Caminho) {
            arquivo.close();
            arquivo.setFileName(pendente.Caminho);
            // Unbuffered: a failed write shows at once, with the lines still known.
            if (arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                ++aberturas;
            else
                falha = Format(u"Não foi possível abrir %s: %s",
                               {pendente.Caminho, arquivo.errorString()});
        }
        // An empty falha means the file is open; a write returning -1 is a failure.
        if (falha.isEmpty() && arquivo.write((pendente.Linha + u'\n').toUtf8()) < 0)
            falha = Format(u"Não foi possível gravar em %s: %s",
                           {pendente.Caminho, arquivo.errorString()});
        if (!falha.isEmpty()) {
            // The cause is appended to erro_critico_log.txt before the unwritten lines, so in that
            // file it comes first and the lines follow.
            TGerenciadorLog::GravarLogCritico(QStringLiteral("ERRO_PROCESSAR_BUFFER"), falha);
            TGerenciadorLog::LogarDepuracao(QStringLiteral("ERRO ao processar buffer de logs: ")
                                            + falha);
            // Starts at i: the failing line is kept, and lines already written are not duplicated
            // into the fallback file.
            QStringList restantes;
            for (std::size_t j = i; j < linhas.size(); ++j)
                restantes.append(linhas[j].Linha);
            acrescentarAoArquivoCritico(restantes);
            // Stops at the first failure; lines written earlier stay in their own files.
            return aberturas;
        }
    }
    return aberturas;
}

// Runs one statement of the log manager on dmConexao's connection as a lone statement, or
// inside the caller's transaction when one is open (a caller that rolls back takes the row
// with it; the file line stays). Raises when there is no open connection or the statement
// fails; its failure is never reported back into the log manager.
void executar(const QString& sql, TParametros parametros)
{
    // The connection is checked before any Query is built. The throw reaches the calling log
    // method's catch and ends up in the critical file.
    if (!dmConexao || !dmConexao->EstaConectado())
        throw DbError(QStringLiteral("Sem conexão com o banco de dados"));
    Query consulta(dmConexao->DBConexao, sql);
    // The variant's alternative picks the setter; a QDateTime is converted to TDateTime first.
    for (const auto& [nome, valor] : parametros) {
        Parameter& p = consulta.param(QString::fromLatin1(nome));
        if (const int* inteiro = std::get_if<int>(&valor))
            p.setInteger(*inteiro);
        else if (const QString* texto = std::get_if<QString>(&valor))
            p.setString(*texto);
        else
            p.setDateTime(TDateTime::fromDateTime(std::get<QDateTime>(valor)));
    }
    consulta.execute();
}

// A row is critical by its level: only CRITICO rows outlive the maintenance's year.
void inserirLogSistema(int usuario, const QString& modulo, const QString& formulario,
                       const QString& acao, const QString& detalhes, TNivelLog nivel)
{
    // CRITICO is "SIM" only for nlCritico. An nlError row is stored as "NAO", so
    // ExecutarManutencao deletes it after 365 days.
    executar(QStringLiteral("INSERT INTO LOG_SISTEMA (ID_USUARIO, MODULO, FORMULARIO, ACAO, "
                            "DETALHES, NIVEL, CRITICO) VALUES (:ID_USUARIO, :MODULO, :FORMULARIO, "
                            ":ACAO, :DETALHES, :NIVEL, :CRITICO)"),
             {{"ID_USUARIO", usuario},
              {"MODULO", modulo},
              {"FORMULARIO", formulario},
              {"ACAO", acao},
              {"DETALHES", detalhes},
              {"NIVEL", TGerenciadorLog::NomeNivel(nivel)},
              {"CRITICO", simNao(nivel == TNivelLog::nlCritico)}});
}

// The daily files older than their table's rows: "<prefix>yyyy-mm-dd.log" under Logs/yyyy/mm/
// and the message log "yyyy-mm-dd_sistema.log" under Logs/; a month or year folder left empty
// goes too. Nothing else in the folder is touched.
void removerArquivosAntigos(const QDate& hoje)
{
    // Without a Logs folder there is nothing to remove, and no error is raised.
    const QDir logs(DataRoot::path(QStringLiteral("Logs")));
    if (!logs.exists())
        return;
    // A date strictly before today minus ADias counts as old; a name that does not parse as a date
    // is always kept. With 365, a file dated exactly 365 days ago stays and one a day older goes.
    const auto antigo = [&hoje](const QString& AData, int ADias) {
        const QDate data = QDate::fromString(AData, QStringLiteral("yyyy-MM-dd"));
        return data.isValid() && data < hoje.addDays(-ADias);
    };
    // Message logs sit directly in Logs, not in the year and month folders, and are kept for 365
    // days.
    static const QRegularExpression mensagens(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})_sistema\\.log$"));
    for (const QString& nome : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        const QRegularExpressionMatch m = mensagens.match(nome);
        if (m.hasMatch() && antigo(m.captured(1), 365))
            QFile::remove(logs.filePath(nome));
    }
    // Only these three prefixes are matched. sistema files are kept 365 days, and acessos and
    // operacoes files 730, the same limits ExecutarManutencao uses for the table rows.
    static const QRegularExpression diario(QStringLiteral("^(acessos|operacoes|sistema)_(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    static const QRegularExpression ano(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression mes(QStringLiteral("^\\d{2}$"));
    // A year or month folder that is a link (old logs moved to another disk) leads out of Logs:
    // never entered.
    for (const QString& pastaAno : logs.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        // Only four-digit year folders and two-digit month folders are entered; other folders
        // under Logs are left untouched.
        if (!ano.match(pastaAno).hasMatch())
            continue;
        QDir dirAno(logs.filePath(pastaAno));
        for (const QString& pastaMes : dirAno.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            if (!mes.match(pastaMes).hasMatch())
                continue;
            QDir dirMes(dirAno.filePath(pastaMes));
            for (const QString& nome : dirMes.entryList(QDir::Files)) {
                const QRegularExpressionMatch m = diario.match(nome);
                if (m.hasMatch() && antigo(m.captured(2), m.captured(1) == u"sistema" ? 365 : 730))
                    QFile::remove(dirMes.filePath(nome));
            }
            dirAno.rmdir(pastaMes);  // only when empty
        }
        // rmdir only removes an empty folder, so a year folder goes only after all its month
        // folders have gone; one month with newer files keeps the year.
        logs.rmdir(pastaAno);
    }
}

} // namespace

// nlInfo breaks to the shared "INFO" return after the switch, which also catches any value outside
// the enum.
QString TGerenciadorLog::NomeNivel(TNivelLog ANivel)
{
    switch (ANivel) {
    case TNivelLog::nlInfo:
        break;
    case TNivelLog::nlWarn:
        return QStringLiteral("WARN");
    case TNivelLog::nlError:
        return QStringLiteral("ERROR");
    case TNivelLog::nlDebug:
        return QStringLiteral("DEBUG");
    case TNivelLog::nlCritico:
        return QStringLiteral("CRITICO");
    }
    return QStringLiteral("INFO");
}

// The match ignores case, so "vendas" counts too. Only these seven tables get LOG_OPERACOES rows.
bool TGerenciadorLog::TabelaCritica(const QString& ATabela)
{
    static const char16_t* const criticas[] = {u"USUARIOS", u"PERFIS",     u"PERFIS_PERMISSOES",
                                               u"USUARIOS_PERFIS", u"FINANCEIRO", u"VENDAS",
                                               u"PRODUTOS"};
    for (const char16_t* nome : criticas)
        if (ATabela.compare(QStringView(nome), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TGerenciadorLog::CaminhoArquivoLog(const QString& APrefixo)
{
    // Uses Clock::now, so the path changes to the new day's file at midnight.
    return caminhoDoArquivo(APrefixo, Clock::now());
}

void TGerenciadorLog::ConfigurarLogs(const TConfigLog& AConfig)
{
    // Without a current state the setting is dropped, and ObterConfig keeps returning
    // TConfigLog::Padrao.
    if (TEstadoMensagensLog* estado = TEstadoMensagensLog::Atual()) {
        std::lock_guard trava(estado->Trava);
        estado->ConfigLog = AConfig;
    }
}

TConfigLog TGerenciadorLog::ObterConfig()
{
    if (TEstadoMensagensLog* estado = TEstadoMensagensLog::Atual()) {
        std::lock_guard trava(estado->Trava);
        return estado->ConfigLog;
    }
    return TConfigLog::Padrao();
}

void TGerenciadorLog::AdicionarAoBuffer(const QString& ACaminho, const QString& ALinha)
{
    try {
        TEstadoMensagensLog* estado = TEstadoMensagensLog::Atual();
        if (!estado) {
            // No owner (tools, early start-up): nothing to buffer in, the line is written now.
            static std::mutex semDono;
            std::lock_guard trava(semDono);
            gravarLinhas({TLinhaPendente{ACaminho, ALinha}});
            return;
        }
        // Each line reaches the disk as it is logged: a program killed right after keeps it
        // (the lines of a sale, the fiscal numbers left behind). The lock keeps the lines of
        // several threads whole and in order.
        std::lock_guard trava(estado->Trava);
        // The line is queued and the queue drained in the same call, so the buffer normally holds
        // at most the lines of concurrent callers.
        estado->Buffer.push_back(TLinhaPendente{ACaminho, ALinha});
        ProcessarBufferLogs();
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_BUFFER_LOG"), mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_BUFFER_LOG"), FailureLog::currentExceptionText());
    }
}

int TGerenciadorLog::ProcessarBufferLogs()
{
    TEstadoMensagensLog* estado = TEstadoMensagensLog::Atual();
    if (!estado)
        return 0;
    try {
        std::lock_guard trava(estado->Trava);
        if (estado->Buffer.empty())
            return 0;
        std::vector<TLinhaPendente> lote;
        // The swap takes the whole queue and leaves the buffer empty. A line is therefore written
        // at most once: after a failure the remaining lines go to the fallback file and are not
        // requeued.
        lote.swap(estado->Buffer);
        // Returns the number of file openings, or 0 when the buffer was empty.
        return gravarLinhas(lote);
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_PROCESSAR_BUFFER"), mensagemDe(erro));
        LogarDepuracao(QStringLiteral("ERRO CRÍTICO no ProcessarBufferLogs: ") + mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_PROCESSAR_BUFFER"), FailureLog::currentExceptionText());
    }
    return 0;
}

void TGerenciadorLog::FlushLogs()
{
    // Drains whatever is queued and discards the count.
    ProcessarBufferLogs();
}

void TGerenciadorLog::GravarLogCritico(const QString& ACodigo, const QString& ATexto)
{
    try {
        // Each fallback line has the form "[dd/mm/yyyy hh:nn:ss] [code] text".
        acrescentarAoArquivoCritico(
            {Format(u"[%s] [%s] %s", {dataHora(Clock::now()), ACodigo, ATexto})});
    } catch (...) {
        LogarDepuracao(ACodigo + QStringLiteral(": ") + ATexto + QStringLiteral(" (") + FailureLog::currentExceptionText()
                       + u')');
    }
}

void TGerenciadorLog::LogarDepuracao(const QString& ATexto)
{
    try {
        const QByteArray linha = (QStringLiteral("[LOG_SISTEMA] ") + ATexto + u'\n').toUtf8();
        // Uses fwrite on stderr directly, without any Qt stream.
        std::fwrite(linha.constData(), 1, static_cast<std::size_t>(linha.size()), stderr);
    } catch (...) {
        // Only a failed allocation gets here: a fixed line is all that can still be written.
        std::fputs("[LOG_SISTEMA] falha ao registrar uma linha (memória esgotada)\n", stderr);
    }
}

void TGerenciadorLog::LogarSistema(int AUsuarioID, const QString& AModulo,
                                   const QString& AFormulario, const QString& AAcao,
                                   const QString& ADetalhes, TNivelLog ANivel)
{
    try {
        // Debug events are dropped before anything is inserted or written unless ModoDebug is set.
        if (ANivel == TNivelLog::nlDebug && !ObterConfig().ModoDebug)
            return;
        const QDateTime agora = Clock::now();
        // Only errors and critical events get a LOG_SISTEMA row. The insert comes before the file
        // line, so a failed insert also skips the file line, and the event survives only in the
        // catch below.
        if (ANivel == TNivelLog::nlError || ANivel == TNivelLog::nlCritico)
            inserirLogSistema(AUsuarioID, AModulo, AFormulario, AAcao, ADetalhes, ANivel);
        AdicionarAoBuffer(caminhoDoArquivo(QStringLiteral("sistema_"), agora),
                          Format(u"[%s] [%s] User:%d Modulo:%s Form:%s Acao:%s - %s",
                                 {dataHora(agora), NomeNivel(ANivel), AUsuarioID, AModulo,
                                  AFormulario, AAcao, ADetalhes}));
    } catch (const std::exception& erro) {
        // The event itself survives only here: its form, level and details with it.
        GravarLogCritico(QStringLiteral("ERRO_LOG_SISTEMA"),
                         Format(u"User:%d Modulo:%s Acao:%s Erro:%s | Form:%s Nivel:%s Detalhes:%s",
                                {AUsuarioID, AModulo, AAcao, mensagemDe(erro), AFormulario, NomeNivel(ANivel),
                                 ADetalhes}));
        LogarDepuracao(QStringLiteral("ERRO ao logar sistema: ") + mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_SISTEMA"), FailureLog::currentExceptionText());
    }
}

void TGerenciadorLog::LogarOperacao(int AUsuarioID, const QString& ATabela,
                                    const QString& AOperacao, int ARegistroID,
                                    const QString& AValoresAntigos, const QString& AValoresNovos)
{
    try {
        const QDateTime agora = Clock::now();
        // Only tables TabelaCritica lists get a row, always with CRITICO = 'SIM', which
        // ExecutarManutencao's "CRITICO = 'NAO'" delete leaves in place. Every operation still
        // gets a file line that records whether its table is critical.
        const bool critica = TabelaCritica(ATabela);
        if (critica)
            executar(QStringLiteral("INSERT INTO LOG_OPERACOES (ID_USUARIO, TABELA, OPERACAO, "
                                    "ID_REGISTRO, VALORES_ANTERIORES, VALORES_NOVOS, CRITICO) "
                                    "VALUES (:ID_USUARIO, :TABELA, :OPERACAO, :ID_REGISTRO, "
                                    ":VALORES_ANTERIORES, :VALORES_NOVOS, :CRITICO)"),
                     {{"ID_USUARIO", AUsuarioID},
                      {"TABELA", ATabela},
                      {"OPERACAO", AOperacao},
                      {"ID_REGISTRO", ARegistroID},
                      {"VALORES_ANTERIORES", AValoresAntigos},
                      {"VALORES_NOVOS", AValoresNovos},
                      {"CRITICO", QStringLiteral("SIM")}});
        AdicionarAoBuffer(caminhoDoArquivo(QStringLiteral("operacoes_"), agora),
                          Format(u"[%s] [OPERACAO] User:%d Tabela:%s Op:%s ID:%d Critico:%s",
                                 {dataHora(agora), AUsuarioID, ATabela, AOperacao, ARegistroID,
                                  simNao(critica)}));
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_OPERACAO"),
                         Format(u"User:%d Tabela:%s Op:%s Erro:%s",
                                {AUsuarioID, ATabela, AOperacao, mensagemDe(erro)}));
        LogarDepuracao(QStringLiteral("ERRO ao logar operação: ") + mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_OPERACAO"), FailureLog::currentExceptionText());
    }
}

void TGerenciadorLog::LogarSeguranca(int AUsuarioID, const QString& AAcao,
                                     const QString& ADetalhes, bool ANegado)
{
    try {
        const QDateTime agora = Clock::now();
        const QString prefixo = ANegado ? QStringLiteral("[ACESSO NEGADO] ")
                                        : QStringLiteral("[ACESSO PERMITIDO] ");
        // A refusal is critical; an access allowed (an administrator's login) is information.
        inserirLogSistema(AUsuarioID, QStringLiteral("SEGURANCA"), QStringLiteral("SISTEMA"), AAcao,
                          prefixo + ADetalhes, ANegado ? TNivelLog::nlCritico : TNivelLog::nlInfo);
        AdicionarAoBuffer(caminhoDoArquivo(QStringLiteral("sistema_"), agora),
                          Format(u"[%s] [SEGURANCA] User:%d Acao:%s Negado:%s - %s",
                                 {dataHora(agora), AUsuarioID, AAcao, simNao(ANegado),
                                  ADetalhes}));
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_SEGURANCA"),
                         Format(u"User:%d Acao:%s Negado:%s Erro:%s | Detalhes:%s",
                                {AUsuarioID, AAcao, simNao(ANegado), mensagemDe(erro), ADetalhes}));
        LogarDepuracao(QStringLiteral("ERRO CRÍTICO ao logar segurança: ") + mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_SEGURANCA"), FailureLog::currentExceptionText());
    }
}

void TGerenciadorLog::LogarAcesso(int AUsuarioID, const QString& AIP, const QString& ANomeMaquina,
                                  bool ASucesso, const QString& AMotivoFalha)
{
    try {
        const QDateTime agora = Clock::now();
        // Every access, successful or not, gets a row before its file line; a failed insert skips
        // the file line too.
        executar(QStringLiteral("INSERT INTO LOG_ACESSOS (ID_USUARIO, IP_MAQUINA, NOME_MAQUINA, "
                                "SUCESSO, MOTIVO_FALHA) VALUES (:ID_USUARIO, :IP_MAQUINA, "
                                ":NOME_MAQUINA, :SUCESSO, :MOTIVO_FALHA)"),
                 {{"ID_USUARIO", AUsuarioID},
                  {"IP_MAQUINA", AIP},
                  {"NOME_MAQUINA", ANomeMaquina},
                  {"SUCESSO", simNao(ASucesso)},
                  {"MOTIVO_FALHA", AMotivoFalha}});
        AdicionarAoBuffer(caminhoDoArquivo(QStringLiteral("acessos_"), agora),
                          Format(u"[%s] [ACESSO] User:%d IP:%s Maquina:%s Sucesso:%s Motivo:%s",
                                 {dataHora(agora), AUsuarioID, AIP, ANomeMaquina,
                                  simNao(ASucesso), AMotivoFalha}));
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_ACESSO"),
                         Format(u"User:%d IP:%s Erro:%s", {AUsuarioID, AIP, mensagemDe(erro)}));
        LogarDepuracao(QStringLiteral("ERRO ao logar acesso: ") + mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_LOG_ACESSO"), FailureLog::currentExceptionText());
    }
}

void TGerenciadorLog::LogarLogout(int ALogID)
{
    try {
        // The logout time is the database's CURRENT_TIMESTAMP, not Clock::now. An ALogID that
        // matches no row updates nothing and raises nothing.
        executar(QStringLiteral("UPDATE LOG_ACESSOS SET DATA_HORA_LOGOUT = CURRENT_TIMESTAMP "
                                "WHERE ID_LOG = :ID_LOG"),
                 {{"ID_LOG", ALogID}});
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_LOGOUT"),
                         Format(u"LogID:%d Erro:%s", {ALogID, mensagemDe(erro)}));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_LOGOUT"), FailureLog::currentExceptionText());
    }
}

void TGerenciadorLog::ExecutarManutencao()
{
    // The files first: they go by their own dates, with the database or without it.
    try {
        // Runs in its own try, so a failure with the files still lets the rows be deleted, and a
        // database failure below does not stop the file cleanup.
        removerArquivosAntigos(Clock::now().date());
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_MANUTENCAO"), FailureLog::currentExceptionText());
    }
    try {
        const QDateTime agora = Clock::now();
        // The cutoffs count back from Clock::now: 730 days for every access row, 730 for
        // non-critical operations and 365 for non-critical system rows. A failing DELETE skips the
        // ones after it.
        executar(QStringLiteral("DELETE FROM LOG_ACESSOS WHERE DATA_HORA_LOGIN < :DATA_LIMITE"),
                 {{"DATA_LIMITE", agora.addDays(-730)}});
        executar(QStringLiteral("DELETE FROM LOG_OPERACOES WHERE DATA_HORA < :DATA_LIMITE "
                                "AND CRITICO = 'NAO'"),
                 {{"DATA_LIMITE", agora.addDays(-730)}});
        executar(QStringLiteral("DELETE FROM LOG_SISTEMA WHERE DATA_HORA < :DATA_LIMITE "
                                "AND CRITICO = 'NAO'"),
                 {{"DATA_LIMITE", agora.addDays(-365)}});
    } catch (const std::exception& erro) {
        GravarLogCritico(QStringLiteral("ERRO_MANUTENCAO"),
                         Format(u"Falha na manutenção de logs: %s", {mensagemDe(erro)}));
        LogarDepuracao(QStringLiteral("ERRO na manutenção de logs: ") + mensagemDe(erro));
    } catch (...) {
        GravarLogCritico(QStringLiteral("ERRO_MANUTENCAO"), FailureLog::currentExceptionText());
    }
}
