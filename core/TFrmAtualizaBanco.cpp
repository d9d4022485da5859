#include "core/TFrmAtualizaBanco.h"

#include <exception>
#include <iterator>

#include <QCoreApplication>
#include <QFile>

#include "core/TSistemaMensagens.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/ui/MessagePresenter.h"

namespace {

struct TScriptRegistrado
{
    int Versao;
    const char* Memo;
    const char* Descricao;
    TTipoExecucao Tipo;
};

using enum TTipoExecucao;

// The registered scripts, in version order. Their texts are the resources
// ":/sql/upgrades/<version, three digits>-<memo>.sql".
const TScriptRegistrado kScripts[] = {
    {2, "Memo1", "Correção FK IDCOMPRA na tabela FIN_CTAPAGAR", teLinhaALinha},
    {3, "Memo2", "ALTERAÇÕES NA TABELA DE CAD_PRODUTOS", teLinhaALinha},
    {4, "Memo3", "CRIAÇÃO DA TABELA DE MOVIMENTAÇÕES", teLinhaALinha},
    {6, "Memo5", "CRIAÇÃO DA TABELAS DE INVENTÁRIO", teLinhaALinha},
    {7, "Memo6", "CRIAÇÃO DA TABELA DE BLOQUEIOS", teLinhaALinha},
    {8, "Memo7", "CRIAÇÃO DA TABELA DE LOTES ", teLinhaALinha},
    {9, "Memo8", "Criação dos triggers de controle de estoque", teLinhaALinha},
    {10, "Memo9", "CRIAÇÃO DA VIEWS PARA CONSULTAS OTIMIZADAS", teLinhaALinha},
    {11, "Memo10", "ATUALIZAÇÃO DO SALDO INICIAL DO ESTOQUE", teLinhaALinha},
    {12, "Memo11", "ATUALIZAÇÃO DA PROCEDURE SPNFE_PROCESSAR", teFDScript},
    {13, "Memo12", "ATUALIZAÇÃO DA PROCEDURE SPCOMPRA_ESTOQUE", teFDScript},
    {14, "Memo13", "CORREÇÃO COMPRAS_ITENS IDPRODUTO NOT NULL", teLinhaALinha},
    {15, "Memo14", "ALTER TABLE CAD_PRODUTOS_CODBARRAS", teLinhaALinha},
    {16, "Memo15", "ALTER TABLE CAD_PRODUTOS_CODBARRAS2", teLinhaALinha},
    {17, "Memo16", "ALTER VIEW VIEW_PEDIDOSVENDAS", teLinhaALinha},
    {18, "Memo17", "ADD CAMPO REFORMA TRIBUTARIA", teFDScript},
    {19, "Memo18", "UPDADE CAMPO REFORMA TRIBUTARIA", teFDScript},
    {20, "Memo19", "CAD_CST_IBS_CBS", teLinhaALinha},
    {21, "Memo20", "REFORMA_TRIBUTARIA_NCM", teLinhaALinha},
    {22, "Memo21", "Adicionar campos na CAD_PRODUTOS", teLinhaALinha},
    {23, "Memo22", "Popular tabela CAD_CST_IBS_CBS", teLinhaALinha},
    {24, "Memo23", "Adicionando campos para totalizadores dos novos impostos na tabela VENDAS",
     teLinhaALinha},
    {25, "Memo24", "Adicionando campos para os novos impostos na tabela VENDAS_ITENS", teLinhaALinha},
    {26, "Memo27", "ETAPA 1: Remover Foreign Keys da tabela CAD_CST_IBS_CBS", teLinhaALinha},
    {27, "Memo28", "ETAPA 2: Limpar dados e dropar tabela CAD_CST_IBS_CBS", teLinhaALinha},
    {28, "Memo29", "ETAPA 3: Criar tabela CAD_CST_IBS_CBS com constraints", teLinhaALinha},
    {29, "Memo30", "ETAPA 4: Recriar Foreign Keys e adicionar comentários", teLinhaALinha},
    {30, "Memo31", "Pupolar tabela CAD_CST_IBS_CBS", teScriptMemo3},
    {31, "Memo32", "Pupolar tabela CAD_CST_IBS_CBS", teScriptMemo3},
    {32, "Memo33", "Pupolar tabela CAD_CST_IBS_CBS", teScriptMemo3},
    {33, "Memo34", "Pupolar tabela CAD_CST_IBS_CBS", teScriptMemo3},
    {34, "Memo35", "Pupolar tabela CAD_CST_IBS_CBS", teScriptMemo3},
    {35, "Memo36", "CORRIGIR TABELA VENDAS IBS e CBS", teLinhaALinha},
    {36, "Memo37", "CORRIGIR TABELA VENDAS_ITENS IBS e CBS", teLinhaALinha},
    {37, "Memo38", "CORRIGIR SPNFE_PROCESSAR", teFDScript},
    {38, "Memo40", "ADD LOTE_DOCUMENTO EM FIN_CARTAO", teFDScript},
    {39, "Memo41", "CORRIGIR VIEW_PEDIDOSVENDAS", teFDScript},
    {40, "Memo39", "CORRIGIR VIEW_FIN_CARTAO", teFDScript},
};

const QString kSelectParametro = QStringLiteral(
    "SELECT CODIGO, VERSAO_BANCO, VERSAO_SISTEMA, DATA_VERSAO_SISTEMA, DATA_VERSAO_BANCO,"
    " OBSERVACOES, ATIVO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'");

QString TextoDaExcecao(const std::exception& AErro)
{
    if (const auto* erro = dynamic_cast<const PlatformError*>(&AErro))
        return erro->mensagem();
    return QString::fromUtf8(AErro.what());
}

QStringList LerScript(int AVersao, const QString& AMemo)
{
    const QString caminho = QStringLiteral(":/sql/upgrades/%1-%2.sql")
                                .arg(AVersao, 3, 10, QLatin1Char('0'))
                                .arg(AMemo);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw InputOutputError(QStringLiteral("Script de atualização não encontrado: %1").arg(caminho));
    return QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));
}

