#include "core/TFrmAtualizaBanco.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include "core/AtualizacaoEmCopia.h"
#include "core/administracao/RestauracaoSegura.h"
#include "core/TMensagensAdiadas.h"
#include "core/compras/TTotalNotaCompras.h"
#include "core/TSistemaMensagens.h"
#include "core/TVezAtualizacao.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"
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
    {41, "Memo42", "SALDO DO COFRE, CONTA DA EMPRESA NAS BAIXAS E DRE POR EMPRESA", teFDScript},
    {42, "Memo43", "NUMEROS DE NFC-E ABANDONADOS", teLinhaALinha},
    {43, "Memo44", "SERIE DOS NUMEROS DE NFC-E ABANDONADOS", teLinhaALinha},
    {44, "Memo45", "VENDAS EM VIGOR E CANCELAMENTOS", teFDScript},
    {45, "Memo46", "DINHEIRO SO EM CAIXA ABERTO E CONTA DA EMPRESA", teLinhaALinha},
    {47, "Memo48", "DIREITOS EM VIGOR UNICOS E RETENCAO DO ADMINISTRADOR", teLinhaALinha},
    {50, "Memo51", "TRANSMISSAO DE NF-E EM CURSO", teLinhaALinha},
    {52, "Memo53", "TITULO DE ORIGEM DA PARCELA COMPLEMENTAR", teFDScript},
    {53, "Memo54", "CADA NUMERO PELA REGRA DAS VENDAS EM VIGOR", teFDScript},
    {54, "Memo55", "ESTOQUE COMO LANCADO: COMPRA BAIXADA E BALANCO FINALIZADO", teLinhaALinha},
    {55, "Memo56", "REGISTRO EM USO NAO SE EXCLUI", teFDScript},
    {61, "Memo62", "NF-E COMO AUTORIZADA: CHAVE QUE A SEFAZ NAO RECEBEU", teLinhaALinha},
    {65, "Memo66", "PARCELA COMPLEMENTAR COM A CONTA DO SEU TITULO", teLinhaALinha},
    {66, "Memo67", "EXTRATO A RECEBER CONTA CADA VALOR UMA VEZ", teLinhaALinha},
    {67, "Memo68", "VALOR PAGO EM CENTAVOS", teLinhaALinha},
    {69, "Memo70", "FRASE DO REGISTRO EM USO", teFDScript},
    {73, "Memo74", "VENDA SO ABERTA RECEBE ITENS E VENDAS AGUARDANDO CAIXA", teLinhaALinha},
    {74, "Memo75", "NF-E FECHADA UMA VEZ: PAGAMENTO NO CAIXA DE QUEM A EMITIU", teLinhaALinha},
    {76, "Memo77", "PROTOCOLO DA DENEGACAO FORA DA AUTORIZACAO DE USO", teLinhaALinha},
    {77, "Memo78", "ESTORNO DE VENDA DENEGADA AGUARDANDO CAIXA", teLinhaALinha},
    {78, "Memo79", "PARCELA COMPLEMENTAR FICA COM A COMPRA DO SEU TITULO", teLinhaALinha},
    {79, "Memo80", "ENTRADA DO BALCAO COM VALOR PAGO E DATA", teLinhaALinha},
    {80, "Memo81", "UMA SITUACAO POR VENDA: TABELA, VISOES E DENEGADAS ANTIGAS", teLinhaALinha},
    {82, "Memo83", "CADA LINHA CONTADA: VENDA ENCERRADA, FRETE DA COMPRA E LOTE DE CARTAO", teFDScript},
    {83, "Memo84", "CADA ESCRITA PELA SITUACAO: O QUE SE FAZ A UMA VENDA E SUAS TRANSICOES", teLinhaALinha},
    {84, "Memo85", "VOLTA COMO VEIO: ENTRADA SO SAI COM A VENDA, NOTA DA DENEGADA E INDICE DO DOCUMENTO", teFDScript},
    {86, "Memo87", "CANCELAMENTO REGISTRADO NA SEFAZ GRAVADO PRIMEIRO E SOZINHO", teLinhaALinha},
    {87, "Memo88", "ESCRITA PELA SITUACAO: PAGAMENTOS SO NA VENDA QUE OS TOMA", teLinhaALinha},
    {88, "Memo89", "UMA CONVERSA COM A SEFAZ: A VEZ DA VENDA E QUEM A TEM", teLinhaALinha},
    {90, "Memo91", "MESMA VERSAO: USUARIO EXCLUIDO SAI COM SEUS DIREITOS", teLinhaALinha},
    {91, "Memo92", "COMPRA COMO NOTA: TOTAL DA NOTA, CANCELADA PELO FORNECEDOR, TABELA DE PRECO E BALANCO UNICOS", teLinhaALinha},
    {92, "Memo93", "PEDIDO COBRADO PELA REGRA DA VENDA: DESCONTO SOBRE O BRUTO EXATO", teFDScript},
    {93, "Memo94", "DOCUMENTO DIZ A VENDA: DEVOLUCAO E AJUSTE SEM DINHEIRO NO CAIXA", teLinhaALinha},
    {94, "Memo95", "FINANCAS COMO FORAM: CADA PAGAMENTO NUMA LINHA, ENCARGOS E O ELO DA BAIXA", teFDScript},
    {95, "Memo96", "CADA LISTA MOSTRA A SITUACAO: IMPRESSO, STATUS DA NF-E E RECUSAS PELA DESCRICAO", teLinhaALinha},
    {98, "Memo99", "FINANCAS CONCORDAM: ENCARGOS SO ATE O PAGO E ESTORNOS ANTIGOS LIGADOS AO TITULO", teFDScript},
    {99, "Memo100", "COMPRA COMO CHEGOU: CANCELADA ANTES DA NOTA, CONTAS DA COMPRA CANCELADA NAO PAGAS", teLinhaALinha},
    {100, "Memo101", "TODA RESPOSTA GRAVADA: NFC-E ENVIADA SEM RESPOSTA, SO A CONSULTA A GRAVA", teLinhaALinha},
    {101, "Memo102", "COMPRA COMO CHEGOU: CONTAS DA COMPRA CANCELADA MANTIDAS E BALANCO ABERTO UNICO", teLinhaALinha},
    {103, "Memo104", "FINANCAS CONCORDAM: ESTORNO BANCARIO MARCADO, RESTOS ANTIGOS E TITULOS SEM CONTA COMO O DRE", teFDScript},
    {104, "Memo105", "COMPRA COMO CHEGOU: CONTA REABERTA DA COMPRA CANCELADA MARCADA, RECUSA PELA TECLA DA COMPRA", teLinhaALinha},
    {106, "Memo107", "FINANCAS CONCORDAM: ENCARGOS DO TITULO COM RESTO CONTADOS INTEIROS", teFDScript},
    {107, "Memo108", "FINANCAS CONCORDAM: ENCARGOS NAO PAGOS CONTADOS NO RESTO E TARIFA DO CARTAO NO DRE", teFDScript},
    {108, "Memo109", "NADA SOLTO: CADA COMPUTADOR SEU TERMINAL, A VEZ DA VENDA COM SUA EXECUCAO", teLinhaALinha},
    {109, "Memo110", "RECUSADO ANTES DO NUMERO: ALIQUOTA DE CREDITO DO SIMPLES NACIONAL", teLinhaALinha},
    {110, "Memo111", "COMPRA COMO CHEGOU: CONTAS MANTIDAS DA COMPRA CANCELADA MARCADAS", teLinhaALinha},
    {111, "Memo112", "UM PRODUTO POR CODIGO: REFERENCIA UNICA NA EMPRESA", teLinhaALinha},
    {112, "Memo113", "TODA RESPOSTA GRAVADA: NFC-E ENVIADA SEM RESPOSTA E NAO RECEBIDA VOLTA A TRANSMITIR", teLinhaALinha},
    {113, "Memo114", "TODA RESPOSTA GRAVADA: ITEM PELA SITUACAO, PROTOCOLO DA INUTILIZACAO NOS NUMEROS", teLinhaALinha},
    {114, "Memo115", "FINANCAS CONCORDAM: RESTOS ANTIGOS PELA REGRA QUE OS FEZ", teFDScript},
};

