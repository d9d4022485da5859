#pragma once
// The schema upgrade that runs at every start, right after connecting: it reads the version
// recorded in CONFIG_VERSAO and runs every numbered script above it (versions 2 to 40, no 5).
// A script and its version row commit together, so an upgrade is whole or not there at all,
// whatever instant the machine stops (see AplicarAtualizacao); an embedded database is upgraded
// on a copy, so that a death inside the engine's own commit cannot harm it (see Executar). A
// failure is shown to the user once and leaves the schema at the version before the run
// (embedded) or at the last version that succeeded (server); the start-up then ends, so no code
// runs on a schema it has not finished, and the next start retries. A version it cannot read
// stops it before any script runs, and ends the start too.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/TDivisorScript.h"

#include "platform/money/Currency.h"
#include "platform/money/Errors.h"

class Connection;
class Query;

// The recorded schema version cannot be read: CONFIG_VERSAO is missing or fails, has rows but
// no active one, or its VERSAO_BANCO is not a version number. Running scripts from a guessed
// version could clear live data a second time, so nothing runs. mensagem() is the text shown
// to the user; Causa() what went wrong, for the log.
class EVersaoBancoIlegivel : public PlatformError
{
public:
    explicit EVersaoBancoIlegivel(const QString& ACausa);
    [[nodiscard]] const QString& Causa() const { return FCausa; }

private:
    QString FCausa;
};

struct TAtualizacaoInfo
{
    // The schema version the script produces; 0 is an empty slot, never run.
    int Versao = 0;
    // The script's lines (UTF-8 resource named after the version and this memo).
    QString NomeMemo;
    QStringList Memo;
    // Stored in CONFIG_VERSAO.OBSERVACOES when the script has run.
    QString Descricao;
    TTipoExecucao TipoExecucao = TTipoExecucao::teLinhaALinha;
    // Run after the version has been recorded; empty for every registered script.
    std::function<void()> AcaoEspecial;
};

class TFrmAtualizaBanco
{
public:
    // Called right after RegistrarAtualizacoes: tests change or add slots through it.
    using TAjusteRegistro = std::function<void(QList<TAtualizacaoInfo>&)>;

    static constexpr int kTotalSlots = 130;
    // The newest schema version this program's scripts produce: a database at a higher one was
    // made by a newer program.
    [[nodiscard]] static int UltimaVersao();
    // The version recorded in the active CONFIG_VERSAO row, read in a read-only transaction
    // (nothing is written); empty when the table is missing, has no active row, cannot be read
    // or holds no number (the upgrade itself tells those apart).
    [[nodiscard]] static std::optional<int> VersaoGravada(Connection& AConexao);
    // "Este computador tem o Zavo da versão X; o banco já está na versão Y. Atualize este
    // computador.", both as three digits.
    [[nodiscard]] static QString MensagemVersaoMaisNova(int APrograma, int ABanco);
    // "O computador X está atualizando o banco de dados ..." while this start waits for it, and
    // the message of a start that stopped because the wait ended first (what to do, and what to
    // do when that computer was switched off in the middle).
    [[nodiscard]] static QString MensagemAguardando(const QString& AComputador);
    [[nodiscard]] static QString MensagemEsperaEsgotada(const QString& AComputador);
    // The one message of a failed run: ACausa, then that the program closes and that its next
    // start tries the upgrade again.
    [[nodiscard]] static QString MensagemFalha(const QString& ACausa);
    // How long a start waits for another computer's upgrade on a server (10 minutes); tests
    // shorten it. Zero or less restores the default.
    static void DefinirEsperaMaxima(std::chrono::milliseconds AEspera);
    // The name this computer gives itself while it upgrades (the host name by default; the
    // start-up passes the terminal's name). Empty restores the default.
    static void DefinirComputador(const QString& AComputador);
    // The wait and the name the upgrade's turn takes now (the base schema's creation takes the
    // same turn, CriarEsquemaBaseNaVez).
    [[nodiscard]] static std::chrono::milliseconds EsperaMaxima();
    [[nodiscard]] static QString Computador();
    // The message log's line, written once by the upgrade that brings version 084, for a counter
    // down payment of company AEmpresa and sale AVenda with a fraction of a cent and no amount
    // received (VIEW_ENTRADAS_SEM_VALOR_PAGO), naming the key that corrects it.
    // The one-open-count index of BALANCO_ESTOQUE, made where it is missing and no company has two
    // open counts (upgrade 101 runs the same block once; each start runs this one).
    static constexpr const char* kCriarBalancoAbertoUnico =
        "EXECUTE BLOCK AS\n"
        "BEGIN\n"
        "  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_BALANCO_ABERTO_EMPRESA')\n"
        "      AND NOT EXISTS (SELECT 1 FROM BALANCO_ESTOQUE B WHERE B.STATUS = 'ABERTO'\n"
        "                      GROUP BY B.FK_EMPRESA HAVING COUNT(*) > 1)) THEN\n"
        "    EXECUTE STATEMENT 'CREATE UNIQUE INDEX UNQ_BALANCO_ABERTO_EMPRESA ON BALANCO_ESTOQUE '\n"
        "                   || 'COMPUTED BY (IIF(STATUS = ''ABERTO'', FK_EMPRESA, NULL))';\n"
        "END";

    [[nodiscard]] static QString MensagemEntradaSemValorPago(int AEmpresa, int AVenda, const QString& ADocumento,
                                                             Currency AValor);

