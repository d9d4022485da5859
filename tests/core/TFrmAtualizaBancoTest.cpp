// The upgrade runner on databases holding only the base schema (this executable's template):
// versions, failures, and every shipped script run twice.

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/TDivisorScript.h"
#include "core/TFrmAtualizaBanco.h"
#include "platform/db/DbError.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ConsultaTeste;

const QList<int> kVersoes = {2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                             22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};

QList<int> VersoesEntre(int ADe, int AAte)
{
    QList<int> versoes;
    for (int v : kVersoes)
        if (v >= ADe && v <= AAte)
            versoes << v;
    return versoes;
}

class AtualizacaoBancoTest : public testing::Test
{
protected:
    Connection& conexao() { return FBanco.connection(); }

    QString linhaVersao()
    {
        const QStringList linhas = Linhas(conexao(), QStringLiteral(
            "SELECT VERSAO_BANCO, VERSAO_SISTEMA, OBSERVACOES, ATIVO FROM CONFIG_VERSAO"));
        return linhas.join(QLatin1Char('\n'));
    }

    // Runs the upgrade as the start-up does; the hook empties the slots above AAte and records
    // every version run (through the slot's action after the version is written).
    QList<int> executar(int AAte = 99, TFrmAtualizaBanco::TAjusteRegistro AAjusteExtra = {})
    {
        QList<int> executadas;
        TFrmAtualizaBanco::Executar(conexao(), [&](QList<TAtualizacaoInfo>& slots) {
            for (TAtualizacaoInfo& info : slots) {
                if (info.Versao > AAte)
                    info = TAtualizacaoInfo();
                else if (info.Versao != 0)
                    info.AcaoEspecial = [&executadas, v = info.Versao] { executadas << v; };
            }
            if (AAjusteExtra)
                AAjusteExtra(slots);
        });
        return executadas;
    }

    TempDataRoot FRaiz;
    RecordingPresenter FApresentador;
    TestDatabase FBanco;
};

TEST_F(AtualizacaoBancoTest, BancoNovoRecebeA001ERodaOs38Scripts)
{
    ASSERT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM CONFIG_VERSAO")), 0);

    EXPECT_EQ(executar(), kVersoes);

    EXPECT_EQ(linhaVersao(), QStringLiteral("040|6.0.1.0|CORRIGIR VIEW_FIN_CARTAO|SIM"));
    EXPECT_EQ(Valor(conexao(), QStringLiteral(
                  "SELECT CAST(DATA_VERSAO_SISTEMA AS DATE) - CURRENT_DATE FROM CONFIG_VERSAO")),
              QStringLiteral("0"));
    EXPECT_TRUE(FApresentador.messages().isEmpty());
}

struct CasoVersao
{
    const char* nome;
    int prepararAte;           // runs the real scripts up to this version first (0: none)
    const char* versaoGravada; // then writes this VERSAO_BANCO (nullptr: keeps it)
    int deVersao;              // the versions expected to run: from here to 40
};

void PrintTo(const CasoVersao& caso, std::ostream* os)
{
    *os << caso.nome;
}

class VersaoInicial : public AtualizacaoBancoTest, public testing::WithParamInterface<CasoVersao>
{
};

TEST_P(VersaoInicial, RodaSoOsScriptsAcimaDela)
{
    const CasoVersao& caso = GetParam();
    if (caso.prepararAte > 0) {
        ASSERT_EQ(executar(caso.prepararAte), VersoesEntre(2, caso.prepararAte));
    }
    if (caso.versaoGravada) {
        if (caso.prepararAte == 0)
            executar(0);  // writes the "001" row and runs nothing
        Executar(conexao(), QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '%1'")
                                .arg(QLatin1String(caso.versaoGravada)));
    }

    // What the run records after each script: the version never goes through 5.
    QStringList gravadas;
    const QList<int> executadas = executar(99, [&](QList<TAtualizacaoInfo>& slots) {
        for (TAtualizacaoInfo& info : slots) {
            if (info.Versao == 0)
                continue;
            info.AcaoEspecial = [this, &gravadas, anterior = info.AcaoEspecial] {
                anterior();
                gravadas << Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO"));
            };
        }
    });

    EXPECT_EQ(executadas, VersoesEntre(caso.deVersao, 40));
    EXPECT_FALSE(gravadas.contains(QStringLiteral("005")));
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")),
              QStringLiteral("040"));
    EXPECT_TRUE(FApresentador.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Versoes, VersaoInicial,
                         testing::Values(CasoVersao{"em_017_roda_de_18_a_40", 17, nullptr, 18},
                                         CasoVersao{"em_004_vai_direto_para_a_6", 4, nullptr, 6},
                                         CasoVersao{"texto_nao_numerico_roda_tudo", 0, "V1.7", 2}),
                         [](const testing::TestParamInfo<CasoVersao>& p) { return std::string(p.param.nome); });