constexpr std::chrono::milliseconds kEsperaMaximaPadrao = std::chrono::minutes(10);
std::chrono::milliseconds g_esperaMaxima = kEsperaMaximaPadrao;
QString g_computador;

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

// The connection's transaction for one script or step: started when none is active and then
// committed by Confirmar; rolled back when left by a failure. Inside a transaction someone else
// started, it leaves the commit to that owner.
class TTransacaoScript
{
public:
    explicit TTransacaoScript(Connection& AConexao) : FTransacao(AConexao.defaultTransaction())
    {
        if (!FTransacao.isActive()) {
            FTransacao.start();
            FPropria = true;
        }
    }
    ~TTransacaoScript()
    {
        if (FConfirmada || !FTransacao.isActive())
            return;
        try {
            FTransacao.rollback();
        } catch (const std::exception& erro) {
            // The failure that got us here is the one to report; this one only goes to the log.
            FailureLog::report(QStringLiteral("Atualização do banco: rollback"), TextoDaExcecao(erro));
        }
    }
    void Desfazer()
    {
        if (FTransacao.isActive())
            FTransacao.rollback();
    }
    void Confirmar()
    {
        if (FPropria && FTransacao.isActive())
            FTransacao.commit();
        FConfirmada = true;
    }

private:
    Transaction& FTransacao;
    bool FPropria = false;
    bool FConfirmada = false;
};