    explicit TFrmAtualizaBanco(Connection& AConexao, TAjusteRegistro AAjuste = {});
    ~TFrmAtualizaBanco();
    TFrmAtualizaBanco(const TFrmAtualizaBanco&) = delete;
    TFrmAtualizaBanco& operator=(const TFrmAtualizaBanco&) = delete;

    // What the start-up does: create the form, which runs the whole upgrade, and release it.
    // Never raises: a failure has been shown once (MensagemFalha) and False is returned, so the
    // start stops before the login; so it does when the connection is closed or the version
    // cannot be read. An embedded database is upgraded on a copy
    // (AtualizarEmCopia) that takes its place only when every script has run: a run that fails
    // or is cut short leaves the database as it was, and the next start runs it again.
    // Before anything is written it compares the database's version with this program's newest
    // script: a database a newer program upgraded is refused (MensagemVersaoMaisNova shown,
    // nothing written) and False returned, so that the start stops before the login. On a
    // server the upgrade runs under the database's turn (TVezAtualizacao): a start while another
    // computer upgrades waits for it (MensagemAguardando) and then finds the schema finished; a
    // wait that ends first is told (MensagemEsperaEsgotada) and returns False as well. The
    // version is read again under the turn, and whatever the run shows under it is shown once
    // the turn is given back. A start that waited for another computer whose run failed finds
    // the schema unfinished, runs it again under its own turn, and ends as well when it fails.
    static bool Executar(Connection& AConexao, TAjusteRegistro AAjuste = {});

    // The run inside the form's creation: ExecutarAtualizacoes, whose failure it has shown.
    // Never raises; Executar reads whether it ended.
    void FormCreate();

    // The whole run; a failure is shown once (MensagemFalha, title "Erro na atualização") and
    // raised again. An
    // empty CONFIG_VERSAO gets its first row ("001"); a version that cannot be read is logged,
    // shown once and raised as EVersaoBancoIlegivel before any script runs.
    void ExecutarAtualizacoes();
    // Raises "Conexão com banco de dados não está ativa" when the connection is closed.
    void VerificarConexao() const;
    // 110 slots, version v in slot v - 2, the 38 scripts with their texts read from resources.
    void RegistrarAtualizacoes();
    // The active row's VERSAO_BANCO as a decimal integer of at least 1. Raises
    // EVersaoBancoIlegivel when there is no active row, reading fails or the text is no number.
    [[nodiscard]] int ObterVersaoBanco();
    // Runs one script and records its version, step by step (DividirEtapas): each step's
    // statements and its progress row commit in one transaction, the last step's with the
    // version row. A step already committed by an earlier, interrupted run is not run again;
    // nothing runs when the recorded version has reached the script's (another terminal ran it).
    // A failure is raised as "Erro na atualização para versão %d: %s" (ExecutarAtualizacoes
    // shows it).
    void AplicarAtualizacao(const TAtualizacaoInfo& AInfo);

    // A line "COMMIT WORK;" (any case, on its own) ends a step of a script: the runner commits
    // there, so the statements after it can use what the statements before it created (a new
    // column in an UPDATE). The script's lines split at those lines, which are dropped; a script
    // without one is a single step. The kind's splitter then splits each step.
    [[nodiscard]] static QList<QStringList> DividirEtapas(const QStringList& AMemo);

    // The executors of the three kinds. Without an active transaction they run the lines in one
    // transaction of their own, committed at the end and rolled back on a failure that is not
    // ignored; inside the caller's transaction they leave its end to the caller.
    void ExecutarLinhaALinha(const QStringList& AMemo);
    void ExecutarProcedures(const QStringList& AMemo);
    void ExecutarScriptCompleto(const QStringList& AMemo);

    [[nodiscard]] const QList<TAtualizacaoInfo>& Atualizacoes() const { return FAtualizacoes; }

private:
    // False when the recorded version is readable and has reached the newest script's.
    [[nodiscard]] bool PrecisaAtualizar();
    // The newest version of the registered scripts (after the test's adjustment).
    [[nodiscard]] int MaisNova();
    // False, with the refusal shown and logged to the message file, when the database's version
    // is above MaisNova().
    [[nodiscard]] bool ConferirVersaoDoPrograma();
    // The server's path of Executar: the turn, the check again under it, the run.
    [[nodiscard]] bool ExecutarNaVez();
    void AbrirParametro();
    [[nodiscard]] bool TabelaVersaoVazia();
    void CriarPrimeiraVersao();
    void PrepararControleEtapas();
    // Inside the step's transaction: locks the version row and returns the recorded version
    // and the steps of AVersao already committed.
    [[nodiscard]] std::pair<int, int> TravarVersao(int AVersao);
    void GravarEtapa(int AVersao, int AEtapas);
    void GravarVersao(const TAtualizacaoInfo& AInfo);
    void ExecutarEtapa(TTipoExecucao ATipo, const QStringList& ALinhas);
    void ExecutarDividido(const TScriptDividido& AScript, Query& AQuery);

    Connection& FConexao;
    TAjusteRegistro FAjuste;
    QList<TAtualizacaoInfo> FAtualizacoes;
    std::unique_ptr<Query> QryParametro;
    std::unique_ptr<Query> QryIBScript;
    // ExecutarAtualizacoes ran to its end: every script whose version was above the recorded one
    // has been applied.
    bool FConcluida = false;
};
