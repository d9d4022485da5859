/*
 * Checks the logging manager TGerenciadorLog against a test database and a temporary data root,
 * with the clock frozen at 31/07/2025 10:20:30 so every timestamp and every daily file name can be
 * predicted. Each test calls the static logging entry points, then reads the rows back through
 * linhasDaTabela and the daily files through linhas, and compares both with fixed texts. The
 * fixture holds the state each test shares: data root, clock, message state and connection. Tests
 * call FlushLogs before reading files whose lines may still be buffered. Other tests close the
 * connection or roll back a transaction to show what lands in erro_critico_log.txt and in the
 * daily files.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/TGerenciadorLog.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

// Reads the whole file as UTF-8 and splits it on newlines, dropping empty pieces so the trailing
// newline adds no entry. A file that cannot be opened, such as one never created, gives an empty
// list, and tests read that as "nothing written".
QStringList linhas(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Rows of a table as "COL1|COL2|..." texts, in ID_LOG order.
QStringList linhasDaTabela(Connection& c, const QString& tabela, const QStringList& colunas)
{
    // Table and column names are concatenated straight into the SQL, so only the fixed names used
    // by these tests go through here. The ORDER BY needs an ID_LOG column in every table read this
    // way.
    Query q(c, QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                   + tabela + QStringLiteral(" ORDER BY ID_LOG"));
    q.open();
    QStringList r;
    while (!q.eof()) {
        QStringList valores;
        for (const QString& col : colunas)
            valores.append(q.field(col).asString());
        // Values are joined in the order of colunas, so columns 7, SESSAO and the rest give
        // "7|SESSAO|..." and an empty value leaves two bars side by side, as in "31||TOTAL=10,00".
        r.append(valores.join(u'|'));
        q.next();
    }
    return r;
}

// Members are built in declaration order, so the data root and the frozen clock exist before the
// test connection, and the connection is destroyed first at teardown.
class GerenciadorLogBancoTest : public ::testing::Test
{
protected:
    // Path of a daily file for the frozen date. For example, arquivo("sistema_") gives
    // Logs/2025/07/sistema_2025-07-31.log under the data root. The year, month and date are
    // hard-coded to match the clock set below, so changing one means changing the other.
    QString arquivo(const char* prefixo) const
    {
        return raiz.file(QStringLiteral("Logs/2025/07/") + QString::fromLatin1(prefixo)
                         + QStringLiteral("2025-07-31.log"));
    }
    // Fallback file the logger writes to when a row cannot be stored. Tests expect it to be absent
    // unless the database fails.
    QString critico() const { return raiz.file(QStringLiteral("erro_critico_log.txt")); }
    Connection& con() { return banco.dm().DBConexao; }

    TempDataRoot raiz;
    // Every "[31/07/2025 10:20:30]" prefix in the expected lines comes from this clock; a test can
    // move it with relogio.set.
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30))};
    TEstadoMensagensLog estado;
    TestDmConexao banco;
};

// ID_LOG and the timestamp are left out so the expected strings do not depend on them.
const QStringList kColunasSistema = {QStringLiteral("ID_USUARIO"), QStringLiteral("MODULO"),
                                     QStringLiteral("FORMULARIO"), QStringLiteral("ACAO"),
                                     QStringLiteral("DETALHES"), QStringLiteral("NIVEL"),
                                     QStringLiteral("CRITICO")};

TEST_F(GerenciadorLogBancoTest, SystemEventsWriteRowsOnlyForErrorsAndCriticalOnes)
{
    TGerenciadorLog::LogarSistema(2, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("ABRIR"), QStringLiteral("ok"), TNivelLog::nlInfo);
    TGerenciadorLog::LogarSistema(2, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("AVISO"), QStringLiteral("w"), TNivelLog::nlWarn);
    // Info, Warn and Debug give no LOG_SISTEMA row. The Debug event also leaves no line in the
    // daily file, as the file check below shows.
    TGerenciadorLog::LogarSistema(2, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("DEPURAR"), QStringLiteral("d"), TNivelLog::nlDebug);
    EXPECT_TRUE(linhasDaTabela(con(), QStringLiteral("LOG_SISTEMA"), kColunasSistema).isEmpty());

    TGerenciadorLog::LogarSistema(7, QStringLiteral("SESSAO"), QStringLiteral("LOGIN"),
                                  QStringLiteral("ERRO_CONEXAO"), QStringLiteral("falhou"),
                                  TNivelLog::nlError);
    TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("INICIALIZACAO"),
                                  QStringLiteral("ERRO_CRITICO"), QStringLiteral("parou"),
                                  TNivelLog::nlCritico);
    // Only Error and Critico events become rows. NIVEL is stored as the level's name, and CRITICO
    // is SIM only for nlCritico.
    EXPECT_EQ(linhasDaTabela(con(), QStringLiteral("LOG_SISTEMA"), kColunasSistema),
              QStringList({QStringLiteral("7|SESSAO|LOGIN|ERRO_CONEXAO|falhou|ERROR|NAO"),
                           QStringLiteral("0|SISTEMA|INICIALIZACAO|ERRO_CRITICO|parou|CRITICO|SIM")}));

    // Every event's line is on the disk already, written as it was logged.
    EXPECT_EQ(linhas(arquivo("sistema_")),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [INFO] User:2 Modulo:SISTEMA "
                                          "Form:PRINCIPAL Acao:ABRIR - ok"),
                           QStringLiteral("[31/07/2025 10:20:30] [WARN] User:2 Modulo:SISTEMA "
                                          "Form:PRINCIPAL Acao:AVISO - w"),
                           QStringLiteral("[31/07/2025 10:20:30] [ERROR] User:7 Modulo:SESSAO "
                                          "Form:LOGIN Acao:ERRO_CONEXAO - falhou"),
                           QStringLiteral("[31/07/2025 10:20:30] [CRITICO] User:0 Modulo:SISTEMA "
                                          "Form:INICIALIZACAO Acao:ERRO_CRITICO - parou")}));
    // Every insert succeeded, so no fallback line was written.
    EXPECT_FALSE(QFile::exists(critico()));
}

TEST_F(GerenciadorLogBancoTest, OperationsOnCriticalTablesWriteARow)
{
    // The empty previous-values argument is stored as an empty column, which is why the expected
    // row reads "31||TOTAL=10,00".
    TGerenciadorLog::LogarOperacao(5, QStringLiteral("vendas"), QStringLiteral("INSERT"), 31,
                                   QString(), QStringLiteral("TOTAL=10,00"));
    // CAD_PRODUTOS gets a file line with Critico:NAO but no row, so the table check below sees
    // only the vendas insert.
    TGerenciadorLog::LogarOperacao(5, QStringLiteral("CAD_PRODUTOS"), QStringLiteral("UPDATE"), 8,
                                   QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(linhasDaTabela(con(), QStringLiteral("LOG_OPERACOES"),
                             {QStringLiteral("ID_USUARIO"), QStringLiteral("TABELA"),
                              QStringLiteral("OPERACAO"), QStringLiteral("ID_REGISTRO"),
                              QStringLiteral("VALORES_ANTERIORES"), QStringLiteral("VALORES_NOVOS"),
                              QStringLiteral("CRITICO")}),
              QStringList({QStringLiteral("5|vendas|INSERT|31||TOTAL=10,00|SIM")}));
    // Flushing first makes any buffered operation lines reach the disk before the file is read.
    TGerenciadorLog::FlushLogs();
    EXPECT_EQ(linhas(arquivo("operacoes_")),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [OPERACAO] User:5 Tabela:vendas "
                                          "Op:INSERT ID:31 Critico:SIM"),
                           QStringLiteral("[31/07/2025 10:20:30] [OPERACAO] User:5 "
                                          "Tabela:CAD_PRODUTOS Op:UPDATE ID:8 Critico:NAO")}));
}

TEST_F(GerenciadorLogBancoTest, SecurityAndAccessEvents)
{
    // The last argument marks the attempt as denied. true becomes NIVEL CRITICO, CRITICO SIM and
    // an "[ACESSO NEGADO]" prefix in DETALHES. false gives INFO, NAO and "[ACESSO PERMITIDO]".
    // MODULO and FORMULARIO are fixed at SEGURANCA and SISTEMA, and unlike LogarSistema an INFO
    // security event still writes a row.
    TGerenciadorLog::LogarSeguranca(1, QStringLiteral("ADMIN_LOGIN"), QStringLiteral("senha errada"),
                                    true);
    TGerenciadorLog::LogarSeguranca(1, QStringLiteral("SUPER_ADMIN_LOGIN"), QStringLiteral("ok"),
                                    false);
    EXPECT_EQ(linhasDaTabela(con(), QStringLiteral("LOG_SISTEMA"), kColunasSistema),
              QStringList({QStringLiteral("1|SEGURANCA|SISTEMA|ADMIN_LOGIN|[ACESSO NEGADO] senha "
                                          "errada|CRITICO|SIM"),
                           QStringLiteral("1|SEGURANCA|SISTEMA|SUPER_ADMIN_LOGIN|[ACESSO "
                                          "PERMITIDO] ok|INFO|NAO")}));

    // The fourth argument is success. false stores SUCESSO NAO together with the reason, while the
    // true call below stores SIM and leaves MOTIVO_FALHA empty.
    TGerenciadorLog::LogarAcesso(3, QStringLiteral("192.168.0.9"), QStringLiteral("CAIXA01"), false,
                                 QStringLiteral("Senha inválida"));
    TGerenciadorLog::LogarAcesso(3, QStringLiteral("192.168.0.9"), QStringLiteral("CAIXA01"), true,
                                 QString());
    const QStringList colunas = {QStringLiteral("ID_LOG"), QStringLiteral("ID_USUARIO"),
                                 QStringLiteral("IP_MAQUINA"), QStringLiteral("NOME_MAQUINA"),
                                 QStringLiteral("SUCESSO"), QStringLiteral("MOTIVO_FALHA")};
    const QStringList acessos = linhasDaTabela(con(), QStringLiteral("LOG_ACESSOS"), colunas);
    // ID_LOG is the first column and its value is not fixed by the test, so only the row endings
    // are compared.
    ASSERT_EQ(acessos.size(), 2);
    EXPECT_TRUE(acessos[0].endsWith(QStringLiteral("|3|192.168.0.9|CAIXA01|NAO|Senha inválida")));
    EXPECT_TRUE(acessos[1].endsWith(QStringLiteral("|3|192.168.0.9|CAIXA01|SIM|")));

    const int idLog = acessos[1].section(u'|', 0, 0).toInt();
    // Only the row with that ID_LOG gets a logout time. The failed login read first, in ID_LOG
    // order, keeps a null DATA_HORA_LOGOUT while both rows have a login time.
    TGerenciadorLog::LogarLogout(idLog);
    Query q(con(), QStringLiteral("SELECT ID_LOG, DATA_HORA_LOGIN, DATA_HORA_LOGOUT FROM LOG_ACESSOS "
                                  "ORDER BY ID_LOG"));
    q.open();
    EXPECT_FALSE(q.field(QStringLiteral("DATA_HORA_LOGIN")).isNull());
    EXPECT_TRUE(q.field(QStringLiteral("DATA_HORA_LOGOUT")).isNull());
    q.next();
    EXPECT_FALSE(q.field(QStringLiteral("DATA_HORA_LOGOUT")).isNull());
    q.close();

    TGerenciadorLog::FlushLogs();
    // Security events go to the sistema_ daily file in their own "Acao: Negado:" format, and
    // accesses go to acessos_.
    EXPECT_EQ(linhas(arquivo("sistema_")),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [SEGURANCA] User:1 "
                                          "Acao:ADMIN_LOGIN Negado:SIM - senha errada"),
                           QStringLiteral("[31/07/2025 10:20:30] [SEGURANCA] User:1 "
                                          "Acao:SUPER_ADMIN_LOGIN Negado:NAO - ok")}));
    EXPECT_EQ(linhas(arquivo("acessos_")),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [ACESSO] User:3 IP:192.168.0.9 "
                                          "Maquina:CAIXA01 Sucesso:NAO Motivo:Senha inválida"),
                           QStringLiteral("[31/07/2025 10:20:30] [ACESSO] User:3 IP:192.168.0.9 "
                                          "Maquina:CAIXA01 Sucesso:SIM Motivo:")}));
    EXPECT_FALSE(QFile::exists(critico()));
}

// Inserts a bare row holding only ID_LOG, one date column and, except for LOG_ACESSOS, the CRITICO
// flag, so maintenance tests can place rows exactly around a cut-off. For LOG_ACESSOS the critico
// argument is ignored.
void inserirDatado(Connection& c, const QString& tabela, const QString& coluna, int id,
                   const QDateTime& quando, const char* critico)
{
    const bool acessos = tabela == u"LOG_ACESSOS";
    Query q(c, QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (ID_LOG, ") + coluna
                   + (acessos ? QStringLiteral(") VALUES (:ID, :QUANDO)")
                              : QStringLiteral(", CRITICO) VALUES (:ID, :QUANDO, :CRITICO)")));
    q.param(QStringLiteral("ID")).setInteger(id);
    q.param(QStringLiteral("QUANDO")).setDateTime(TDateTime::fromDateTime(quando));
    if (!acessos)
        q.param(QStringLiteral("CRITICO")).setString(QString::fromLatin1(critico));
    q.execute();
}

// ID_LOG values of a table as strings, in ascending order.
QStringList ids(Connection& c, const QString& tabela)
{
    return linhasDaTabela(c, tabela, {QStringLiteral("ID_LOG")});
}

TEST_F(GerenciadorLogBancoTest, MaintenanceDeletesOnlyOldNonCriticalRows)
{
    // The frozen clock, 2025-07-31 10:20:30.
    const QDateTime agora = relogio.now();
    struct
    {
        const char* tabela;
        const char* coluna;
        // Retention is 730 days for accesses and operations and 365 for system rows. For
        // LOG_SISTEMA the cut-off is 2024-07-31 10:20:30, so id 1 at 10:20:29 is deleted and id 2
        // at 10:20:31 is kept.
        int dias;
    } limites[] = {{"LOG_ACESSOS", "DATA_HORA_LOGIN", 730},
                   {"LOG_OPERACOES", "DATA_HORA", 730},
                   {"LOG_SISTEMA", "DATA_HORA", 365}};
    for (const auto& l : limites) {
        const QString tabela = QString::fromLatin1(l.tabela);
        const QString coluna = QString::fromLatin1(l.coluna);
        const QDateTime limite = agora.addDays(-l.dias);
        inserirDatado(con(), tabela, coluna, 1, limite.addSecs(-1), "NAO");  // just outside
        inserirDatado(con(), tabela, coluna, 2, limite.addSecs(1), "NAO");   // just inside
        // Id 3 is 100 days past the limit but flagged SIM, so it survives in operations and
        // system. LOG_ACESSOS gets no flag from inserirDatado, so its id 3 is deleted and only id
        // 2 remains there.
        inserirDatado(con(), tabela, coluna, 3, limite.addDays(-100), "SIM");
    }

    TGerenciadorLog::ExecutarManutencao();

    EXPECT_EQ(ids(con(), QStringLiteral("LOG_ACESSOS")),
              QStringList({QStringLiteral("2")}));
    EXPECT_EQ(ids(con(), QStringLiteral("LOG_OPERACOES")),
              QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(ids(con(), QStringLiteral("LOG_SISTEMA")),
              QStringList({QStringLiteral("2"), QStringLiteral("3")}));

    // Nothing old left: nothing deleted and nothing logged.
    TGerenciadorLog::ExecutarManutencao();
    EXPECT_EQ(ids(con(), QStringLiteral("LOG_OPERACOES")).size(), 2);
    TGerenciadorLog::FlushLogs();
    // After both runs and a flush there is no Logs folder at all, so neither run left any daily
    // file line.
    EXPECT_FALSE(QDir(raiz.file(QStringLiteral("Logs"))).exists());
    EXPECT_FALSE(QFile::exists(critico()));
}

TEST_F(GerenciadorLogBancoTest, AClosedConnectionGivesExactlyOneFallbackLinePerEvent)
{
    // With the connection closed, every statement a logging call runs fails, which sends each
    // event to the fallback path.
    banco.dm().Desconectar();
    testing::internal::CaptureStderr();
    TGerenciadorLog::LogarSistema(4, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("ERRO_X"), QStringLiteral("detalhe"),
                                  TNivelLog::nlError);
    const std::string depuracao = testing::internal::GetCapturedStderr();
    // Only the debug message's prefix is checked; the error text after it comes from the database
    // layer.
    EXPECT_NE(depuracao.find("[LOG_SISTEMA] ERRO ao logar sistema: "), std::string::npos);

    const QStringList fallback = linhas(critico());
    // One failed event yields exactly one fallback line, with user, module and action before the
    // error text.
    ASSERT_EQ(fallback.size(), 1);
    EXPECT_TRUE(fallback[0].startsWith(
        QStringLiteral("[31/07/2025 10:20:30] [ERRO_LOG_SISTEMA] User:4 Modulo:SISTEMA Acao:ERRO_X Erro:")))
        << fallback[0].toStdString();

    // The other row-writing events take the same road, one line each.
    TGerenciadorLog::LogarOperacao(4, QStringLiteral("USUARIOS"), QStringLiteral("DELETE"), 2, {}, {});
    TGerenciadorLog::LogarSeguranca(4, QStringLiteral("ADMIN_LOGIN"), QStringLiteral("x"), true);
    TGerenciadorLog::LogarAcesso(4, QStringLiteral("10.0.0.1"), QStringLiteral("PC"), true, {});
    TGerenciadorLog::LogarLogout(9);
    TGerenciadorLog::ExecutarManutencao();
    const QStringList todas = linhas(critico());
    // One line per call, in call order. The codes array lines up by index with the calls above,
    // including logout and maintenance, which fail the same way.
    ASSERT_EQ(todas.size(), 6);
    const char* codigos[] = {"ERRO_LOG_SISTEMA", "ERRO_LOG_OPERACAO", "ERRO_LOG_SEGURANCA",
                             "ERRO_LOG_ACESSO", "ERRO_LOGOUT", "ERRO_MANUTENCAO"};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(todas[i].startsWith(QStringLiteral("[31/07/2025 10:20:30] [")
                                        + QString::fromLatin1(codigos[i]) + QStringLiteral("] ")))
            << todas[i].toStdString();
    EXPECT_TRUE(todas[1].startsWith(QStringLiteral("[31/07/2025 10:20:30] [ERRO_LOG_OPERACAO] User:4 "
                                                   "Tabela:USUARIOS Op:DELETE Erro:")));
    EXPECT_TRUE(todas[4].startsWith(QStringLiteral("[31/07/2025 10:20:30] [ERRO_LOGOUT] LogID:9 Erro:")));
    EXPECT_TRUE(todas[5].startsWith(QStringLiteral("[31/07/2025 10:20:30] [ERRO_MANUTENCAO] Falha na "
                                                   "manutenção de logs: ")));

    // None of those events reached the buffer.
    TGerenciadorLog::FlushLogs();
    // No Logs folder exists, so the failed events left no daily file line either. This holds even
    // for the nlError event, which in the first test did reach sistema_.
    EXPECT_FALSE(QDir(raiz.file(QStringLiteral("Logs"))).exists());
}

TEST_F(GerenciadorLogBancoTest, AnErrorRowRolledBackWithTheCallersTransactionLeavesItsLine)
{
    // The row is written inside the caller's transaction, so it is visible before
    // CancelarTransacao and gone after it.
    banco.dm().IniciarTransacao();
    TGerenciadorLog::LogarSistema(6, QStringLiteral("PDV"), QStringLiteral("VENDA"),
                                  QStringLiteral("ERRO_GRAVAR"), QStringLiteral("estoque"),
                                  TNivelLog::nlError);
    EXPECT_EQ(linhasDaTabela(con(), QStringLiteral("LOG_SISTEMA"), {QStringLiteral("ACAO")}),
              QStringList({QStringLiteral("ERRO_GRAVAR")}));
    banco.dm().CancelarTransacao();

    EXPECT_TRUE(linhasDaTabela(con(), QStringLiteral("LOG_SISTEMA"), kColunasSistema).isEmpty());
    TGerenciadorLog::FlushLogs();
    // The daily file line survives the rollback, so the event stays on disk even though its row is
    // gone.
    EXPECT_EQ(linhas(arquivo("sistema_")),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [ERROR] User:6 Modulo:PDV "
                                          "Form:VENDA Acao:ERRO_GRAVAR - estoque")}));
}

// Rows are flagged by their level, and the maintenance keeps the tables and the daily files to
// their rule: a year of errors and accesses allowed, critical rows for good, the files of each
// kind as long as its rows. Each event that reaches the yearly limit goes, the day it does.
TEST_F(GerenciadorLogBancoTest, MesmaVersao_ManutencaoApagaPeloNivelEArquivosAntigos)
{
    // These events are dated 2024-07-30 09:00, a year and a day before the clock set below, which
    // puts them past the 365-day limit.
    relogio.set(QDateTime(QDate(2024, 7, 30), QTime(9, 0, 0)));
    TGerenciadorLog::LogarSistema(1, QStringLiteral("SISTEMA"), QStringLiteral("X"), QStringLiteral("ERRO_VELHO"),
                                  QStringLiteral("a"), TNivelLog::nlError);
    TGerenciadorLog::LogarSistema(1, QStringLiteral("SISTEMA"), QStringLiteral("X"), QStringLiteral("CRITICO_VELHO"),
                                  QStringLiteral("b"), TNivelLog::nlCritico);
    TGerenciadorLog::LogarSeguranca(1, QStringLiteral("ADMIN_LOGIN"), QStringLiteral("entrou"), false);
    TGerenciadorLog::LogarSeguranca(1, QStringLiteral("ADMIN_LOGIN"), QStringLiteral("recusado"), true);
    {
        // The rows take the database's clock: dated as the program's clock said.
        Query q(con(), QStringLiteral("UPDATE LOG_SISTEMA SET DATA_HORA = '2024-07-30 09:00:00'"));
        q.execute();
    }
    // Back to the frozen date. ERRO_NOVO is dated today and is kept.
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30)));
    TGerenciadorLog::LogarSistema(1, QStringLiteral("SISTEMA"), QStringLiteral("X"), QStringLiteral("ERRO_NOVO"),
                                  QStringLiteral("c"), TNivelLog::nlError);
    // The daily files of other days: one past its kind's limit, one within it.
    struct Arquivo
    {
        const char* caminho;
        bool fica;
    };
    // Dated logs past their kind's limit are removed: sistema 2024-07-30 past 365 days, acessos
    // 2023-07-30 past 730. The same-kind files within the limit stay. Flat names in Logs follow
    // the same dates, and anotacoes.txt, which has no log name, stays.
    const Arquivo arquivos[] = {
        {"Logs/2024/07/sistema_2024-07-30.log", false}, {"Logs/2024/08/sistema_2024-08-01.log", true},
        {"Logs/2023/07/acessos_2023-07-30.log", false}, {"Logs/2023/08/operacoes_2023-08-01.log", true},
        {"Logs/2024-07-30_sistema.log", false},         {"Logs/2024-08-01_sistema.log", true},
        {"Logs/2024/07/anotacoes.txt", true},
    };
    // The files are created empty; only their names and folders matter to the maintenance.
    for (const Arquivo& a : arquivos) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(raiz.file(QString::fromLatin1(a.caminho))).absolutePath()));
        QFile f(raiz.file(QString::fromLatin1(a.caminho)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    TGerenciadorLog::ExecutarManutencao();

    // ERRO_VELHO (an old error) and the allowed ADMIN_LOGIN (INFO, NAO) are deleted. CRITICO_VELHO
    // and the denied ADMIN_LOGIN stay because their CRITICO is SIM, and ERRO_NOVO stays because it
    // is recent.
    EXPECT_EQ(linhasDaTabela(con(), QStringLiteral("LOG_SISTEMA"), {QStringLiteral("ACAO"), QStringLiteral("CRITICO")}),
              (QStringList{QStringLiteral("CRITICO_VELHO|SIM"), QStringLiteral("ADMIN_LOGIN|SIM"),
                           QStringLiteral("ERRO_NOVO|NAO")}));
    for (const Arquivo& a : arquivos)
        EXPECT_EQ(QFile::exists(raiz.file(QString::fromLatin1(a.caminho))), a.fica) << a.caminho;
    // Once its only file is removed, the month folder 2023/07 is removed too.
    EXPECT_FALSE(QDir(raiz.file(QStringLiteral("Logs/2023/07"))).exists());
    // Today's daily file, written by ERRO_NOVO, is not touched.
    EXPECT_TRUE(QFile::exists(arquivo("sistema_")));

    // Old logs moved to another disk and linked back, as a year and as a month: the maintenance
    // never follows a link out of Logs, and the files there stay.
    const QString fora = raiz.file(QStringLiteral("arquivo-morto"));
    const QStringList deFora = {fora + QStringLiteral("/2022/07/acessos_2022-07-30.log"),
                                fora + QStringLiteral("/06/sistema_2024-06-01.log")};
    for (const QString& caminho : deFora) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(caminho).absolutePath()));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // mkpath also succeeds when the folder already exists, so Logs/2024 is sure to be there as the
    // parent of the month link.
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Logs/2024"))));
    // Both linked folders hold files past their limits (acessos 2022, sistema 2024-06-01), so they
    // stay only because the maintenance does not follow the links.
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/2022"), raiz.file(QStringLiteral("Logs/2022"))));
    ASSERT_TRUE(QFile::link(fora + QStringLiteral("/06"), raiz.file(QStringLiteral("Logs/2024/06"))));
    TGerenciadorLog::ExecutarManutencao();
    for (const QString& caminho : deFora)
        EXPECT_TRUE(QFile::exists(caminho)) << caminho.toStdString();
}

// The database is down when an error is logged: the fallback line keeps what the row would have
// held (form, level, details), not only the failure.
TEST_F(GerenciadorLogBancoTest, MesmaVersao_ErroSemBancoGuardaOsDetalhesNoArquivo)
{
    banco.dm().Desconectar();
    testing::internal::CaptureStderr();
    TGerenciadorLog::LogarSistema(4, QStringLiteral("PDV"), QStringLiteral("CONCLUSAO"), QStringLiteral("ERRO_VENDA"),
                                  QStringLiteral("venda 31: pagamento recusado"), TNivelLog::nlError);
    (void)testing::internal::GetCapturedStderr();
    const QStringList fallback = linhas(critico());
    ASSERT_EQ(fallback.size(), 1);
    EXPECT_TRUE(fallback[0].startsWith(QStringLiteral("[31/07/2025 10:20:30] [ERRO_LOG_SISTEMA] User:4 Modulo:PDV "
                                                      "Acao:ERRO_VENDA Erro:")))
        << fallback[0].toStdString();
    // After " | " the line carries the form, the level name and the full details, colons included,
    // so nothing the row would have stored is lost.
    EXPECT_TRUE(fallback[0].endsWith(QStringLiteral(" | Form:CONCLUSAO Nivel:ERROR Detalhes:venda 31: pagamento recusado")))
        << fallback[0].toStdString();
}

} // namespace