bool EhMarcaDeEtapa(const QString& ALinha)
{
    return TDivisorScript::PrepararLinha(ALinha).compare(u"COMMIT WORK;", Qt::CaseInsensitive) == 0;
}

} // namespace

EVersaoBancoIlegivel::EVersaoBancoIlegivel(const QString& ACausa)
    : PlatformError(QStringLiteral("Não foi possível ler a versão do banco de dados; nenhuma atualização foi "
                                   "executada.")),
      FCausa(ACausa)
{
}

TFrmAtualizaBanco::TFrmAtualizaBanco(Connection& AConexao, TAjusteRegistro AAjuste)
    : FConexao(AConexao)
    , FAjuste(std::move(AAjuste))
    , QryParametro(std::make_unique<Query>(AConexao, kSelectParametro))
    , QryIBScript(std::make_unique<Query>(AConexao))
{
}

TFrmAtualizaBanco::~TFrmAtualizaBanco() = default;

namespace {
void BalancoAbertoUnico(Connection& AConexao);
} // namespace

bool TFrmAtualizaBanco::Executar(Connection& AConexao, TAjusteRegistro AAjuste)
{
    // A newer program's database is refused before anything is written, embedded or not.
    if (AConexao.isOpen() && !TFrmAtualizaBanco(AConexao, AAjuste).ConferirVersaoDoPrograma())
        return false;
    if (!AConexao.isOpen() || !AConexao.params().isEmbedded()) {
        TFrmAtualizaBanco form(AConexao, std::move(AAjuste));
        if (!AConexao.isOpen()) {
            form.FormCreate();
            return false;
        }
        // The database on the server opened: a restore an earlier run cut short is whole by now.
        RemoverRestauracaoDeixada(AConexao.params());
        return form.ExecutarNaVez();
    }
    // No code runs on a schema its upgrade has not finished: a run that failed on the copy (the
    // copy thrown away, the database as it was) ends the start as well; the next start retries.
    bool concluida = true;
    try {
        AtualizarEmCopia(
            AConexao, [&](Connection& ABanco) { return TFrmAtualizaBanco(ABanco, AAjuste).PrecisaAtualizar(); },
            [&](Connection& ACopia) {
                TFrmAtualizaBanco form(ACopia, AAjuste);
                form.FormCreate();
                concluida = form.FConcluida;
                return concluida;
            });
    } catch (const std::exception& erro) {
        // The copy could not be made, named or opened: the database is as it was.
        TSistemaMensagens::Erro(MensagemFalha(TextoDaExcecao(erro)), QStringLiteral("Erro na atualização"));
        return false;
    }
    if (!concluida)
        return false;
    // An embedded database at the newest version skips the run above; this step is every start's.
    if (AConexao.isOpen() && VersaoGravada(AConexao).value_or(0) >= 101)
        BalancoAbertoUnico(AConexao);
    // Read again after the upgrade's lock: another program started at once may have been a newer
    // one that upgraded the database since the check above.
    return !AConexao.isOpen() || TFrmAtualizaBanco(AConexao, AAjuste).ConferirVersaoDoPrograma();
}

QString TFrmAtualizaBanco::MensagemFalha(const QString& ACausa)
{
    return ACausa + QStringLiteral("\r\n\r\nO Zavo será fechado; ao ser aberto de novo, ele tenta a atualização outra vez.");
}

bool TFrmAtualizaBanco::ExecutarNaVez()
{
    TVezAtualizacao vez(FConexao.params(), Computador());
    bool esperou = false;
    bool tomada = false;
    try {
        tomada = vez.Tomar(g_esperaMaxima, [&esperou](const QString& AComputador) {
            if (!esperou) {
                TSistemaMensagens::Logar(QStringLiteral("ATUALIZACAO_EM_OUTRO_COMPUTADOR: ") + AComputador,
                                         TTipoMensagem::tmAviso, true);
                esperou = true;
            }
            TSistemaMensagens::MsgEsperar(QStringLiteral("Atualizando Banco de Dados"), MensagemAguardando(AComputador),
                                          true);
        });
    } catch (const std::exception& erro) {
        if (esperou)
            TSistemaMensagens::MsgEsperar(QString(), QString(), false);
        // Without the turn nobody may upgrade here; a database already at the newest version
        // is used as it is.
        TSistemaMensagens::Logar(QStringLiteral("ERRO_VEZ_ATUALIZACAO: ") + TextoDaExcecao(erro), TTipoMensagem::tmErro,
                                 true);
        if (!PrecisaAtualizar())
            return true;
        TSistemaMensagens::Erro(MensagemFalha(TextoDaExcecao(erro)), QStringLiteral("Erro na atualização"));
        return false;
    }
    if (esperou)
        TSistemaMensagens::MsgEsperar(QString(), QString(), false);
    if (!tomada) {
        TSistemaMensagens::Erro(MensagemEsperaEsgotada(vez.Ocupante()), QStringLiteral("Atualização do banco de dados"));
        return false;
    }
    bool seguir = true;
    {
        // Whatever the run shows (a failed script, the refusal below) waits until the turn is
        // given back: no other computer waits for the turn behind a message box of this one.
        TMensagensAdiadas adiadas;
        // Read again under the turn, waited for or not: a newer program may have taken the
        // turn, upgraded and given it back between the check before it and this moment.
        seguir = ConferirVersaoDoPrograma();
        if (seguir)
            FormCreate();
        vez.Liberar();
    }
    // A run that failed (here, or on the computer whose turn this one waited for and now failed
    // the same way) has been shown once: the start ends on the unfinished schema.
    return seguir && FConcluida;
}