TEST_F(AtualizacaoBancoTest, Em040NaoRodaNadaNemMudaNada)
{
    executar();
    const QStringList catalogo = Catalogo(conexao());
    const QStringList linha = Linhas(conexao(), QStringLiteral("SELECT * FROM CONFIG_VERSAO"));

    EXPECT_TRUE(executar().isEmpty());

    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT * FROM CONFIG_VERSAO")), linha);
    EXPECT_EQ(Catalogo(conexao()), catalogo);
}

struct CasoFalha
{
    const char* nome;
    TTipoExecucao tipo;
    QStringList memo;
    const char* inicioErro;  // what follows "Erro na atualização para versão 3: "
};

void PrintTo(const CasoFalha& caso, std::ostream* os)
{
    *os << caso.nome;
}

class ScriptQueFalha : public AtualizacaoBancoTest, public testing::WithParamInterface<CasoFalha>
{
};

// Version 3 is replaced by a script that first creates a table, then fails.
TEST_P(ScriptQueFalha, DesfazOScriptMantemAVersaoAnteriorEAvisaTresVezes)
{
    const CasoFalha& caso = GetParam();

    const QList<int> executadas = executar(99, [&](QList<TAtualizacaoInfo>& slots) {
        slots[1].TipoExecucao = caso.tipo;
        slots[1].Memo = caso.memo;
    });

    EXPECT_EQ(executadas, QList<int>{2});
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")),
              QStringLiteral("002"));
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral(
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_ANTES_DA_FALHA'")),
              0);

    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 3);
    const QString texto = mensagens[0].text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Erro na atualização para versão 3: ")
                                 + QString::fromUtf8(caso.inicioErro)))
        << texto.toStdString();
    EXPECT_EQ(mensagens[0].operation, RecordingPresenter::Operation::Dialog);
    EXPECT_EQ(mensagens[0].messageTitle, QStringLiteral("Erro na atualização"));
    EXPECT_EQ(mensagens[1].operation, RecordingPresenter::Operation::Dialog);
    EXPECT_EQ(mensagens[1].messageTitle, QStringLiteral("ERRO"));
    EXPECT_EQ(mensagens[1].text, QStringLiteral("ERRO: ") + texto);
    EXPECT_EQ(mensagens[2].operation, RecordingPresenter::Operation::StandardBox);
    EXPECT_EQ(mensagens[2].iconKind, QStringLiteral("error"));
    EXPECT_EQ(mensagens[2].text, texto);

    // The next start retries from version 3: with the real script back, it reaches 040.
    FApresentador.clear();
    EXPECT_EQ(executar(), VersoesEntre(3, 40));
    EXPECT_TRUE(FApresentador.messages().isEmpty());
}

const QString kCria = QStringLiteral("CREATE TABLE T_ANTES_DA_FALHA (ID INTEGER);");
const QString kFalha = QStringLiteral("INSERT INTO TABELA_QUE_NAO_EXISTE (ID) VALUES (1);");

INSTANTIATE_TEST_SUITE_P(
    Tipos, ScriptQueFalha,
    testing::Values(
        CasoFalha{"linha_a_linha", TTipoExecucao::teLinhaALinha, {kCria, kFalha},
                  "Dynamic SQL Error"},
        CasoFalha{"procedures", TTipoExecucao::teFDScript, {kCria, kFalha}, "Dynamic SQL Error"},
        CasoFalha{"script_completo", TTipoExecucao::teScriptMemo3, {kCria, kFalha},
                  "Erro ao executar comando SQL:\r\nDynamic SQL Error"},
        CasoFalha{"script_completo_sem_ponto_e_virgula", TTipoExecucao::teScriptMemo3,
                  {kCria, "UPDATE CONFIG_VERSAO", "SET ATIVO = 'SIM'"},
                  "Comando SQL incompleto (falta ponto-e-vírgula no final): UPDATE CONFIG_VERSAO SET ATIVO = 'SIM'"}),
    [](const testing::TestParamInfo<CasoFalha>& p) { return std::string(p.param.nome); });

