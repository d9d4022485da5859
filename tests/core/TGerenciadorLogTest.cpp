/*
 * Tests of the static log manager: level names, which table names count as critical, default and
 * stored settings, the line format of system and operation events, and where each line lands on
 * disk. The fixture swaps in a temporary data root, pins the clock at 31/07/2025 10:20:30 so every
 * expected path and timestamp is fixed, and keeps a TEstadoMensagensLog alive for each test. Lines
 * given to AdicionarAoBuffer are expected on disk right after the call. FlushLogs and
 * ProcessarBufferLogs are checked afterwards, and a batch that cannot be written is expected in
 * erro_critico_log.txt with a message on stderr.
 */
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/TGerenciadorLog.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"

namespace {

// Reads a file back as its lines, or as an empty list when the file cannot be opened, so a file
// that was never created compares equal to an empty expectation.
QStringList linhas(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives two lines,
    // not three.
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class GerenciadorLogTest : public ::testing::Test
{
protected:
    // The folder stays Logs/2025/07 whatever day is passed, matching a year folder followed by a
    // two-digit month folder.
    QString sistema(const char* dia = "2025-07-31") const
    {
        return raiz.file(QStringLiteral("Logs/2025/07/sistema_") + QString::fromLatin1(dia)
                         + QStringLiteral(".log"));
    }
    QString operacoes() const { return raiz.file(QStringLiteral("Logs/2025/07/operacoes_2025-07-31.log")); }
    // The fallback file sits at the top of the data root, not under Logs.
    QString critico() const { return raiz.file(QStringLiteral("erro_critico_log.txt")); }
    // The day's paths as the log manager computes them, which creates their folders.
    void criarPastas() const
    {
        // A failed ASSERT inside a void helper only returns from the helper, so the calling test
        // keeps running after a failure here.
        ASSERT_EQ(TGerenciadorLog::CaminhoArquivoLog(QStringLiteral("sistema_")), sistema());
        ASSERT_EQ(TGerenciadorLog::CaminhoArquivoLog(QStringLiteral("operacoes_")), operacoes());
        ASSERT_TRUE(QDir(raiz.file(QStringLiteral("Logs/2025/07"))).exists());
    }

    // Members are built in declaration order, so the data root and clock exist before estado, and
    // estado is destroyed first while both are still in place.
    TempDataRoot raiz;
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30))};
    // The test without this fixture asserts that Atual() is null, so this member is what gives the
    // fixture tests a current log state.
    TEstadoMensagensLog estado;
};

TEST(TGerenciadorLog, NamesCriticalTablesAndDefaults)
{
    EXPECT_EQ(TGerenciadorLog::NomeNivel(TNivelLog::nlInfo), QStringLiteral("INFO"));
    EXPECT_EQ(TGerenciadorLog::NomeNivel(TNivelLog::nlWarn), QStringLiteral("WARN"));
    EXPECT_EQ(TGerenciadorLog::NomeNivel(TNivelLog::nlError), QStringLiteral("ERROR"));
    EXPECT_EQ(TGerenciadorLog::NomeNivel(TNivelLog::nlDebug), QStringLiteral("DEBUG"));
    EXPECT_EQ(TGerenciadorLog::NomeNivel(TNivelLog::nlCritico), QStringLiteral("CRITICO"));
    // 42 matches no level and falls back to "INFO".
    EXPECT_EQ(TGerenciadorLog::NomeNivel(static_cast<TNivelLog>(42)), QStringLiteral("INFO"));

    // Matching ignores case, so "perfis" and "Perfis_Permissoes" count, but it is whole-name only:
    // CAD_PRODUTOS and VENDAS_ITENS fail, and " VENDAS" shows no trimming.
    for (const char* t : {"USUARIOS", "perfis", "Perfis_Permissoes", "USUARIOS_PERFIS", "financeiro",
                          "vendas", "PRODUTOS"})
        EXPECT_TRUE(TGerenciadorLog::TabelaCritica(QString::fromLatin1(t))) << t;
    for (const char* t : {"CAD_PRODUTOS", "VENDAS_ITENS", "", " VENDAS"})
        EXPECT_FALSE(TGerenciadorLog::TabelaCritica(QString::fromLatin1(t))) << t;

    // By default only denied permissions are logged, and debug mode is off.
    const TConfigLog p = TConfigLog::Padrao();
    EXPECT_FALSE(p.LogarAberturasFormulario);
    EXPECT_FALSE(p.LogarTeclasPressionadas);
    EXPECT_FALSE(p.LogarPermissoesPermitidas);
    EXPECT_TRUE(p.LogarPermissoesNegadas);
    EXPECT_FALSE(p.LogarConfiguracoesTema);
    EXPECT_FALSE(p.ModoDebug);
}