int TFrmAtualizaBanco::MaisNova()
{
    if (FAtualizacoes.isEmpty()) {
        RegistrarAtualizacoes();
        if (FAjuste)
            FAjuste(FAtualizacoes);
    }
    int maisNova = 1;
    for (const TAtualizacaoInfo& info : std::as_const(FAtualizacoes))
        maisNova = std::max(maisNova, info.Versao);
    return maisNova;
}

bool TFrmAtualizaBanco::ConferirVersaoDoPrograma()
{
    const std::optional<int> banco = VersaoGravada(FConexao);
    const int programa = MaisNova();
    if (!banco || *banco <= programa)
        return true;
    // The message file only: the database is not this program's to write.
    TSistemaMensagens::Logar(Format(u"VERSAO_BANCO_MAIS_NOVA: programa %.3d, banco %.3d", {programa, *banco}),
                             TTipoMensagem::tmErro, true);
    TSistemaMensagens::Erro(MensagemVersaoMaisNova(programa, *banco), QStringLiteral("Versão do Zavo"));
    return false;
}

std::optional<int> TFrmAtualizaBanco::VersaoGravada(Connection& AConexao)
{
    try {
        Transaction leitura(AConexao, Transaction::Mode::ReadOnly);
        leitura.start();
        Query existe(AConexao, QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO'"));
        existe.setTransaction(&leitura);
        existe.open();
        if (existe.field(0).asInteger() == 0)
            return std::nullopt;
        existe.close();
        Query versao(AConexao, kSelectParametro);
        versao.setTransaction(&leitura);
        versao.open();
        if (versao.eof())
            return std::nullopt;
        bool ok = false;
        const int numero = versao.field(QStringLiteral("VERSAO_BANCO")).asString().trimmed().toInt(&ok, 10);
        versao.close();
        leitura.commit();
        if (!ok)
            return std::nullopt;
        return numero;
    } catch (const std::exception&) {
        // The upgrade reads it again and tells what fails.
        return std::nullopt;
    }
}

QString TFrmAtualizaBanco::MensagemVersaoMaisNova(int APrograma, int ABanco)
{
    return Format(u"Este computador tem o Zavo da versão %.3d; o banco já está na versão %.3d. Atualize este computador.",
                  {APrograma, ABanco});
}

QString TFrmAtualizaBanco::MensagemAguardando(const QString& AComputador)
{
    return Format(u"O computador %s está atualizando o banco de dados.\r\nAguarde: o Zavo continua quando a "
                  u"atualização terminar.",
                  {AComputador.isEmpty() ? QStringLiteral("ao lado") : AComputador});
}

QString TFrmAtualizaBanco::MensagemEsperaEsgotada(const QString& AComputador)
{
    // A computer switched off in the middle keeps the turn until the server drops its dead link
    // (hours, by the operating system's keep-alive): restarting the server ends it at once, and
    // its upgrade resumes at the step it stopped at.
    return Format(u"O computador %s está atualizando o banco de dados e a atualização ainda não terminou.\r\n"
                  u"O Zavo será fechado: abra-o de novo quando a atualização terminar naquele computador. Se ele "
                  u"foi desligado ou travou no meio da atualização, reinicie o servidor do banco de dados "
                  u"(Firebird) antes de abrir o Zavo de novo.",
                  {AComputador.isEmpty() ? QStringLiteral("ao lado") : AComputador});
}

void TFrmAtualizaBanco::DefinirEsperaMaxima(std::chrono::milliseconds AEspera)
{
    g_esperaMaxima = AEspera.count() > 0 ? AEspera : kEsperaMaximaPadrao;
}

void TFrmAtualizaBanco::DefinirComputador(const QString& AComputador)
{
    g_computador = AComputador;
}

std::chrono::milliseconds TFrmAtualizaBanco::EsperaMaxima()
{
    return g_esperaMaxima;
}

QString TFrmAtualizaBanco::Computador()
{
    return g_computador.isEmpty() ? QSysInfo::machineHostName().section(u'.', 0, 0) : g_computador;
}

bool TFrmAtualizaBanco::PrecisaAtualizar()
{
    const int maisNova = MaisNova();
    try {
        AbrirParametro();
        if (QryParametro->isEmpty())
            return true;
        bool ok = false;
        const int versao = QryParametro->field(QStringLiteral("VERSAO_BANCO")).asString().trimmed().toInt(&ok, 10);
        QryParametro->close();
        return !ok || versao < maisNova;
    } catch (const std::exception&) {
        // The run on the copy reports what cannot be read.
        return true;
    }
}

void TFrmAtualizaBanco::FormCreate()
{
    try {
        ExecutarAtualizacoes();
    } catch (const std::exception&) {
        // ExecutarAtualizacoes has shown the failure, once; FConcluida stays false and Executar
        // ends the start.
    }
}

namespace {

// The version whose guards refuse deleting a register's record that something names.
constexpr int kVersaoRegistrosEmUso = 55;

// Rows that already named a record gone when those guards came are left as they are; the message
// log tells, once, which columns hold them and how many, so the shop can look at them.
void RelatarRegistrosOrfaos(Connection& AConexao)
{
    try {
        Query orfaos(AConexao, QStringLiteral("SELECT TABELA, TABELA_USO, COLUNA_USO, QUANTIDADE FROM REGISTROS_ORFAOS"));
        for (orfaos.open(); !orfaos.eof(); orfaos.next())
            TSistemaMensagens::Logar(QStringLiteral("REGISTROS_ORFAOS: %1.%2 nomeia um registro de %3 que não existe em %4 linha(s)")
                                         .arg(orfaos.field(QStringLiteral("TABELA_USO")).asString().trimmed(),
                                              orfaos.field(QStringLiteral("COLUNA_USO")).asString().trimmed(),
                                              orfaos.field(QStringLiteral("TABELA")).asString().trimmed())
                                         .arg(orfaos.field(QStringLiteral("QUANTIDADE")).asInteger()),
                                     TTipoMensagem::tmAviso, true);
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("REGISTROS_ORFAOS"));
    }
}

// The version from which the receivables window names the counter's down payments upgrade 079
// could give no amount paid (a value with a fraction of a cent) and corrects them.
constexpr int kVersaoEntradasSemValorPago = 84;

// Those down payments count in no total until the office corrects them: the message log names
// each one, once, and the key of the window that corrects it.
void RelatarEntradasSemValorPago(Connection& AConexao)
{
    try {
        Query entradas(AConexao, QStringLiteral("SELECT EMPRESA, IDVENDA, DOCUMENTO, VALOR FROM VIEW_ENTRADAS_SEM_VALOR_PAGO "
                                                "ORDER BY EMPRESA, CODIGO"));
        for (entradas.open(); !entradas.eof(); entradas.next()) {
            const QString linha = TFrmAtualizaBanco::MensagemEntradaSemValorPago(
                entradas.field(QStringLiteral("EMPRESA")).asInteger(), entradas.field(QStringLiteral("IDVENDA")).asInteger(),
                entradas.field(QStringLiteral("DOCUMENTO")).asString().trimmed(),
                entradas.field(QStringLiteral("VALOR")).asCurrency());
            TSistemaMensagens::Logar(linha, TTipoMensagem::tmAviso, true);
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("ENTRADAS_SEM_VALOR_PAGO"));
    }
}

// The version from which a purchase's total is its invoice's value (COMPRAS.TOTAL_NF_NOTA).
constexpr int kVersaoTotalDaNota = 91;

// The older purchases given their invoice's value from the archived XML this computer holds, once
// each (see TTotalNotaCompras); a failure is logged and the next start goes on where this one
// stopped.
void TotalDaNotaDasComprasAntigas(Connection& AConexao)
{
    try {
        const int n = TTotalNotaCompras::AtualizarAntigas(AConexao, DataRoot::path(QStringLiteral("ENTRADA")));
        if (n > 0)
            TSistemaMensagens::Logar(QStringLiteral("COMPRAS_TOTAL_DA_NOTA: %1 compra(s) com o total da NF-e lido do XML "
                                                    "guardado.")
                                         .arg(n),
                                     TTipoMensagem::tmInfo, true);
        // The freight payables those purchases show doubled are named (never changed), in the log
        // at every start and to the user when this start read their invoices; their settlement
        // asks again.
        if (const QList<TFreteDobrado> dobrados = TTotalNotaCompras::FretesDobrados(AConexao); !dobrados.isEmpty()) {
            const QString texto = TTotalNotaCompras::MensagemFretesDobrados(dobrados);
            TSistemaMensagens::Logar(QStringLiteral("COMPRAS_FRETE_DOBRADO: ") + texto, TTipoMensagem::tmAviso, true);
            if (n > 0)
                TSistemaMensagens::Avisar(texto, QStringLiteral("Frete em dobro"));
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("COMPRAS_TOTAL_DA_NOTA"));
    }
}

// The version whose upgrade adds the kept mark of a cancelled purchase's payables.
constexpr int kVersaoParcelaMantida = 110;

// The open payables of cancelled purchases an older version left neither marked nor kept are
// named (never changed), in the log and to the user at every start while any is left; their
// settlement asks again.
void ParcelasReabertasDeComprasCanceladas(Connection& AConexao)
{
    try {
        if (const QList<TParcelaReaberta> r = TTotalNotaCompras::ParcelasReabertas(AConexao); !r.isEmpty()) {
            const QString texto = TTotalNotaCompras::MensagemParcelasReabertas(r);
            TSistemaMensagens::Logar(QStringLiteral("COMPRAS_CANCELADAS_CONTAS_REABERTAS: ") + texto,
                                     TTipoMensagem::tmAviso, true);
            TSistemaMensagens::Avisar(texto, QStringLiteral("Compra cancelada pelo fornecedor"));
        }
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("COMPRAS_CANCELADAS_CONTAS_REABERTAS"));
    }
}