TEST_F(AtualizacaoBancoTest, ErroDoScriptCompletoTrazOsPrimeiros500CaracteresDoComando)
{
    const QString longo = QStringLiteral("INSERT INTO TABELA_QUE_NAO_EXISTE (ID) VALUES (1) /*%1*/;")
                              .arg(QString(600, QLatin1Char('x')));
    executar(99, [&](QList<TAtualizacaoInfo>& slots) {
        slots[1].TipoExecucao = TTipoExecucao::teScriptMemo3;
        slots[1].Memo = {longo};
    });

    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens[0].text.endsWith(QStringLiteral("\r\n\r\nSQL (primeiros 500 caracteres):\r\n")
                                           + longo.left(500) + QStringLiteral("...")))
        << mensagens[0].text.toStdString();
}

TEST_F(AtualizacaoBancoTest, SemConexaoAvisaENaoAtualiza)
{
    conexao().close();

    EXPECT_NO_THROW(TFrmAtualizaBanco::Executar(conexao()));

    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0].messageTitle, QStringLiteral("ERRO"));
    EXPECT_EQ(mensagens[0].text, QStringLiteral("ERRO: Conexão com banco de dados não está ativa"));
    EXPECT_EQ(mensagens[1].operation, RecordingPresenter::Operation::StandardBox);
    EXPECT_EQ(mensagens[1].text, QStringLiteral("Conexão com banco de dados não está ativa"));
}

// Failures a script may skip, against the messages Firebird 3 really gives.
TEST_F(AtualizacaoBancoTest, RegrasDeIgnorarContraAsMensagensDoFirebird)
{
    struct Caso
    {
        const char* preparo;
        const char* comando;
        TRegraIgnorar regra;
        bool ignora;
    };
    const Caso casos[] = {
        {"CREATE TABLE T_REPETIDA (ID INTEGER)", "CREATE TABLE T_REPETIDA (ID INTEGER);",
         TRegraIgnorar::JaExiste, true},
        {"CREATE INDEX IDX_T_REPETIDA ON T_REPETIDA (ID)", "CREATE INDEX IDX_T_REPETIDA ON T_REPETIDA (ID);",
         TRegraIgnorar::JaExiste, true},
        {"CREATE VIEW V_REPETIDA AS SELECT ID FROM T_REPETIDA", "CREATE VIEW V_REPETIDA AS SELECT ID FROM T_REPETIDA;",
         TRegraIgnorar::JaExiste, true},
        {"CREATE SEQUENCE S_REPETIDA", "CREATE SEQUENCE S_REPETIDA;", TRegraIgnorar::JaExiste, true},
        // Firebird 3 reports a repeated column, check or domain as a key violation of its catalogue.
        {nullptr, "ALTER TABLE T_REPETIDA ADD ID INTEGER;", TRegraIgnorar::JaExiste, false},
        {"ALTER TABLE T_REPETIDA ADD CONSTRAINT CHK_T_REPETIDA CHECK (ID > 0)",
         "ALTER TABLE T_REPETIDA ADD CONSTRAINT CHK_T_REPETIDA CHECK (ID > 0);", TRegraIgnorar::JaExiste, false},
        {"CREATE DOMAIN D_REPETIDO AS INTEGER", "CREATE DOMAIN D_REPETIDO AS INTEGER;", TRegraIgnorar::JaExiste, false},
        // A missing procedure is "not found", never "does not exist".
        {nullptr, "DROP PROCEDURE P_INEXISTENTE;", TRegraIgnorar::DropProcedureInexistente, false},
        {nullptr, "DROP TRIGGER TRG_INEXISTENTE;", TRegraIgnorar::DropTrigger, true},
    };
    for (const Caso& caso : casos) {
        if (caso.preparo)
            Executar(conexao(), QString::fromLatin1(caso.preparo));
        const QString comando = QString::fromLatin1(caso.comando);
        try {
            Executar(conexao(), comando);
            ADD_FAILURE() << "sem falha: " << caso.comando;
        } catch (const DbError& erro) {
            EXPECT_EQ(TDivisorScript::DeveIgnorar(caso.regra, comando, erro.mensagem()), caso.ignora)
                << caso.comando << "\n" << erro.mensagem().toStdString();
        }
    }
}

// Each script can run again after it committed without recording its version (a power cut):
// the second run raises nothing and leaves the catalogue as the first left it. And no script
// loses a line to the splitter.
TEST_F(AtualizacaoBancoTest, CadaScriptRodaDuasVezesSemErroNemMudanca)
{
    executar(0);  // the "001" row
    TFrmAtualizaBanco runner(conexao());
    runner.RegistrarAtualizacoes();
    int registradas = 0;
    for (const TAtualizacaoInfo& info : runner.Atualizacoes()) {
        if (info.Versao == 0)
            continue;
        ++registradas;
        SCOPED_TRACE(info.Versao);
        const TScriptDividido dividido = TDivisorScript::Dividir(info.TipoExecucao, info.Memo);
        EXPECT_TRUE(dividido.BlocosDescartados.isEmpty());
        EXPECT_TRUE(dividido.Incompleto.isEmpty());
        EXPECT_FALSE(dividido.Comandos.isEmpty());

        ASSERT_NO_THROW(runner.AplicarAtualizacao(info));
        const QStringList depoisDaPrimeira = Catalogo(conexao());
        ASSERT_NO_THROW(runner.AplicarAtualizacao(info));
        EXPECT_EQ(Catalogo(conexao()), depoisDaPrimeira);
    }
    EXPECT_EQ(registradas, 38);
    EXPECT_TRUE(FApresentador.messages().isEmpty());
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QStringLiteral("040"));
}

