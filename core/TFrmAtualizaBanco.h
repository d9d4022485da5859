#pragma once
// The schema upgrade that runs at every start, right after connecting: it reads the version
// recorded in CONFIG_VERSAO and runs every numbered script above it (versions 2 to 40, no 5),
// each in one transaction, recording the version after each. A window in the original that was
// never shown; here a plain class. A failure is shown to the user and leaves the schema at the
// last version that succeeded; the start-up goes on and the next start retries.

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/TDivisorScript.h"

class Connection;
class Query;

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

    static constexpr int kTotalSlots = 99;

    explicit TFrmAtualizaBanco(Connection& AConexao, TAjusteRegistro AAjuste = {});
    ~TFrmAtualizaBanco();
    TFrmAtualizaBanco(const TFrmAtualizaBanco&) = delete;
    TFrmAtualizaBanco& operator=(const TFrmAtualizaBanco&) = delete;

    // What the start-up does: create the form, which runs the whole upgrade, and release it.
    // Never raises: a failure has been shown ("ERRO: %s" and the program's error box).
    static void Executar(Connection& AConexao, TAjusteRegistro AAjuste = {});

    // The run inside the form's creation: ExecutarAtualizacoes, its failure shown once more in
    // the program's error box (the exception's text under the program's title). Never raises.
    void FormCreate();

    // The whole run; a failure is shown as "ERRO: %s" (title "ERRO") and raised again.
    void ExecutarAtualizacoes();
    // Raises "Conexão com banco de dados não está ativa" when the connection is closed.
    void VerificarConexao() const;
    // 99 slots, version v in slot v - 2, the 38 scripts with their texts read from resources.
    void RegistrarAtualizacoes();
    // The active row's VERSAO_BANCO as a decimal integer; 0 when there is no active row, the text
    // is no decimal integer or reading fails.
    [[nodiscard]] int ObterVersaoBanco();
    // Runs one script and records its version. A failure is shown as "Erro na atualização para
    // versão %d: %s" and raised with that text.
    void AplicarAtualizacao(const TAtualizacaoInfo& AInfo);

    // The executors of the three kinds: one transaction for the whole script (started only when
    // none is active), committed at the end, rolled back on a failure that is not ignored.
    void ExecutarLinhaALinha(const QStringList& AMemo);
    void ExecutarProcedures(const QStringList& AMemo);
    void ExecutarScriptCompleto(const QStringList& AMemo);

    [[nodiscard]] const QList<TAtualizacaoInfo>& Atualizacoes() const { return FAtualizacoes; }

private:
    void AbrirParametro();
    void CriarPrimeiraVersao();
    void GravarVersao(const TAtualizacaoInfo& AInfo);
    void ExecutarDividido(const TScriptDividido& AScript, Query& AQuery);

    Connection& FConexao;
    TAjusteRegistro FAjuste;
    QList<TAtualizacaoInfo> FAtualizacoes;
    std::unique_ptr<Query> QryParametro;
    std::unique_ptr<Query> QryIBScript;
};