// The version whose upgrade makes the one-open-count index of BALANCO_ESTOQUE (also read by
// Executar above for an embedded database).
constexpr int kVersaoBalancoAbertoUnico = 101;

// A database that held two open counts of one company when upgrade 101 ran has no such index:
// each start makes it once no company has more than one open count (the stock count window names
// them until then); one that exists is left alone. A failure is logged and the next start tries
// again.
void BalancoAbertoUnico(Connection& AConexao)
{
    try {
        Transaction t(AConexao);
        t.start();
        Query q(AConexao, QString::fromLatin1(TFrmAtualizaBanco::kCriarBalancoAbertoUnico));
        q.setTransaction(&t);
        q.execute();
        q.close();
        t.commit();
    } catch (const std::exception& erro) {
        TSistemaMensagens::LogarExcecao(erro, QStringLiteral("BALANCO_ABERTO_UNICO"));
    }
}

} // namespace

QString TFrmAtualizaBanco::MensagemEntradaSemValorPago(int AEmpresa, int AVenda, const QString& ADocumento,
                                                       Currency AValor)
{
    return QStringLiteral("ENTRADAS_SEM_VALOR_PAGO: a entrada %1 da venda %2 (empresa %3) vale R$ %4, com fração de "
                          "centavo: não tem valor recebido e nenhum total a conta. Corrija-a em Contas a Receber, "
                          "tecla \"F9 | Corrigir Entradas\" (valor arredondado ao centavo e recebido; nenhum dinheiro "
                          "é movido).")
        .arg(ADocumento)
        .arg(AVenda)
        .arg(AEmpresa)
        .arg(AValor.toText(4));
}