TEST_F(AtualizacaoBancoTest, RegistroTem99SlotsComAVersaoNoSlotMenosDois)
{
    TFrmAtualizaBanco runner(conexao());
    runner.RegistrarAtualizacoes();
    const QList<TAtualizacaoInfo>& slots = runner.Atualizacoes();
    ASSERT_EQ(slots.size(), 99);
    QList<int> versoes;
    for (qsizetype i = 0; i < slots.size(); ++i) {
        if (slots[i].Versao == 0)
            continue;
        EXPECT_EQ(slots[i].Versao, i + 2);
        EXPECT_FALSE(slots[i].AcaoEspecial);
        versoes << slots[i].Versao;
    }
    EXPECT_EQ(versoes, kVersoes);
    EXPECT_EQ(slots[6].Descricao, QStringLiteral("CRIAÇÃO DA TABELA DE LOTES "));
    EXPECT_EQ(slots[6].NomeMemo, QStringLiteral("Memo7"));
    EXPECT_EQ(slots[38].Descricao, QStringLiteral("CORRIGIR VIEW_FIN_CARTAO"));
    EXPECT_EQ(slots[38].NomeMemo, QStringLiteral("Memo39"));
    EXPECT_EQ(slots[28].TipoExecucao, TTipoExecucao::teScriptMemo3);
}

// Version 11 seeds the movements with the balance kept before stock control.
TEST_F(AtualizacaoBancoTest, Versao11MigraOSaldoInicialUmaVez)
{
    executar(10);
    Executar(conexao(), QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)"));
    Executar(conexao(), QStringLiteral(
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ATIVO, ESTOQUESALDO, PRC_CUSTO, CONTROLA_ESTOQUE)"
        " VALUES (7, 1, 'SIM', 12.5, NULL, NULL)"));
    Executar(conexao(), QStringLiteral(
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ATIVO, ESTOQUESALDO) VALUES (8, 1, 'SIM', 0)"));
    Executar(conexao(), QStringLiteral(
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ATIVO, ESTOQUESALDO) VALUES (9, 1, 'NAO', 3)"));

    EXPECT_EQ(executar(11), QList<int>{11});

    const QString movimentos = QStringLiteral(
        "SELECT PRODUTO_CODIGO, EMPRESA, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, CAST(QUANTIDADE AS VARCHAR(30)),"
        " CAST(SALDO_ANTERIOR AS VARCHAR(30)), CAST(SALDO_ATUAL AS VARCHAR(30)),"
        " CAST(VALOR_UNITARIO AS VARCHAR(30)), CAST(VALOR_TOTAL AS VARCHAR(30)), DOCUMENTO, USUARIO_ID, ORIGEM_MOVIMENTO,"
        " OBSERVACAO, DATA_MOVIMENTO - CURRENT_DATE FROM MOV_ESTOQUE ORDER BY ID");
    const QStringList esperado = {
        QStringLiteral("7|1|A|AJUSTE|12.5000|0.0000|12.5000|0.0000|0.0000|MIGRACAO-7|1|MIGRACAO|"
                       "Migracao de saldo inicial do sistema legado para controle de estoque|0")};
    EXPECT_EQ(Linhas(conexao(), movimentos), esperado);
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT CODIGO, CAST(ESTOQUESALDO AS VARCHAR(30)), CONTROLA_ESTOQUE, USUARIO_ULT_ALTERACAO,"
                  " DT_ULT_MOVIMENTACAO - CURRENT_DATE FROM CAD_PRODUTOS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("7|12.5000|SIM|1|0"), QStringLiteral("8|0.0000|SIM|<null>|<null>"),
                           QStringLiteral("9|3.0000|SIM|<null>|<null>")}));

    // A second run of the script adds nothing.
    TFrmAtualizaBanco runner(conexao());
    runner.RegistrarAtualizacoes();
    runner.AplicarAtualizacao(runner.Atualizacoes()[9]);
    EXPECT_EQ(Linhas(conexao(), movimentos), esperado);
}

} // namespace