// The connection's transaction for one script: started when none is active, committed by
// Confirmar, rolled back when left by a failure.
class TTransacaoScript
{
public:
    explicit TTransacaoScript(Connection& AConexao) : FTransacao(AConexao.defaultTransaction())
    {
        if (!FTransacao.isActive())
            FTransacao.start();
    }
    ~TTransacaoScript()
    {
        if (FConfirmada || !FTransacao.isActive())
            return;
        try {
            FTransacao.rollback();
        } catch (const std::exception&) {
            // The failure that got us here is the one to report.
        }
    }
    void Desfazer()
    {
        if (FTransacao.isActive())
            FTransacao.rollback();
    }
    void Confirmar()
    {
        if (FTransacao.isActive())
            FTransacao.commit();
        FConfirmada = true;
    }

private:
    Transaction& FTransacao;
    bool FConfirmada = false;
};

} // namespace

TFrmAtualizaBanco::TFrmAtualizaBanco(Connection& AConexao, TAjusteRegistro AAjuste)
    : FConexao(AConexao)
    , FAjuste(std::move(AAjuste))
    , QryParametro(std::make_unique<Query>(AConexao, kSelectParametro))
    , QryIBScript(std::make_unique<Query>(AConexao))
{
}

TFrmAtualizaBanco::~TFrmAtualizaBanco() = default;

void TFrmAtualizaBanco::Executar(Connection& AConexao, TAjusteRegistro AAjuste)
{
    TFrmAtualizaBanco form(AConexao, std::move(AAjuste));
    form.FormCreate();
}

void TFrmAtualizaBanco::FormCreate()
{
    try {
        ExecutarAtualizacoes();
    } catch (const std::exception& erro) {
        // The form's creation shows what escaped it in the program's error box and completes.
        MessagePresenter::current().showStandardBox(StandardBox::Error,
                                                    QCoreApplication::applicationName(),
                                                    TextoDaExcecao(erro), StandardButtons::Ok);
    }
}