// How an upgrade stays whole whatever instant the machine stops.
//
// Firebird applies DDL only at commit: a statement cannot use a column that an earlier statement
// of the same transaction added. So a script may be cut into steps by "COMMIT WORK;" lines
// (DividirEtapas), and the runner commits between them. Progress is recorded inside the same
// transactions as the work itself:
// - every step runs in one transaction that first locks the active CONFIG_VERSAO row (a second
//   terminal waits, then fails and retries at its next start) and reads, under that lock, the
//   recorded version and how many steps of this script are already committed;
// - a step that is not the last writes its count to CONFIG_VERSAO_ETAPA (VERSAO, ETAPAS) before
//   its commit; the last step writes the version row and deletes that count before its commit.
// A death before a commit loses that step's transaction only; a death after it leaves the
// count, or the version, that says so. A restart therefore resumes at the first step not
// committed and never runs a committed statement again, even one that changes rows. The scripts
// stay re-runnable all the same (catalogue tests before DDL), as a second line of defence.
// CONFIG_VERSAO_ETAPA is created by the runner itself when missing, in a transaction of its own.
// Checkpoint names of the seam: "atualizacao.etapa" (locked, before the first statement),
// "atualizacao.comando" (after each statement), "atualizacao.antes_commit",
// "atualizacao.depois_commit".
void TFrmAtualizaBanco::ExecutarAtualizacoes()
{
    try {
        VerificarConexao();
        RegistrarAtualizacoes();
        if (FAjuste)
            FAjuste(FAtualizacoes);

        try {
            AbrirParametro();
        } catch (const std::exception& erro) {
            throw EVersaoBancoIlegivel(QStringLiteral("Falha ao ler CONFIG_VERSAO: ") + TextoDaExcecao(erro));
        }
        if (QryParametro->isEmpty()) {
            // Only a table without any row is a new database; rows none of which is active
            // belong to a database whose version is unknown.
            if (!TabelaVersaoVazia())
                throw EVersaoBancoIlegivel(QStringLiteral("CONFIG_VERSAO tem linhas, mas nenhuma ativa (ATIVO = 'SIM')."));
            CriarPrimeiraVersao();
            AbrirParametro();
        }

        int atual = ObterVersaoBanco();
        const int inicial = atual;
        PrepararControleEtapas();
        for (const TAtualizacaoInfo& info : std::as_const(FAtualizacoes)) {
            if (atual < info.Versao) {
                AplicarAtualizacao(info);
                atual = info.Versao;
            }
        }
        QryParametro->close();
        if (inicial < kVersaoRegistrosEmUso && atual >= kVersaoRegistrosEmUso)
            RelatarRegistrosOrfaos(FConexao);
        if (inicial < kVersaoEntradasSemValorPago && atual >= kVersaoEntradasSemValorPago)
            RelatarEntradasSemValorPago(FConexao);
        if (atual >= kVersaoTotalDaNota)
            TotalDaNotaDasComprasAntigas(FConexao);
        if (atual >= kVersaoParcelaMantida)
            ParcelasReabertasDeComprasCanceladas(FConexao);
        if (atual >= kVersaoBalancoAbertoUnico)
            BalancoAbertoUnico(FConexao);
        FConcluida = true;
    } catch (const EVersaoBancoIlegivel& erro) {
        QryParametro->close();
        // The message log is a file of its own: it keeps the cause even when the database is
        // what fails.
        TSistemaMensagens::Logar(QStringLiteral("ERRO_VERSAO_BANCO: ") + erro.Causa(), TTipoMensagem::tmErro, true);
        TSistemaMensagens::Erro(MensagemFalha(erro.mensagem()), QStringLiteral("Erro na atualização"));
        throw;
    } catch (const std::exception& erro) {
        QryParametro->close();
        TSistemaMensagens::Erro(MensagemFalha(TextoDaExcecao(erro)), QStringLiteral("Erro na atualização"));
        throw;
    }
}

