/*
 * Builds the base schema of a database from the program's resources, and can take up a build that
 * was cut short: CriarEsquemaBase runs the schema files in order and skips each object the
 * catalogue already holds. It then writes the seeded rows and the system's forms, moves the
 * identities past the seeded keys, and creates CONFIG_VERSAO last. EsquemaBaseCompleto looks only
 * for that table, so a build cut short anywhere before the end counts as incomplete and is taken
 * up again by the next call. TCriacao carries the connection and the step observer through these
 * stages. CriarEsquemaBaseNaVez adds, for a server database, a turn shared between computers, so
 * that only one of them builds at a time.
 */
#include "core/CriarEsquemaBase.h"

#include <stdexcept>

#include <QFile>

#include "core/TComandoEsquema.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TSistemaMensagens.h"
#include "core/TVezAtualizacao.h"
#include "platform/db/Connection.h"
#include "platform/money/Checkpoint.h"
#include "core/TFormulariosSistema.h"
#include "core/TSementeEsquema.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

namespace {

// The schema files in the order they run; CONFIG_VERSAO comes last, after the rows.
const char* const GArquivosEsquema[] = {
    "01_dominios.sql",         "02_tabelas_sistema.sql", "03_tabelas_cadastros.sql",
    "04_tabelas_estoque.sql",  "05_tabelas_vendas.sql",  "06_tabelas_financeiro.sql",
    "07_gatilhos.sql",         "08_visoes.sql",          "09_procedimentos.sql",
};
// Kept apart from the list above because its table is what EsquemaBaseCompleto checks, so it must
// be created only after every other stage has finished.
const char* const GArquivoVersao = "99_config_versao.sql";

// Seeded tables, in an order that respects their references.
const char* const GSementes[] = {
    "ESTADOS",       "MUNICIPIOS",     "CAD_CST_ORIGEM",     "CAD_CST_ICMS",
    "CAD_CSOSN_ICMS", "CAD_CST_IPI",   "CAD_CST_PIS",        "CAD_CST_COFINS",
    "CAD_CFOP",      "CAD_BANDEIRACARTAO", "ESTRUTURA_DRE",  "PLANO_CONTAS_DETALHES",
};

// Tables whose seeded keys come from an identity column: after the seed the identity must
// go past the highest key, or the next row the database numbers would collide.
struct TIdentidade
{
    const char* tabela;
    const char* coluna;
    // A query returning the table's highest key as MAIOR, or 0 for an empty table through
    // COALESCE.
    const char* maiorChave;
};
const TIdentidade GIdentidades[] = {
    {"CAD_BANDEIRACARTAO", "ID", "SELECT COALESCE(MAX(ID), 0) AS MAIOR FROM CAD_BANDEIRACARTAO"},
    {"ESTRUTURA_DRE", "CODIGO", "SELECT COALESCE(MAX(CODIGO), 0) AS MAIOR FROM ESTRUTURA_DRE"},
    {"PLANO_CONTAS_DETALHES", "CODIGO", "SELECT COALESCE(MAX(CODIGO), 0) AS MAIOR FROM PLANO_CONTAS_DETALHES"},
};

// Reads a file under the ":/esquema/" resource prefix as UTF-8; a resource that cannot be opened
// raises std::invalid_argument naming it.
QString LerRecurso(const QString& nome)
{
    QFile arquivo(QStringLiteral(":/esquema/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::invalid_argument(QStringLiteral("Recurso do esquema ausente: %1").arg(nome).toStdString());
    return QString::fromUtf8(arquivo.readAll());
}

// The catalogue table and column that name each kind of object.
QString ConsultaCatalogo(const QString& tipo)
{
    // Each query counts the matching rows as TOTAL for the parameter NOME. Tables and views share
    // RDB$RELATIONS, and any type not matched above, procedures included, is looked up in
    // RDB$PROCEDURES.
    if (tipo == QLatin1String("DOMAIN"))
        return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :NOME");
    if (tipo == QLatin1String("EXCEPTION"))
        return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :NOME");
    if (tipo == QLatin1String("TABLE") || tipo == QLatin1String("VIEW"))
        return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME");
    if (tipo == QLatin1String("INDEX"))
        return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NOME");
    if (tipo == QLatin1String("TRIGGER"))
        return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :NOME");
    return QStringLiteral("SELECT COUNT(*) AS TOTAL FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :NOME");
}

// True when at least one catalogue row holds the name exactly as it is given.
bool ExisteNoCatalogo(Connection& conexao, const QString& tipo, const QString& nome)
{
    Query q(conexao, ConsultaCatalogo(tipo));
    q.param(QStringLiteral("NOME")).setString(nome);
    q.open();
    return q.field(QStringLiteral("TOTAL")).asInteger() > 0;
}

// Holds the connection and the observer by reference, so both must outlive it, as they do inside
// CriarEsquemaBase.
class TCriacao
{
public:
    TCriacao(Connection& conexao, const TObservadorEsquema& observador)
        : FConexao(conexao), FObservador(observador)
    {
    }

    // Reports a step to the observer before the step runs; with an empty observer nothing is
    // called.
    void Passo(const QString& descricao)
    {
        if (FObservador)
            FObservador(descricao);
    }

    // Each object in a statement of its own, committed at once (DDL is applied at commit).
    void CriarObjetos(const QString& arquivo)
    {
        for (const TComandoEsquema& c : DividirComandosEsquema(LerRecurso(arquivo))) {
            // An object that already exists is skipped, so a file run again after an interruption
            // creates only what is still missing.
            if (ExisteNoCatalogo(FConexao, c.tipo, c.nome))
                continue;
            Passo(c.tipo + QLatin1Char(' ') + c.nome);
            Query comando(FConexao, c.sql);
            comando.execute();
        }
    }

    // Writes every seed row of a table from "dados/<table>.tsv" in one transaction, committed only
    // after the last row has executed.
    void GravarSemente(const QString& tabela)
    {
        const TSementeEsquema semente =
            TSementeEsquema::Ler(tabela, LerRecurso(QStringLiteral("dados/%1.tsv").arg(tabela)));
        Passo(QStringLiteral("DADOS ") + tabela);
        TransactionGuard guarda(FConexao);
        Query gravar(FConexao, semente.ComandoGravar());
        gravar.setTransaction(&guarda.transaction());
        for (const QStringList& linha : semente.linhas) {
            for (std::size_t i = 0; i < semente.colunas.size(); ++i) {
                const TSementeEsquema::Coluna& coluna = semente.colunas[i];
                const QString& valor = linha.at(static_cast<int>(i));
                Parameter& p = gravar.param(coluna.nome);
                // An empty field becomes NULL; the text of an integer column must parse as an int,
                // or ParaInteiro raises std::invalid_argument naming the table and the value.
                if (valor.isEmpty())
                    p.setNull();
                else if (coluna.inteiro)
                    p.setInteger(ParaInteiro(tabela, valor));
                else
                    p.setString(valor);
            }
            gravar.execute();
        }
        guarda.commit();
    }

    void GravarFormularios()
    {
        Passo(QStringLiteral("DADOS FORMULARIO"));
        TransactionGuard guarda(FConexao);
        // UPDATE OR INSERT matched on NOME_FORMULARIO means a second run updates each form's row
        // instead of adding another; every form is written as 'ATIVO'.
        Query gravar(FConexao, QStringLiteral(
            "UPDATE OR INSERT INTO FORMULARIO (NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA, "
            "STATUS_FORMULARIO, ORDEM_EXIBICAO) VALUES (:NOME_FORMULARIO, :TITULO_FORMULARIO, "
            ":CATEGORIA, 'ATIVO', :ORDEM_EXIBICAO) MATCHING (NOME_FORMULARIO)"));
        gravar.setTransaction(&guarda.transaction());
        for (const TFormularioSistema& f : FormulariosSistema()) {
            gravar.param(QStringLiteral("NOME_FORMULARIO")).setString(f.codigo);
            gravar.param(QStringLiteral("TITULO_FORMULARIO")).setString(f.titulo);
            gravar.param(QStringLiteral("CATEGORIA")).setString(f.categoria);
            gravar.param(QStringLiteral("ORDEM_EXIBICAO")).setInteger(f.ordem);
            gravar.execute();
        }
        guarda.commit();
    }

    // Firebird 3: after "RESTART WITH n" the next generated value is n + 1. Nothing but the
    // seed has written these tables while the base is incomplete, so the highest key is the
    // seed's.
    void AjustarIdentidade(const TIdentidade& id)
    {
        const QString tabela = QString::fromLatin1(id.tabela);
        Passo(QStringLiteral("IDENTIDADE ") + tabela);
        Query maior(FConexao, QString::fromLatin1(id.maiorChave));
        maior.open();
        const qint64 maiorChave = maior.field(QStringLiteral("MAIOR")).asInt64();
        maior.close();
        // An empty table yields 0 from COALESCE, and its identity is then left as it is.
        if (maiorChave < 1)
            return;
        // For example, with the seed's highest CODIGO at 40, RESTART WITH 40 makes the next
        // generated CODIGO 41.
        Query reiniciar(FConexao, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 RESTART WITH %3")
                                      .arg(tabela, QString::fromLatin1(id.coluna))
                                      .arg(maiorChave));
        reiniciar.execute();
    }

private:
    static int ParaInteiro(const QString& tabela, const QString& valor)
    {
        bool ok = false;
        const int n = valor.toInt(&ok);
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("Dados de %1: \"%2\" não é um número inteiro").arg(tabela, valor).toStdString());
        return n;
    }

    Connection& FConexao;
    const TObservadorEsquema& FObservador;
};

} // namespace

bool EsquemaBaseCompleto(Connection& conexao)
{
    // The presence of CONFIG_VERSAO alone marks the base as complete, because it is the last
    // object created.
    return ExisteNoCatalogo(conexao, QStringLiteral("TABLE"), QStringLiteral("CONFIG_VERSAO"));
}

void CriarEsquemaBase(Connection& conexao, const TObservadorEsquema& antesDoPasso)
{
    // A complete base is left untouched; otherwise every stage runs in order, and the object
    // stages skip what an earlier interrupted run already created.
    if (EsquemaBaseCompleto(conexao))
        return;
    TCriacao criacao(conexao, antesDoPasso);
    for (const char* arquivo : GArquivosEsquema)
        criacao.CriarObjetos(QString::fromLatin1(arquivo));
    for (const char* tabela : GSementes)
        criacao.GravarSemente(QString::fromLatin1(tabela));
    criacao.GravarFormularios();
    for (const TIdentidade& id : GIdentidades)
        criacao.AjustarIdentidade(id);
    criacao.CriarObjetos(QString::fromLatin1(GArquivoVersao));
}

bool CriarEsquemaBaseNaVez(Connection& conexao)
{
    // An embedded database, or one whose base is already complete, is handled without a turn
    // between computers.
    if (conexao.params().isEmbedded() || EsquemaBaseCompleto(conexao)) {
        CriarEsquemaBase(conexao);
        return true;
    }
    const TObservadorEsquema passo = [](const QString&) { Checkpoint::reach(QStringLiteral("esquema_base.passo")); };
    TVezAtualizacao vez(conexao.params(), TFrmAtualizaBanco::Computador());
    bool esperou = false;
    // Tomar waits up to EsperaMaxima for the turn. The callback runs while another computer holds
    // it, shows the waiting message with that computer's name and records that the message is
    // open, so that it is closed just below.
    const bool tomada = vez.Tomar(TFrmAtualizaBanco::EsperaMaxima(), [&esperou](const QString& AComputador) {
        esperou = true;
        TSistemaMensagens::MsgEsperar(QStringLiteral("Criando Banco de Dados"),
                                      TFrmAtualizaBanco::MensagemAguardando(AComputador), true);
    });
    if (esperou)
        TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    // When the wait runs out, the user is told which computer still holds the turn, and false is
    // returned without this call touching the schema.
    if (!tomada) {
        TSistemaMensagens::Erro(TFrmAtualizaBanco::MensagemEsperaEsgotada(vez.Ocupante()),
                                QStringLiteral("Atualização do banco de dados"));
        return false;
    }
    // Read again under the turn: the computer waited for has made it.
    CriarEsquemaBase(conexao, passo);
    // The turn is released only after the base is whole, so another computer that takes it next
    // finds CONFIG_VERSAO and builds nothing.
    vez.Liberar();
    return true;
}