TEST_F(GerenciadorLogTest, SettingsAreStoredAndReturnedAsGiven)
{
    // A default-built TConfigLog with two flags flipped; reading it back must give the same flags,
    // with ModoDebug still at its default of false.
    TConfigLog c;
    c.LogarTeclasPressionadas = true;
    c.LogarPermissoesNegadas = false;
    TGerenciadorLog::ConfigurarLogs(c);
    const TConfigLog lido = TGerenciadorLog::ObterConfig();
    EXPECT_TRUE(lido.LogarTeclasPressionadas);
    EXPECT_FALSE(lido.LogarPermissoesNegadas);
    EXPECT_FALSE(lido.ModoDebug);
}

TEST_F(GerenciadorLogTest, InfoEventIsOneLineAndDebugNeedsModoDebug)
{
    // Format: "[dd/MM/yyyy HH:mm:ss] [LEVEL] User:<id> Modulo:<m> Form:<f> Acao:<a> - <detail>".
    TGerenciadorLog::LogarSistema(3, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("ABRIR"), QStringLiteral("ok"), TNivelLog::nlInfo);
    // Dropped: debug lines are only written while ModoDebug is on.
    TGerenciadorLog::LogarSistema(3, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("DEPURAR"), QStringLiteral("x"), TNivelLog::nlDebug);
    // Checked before any FlushLogs call, so the INFO line must already be on disk.
    EXPECT_EQ(linhas(sistema()),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [INFO] User:3 Modulo:SISTEMA "
                                          "Form:PRINCIPAL Acao:ABRIR - ok")}));

    TConfigLog c;
    c.ModoDebug = true;
    TGerenciadorLog::ConfigurarLogs(c);
    TGerenciadorLog::LogarSistema(3, QStringLiteral("SISTEMA"), QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("DEPURAR"), QStringLiteral("y"), TNivelLog::nlDebug);
    TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("SPLASH"),
                                  QStringLiteral("ERRO_FECHAR"), QStringLiteral("z"), TNivelLog::nlWarn);
    TGerenciadorLog::FlushLogs();
    // mid(1) skips the INFO line from the start of the test; the second debug line now appears,
    // and user 0 is logged like any other id.
    EXPECT_EQ(linhas(sistema()).mid(1),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [DEBUG] User:3 Modulo:SISTEMA "
                                          "Form:PRINCIPAL Acao:DEPURAR - y"),
                           QStringLiteral("[31/07/2025 10:20:30] [WARN] User:0 Modulo:SISTEMA "
                                          "Form:SPLASH Acao:ERRO_FECHAR - z")}));
    // A WARN line does not touch the fallback file.
    EXPECT_FALSE(QFile::exists(critico()));
}

TEST_F(GerenciadorLogTest, OperationOnAnOrdinaryTableIsOnlyALine)
{
    // The before and after values (PRECO=1, PRECO=2) do not appear in the line; Critico:NAO
    // follows from CAD_PRODUTOS not being a critical table.
    TGerenciadorLog::LogarOperacao(4, QStringLiteral("CAD_PRODUTOS"), QStringLiteral("UPDATE"), 17,
                                   QStringLiteral("PRECO=1"), QStringLiteral("PRECO=2"));
    TGerenciadorLog::FlushLogs();
    EXPECT_EQ(linhas(operacoes()),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [OPERACAO] User:4 "
                                          "Tabela:CAD_PRODUTOS Op:UPDATE ID:17 Critico:NAO")}));
    EXPECT_FALSE(QFile::exists(critico()));
}