int TFrmAtualizaBanco::UltimaVersao()
{
    int versao = 1;
    for (const TScriptRegistrado& script : kScripts)
        versao = std::max(versao, script.Versao);
    return versao;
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
    QString texto;
    try {
        if (!QryParametro->isOpen())
            AbrirParametro();
        if (QryParametro->isEmpty())
            throw EVersaoBancoIlegivel(QStringLiteral("CONFIG_VERSAO não tem linha ativa (ATIVO = 'SIM')."));
        texto = QryParametro->field(QStringLiteral("VERSAO_BANCO")).asString();
    } catch (const EVersaoBancoIlegivel&) {
        throw;
    } catch (const std::exception& erro) {
        throw EVersaoBancoIlegivel(QStringLiteral("Falha ao ler CONFIG_VERSAO: ") + TextoDaExcecao(erro));
    }
    bool ok = false;
    const int versao = texto.trimmed().toInt(&ok, 10);
    if (!ok || versao < 1)
        throw EVersaoBancoIlegivel(QStringLiteral("VERSAO_BANCO não é um número de versão: '%1'.").arg(texto));
    return versao;
}

void TFrmAtualizaBanco::AplicarAtualizacao(const TAtualizacaoInfo& AInfo)
{
    try {
        const QList<QStringList> etapas = DividirEtapas(AInfo.Memo);
        for (;;) {
            TTransacaoScript transacao(FConexao);
            const auto [versao, feitas] = TravarVersao(AInfo.Versao);
            if (versao >= AInfo.Versao)
                return;
            if (feitas >= etapas.size())
                throw PlatformError(QStringLiteral("CONFIG_VERSAO_ETAPA registra %1 etapas; o script tem %2.")
                                        .arg(feitas)
                                        .arg(etapas.size()));
            Checkpoint::reach(QStringLiteral("atualizacao.etapa"));
            ExecutarEtapa(AInfo.TipoExecucao, etapas[feitas]);
            const bool ultima = feitas + 1 == etapas.size();
            if (ultima)
                GravarVersao(AInfo);
            else
                GravarEtapa(AInfo.Versao, feitas + 1);
            Checkpoint::reach(QStringLiteral("atualizacao.antes_commit"));
            transacao.Confirmar();
            Checkpoint::reach(QStringLiteral("atualizacao.depois_commit"));
            if (ultima)
                break;
        }
        if (AInfo.AcaoEspecial)
            AInfo.AcaoEspecial();
    } catch (const std::exception& erro) {
        // Shown once, by ExecutarAtualizacoes.
        throw PlatformError(Format(u"Erro na atualização para versão %d: %s", {AInfo.Versao, TextoDaExcecao(erro)}));
    }
}