void TFrmAtualizaBanco::ExecutarAtualizacoes()
{
    try {
        VerificarConexao();
        RegistrarAtualizacoes();
        if (FAjuste)
            FAjuste(FAtualizacoes);

        AbrirParametro();
        if (QryParametro->isEmpty()) {
            CriarPrimeiraVersao();
            AbrirParametro();
        }

        int atual = ObterVersaoBanco();
        for (const TAtualizacaoInfo& info : std::as_const(FAtualizacoes)) {
            if (atual < info.Versao) {
                AplicarAtualizacao(info);
                atual = info.Versao;
            }
        }
        QryParametro->close();
    } catch (const std::exception& erro) {
        QryParametro->close();
        TSistemaMensagens::Informar(Format(u"ERRO: %s", {TextoDaExcecao(erro)}),
                                    QStringLiteral("ERRO"));
        throw;
    }
}

void TFrmAtualizaBanco::VerificarConexao() const
{
    if (!FConexao.isOpen())
        throw PlatformError(QStringLiteral("Conexão com banco de dados não está ativa"));
}

void TFrmAtualizaBanco::RegistrarAtualizacoes()
{
    FAtualizacoes.clear();
    FAtualizacoes.resize(kTotalSlots);
    for (const TScriptRegistrado& script : kScripts) {
        TAtualizacaoInfo& info = FAtualizacoes[script.Versao - 2];
        info.Versao = script.Versao;
        info.NomeMemo = QLatin1String(script.Memo);
        info.Memo = LerScript(script.Versao, info.NomeMemo);
        info.Descricao = QString::fromUtf8(script.Descricao);
        info.TipoExecucao = script.Tipo;
        info.AcaoEspecial = {};
    }
}