// Nothing waits in memory: a program killed at any moment has every line it logged on the disk.
TEST_F(GerenciadorLogTest, EachLineIsOnTheDiskAsSoonAsItIsLogged)
{
    // Creates the day's folders, since lines are then added straight to full file paths.
    criarPastas();
    const QString arquivos[] = {sistema(), operacoes()};
    QStringList esperadoSistema;
    QStringList esperadoOperacoes;
    for (int i = 0; i < 30; ++i) {
        const QString linha = QStringLiteral("linha %1").arg(i);
        // (i / 10) % 2 switches files every ten lines: i 0–9 and 20–29 go to sistema, 10–19 to
        // operacoes, giving 20 and 10 lines.
        TGerenciadorLog::AdicionarAoBuffer(arquivos[(i / 10) % 2], linha);
        ((i / 10) % 2 == 0 ? esperadoSistema : esperadoOperacoes).append(linha);
        // Both files are compared after every single call, so a line held back even once fails at
        // that i.
        EXPECT_EQ(linhas(sistema()), esperadoSistema) << i;
        EXPECT_EQ(linhas(operacoes()), esperadoOperacoes) << i;
    }
    // ProcessarBufferLogs is expected to return 0 here, since every line was already written.
    EXPECT_EQ(TGerenciadorLog::ProcessarBufferLogs(), 0);
}

TEST_F(GerenciadorLogTest, ALineLoggedBeforeMidnightLandsInThatDaysFile)
{
    relogio.set(QDateTime(QDate(2025, 7, 31), QTime(23, 59, 59)));
    TGerenciadorLog::LogarSistema(1, QStringLiteral("PDV"), QStringLiteral("VENDA"),
                                  QStringLiteral("FECHAR"), QStringLiteral("fim"), TNivelLog::nlWarn);
    // Midnight passes before the flush; the line keeps its 23:59:59 timestamp and the July file,
    // and no August file appears.
    relogio.set(QDateTime(QDate(2025, 8, 1), QTime(0, 0, 2)));
    TGerenciadorLog::FlushLogs();
    EXPECT_EQ(linhas(sistema()),
              QStringList({QStringLiteral("[31/07/2025 23:59:59] [WARN] User:1 Modulo:PDV "
                                          "Form:VENDA Acao:FECHAR - fim")}));
    EXPECT_FALSE(QFile::exists(raiz.file(QStringLiteral("Logs/2025/08/sistema_2025-08-01.log"))));
}

TEST_F(GerenciadorLogTest, ADataRootWithAVerticalBarWorks)
{
    const QString comBarra = raiz.file(QStringLiteral("loja|matriz"));
    // The old value is saved because ZAVO_HOME decides the data root, and it is put back right
    // after the flush.
    const QByteArray anterior = qgetenv("ZAVO_HOME");
    qputenv("ZAVO_HOME", comBarra.toUtf8());
    TGerenciadorLog::LogarOperacao(1, QStringLiteral("CAD_CLIENTES"), QStringLiteral("INSERT"), 9,
                                   QString(), QStringLiteral("NOME=A|B"));
    TGerenciadorLog::FlushLogs();
    qputenv("ZAVO_HOME", anterior);
    EXPECT_EQ(linhas(comBarra + QStringLiteral("/Logs/2025/07/operacoes_2025-07-31.log")),
              QStringList({QStringLiteral("[31/07/2025 10:20:30] [OPERACAO] User:1 "
                                          "Tabela:CAD_CLIENTES Op:INSERT ID:9 Critico:NAO")}));
}