QList<QStringList> TFrmAtualizaBanco::DividirEtapas(const QStringList& AMemo)
{
    QList<QStringList> etapas(1);
    for (const QString& linha : AMemo) {
        if (EhMarcaDeEtapa(linha))
            etapas.append(QStringList());
        else
            etapas.last().append(linha);
    }
    return etapas;
}

void TFrmAtualizaBanco::ExecutarEtapa(TTipoExecucao ATipo, const QStringList& ALinhas)
{
    switch (ATipo) {
    case TTipoExecucao::teLinhaALinha:
        ExecutarLinhaALinha(ALinhas);
        break;
    case TTipoExecucao::teFDScript:
        ExecutarProcedures(ALinhas);
        break;
    case TTipoExecucao::teScriptMemo3:
        ExecutarScriptCompleto(ALinhas);
        break;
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
            Checkpoint::reach(QStringLiteral("atualizacao.comando"));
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
    // Lines the splitter could not make a statement of (a block with no "END;" on a line of its
    // own before the step ends) would be lost while the version is recorded: the step is refused.
    if (!AScript.BlocosDescartados.isEmpty())
        throw PlatformError(QStringLiteral("Bloco SQL sem \"END;\" em linha própria: ")
                            + AScript.BlocosDescartados.first().join(u' ').left(100));
    for (const TComandoScript& comando : AScript.Comandos) {
        try {
            AQuery.setSql(comando.Sql);
            AQuery.execute();
            Checkpoint::reach(QStringLiteral("atualizacao.comando"));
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

bool TFrmAtualizaBanco::TabelaVersaoVazia()
{
    try {
        Query contagem(FConexao, QStringLiteral("SELECT COUNT(*) AS N FROM CONFIG_VERSAO"));
        contagem.open();
        return contagem.field(QStringLiteral("N")).asInteger() == 0;
    } catch (const std::exception& erro) {
        throw EVersaoBancoIlegivel(QStringLiteral("Falha ao ler CONFIG_VERSAO: ") + TextoDaExcecao(erro));
    }
}

void TFrmAtualizaBanco::PrepararControleEtapas()
{
    Query criacao(FConexao, QStringLiteral(
        "EXECUTE BLOCK AS BEGIN"
        " IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO_ETAPA')) THEN"
        " EXECUTE STATEMENT 'CREATE TABLE CONFIG_VERSAO_ETAPA (VERSAO INTEGER NOT NULL, ETAPAS INTEGER NOT NULL,"
        " CONSTRAINT PK_CONFIG_VERSAO_ETAPA PRIMARY KEY (VERSAO))';"
        " END"));
    criacao.execute();
}

std::pair<int, int> TFrmAtualizaBanco::TravarVersao(int AVersao)
{
    if (!QryParametro->isOpen())
        AbrirParametro();
    Query trava(FConexao, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE CODIGO = :CODIGO WITH LOCK"));
    trava.param(QStringLiteral("CODIGO")).setInteger(QryParametro->field(QStringLiteral("CODIGO")).asInteger());
    trava.open();
    bool ok = false;
    const int versao = trava.field(QStringLiteral("VERSAO_BANCO")).asString().trimmed().toInt(&ok, 10);
    if (trava.eof() || !ok)
        throw EVersaoBancoIlegivel(QStringLiteral("A linha ativa de CONFIG_VERSAO mudou durante a atualização."));
    trava.close();
    Query etapas(FConexao, QStringLiteral("SELECT ETAPAS FROM CONFIG_VERSAO_ETAPA WHERE VERSAO = :VERSAO"));
    etapas.param(QStringLiteral("VERSAO")).setInteger(AVersao);
    etapas.open();
    return {versao, etapas.eof() ? 0 : etapas.field(QStringLiteral("ETAPAS")).asInteger()};
}

void TFrmAtualizaBanco::GravarEtapa(int AVersao, int AEtapas)
{
    Query gravacao(FConexao, QStringLiteral(
        "UPDATE OR INSERT INTO CONFIG_VERSAO_ETAPA (VERSAO, ETAPAS) VALUES (:VERSAO, :ETAPAS) MATCHING (VERSAO)"));
    gravacao.param(QStringLiteral("VERSAO")).setInteger(AVersao);
    gravacao.param(QStringLiteral("ETAPAS")).setInteger(AEtapas);
    gravacao.execute();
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
    Query etapas(FConexao, QStringLiteral("DELETE FROM CONFIG_VERSAO_ETAPA WHERE VERSAO <= :VERSAO"));
    etapas.param(QStringLiteral("VERSAO")).setInteger(AInfo.Versao);
    etapas.execute();
}