int TFrmAtualizaBanco::ObterVersaoBanco()
{
    try {
        if (!QryParametro->isOpen())
            AbrirParametro();
        if (QryParametro->isEmpty())
            return 0;
        bool ok = false;
        const int versao = QryParametro->field(QStringLiteral("VERSAO_BANCO")).asString().toInt(&ok, 10);
        return ok ? versao : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void TFrmAtualizaBanco::AplicarAtualizacao(const TAtualizacaoInfo& AInfo)
{
    try {
        switch (AInfo.TipoExecucao) {
        case TTipoExecucao::teLinhaALinha:
            ExecutarLinhaALinha(AInfo.Memo);
            break;
        case TTipoExecucao::teFDScript:
            ExecutarProcedures(AInfo.Memo);
            break;
        case TTipoExecucao::teScriptMemo3:
            ExecutarScriptCompleto(AInfo.Memo);
            break;
        }
        // A write of its own after the script's commit: a script that committed but whose
        // version was not recorded runs again at the next start.
        GravarVersao(AInfo);
        if (AInfo.AcaoEspecial)
            AInfo.AcaoEspecial();
    } catch (const std::exception& erro) {
        const QString texto =
            Format(u"Erro na atualização para versão %d: %s", {AInfo.Versao, TextoDaExcecao(erro)});
        TSistemaMensagens::Informar(texto, QStringLiteral("Erro na atualização"));
        throw PlatformError(texto);
    }
}

void TFrmAtualizaBanco::ExecutarLinhaALinha(const QStringList& AMemo)
{
    TTransacaoScript transacao(FConexao);
    ExecutarDividido(TDivisorScript::DividirLinhaALinha(AMemo), *QryIBScript);
    transacao.Confirmar();
}

void TFrmAtualizaBanco::ExecutarProcedures(const QStringList& AMemo)
{
    TTransacaoScript transacao(FConexao);
    Query query(FConexao);
    ExecutarDividido(TDivisorScript::DividirProcedures(AMemo), query);
    transacao.Confirmar();
}

void TFrmAtualizaBanco::ExecutarScriptCompleto(const QStringList& AMemo)
{
    TTransacaoScript transacao(FConexao);
    const TScriptDividido script = TDivisorScript::DividirScriptCompleto(AMemo);
    for (const TComandoScript& comando : script.Comandos) {
        try {
            QryIBScript->setSql(comando.Sql);
            QryIBScript->execute();
        } catch (const std::exception& erro) {
            transacao.Desfazer();
            throw PlatformError(Format(
                u"Erro ao executar comando SQL:\r\n%s\r\n\r\nSQL (primeiros 500 caracteres):\r\n%s...",
                {TextoDaExcecao(erro), comando.Sql.left(500)}));
        }
    }
    if (!script.Incompleto.isEmpty())
        throw PlatformError(QStringLiteral("Comando SQL incompleto (falta ponto-e-vírgula no final): ")
                            + script.Incompleto.left(100));
    transacao.Confirmar();
}

void TFrmAtualizaBanco::ExecutarDividido(const TScriptDividido& AScript, Query& AQuery)
{
    for (const TComandoScript& comando : AScript.Comandos) {
        try {
            AQuery.setSql(comando.Sql);
            AQuery.execute();
        } catch (const DbError& erro) {
            // Firebird undoes the failed statement alone; the transaction goes on.
            if (!TDivisorScript::DeveIgnorar(comando.Regra, comando.Sql, erro.mensagem()))
                throw;
        }
    }
}

void TFrmAtualizaBanco::AbrirParametro()
{
    QryParametro->close();
    QryParametro->open();
}

void TFrmAtualizaBanco::CriarPrimeiraVersao()
{
    Query insercao(FConexao, QStringLiteral(
        "INSERT INTO CONFIG_VERSAO (VERSAO_BANCO, VERSAO_SISTEMA, DATA_VERSAO_SISTEMA,"
        " DATA_VERSAO_BANCO, ATIVO, OBSERVACOES) VALUES (:VERSAO_BANCO, :VERSAO_SISTEMA,"
        " :DATA_VERSAO_SISTEMA, :DATA_VERSAO_BANCO, :ATIVO, :OBSERVACOES)"));
    const TDateTime hoje = TDateTime::hoje();
    insercao.param(QStringLiteral("VERSAO_BANCO")).setString(QStringLiteral("001"));
    insercao.param(QStringLiteral("VERSAO_SISTEMA")).setString(QStringLiteral("6.0.1.0"));
    insercao.param(QStringLiteral("DATA_VERSAO_SISTEMA")).setDateTime(hoje);
    insercao.param(QStringLiteral("DATA_VERSAO_BANCO")).setDateTime(hoje);
    insercao.param(QStringLiteral("ATIVO")).setString(QStringLiteral("SIM"));
    insercao.param(QStringLiteral("OBSERVACOES")).setString(QStringLiteral("Configuração inicial do sistema"));
    insercao.execute();
}

void TFrmAtualizaBanco::GravarVersao(const TAtualizacaoInfo& AInfo)
{
    if (!QryParametro->isOpen())
        AbrirParametro();
    const int codigo = QryParametro->field(QStringLiteral("CODIGO")).asInteger();
    Query edicao(FConexao, QStringLiteral(
        "UPDATE CONFIG_VERSAO SET VERSAO_BANCO = :VERSAO_BANCO, DATA_VERSAO_BANCO = :DATA_VERSAO_BANCO,"
        " OBSERVACOES = :OBSERVACOES WHERE CODIGO = :CODIGO"));
    edicao.param(QStringLiteral("VERSAO_BANCO")).setString(Format(u"%.3d", {AInfo.Versao}));
    edicao.param(QStringLiteral("DATA_VERSAO_BANCO")).setDateTime(TDateTime::agora());
    edicao.param(QStringLiteral("OBSERVACOES")).setString(AInfo.Descricao);
    edicao.param(QStringLiteral("CODIGO")).setInteger(codigo);
    edicao.execute();
}