TEST_F(GerenciadorLogTest, ABatchThatCannotBeWrittenGoesToTheFallbackFile)
{
    criarPastas();
    // A folder where the day's file should be.
    ASSERT_TRUE(QDir().mkpath(sistema()));
    testing::internal::CaptureStderr();
    TGerenciadorLog::AdicionarAoBuffer(operacoes(), QStringLiteral("antes"));
    // A failed write must not throw out of AdicionarAoBuffer.
    EXPECT_NO_THROW(TGerenciadorLog::AdicionarAoBuffer(sistema(), QStringLiteral("primeira")));
    TGerenciadorLog::AdicionarAoBuffer(operacoes(), QStringLiteral("segunda"));
    const std::string saida = testing::internal::GetCapturedStderr();
    EXPECT_NE(saida.find("[LOG_SISTEMA] ERRO ao processar buffer de logs: "), std::string::npos);

    // Lines for the other file before and after the failure still arrive, so the failure stays
    // within the batch that hit it.
    EXPECT_EQ(linhas(operacoes()), QStringList({QStringLiteral("antes"), QStringLiteral("segunda")}));
    const QStringList fallback = linhas(critico());
    // Two fallback lines: a timestamped [ERRO_PROCESSAR_BUFFER] header, then the line that could
    // not be written.
    ASSERT_EQ(fallback.size(), 2);
    EXPECT_TRUE(fallback[0].startsWith(QStringLiteral("[31/07/2025 10:20:30] [ERRO_PROCESSAR_BUFFER] ")));
    EXPECT_EQ(fallback.mid(1), QStringList({QStringLiteral("primeira")}));
    // Nothing is left waiting.
    EXPECT_EQ(TGerenciadorLog::ProcessarBufferLogs(), 0);
}

TEST_F(GerenciadorLogTest, AnOwnerLeavesNothingUnwritten)
{
    criarPastas();
    {
        // A second state object in an inner scope; the line is on disk before it goes away and is
        // still there after.
        TEstadoMensagensLog interno;
        TGerenciadorLog::AdicionarAoBuffer(sistema(), QStringLiteral("do dono"));
        EXPECT_EQ(linhas(sistema()), QStringList({QStringLiteral("do dono")}));
    }
    EXPECT_EQ(linhas(sistema()), QStringList({QStringLiteral("do dono")}));
}

// No fixture here, so no TEstadoMensagensLog exists and lines must still be written directly.
TEST(TGerenciadorLogSemDono, LinesAreWrittenAtOnce)
{
    TempDataRoot raiz;
    ScopedClock relogio(QDateTime(QDate(2025, 7, 31), QTime(8, 0, 0)));
    ASSERT_EQ(TEstadoMensagensLog::Atual(), nullptr);
    TGerenciadorLog::LogarSistema(0, QStringLiteral("SISTEMA"), QStringLiteral("INICIO"),
                                  QStringLiteral("ABRIR"), QString(), TNivelLog::nlInfo);
    EXPECT_EQ(linhas(raiz.file(QStringLiteral("Logs/2025/07/sistema_2025-07-31.log"))).size(), 1);
    // The default from Padrao is expected even though an earlier fixture test stored false, so a
    // stored setting is not expected to carry into this test.
    EXPECT_EQ(TGerenciadorLog::ObterConfig().LogarPermissoesNegadas, true);
}

TEST_F(GerenciadorLogTest, FallbackAndDebuggerLines)
{
    // GravarLogCritico writes "[timestamp] [type] text" straight to the fallback file.
    TGerenciadorLog::GravarLogCritico(QStringLiteral("ERRO_X"), QStringLiteral("texto"));
    EXPECT_EQ(linhas(critico()), QStringList({QStringLiteral("[31/07/2025 10:20:30] [ERRO_X] texto")}));
    testing::internal::CaptureStderr();
    TGerenciadorLog::LogarDepuracao(QStringLiteral("olá"));
    // Debug messages go to stderr with a "[LOG_SISTEMA] " prefix and a newline, and UTF-8 text
    // such as "olá" survives.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[LOG_SISTEMA] olá\n");
}

TEST_F(GerenciadorLogTest, LinesFromSeveralThreadsAreAllKept)
{
    criarPastas();
    std::vector<std::thread> fios;
    // Four threads of 250 lines each give 1000 lines; every "f-i" text is unique.
    for (int f = 0; f < 4; ++f)
        fios.emplace_back([this, f] {
            for (int i = 0; i < 250; ++i)
                TGerenciadorLog::AdicionarAoBuffer(sistema(), QStringLiteral("%1-%2").arg(f).arg(i));
        });
    for (auto& f : fios)
        f.join();
    TGerenciadorLog::FlushLogs();
    const QStringList todas = linhas(sistema());
    EXPECT_EQ(todas.size(), 1000);
    // 1000 distinct lines means none was lost, doubled or merged with another.
    EXPECT_EQ(QSet<QString>(todas.begin(), todas.end()).size(), 1000);
}

} // namespace
