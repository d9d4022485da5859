// The upgrade runner on databases holding only the base schema (this executable's template):
// versions, failures, and every shipped script run twice.

#include <csignal>
#include <tuple>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "core/AtualizacaoEmCopia.h"
#include "core/CriarEsquemaBase.h"
#include "core/TDivisorScript.h"
#include "core/TFrmAtualizaBanco.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "tests/support/TestServer.h"
#include "tests/core/AtualizacaoInterrompidaApoio.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ConsultaTeste;

const QList<int> kVersoes = {2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                             22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                             41, 42, 43, 44, 45, 47, 50, 52, 53, 54, 55, 61, 65, 66, 67, 69, 73, 74, 76, 77, 78, 79, 80, 82, 83, 84, 86, 87, 88, 90, 91, 92, 93, 94, 95, 98, 99, 100, 101, 103, 104, 106, 107, 108, 109, 110, 111, 112, 113, 114};
// The newest version, as CONFIG_VERSAO records it.
const int kUltima = kVersoes.last();
const QString kUltimaTexto = QStringLiteral("%1").arg(kUltima, 3, 10, QLatin1Char('0'));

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
    QList<int> executar(int AAte = 999, TFrmAtualizaBanco::TAjusteRegistro AAjusteExtra = {})
    {
        QList<int> executadas;
        FSeguiu = TFrmAtualizaBanco::Executar(conexao(), [&](QList<TAtualizacaoInfo>& slots) {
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
    // What the last executar() returned: whether the start-up may go on.
    bool FSeguiu = false;
};

TEST_F(AtualizacaoBancoTest, BancoNovoRecebeA001ERodaOs38Scripts)
{
    ASSERT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM CONFIG_VERSAO")), 0);

    EXPECT_EQ(executar(), kVersoes);

    EXPECT_EQ(linhaVersao(), kUltimaTexto + QStringLiteral("|6.0.1.0|FINANCAS CONCORDAM: RESTOS ANTIGOS PELA REGRA QUE OS FEZ|SIM"));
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
    int deVersao;              // the versions expected to run: from here to the newest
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
    const QList<int> executadas = executar(999, [&](QList<TAtualizacaoInfo>& slots) {
        for (TAtualizacaoInfo& info : slots) {
            if (info.Versao == 0)
                continue;
            info.AcaoEspecial = [this, &gravadas, anterior = info.AcaoEspecial] {
                anterior();
                gravadas << Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO"));
            };
        }
    });

    EXPECT_EQ(executadas, VersoesEntre(caso.deVersao, kUltima));
    EXPECT_FALSE(gravadas.contains(QStringLiteral("005")));
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), kUltimaTexto);
    EXPECT_TRUE(FApresentador.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Versoes, VersaoInicial,
                         testing::Values(CasoVersao{"em_017_roda_de_18_ate_a_ultima", 17, nullptr, 18},
                                         CasoVersao{"em_004_vai_direto_para_a_6", 4, nullptr, 6},
                                         CasoVersao{"brancos_em_volta", 26, " 26 ", 27}),
                         [](const testing::TestParamInfo<CasoVersao>& p) { return std::string(p.param.nome); });

TEST_F(AtualizacaoBancoTest, NaUltimaVersaoNaoRodaNadaNemMudaNada)
{
    executar();
    const QStringList catalogo = Catalogo(conexao());
    const QStringList linha = Linhas(conexao(), QStringLiteral("SELECT * FROM CONFIG_VERSAO"));

    EXPECT_TRUE(executar().isEmpty());

    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT * FROM CONFIG_VERSAO")), linha);
    EXPECT_EQ(Catalogo(conexao()), catalogo);
}

// A version that cannot be read runs nothing: scripts that clear data must never run again on
// a live database. One message; the cause goes to the log.
struct CasoIlegivel
{
    const char* nome;
    const char* preparo;  // run on a database at 026
    const char* causa;    // in the log
};

void PrintTo(const CasoIlegivel& caso, std::ostream* os)
{
    *os << caso.nome;
}

class VersaoIlegivel : public AtualizacaoBancoTest, public testing::WithParamInterface<CasoIlegivel>
{
};

TEST_P(VersaoIlegivel, NucleoSemPontaSolta_NaoRodaNadaAvisaUmaVezEEncerra)
{
    executar(26);
    Executar(conexao(), QString::fromUtf8(GetParam().preparo));
    const QStringList catalogo = Catalogo(conexao());
    FApresentador.clear();

    EXPECT_TRUE(executar().isEmpty());
    EXPECT_FALSE(FSeguiu);

    EXPECT_EQ(Catalogo(conexao()), catalogo);
    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].text, TFrmAtualizaBanco::MensagemFalha(QStringLiteral(
                                     "Não foi possível ler a versão do banco de dados; nenhuma atualização foi executada.")));
    EXPECT_EQ(mensagens[0].iconKind, QStringLiteral("ERRO"));
    // The cause is in the program's message log.
    QString logs;
    for (QDirIterator arquivos(FRaiz.path(), QDir::Files, QDirIterator::Subdirectories); arquivos.hasNext();) {
        QFile arquivo(arquivos.next());
        if (arquivo.open(QIODevice::ReadOnly))
            logs += QString::fromUtf8(arquivo.readAll());
    }
    EXPECT_TRUE(logs.contains(QStringLiteral("ERRO_VERSAO_BANCO"))) << logs.toStdString();
    EXPECT_TRUE(logs.contains(QString::fromUtf8(GetParam().causa))) << logs.toStdString();
    // The template's runner (and any caller of the whole run) still sees the failure.
    TFrmAtualizaBanco runner(conexao());
    EXPECT_THROW(runner.ExecutarAtualizacoes(), EVersaoBancoIlegivel);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VersaoIlegivel,
    testing::Values(CasoIlegivel{"texto", "UPDATE CONFIG_VERSAO SET VERSAO_BANCO = 'ABC'", "'ABC'"},
                    CasoIlegivel{"vazia", "UPDATE CONFIG_VERSAO SET VERSAO_BANCO = NULL", "número de versão: ''"},
                    CasoIlegivel{"zero", "UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '000'", "'000'"},
                    CasoIlegivel{"nenhuma_ativa", "UPDATE CONFIG_VERSAO SET ATIVO = 'NAO'", "nenhuma ativa"},
                    CasoIlegivel{"tabela_removida", "DROP TABLE CONFIG_VERSAO", "CONFIG_VERSAO"}),
    [](const testing::TestParamInfo<CasoIlegivel>& p) { return std::string(p.param.nome); });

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

// Version 3 is replaced by a script that first creates a table, then fails. The embedded
// database is upgraded on a copy that takes its place only when every script ran: the failure
// leaves it as it was before the run, version 2 included. It is shown once and the start-up ends.
TEST_P(ScriptQueFalha, NucleoSemPontaSolta_DesfazOScriptMantemAVersaoAnteriorAvisaUmaVezEEncerra)
{
    const CasoFalha& caso = GetParam();
    const QStringList catalogo = Catalogo(conexao());

    const QList<int> executadas = executar(999, [&](QList<TAtualizacaoInfo>& slots) {
        slots[1].TipoExecucao = caso.tipo;
        slots[1].Memo = caso.memo;
    });

    // Version 2 ran on the copy, which was then thrown away.
    EXPECT_EQ(executadas, QList<int>{2});
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")),
              QStringLiteral("<sem linha>"));
    EXPECT_EQ(Catalogo(conexao()), catalogo);
    EXPECT_FALSE(QFile::exists(ArquivoDaAtualizacao(FBanco.path())));
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral(
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_ANTES_DA_FALHA'")),
              0);

    EXPECT_FALSE(FSeguiu);
    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 1);
    const QString texto = mensagens[0].text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Erro na atualização para versão 3: ")
                                 + QString::fromUtf8(caso.inicioErro)))
        << texto.toStdString();
    EXPECT_TRUE(texto.endsWith(TFrmAtualizaBanco::MensagemFalha(QString()))) << texto.toStdString();
    EXPECT_EQ(mensagens[0].messageTitle, QStringLiteral("Erro na atualização"));

    // The next start runs the upgrade again: with the real script back, it reaches the newest.
    FApresentador.clear();
    EXPECT_EQ(executar(), VersoesEntre(2, kUltima));
    EXPECT_TRUE(FSeguiu);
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
    executar(999, [&](QList<TAtualizacaoInfo>& slots) {
        slots[1].TipoExecucao = TTipoExecucao::teScriptMemo3;
        slots[1].Memo = {longo};
    });

    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens[0].text.endsWith(QStringLiteral("\r\n\r\nSQL (primeiros 500 caracteres):\r\n")
                                           + longo.left(500) + QStringLiteral("...")
                                           + TFrmAtualizaBanco::MensagemFalha(QString())))
        << mensagens[0].text.toStdString();
}

TEST_F(AtualizacaoBancoTest, SemConexaoAvisaENaoAtualiza)
{
    conexao().close();

    EXPECT_FALSE(TFrmAtualizaBanco::Executar(conexao()));

    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].messageTitle, QStringLiteral("Erro na atualização"));
    EXPECT_EQ(mensagens[0].text,
              TFrmAtualizaBanco::MensagemFalha(QStringLiteral("Conexão com banco de dados não está ativa")));
}

class PrimeiroDiaDaLojaAtualizacaoSemTrava : public AtualizacaoBancoTest
{
};

// An embedded database whose lock file cannot be made (here its name would pass the file
// system's 255 characters, which stops root as well as anyone) is not upgraded without the lock:
// the start is told why and what to do, the database stays as it was, open, with no copy beside
// it.
TEST_F(PrimeiroDiaDaLojaAtualizacaoSemTrava, AtualizacaoParaComMensagemClara)
{
    const ConnectionParams original = FBanco.params();
    conexao().close();
    ConnectionParams longo = original;
    longo.database = FBanco.folder() + u'/' + QString(251, u'z') + QStringLiteral(".fdb");
    ASSERT_TRUE(QFile::copy(original.database, longo.database));
    Connection banco;
    banco.open(longo);

    EXPECT_FALSE(TFrmAtualizaBanco::Executar(banco));

    const QString motivo = QStringLiteral("Não foi possível travar o banco de dados %1 para atualizá-lo: o arquivo "
                                          "%1.lock não pôde ser criado.\r\nDê ao usuário que abre o Zavo permissão de "
                                          "escrita na pasta %2 e abra o Zavo de novo; o banco de dados não foi "
                                          "alterado.")
                               .arg(longo.database, FBanco.folder());
    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].text, TFrmAtualizaBanco::MensagemFalha(motivo));
    ASSERT_TRUE(banco.isOpen());
    EXPECT_EQ(Inteiro(banco, QStringLiteral("SELECT COUNT(*) FROM CONFIG_VERSAO")), 0);
    EXPECT_EQ(QDir(FBanco.folder()).entryList(QDir::Files).filter(QStringLiteral("zzz")),
              QStringList{QString(251, u'z') + QStringLiteral(".fdb")});
    banco.close();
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

// Each script can run again over its own work: the second run raises nothing and leaves the
// catalogue as the first left it (a second line of defence behind the version row that commits
// with the script). And no script loses a line to the splitter.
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
        // Split as the runner runs it: step by step.
        qsizetype comandos = 0;
        for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(info.Memo)) {
            const TScriptDividido dividido = TDivisorScript::Dividir(info.TipoExecucao, etapa);
            EXPECT_TRUE(dividido.BlocosDescartados.isEmpty()) << etapa.join(u'\n').toStdString();
            EXPECT_TRUE(dividido.Incompleto.isEmpty());
            comandos += dividido.Comandos.size();
        }
        EXPECT_GT(comandos, 0);

        const QString anterior = Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO"));
        ASSERT_NO_THROW(runner.AplicarAtualizacao(info));
        const QStringList depoisDaPrimeira = Catalogo(conexao());
        // A recorded version is never run again; put the version back to run the script twice.
        Executar(conexao(), QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '%1'").arg(anterior));
        ASSERT_NO_THROW(runner.AplicarAtualizacao(info));
        EXPECT_EQ(Catalogo(conexao()), depoisDaPrimeira);
    }
    EXPECT_EQ(registradas, static_cast<int>(kVersoes.size()));
    EXPECT_TRUE(FApresentador.messages().isEmpty());
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), kUltimaTexto);
}

// A sale that already named a customer gone when the deletion guards came stays as it is, and the
// message log says which column holds such rows and how many; an upgrade run again says nothing.
TEST_F(AtualizacaoBancoTest, RegistroInteiroOrfaosAntigosFicamEOLogOsConta)
{
    executar(54);
    Executar(conexao(), QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, STATUS) VALUES (9001, 1, 999, 'ABERTO')"));
    const auto logs = [this] {
        QString texto;
        for (QDirIterator arquivos(FRaiz.path(), QDir::Files, QDirIterator::Subdirectories); arquivos.hasNext();) {
            QFile arquivo(arquivos.next());
            if (arquivo.open(QIODevice::ReadOnly))
                texto += QString::fromUtf8(arquivo.readAll());
        }
        return texto;
    };

    EXPECT_EQ(executar(), VersoesEntre(55, kUltima));
    const QString depois = logs();
    EXPECT_EQ(depois.count(QStringLiteral("REGISTROS_ORFAOS: VENDAS.ID_CLIENTE nomeia um registro de CAD_CLIENTES que "
                                          "não existe em 1 linha(s)")),
              1)
        << depois.toStdString();
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT ID_CLIENTE FROM VENDAS WHERE CODIGO = 9001")), QStringList{QStringLiteral("999")});

    EXPECT_TRUE(executar().isEmpty());
    EXPECT_EQ(logs().count(QStringLiteral("REGISTROS_ORFAOS")), depois.count(QStringLiteral("REGISTROS_ORFAOS")));
}

TEST_F(AtualizacaoBancoTest, RegistroTemUmSlotPorVersaoComAVersaoNoSlotMenosDois)
{
    TFrmAtualizaBanco runner(conexao());
    runner.RegistrarAtualizacoes();
    const QList<TAtualizacaoInfo>& slots = runner.Atualizacoes();
    ASSERT_EQ(slots.size(), TFrmAtualizaBanco::kTotalSlots);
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

// Version 47 folds the rows of rights in force that two terminals wrote for one user, company and
// window into one, the denial winning wherever they disagree, and then the database keeps one.
TEST_F(AtualizacaoBancoTest, DireitosDeAgora_Versao47UneLinhasEmVigorEANegacaoVence)
{
    executar(44);
    // The two users whose rights these are (rights of a user gone are removed by version 90).
    Executar(conexao(), QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME) VALUES (5, 'CINCO', 'cinco')"));
    Executar(conexao(), QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME) VALUES (6, 'SEIS', 'seis')"));
    // user, company, window, see, insert, edit, status, end ("" none, "-1" yesterday, "+9" later)
    struct Linha
    {
        int u, e, f;
        const char *ver, *incluir, *editar, *status, *fim;
    };
    const Linha linhas[] = {
        {5, 1, 7, "SIM", "SIM", "NAO", "ATIVA", ""},   // two rows in force that disagree
        {5, 1, 7, "SIM", "NAO", "SIM", "ATIVA", "+9"},
        {5, 1, 7, "SIM", "SIM", "SIM", "ATIVA", "-1"}, // expired: no part in the fold
        {5, 1, 8, "SIM", "SIM", "SIM", "ATIVA", ""},   // one row: as it was
        {5, 2, 7, "NAO", "SIM", "SIM", "ATIVA", ""},   // another company
        {6, 1, 7, "SIM", "SIM", "SIM", "ATIVA", ""},   // three equal rows of another user
        {6, 1, 7, "SIM", "SIM", "SIM", "ATIVA", ""},
        {6, 1, 7, "SIM", "SIM", "SIM", "ATIVA", ""},
        {6, 1, 7, "NAO", "NAO", "NAO", "SUSPENSA", ""}, // not in force: left alone
    };
    for (const Linha& l : linhas) {
        const QString fim = QLatin1String(l.fim) == QLatin1String("")  ? QStringLiteral("NULL")
                            : QLatin1String(l.fim) == QLatin1String("-1") ? QStringLiteral("DATEADD(-1 DAY TO CURRENT_DATE)")
                                                                          : QStringLiteral("DATEADD(9 DAY TO CURRENT_DATE)");
        Executar(conexao(), QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, "
                                           "PERMISSAO_VISUALIZAR, PERMISSAO_INCLUIR, PERMISSAO_EDITAR, STATUS_PERMISSAO, "
                                           "DATA_FIM) VALUES (%1, %2, %3, '%4', '%5', '%6', '%7', %8)")
                                .arg(l.u).arg(l.e).arg(l.f)
                                .arg(QLatin1String(l.ver), QLatin1String(l.incluir), QLatin1String(l.editar),
                                     QLatin1String(l.status), fim));
    }
    EXPECT_EQ(executar(), VersoesEntre(45, kUltima));
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR || PERMISSAO_INCLUIR || PERMISSAO_EDITAR,"
                  " STATUS_PERMISSAO, COALESCE(CAST(DATA_FIM - CURRENT_DATE AS VARCHAR(10)), 'NULL') FROM PERMISSAO_USUARIO"
                  " ORDER BY IDUSUARIO, IDEMPRESA, IDFORMULARIO, IDPERMISSAO_USUARIO")),
              (QStringList{QStringLiteral("5|1|7|SIMNAONAO|ATIVA|9"), QStringLiteral("5|1|7|SIMSIMSIM|EXPIRADA|-1"),
                           QStringLiteral("5|1|8|SIMSIMSIM|ATIVA|NULL"), QStringLiteral("5|2|7|NAOSIMSIM|ATIVA|NULL"),
                           QStringLiteral("6|1|7|SIMSIMSIM|ATIVA|NULL"), QStringLiteral("6|1|7|NAONAONAO|SUSPENSA|NULL")}));
    EXPECT_THROW(Executar(conexao(), QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO)"
                                                    " VALUES (6, 1, 7)")),
                 DbError);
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

// The upgrade that brings version 090 on a database an earlier version left: the rights of users
// deleted before it go (those of users still there stay), the log rows get the flag of their
// level, and from then on deleting a user removes his rights in the same transaction. A second
// run of the script changes nothing.
TEST_F(AtualizacaoBancoTest, MesmaVersao_090DireitosDeUsuarioExcluidoEFlagsDoLog)
{
    executar(87);
    ASSERT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QStringLiteral("087"));
    for (const char* sql : {
             "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL) VALUES (7, 'BIA', 'bia', 'OPERADOR')",
             "INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR) VALUES (7, 1, 1, 'SIM')",
             // A user deleted by an earlier version: his rights stayed.
             "INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR) VALUES (99, 1, 1, 'SIM')",
             "INSERT INTO LOG_SISTEMA (ACAO, NIVEL, MODULO, DETALHES, CRITICO) VALUES ('E', 'ERROR', 'SISTEMA', 'x', 'SIM')",
             "INSERT INTO LOG_SISTEMA (ACAO, NIVEL, MODULO, DETALHES, CRITICO) VALUES ('C', 'CRITICO', 'SISTEMA', 'x', 'SIM')",
             "INSERT INTO LOG_SISTEMA (ACAO, NIVEL, MODULO, DETALHES, CRITICO) VALUES ('P', 'CRITICO', 'SEGURANCA', "
             "'[ACESSO PERMITIDO] ok', 'SIM')",
             "INSERT INTO LOG_SISTEMA (ACAO, NIVEL, MODULO, DETALHES, CRITICO) VALUES ('N', 'CRITICO', 'SEGURANCA', "
             "'[ACESSO NEGADO] senha', 'SIM')"})
        Executar(conexao(), QString::fromLatin1(sql));

    const auto estado = [this] {
        return Linhas(conexao(), QStringLiteral("SELECT IDUSUARIO FROM PERMISSAO_USUARIO ORDER BY IDUSUARIO")) +
               Linhas(conexao(), QStringLiteral("SELECT ACAO, CRITICO FROM LOG_SISTEMA ORDER BY ID_LOG"));
    };
    executar(90);
    const QStringList esperado = {QStringLiteral("7"),     QStringLiteral("E|NAO"), QStringLiteral("C|SIM"),
                                  QStringLiteral("P|NAO"), QStringLiteral("N|SIM")};
    EXPECT_EQ(estado(), esperado);

    TFrmAtualizaBanco runner(conexao());
    runner.RegistrarAtualizacoes();
    for (const QStringList& etapa : TFrmAtualizaBanco::DividirEtapas(runner.Atualizacoes()[90 - 2].Memo))
        runner.ExecutarLinhaALinha(etapa);
    EXPECT_EQ(estado(), esperado);

    Executar(conexao(), QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 7"));
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM PERMISSAO_USUARIO")), 0);
}

// Two programs started at once on the embedded database, the other one newer: it upgrades the
// database after this one's first look at the version (here: as this one's upgrade asks whether
// it has anything to do). This one reads the version again once the upgrade's lock is behind it,
// refuses the database and says so, instead of going on with it.
TEST_F(AtualizacaoBancoTest, MesmaVersao_EmbarcadoAtualizadoPorOutroMaisNovoDepoisDaConferencia)
{
    executar(87);
    FApresentador.clear();
    int registros = 0;
    const bool seguiu = TFrmAtualizaBanco::Executar(conexao(), [&](QList<TAtualizacaoInfo>& slots) {
        for (TAtualizacaoInfo& info : slots)
            if (info.Versao > 87)
                info = TAtualizacaoInfo();
        // The first registration is the check before the upgrade; the second, the upgrade's own.
        if (++registros == 2) {
            Connection outro;
            outro.open(conexao().params());
            Executar(outro, QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '095'"));
            outro.close();
        }
    });
    EXPECT_FALSE(seguiu);
    EXPECT_EQ(FApresentador.messages().size(), 1);
    EXPECT_EQ(FApresentador.messages().value(0).text, TFrmAtualizaBanco::MensagemVersaoMaisNova(87, 95));
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QStringLiteral("095"));
}

// A new, empty database on the tests' server named after the running test, created through
// `criar` (left attached), its lock wait one second; empty when the server is not there.
std::optional<ConnectionParams> CriarBancoNoServidor(const QString& prefixo, Connection& criar)
{
    auto p = TestServer::params(QStringLiteral("%1-%2.fdb")
                                    .arg(prefixo, QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name())));
    if (!p)
        return std::nullopt;
    p->lockTimeoutSeconds = 1;
    QFile::remove(p->database);
    criar.createDatabase(*p);
    return p;
}

// A small database on the tests' server at version 040 (CONFIG_VERSAO and T_ETAPAS only), where
// terminals start together.
class ServidorAtualizacao : public testing::Test
{
protected:
    void SetUp() override
    {
        Connection criar;
        const auto p = CriarBancoNoServidor(QStringLiteral("atualizacao"), criar);
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams = *p;
        for (const char* sql : {
                 "CREATE TABLE CONFIG_VERSAO (CODIGO INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
                 " VERSAO_BANCO VARCHAR(60), VERSAO_SISTEMA VARCHAR(60), DATA_VERSAO_SISTEMA TIMESTAMP,"
                 " DATA_VERSAO_BANCO TIMESTAMP, OBSERVACOES VARCHAR(255), ATIVO VARCHAR(3) DEFAULT 'SIM')",
                 "INSERT INTO CONFIG_VERSAO (VERSAO_BANCO) VALUES ('040')",
                 "CREATE TABLE T_ETAPAS (ID INTEGER NOT NULL PRIMARY KEY, VALOR INTEGER)",
                 "INSERT INTO T_ETAPAS VALUES (1, 10)"})
            Executar(criar, QString::fromLatin1(sql));
        criar.close();
    }

    void TearDown() override
    {
        Checkpoint::setHandler({});
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }

    // Only version 41: a column added, a commit, the rows updated with it.
    static void SoAVersao41(QList<TAtualizacaoInfo>& slots)
    {
        for (TAtualizacaoInfo& info : slots)
            info = TAtualizacaoInfo();
        TAtualizacaoInfo& info = slots[41 - 2];
        info.Versao = 41;
        info.Descricao = QStringLiteral("Etapas de teste");
        info.Memo = {QStringLiteral("ALTER TABLE T_ETAPAS ADD DOBRO INTEGER;"), QStringLiteral("COMMIT WORK;"),
                     QStringLiteral("UPDATE T_ETAPAS SET DOBRO = VALOR * 2;"),
                     QStringLiteral("UPDATE T_ETAPAS SET VALOR = VALOR + 1;")};
    }

    TempDataRoot FRaiz;
    RecordingPresenter FApresentador;
    ConnectionParams FParams;
};

// Two terminals on one server start together: the second meets the first's upgrade at its turn,
// waits, and once the wait ends first it stops with the message naming the first computer: it
// runs no script and writes nothing; the rows change once, and its next start finds nothing to do.
TEST_F(ServidorAtualizacao, MesmaVersao_SegundoComputadorEsperaAVezEParaQuandoAEsperaAcaba)
{
    Connection primeiro;
    primeiro.open(FParams);
    Connection segundo;
    segundo.open(FParams);
    TFrmAtualizaBanco::DefinirEsperaMaxima(std::chrono::milliseconds(1500));
    bool segundoRodou = false;
    bool segundoRodando = false;
    bool segundoSeguiu = true;
    QStringList pontosDoSegundo;
    Checkpoint::setHandler([&](const QString& ponto) {
        if (segundoRodando)
            pontosDoSegundo << ponto;
        if (segundoRodou || ponto != QLatin1String("atualizacao.antes_commit"))
            return;
        segundoRodou = segundoRodando = true;
        TFrmAtualizaBanco::DefinirComputador(QStringLiteral("CAIXA-2"));
        segundoSeguiu = TFrmAtualizaBanco::Executar(segundo, SoAVersao41);
        segundoRodando = false;
    });

    TFrmAtualizaBanco::DefinirComputador(QStringLiteral("CAIXA-1"));
    EXPECT_TRUE(TFrmAtualizaBanco::Executar(primeiro, SoAVersao41));
    TFrmAtualizaBanco::DefinirEsperaMaxima(std::chrono::milliseconds(0));
    TFrmAtualizaBanco::DefinirComputador(QString());

    ASSERT_TRUE(segundoRodou);
    EXPECT_FALSE(segundoSeguiu);
    // The second never reached a step of the upgrade: it waited at the turn only.
    EXPECT_FALSE(pontosDoSegundo.contains(QStringLiteral("atualizacao.etapa"))) << pontosDoSegundo.join(u' ').toStdString();
    EXPECT_TRUE(pontosDoSegundo.contains(QStringLiteral("atualizacao.vez.esperando")));
    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last().text, TFrmAtualizaBanco::MensagemEsperaEsgotada(QStringLiteral("CAIXA-1")));
    EXPECT_TRUE(mensagens.last().text.startsWith(QStringLiteral("O computador CAIXA-1 está atualizando o banco de dados")));
    for (const RecordingPresenter::Call& m : mensagens)
        EXPECT_FALSE(m.text.startsWith(QStringLiteral("Erro na atualização"))) << m.text.toStdString();
    EXPECT_EQ(Linhas(primeiro, QStringLiteral("SELECT VALOR, DOBRO FROM T_ETAPAS")), QStringList{QStringLiteral("11|20")});
    EXPECT_EQ(Valor(primeiro, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QStringLiteral("041"));

    // The second terminal's next start finds nothing left to do.
    FApresentador.clear();
    Checkpoint::setHandler({});
    EXPECT_TRUE(TFrmAtualizaBanco::Executar(segundo, SoAVersao41));
    EXPECT_TRUE(FApresentador.messages().isEmpty());
    EXPECT_EQ(Linhas(segundo, QStringLiteral("SELECT VALOR, DOBRO FROM T_ETAPAS")), QStringList{QStringLiteral("11|20")});
    primeiro.close();
    segundo.close();
}

// Two computers (two started drivers, each as the start-up runs it) on a database two versions
// behind: the first holds the turn, stopped; the second waits and is told which computer
// upgrades; once the first goes on, each step runs once (one row per step), the second runs no
// step, and both end at the newest version. On an empty version table two first starts write one
// version row.
TEST_F(ServidorAtualizacao, MesmaVersao_DoisComputadoresCadaEtapaUmaVezEAmbosNaUltima)
{
    struct Caso
    {
        const char* nome;
        QStringList opcoes;
        const char* ultima;
        bool vazio;
    };
    const Caso casos[] = {
        {"duas versoes atras", {QStringLiteral("corte=40"), QStringLiteral("contadas")}, "042", false},
        {"banco vazio", {QStringLiteral("corte=1")}, "001", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.vazio) {
            Connection c;
            c.open(FParams);
            Executar(c, QStringLiteral("DELETE FROM CONFIG_VERSAO"));
            c.close();
        }
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ZAVO_SENHA_BANCO"), FParams.password);
        const QStringList comum = QStringList{QStringLiteral("0"),
                                              QStringLiteral("servidor=%1:%2").arg(FParams.server).arg(FParams.port)} +
                                  caso.opcoes;
        QProcess primeiro;
        primeiro.setProcessEnvironment(ambiente);
        QByteArray saidaPrimeiro;
        AtualizacaoInterrompida::IniciarDriver(
            primeiro, FParams.database,
            comum + QStringList{QStringLiteral("computador=CAIXA-1"), QStringLiteral("esperar=atualizacao.vez:1")});
        ASSERT_TRUE(AtualizacaoInterrompida::LerAte(primeiro, saidaPrimeiro, "ESPERANDO "))
            << primeiro.readAllStandardError().constData();

        QProcess segundo;
        segundo.setProcessEnvironment(ambiente);
        QByteArray saidaSegundo;
        AtualizacaoInterrompida::IniciarDriver(
            segundo, FParams.database, comum + QStringList{QStringLiteral("computador=CAIXA-2"), QStringLiteral("anunciar")});
        ASSERT_TRUE(AtualizacaoInterrompida::LerAte(segundo, saidaSegundo, " atualizacao.vez.esperando "))
            << segundo.readAllStandardError().constData();
        ASSERT_EQ(segundo.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(primeiro.processId()), SIGCONT);

        for (QProcess* p : {&primeiro, &segundo})
            ASSERT_TRUE(p->waitForFinished(120000));
        saidaPrimeiro += primeiro.readAllStandardOutput();
        saidaSegundo += segundo.readAllStandardOutput();
        const QString erros = QString::fromUtf8(segundo.readAllStandardError());
        EXPECT_TRUE(erros.contains(TFrmAtualizaBanco::MensagemAguardando(QStringLiteral("CAIXA-1")))) << erros.toStdString();
        EXPECT_EQ(primeiro.exitCode(), 0) << saidaPrimeiro.constData();
        EXPECT_EQ(segundo.exitCode(), 0) << saidaSegundo.constData() << erros.toStdString();
        EXPECT_TRUE(saidaPrimeiro.contains(QByteArray("FIM ") + caso.ultima)) << saidaPrimeiro.constData();
        EXPECT_TRUE(saidaSegundo.contains(QByteArray("FIM ") + caso.ultima)) << saidaSegundo.constData();
        // The second took the turn only once the schema was finished: it ran no step.
        EXPECT_FALSE(saidaSegundo.contains(" atualizacao.etapa ")) << saidaSegundo.constData();

        Connection c;
        c.open(FParams);
        EXPECT_EQ(Linhas(c, QStringLiteral("SELECT VERSAO_BANCO, ATIVO FROM CONFIG_VERSAO")),
                  QStringList{QString::fromLatin1(caso.ultima) + QStringLiteral("|SIM")});
        if (!caso.vazio) {
            EXPECT_EQ(Linhas(c, QStringLiteral("SELECT VERSAO, ETAPA FROM T_VEZES ORDER BY VERSAO, ETAPA")),
                      (QStringList{QStringLiteral("41|1"), QStringLiteral("41|2"), QStringLiteral("42|1"),
                                   QStringLiteral("42|2")}));
        }
        EXPECT_EQ(Valor(c, QStringLiteral("SELECT COALESCE(COMPUTADOR, '') FROM CONFIG_VERSAO_VEZ WHERE ID = 2")), QString());
        c.close();
    }
}

// The computer holding the turn killed (SIGKILL) while the second one waits for it: when it has
// just taken the turn, inside a step before its commit and between two steps. Its attachment
// dies with it, the server hands the turn on, and the second finishes the upgrade from the
// first step not committed: every step once, the newest version, the turn free again.
TEST_F(ServidorAtualizacao, MesmaVersao_MortoComAVezOOutroTerminaCadaEtapaUmaVez)
{
    struct Caso
    {
        const char* ponto;
        QStringList vezesAntes;  // the rows of the steps the first committed before its death
    };
    const Caso casos[] = {
        {"atualizacao.vez:1", {}},
        {"atualizacao.antes_commit:2", {}},
        {"atualizacao.depois_commit:2", {QStringLiteral("41|1")}},
    };
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ZAVO_SENHA_BANCO"), FParams.password);
    const QStringList comum = {QStringLiteral("0"), QStringLiteral("servidor=%1:%2").arg(FParams.server).arg(FParams.port),
                               QStringLiteral("corte=40"), QStringLiteral("contadas")};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        QProcess primeiro;
        primeiro.setProcessEnvironment(ambiente);
        QByteArray saidaPrimeiro;
        AtualizacaoInterrompida::IniciarDriver(primeiro, FParams.database,
                                               comum + QStringList{QStringLiteral("computador=CAIXA-1"),
                                                                   QStringLiteral("esperar=") + QLatin1String(caso.ponto)});
        ASSERT_TRUE(AtualizacaoInterrompida::LerAte(primeiro, saidaPrimeiro, "ESPERANDO "))
            << primeiro.readAllStandardError().constData();
        Connection c;
        c.open(FParams);
        const QString temVezes = QStringLiteral(
            "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_VEZES'");
        const QStringList antes = Inteiro(c, temVezes) == 0
                                      ? QStringList()
                                      : Linhas(c, QStringLiteral("SELECT VERSAO, ETAPA FROM T_VEZES ORDER BY 1, 2"));
        EXPECT_EQ(antes, caso.vezesAntes);

        QProcess segundo;
        segundo.setProcessEnvironment(ambiente);
        QByteArray saidaSegundo;
        AtualizacaoInterrompida::IniciarDriver(
            segundo, FParams.database, comum + QStringList{QStringLiteral("computador=CAIXA-2"), QStringLiteral("anunciar")});
        ASSERT_TRUE(AtualizacaoInterrompida::LerAte(segundo, saidaSegundo, " atualizacao.vez.esperando "))
            << segundo.readAllStandardError().constData();
        ::kill(static_cast<pid_t>(primeiro.processId()), SIGKILL);
        ASSERT_TRUE(primeiro.waitForFinished(60000));
        EXPECT_EQ(primeiro.exitStatus(), QProcess::CrashExit);

        ASSERT_TRUE(segundo.waitForFinished(120000));
        saidaSegundo += segundo.readAllStandardOutput();
        EXPECT_EQ(segundo.exitCode(), 0) << saidaSegundo.constData() << segundo.readAllStandardError().constData();
        EXPECT_TRUE(saidaSegundo.contains("FIM 042")) << saidaSegundo.constData();
        EXPECT_EQ(Linhas(c, QStringLiteral("SELECT VERSAO, ETAPA FROM T_VEZES ORDER BY VERSAO, ETAPA")),
                  (QStringList{QStringLiteral("41|1"), QStringLiteral("41|2"), QStringLiteral("42|1"),
                               QStringLiteral("42|2")}));
        EXPECT_EQ(Linhas(c, QStringLiteral("SELECT VERSAO_BANCO, ATIVO FROM CONFIG_VERSAO")),
                  QStringList{QStringLiteral("042|SIM")});
        EXPECT_EQ(Valor(c, QStringLiteral("SELECT COALESCE(COMPUTADOR, '') FROM CONFIG_VERSAO_VEZ WHERE ID = 2")), QString());

        // The next case starts from version 040 again.
        Executar(c, QStringLiteral("DROP TABLE T_VEZES"));
        Executar(c, QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '040'"));
        c.close();
    }
}

// A step that fails on the server while a second computer waits for the turn: the first shows the
// failure once and stops before the login; the second takes the turn, finds the schema unfinished,
// fails the same way and stops too. Neither runs on the unfinished schema; the next start, with
// the cause gone, finishes the upgrade.
TEST_F(ServidorAtualizacao, NucleoSemPontaSolta_FalhaComOutroEsperandoNenhumSegueEAProximaTermina)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ZAVO_SENHA_BANCO"), FParams.password);
    const QStringList comum = {QStringLiteral("0"), QStringLiteral("servidor=%1:%2").arg(FParams.server).arg(FParams.port),
                               QStringLiteral("corte=40")};
    QProcess primeiro;
    primeiro.setProcessEnvironment(ambiente);
    QByteArray saidaPrimeiro;
    AtualizacaoInterrompida::IniciarDriver(primeiro, FParams.database,
                                           comum + QStringList{QStringLiteral("falha"), QStringLiteral("computador=CAIXA-1"),
                                                               QStringLiteral("esperar=atualizacao.etapa:1")});
    ASSERT_TRUE(AtualizacaoInterrompida::LerAte(primeiro, saidaPrimeiro, "ESPERANDO "))
        << primeiro.readAllStandardError().constData();
    QProcess segundo;
    segundo.setProcessEnvironment(ambiente);
    QByteArray saidaSegundo;
    AtualizacaoInterrompida::IniciarDriver(segundo, FParams.database,
                                           comum + QStringList{QStringLiteral("falha"), QStringLiteral("computador=CAIXA-2"),
                                                               QStringLiteral("anunciar")});
    ASSERT_TRUE(AtualizacaoInterrompida::LerAte(segundo, saidaSegundo, " atualizacao.vez.esperando "))
        << segundo.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(primeiro.processId()), SIGCONT);

    for (QProcess* p : {&primeiro, &segundo})
        ASSERT_TRUE(p->waitForFinished(120000));
    saidaPrimeiro += primeiro.readAllStandardOutput();
    saidaSegundo += segundo.readAllStandardOutput();
    const QString errosPrimeiro = QString::fromUtf8(primeiro.readAllStandardError());
    const QString errosSegundo = QString::fromUtf8(segundo.readAllStandardError());
    for (const auto& [saida, erros, codigo] :
         {std::tuple{saidaPrimeiro, errosPrimeiro, primeiro.exitCode()},
          std::tuple{saidaSegundo, errosSegundo, segundo.exitCode()}}) {
        EXPECT_EQ(codigo, 4) << saida.constData() << erros.toStdString();
        EXPECT_TRUE(saida.contains("RECUSADO")) << saida.constData();
        EXPECT_FALSE(saida.contains("FIM ")) << saida.constData();
        // One message for the failure, and it says the program closes.
        EXPECT_EQ(erros.count(QStringLiteral("Erro na atualização para versão 41: ")), 1) << erros.toStdString();
        EXPECT_TRUE(erros.contains(TFrmAtualizaBanco::MensagemFalha(QString()))) << erros.toStdString();
    }
    EXPECT_TRUE(errosSegundo.contains(TFrmAtualizaBanco::MensagemAguardando(QStringLiteral("CAIXA-1"))))
        << errosSegundo.toStdString();
    {
        Connection c;
        c.open(FParams);
        EXPECT_EQ(Valor(c, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QStringLiteral("040"));
        c.close();
    }

    // The next start, with the failing script mended (here: left out), finishes the upgrade.
    QProcess proximo;
    proximo.setProcessEnvironment(ambiente);
    QByteArray saidaProxima;
    AtualizacaoInterrompida::IniciarDriver(proximo, FParams.database, comum + QStringList{QStringLiteral("contadas")});
    ASSERT_TRUE(proximo.waitForFinished(120000));
    saidaProxima += proximo.readAllStandardOutput();
    EXPECT_EQ(proximo.exitCode(), 0) << saidaProxima.constData() << proximo.readAllStandardError().constData();
    EXPECT_TRUE(saidaProxima.contains("FIM 042")) << saidaProxima.constData();
}

// Whatever a start shows while it holds the turn is shown once the turn is given back, so no
// other computer waits for the turn behind a message box: the messages of a script that fails,
// and the refusal of a database that a newer program upgraded between this program's first look
// and its turn (read again under the turn, though it did not wait).
TEST_F(ServidorAtualizacao, MesmaVersao_MensagensSoComAVezDevolvida)
{
    const auto scriptQueFalha = [](QList<TAtualizacaoInfo>& slots) {
        SoAVersao41(slots);
        slots[41 - 2].Memo = QStringList{QStringLiteral("UPDATE T_NAO_EXISTE SET X = 1;")};
    };
    struct Caso
    {
        const char* nome;
        bool falha;
        bool maisNovoNaVez;
        bool segue;
        const char* versao;
    };
    const Caso casos[] = {
        {"script que falha", true, false, false, "040"},
        {"banco mais novo na vez", false, true, false, "042"},
    };
    Connection outro;
    outro.open(FParams);
    // The turn's row as another computer finds it (the fixture's lock wait is one second).
    const auto vezLivre = [&outro] {
        Transaction t(outro);
        t.start();
        Query q(outro, QStringLiteral("SELECT ID FROM CONFIG_VERSAO_VEZ WHERE ID = 1 WITH LOCK"));
        q.setTransaction(&t);
        try {
            q.open();
            q.close();
        } catch (const DbError& erro) {
            t.rollback();
            if (!erro.isLockConflict())
                throw;
            return false;
        }
        t.rollback();
        return true;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FApresentador.clear();
        QList<bool> livreAoMostrar;
        FApresentador.whileShown([&](const RecordingPresenter::Call&) { livreAoMostrar << vezLivre(); });
        Checkpoint::setHandler([&](const QString& ponto) {
            if (caso.maisNovoNaVez && ponto == QLatin1String("atualizacao.vez"))
                Executar(outro, QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '042'"));
        });
        Connection conexao;
        conexao.open(FParams);
        if (caso.falha)
            EXPECT_EQ(TFrmAtualizaBanco::Executar(conexao, scriptQueFalha), caso.segue);
        else
            EXPECT_EQ(TFrmAtualizaBanco::Executar(conexao, SoAVersao41), caso.segue);
        conexao.close();
        Checkpoint::setHandler({});
        FApresentador.whileShown({});

        const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
        ASSERT_FALSE(mensagens.isEmpty());
        EXPECT_EQ(livreAoMostrar, QList<bool>(mensagens.size(), true));
        if (caso.maisNovoNaVez)
            EXPECT_EQ(mensagens.constFirst().text, TFrmAtualizaBanco::MensagemVersaoMaisNova(41, 42));
        else
            EXPECT_TRUE(mensagens.constFirst().text.startsWith(QStringLiteral("Erro na atualização para versão 41: ")))
                << mensagens.constFirst().text.toStdString();
        EXPECT_EQ(Valor(outro, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QString::fromLatin1(caso.versao));
        // No script ran: the step table as it was made.
        EXPECT_EQ(Linhas(outro, QStringLiteral("SELECT * FROM T_ETAPAS")), QStringList{QStringLiteral("1|10")});
    }
    outro.close();
}

// A database a newer program upgraded: this program refuses it before anything, names both
// versions, and writes nothing (no table, no row, no step), embedded or on the server.
TEST_F(ServidorAtualizacao, MesmaVersao_BancoMaisNovoRecusadoSemEscrever)
{
    const int versao = TFrmAtualizaBanco::UltimaVersao();
    {
        Connection c;
        c.open(FParams);
        Executar(c, QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '%1'").arg(versao + 1, 3, 10, QLatin1Char('0')));
        c.close();
    }
    Connection conexao;
    conexao.open(FParams);
    const QStringList antes = Linhas(conexao, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY 1")) +
                              Linhas(conexao, QStringLiteral("SELECT * FROM CONFIG_VERSAO")) +
                              Linhas(conexao, QStringLiteral("SELECT * FROM T_ETAPAS"));
    EXPECT_FALSE(TFrmAtualizaBanco::Executar(conexao));
    const QStringList depois = Linhas(conexao, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY 1")) +
                               Linhas(conexao, QStringLiteral("SELECT * FROM CONFIG_VERSAO")) +
                               Linhas(conexao, QStringLiteral("SELECT * FROM T_ETAPAS"));
    EXPECT_EQ(depois, antes);
    ASSERT_EQ(FApresentador.messages().size(), 1);
    EXPECT_EQ(FApresentador.messages().first().text,
              QStringLiteral("Este computador tem o Zavo da versão %1; o banco já está na versão %2. Atualize este computador.")
                  .arg(versao, 3, 10, QLatin1Char('0'))
                  .arg(versao + 1, 3, 10, QLatin1Char('0')));
    conexao.close();
}

// A connection that fails while the version is read (the server ended the attachment) runs
// nothing and shows the one message.
TEST_F(ServidorAtualizacao, ConexaoQueFalhaNaoRodaNada)
{
    Connection conexao;
    conexao.open(FParams);
    const int id = Inteiro(conexao, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    {
        Connection outra;
        outra.open(FParams);
        Executar(outra, QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
        outra.close();
    }

    EXPECT_FALSE(TFrmAtualizaBanco::Executar(conexao, SoAVersao41));

    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].text, TFrmAtualizaBanco::MensagemFalha(QStringLiteral(
                                     "Não foi possível ler a versão do banco de dados; nenhuma atualização foi executada.")));
    try {
        conexao.close();
    } catch (const DbError&) {
    }
    Connection depois;
    depois.open(FParams);
    EXPECT_EQ(Valor(depois, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO")), QStringLiteral("040"));
    depois.close();
}

// Cancellations an older version wrote (a non-fiscal sale cancelled from a list kept its
// STATUS; SPNFE_PROCESSAR 'CANCELAR' set STATUS alone) read as cancelled after the upgrade, with
// the marks every cancellation writes now; the money of one whose register is still open leaves
// the register as a cancellation's does now, and a closed register keeps what it counted.
class TodaVendaContadaAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(TodaVendaContadaAtualizacao, OldCancellationsReadAsCancelled)
{
    ASSERT_EQ(executar(43), VersoesEntre(2, 43));
    Connection& c = conexao();
    Executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES "
                               "(1, 1, 7, 'CAIXA-01', 'ABERTO')"));
    Executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES "
                               "(2, 1, 7, 'CAIXA-01', 'FECHADO')"));
    // 10: non-fiscal, cancelled by a list in an open register; 11: the same in a closed one;
    // 12: an NF-e cancelled by the procedure alone; 13: a sale in force beside them.
    const char* vendas[] = {
        "(10, 1, 1, 'PDV', 'FATURADO', 'CANCELADO', 'NAO', 'SIM', 30)",
        "(11, 1, 2, 'PDV', 'FATURADO', 'CANCELADO', 'NAO', 'SIM', 40)",
        "(12, 1, 1, 'NFE', 'CANCELADO', 'SAIDA', 'SIM', 'NAO', 50)",
        "(13, 1, 1, 'PDV', 'FATURADO', 'SAIDA', 'NAO', 'SIM', 7)",
    };
    for (const char* v : vendas)
        Executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, TIPO_NF, STATUS, OPERACAO, "
                                   "NFE_TRANSMITIDO, CUPOM, TOTAL_NF) VALUES %1")
                        .arg(QString::fromLatin1(v)));
    for (const char* m : {"1, 10, 30", "2, 11, 40", "1, 13, 7"})
        Executar(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, ID_VENDA, VLR_CREDITO, EMPRESA, ESPECIE, DC, "
                                   "TIPO_MOVIMENTO) VALUES (%1, 1, 'DINHEIRO', 'CREDITO', 'A VISTA')")
                        .arg(QString::fromLatin1(m)));

    EXPECT_EQ(executar(), VersoesEntre(44, kUltima));
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT CODIGO, TRIM(OPERACAO), TRIM(STATUS) FROM VENDAS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("10|CANCELADO|CANCELADO"), QStringLiteral("11|CANCELADO|CANCELADO"),
                           QStringLiteral("12|CANCELADO|CANCELADO"), QStringLiteral("13|SAIDA|FATURADO")}));
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT LIST(CODIGO) FROM VIEW_VENDAS_VIGENTES")), QStringList{QStringLiteral("13")});
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT LIST(CODIGO) FROM (SELECT CODIGO FROM VIEW_VENDAS_CANCELADAS ORDER BY CODIGO)")),
              QStringList{QStringLiteral("10,11,12")});
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT ID_VENDA, ESTORNADO FROM CAIXA_MOVIMENTO ORDER BY ID_VENDA")),
              (QStringList{QStringLiteral("10|SIM"), QStringLiteral("11|NAO"), QStringLiteral("13|NAO")}));
}

} // namespace

namespace {

// The remainders an older version wrote, found by document, date and party only: one whose title
// is certain, two that share a supplier's instalment "001" and a day, and a receivable's whose
// sale the link brings.
TEST_F(AtualizacaoBancoTest, TituloAmarradoUpgradeLinksTheCertainRemaindersAndListsTheRest)
{
    executar(44);
    for (const char* sql : {
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (1, 1, 5, '2025-07-01', 'NF9', 100, 'SIM', 'NAO')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (2, 1, 5, '2025-07-01', 'NF9-[P]', 40, 'NAO', 'SIM')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (3, 1, 5, '2025-07-02', '001', 100, 'SIM', 'NAO')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (4, 1, 5, '2025-07-02', '001', 100, 'SIM', 'NAO')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (5, 1, 5, '2025-07-02', '001-[P]', 30, 'NAO', 'SIM')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (6, 1, 5, '2025-07-02', '001-[P]', 20, 'NAO', 'SIM')",
             "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, VALOR, QUITADO, IDVENDA) VALUES"
             " (7, 1, 7, '2025-07-01', '77-1', 100, 'SIM', 77)",
             "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (8, 1, 7, '2025-07-01', '77-1-(P)', 60, 'NAO', 'SIM')",
             // A remainder whose title is gone.
             "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR) VALUES"
             " (9, 1, '2025-07-01', 'AVULSO-(P)', 10, 'NAO', 'SIM')"})
        Executar(conexao(), QString::fromLatin1(sql));

    EXPECT_EQ(executar(), VersoesEntre(45, kUltima));
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, COALESCE(ID_TITULO_ORIGEM, 0) FROM FIN_CTAPAGAR"
                                               " WHERE COMPLEMENTAR = 'SIM' ORDER BY CODIGO")),
              (QStringList{QStringLiteral("2|1"), QStringLiteral("5|0"), QStringLiteral("6|0")}));
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, COALESCE(ID_TITULO_ORIGEM, 0), COALESCE(IDVENDA, 0)"
                                               " FROM FIN_CTARECEBER WHERE COMPLEMENTAR = 'SIM' ORDER BY CODIGO")),
              (QStringList{QStringLiteral("8|7|77"), QStringLiteral("9|0|0")}));
    // The rest is listed for the office, with the titles each could belong to.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT TABELA, CODIGO, DOCUMENTO, CANDIDATOS"
                                               " FROM VIEW_COMPLEMENTARES_SEM_ORIGEM ORDER BY TABELA, CODIGO")),
              (QStringList{QStringLiteral("PAGAR|5|001-[P]|2"), QStringLiteral("PAGAR|6|001-[P]|2"),
                           QStringLiteral("RECEBER|9|AVULSO-(P)|0")}));
    // A title has one remainder at a time.
    EXPECT_THROW(Executar(conexao(), QStringLiteral("UPDATE FIN_CTAPAGAR SET ID_TITULO_ORIGEM = 1 WHERE CODIGO = 5")),
                 DbError);
}

} // namespace

namespace {

// The sales an older version marked as it did then keep counting once upgraded. The first form of
// SPNFE_PROCESSAR (the one the database holds at version 36) closes one NF-e and its order, and
// closes then reopens another; the NFC-e lists of that time marked a resent NFC-e 'SIM'. After the
// upgrade they carry the marks the program writes now, and every reader of the one rule counts
// them: the sales in force, the income statement's money (with the purchases posted, as the charts
// count them) and the customer's product history.
class CadaNumeroPelaRegraAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(CadaNumeroPelaRegraAtualizacao, OlderMarksOfASaleInForceKeepCounting)
{
    ASSERT_EQ(executar(36), VersoesEntre(2, 36));
    Connection& c = conexao();
    Executar(c, QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, DATA, STATUS) VALUES "
                               "(5, 1, 9, '2025-07-10', 'ABERTO')"));
    // 20: an NF-e of order 5 closed by the procedure; 21: an NF-e closed then reopened; 22: an
    // NFC-e resent from the lists; 23: a non-fiscal sale beside them; 24: an NF-e cancelled.
    const char* vendas[] = {
        "(20, 1, 9, 5, 'NFE', 'ABERTO', 'SAIDA', 'SIM', '100', 'NAO', 50)",
        "(21, 1, 9, NULL, 'NFE', 'ABERTO', 'SAIDA', 'NAO', '1', 'NAO', 20)",
        "(22, 1, 9, NULL, 'NFCE', 'SIM', 'SAIDA', 'SIM', '100', 'SIM', 30)",
        "(23, 1, 9, NULL, 'PDV', 'FATURADO', 'SAIDA', 'NAO', 'A', 'SIM', 7)",
        "(24, 1, 9, NULL, 'NFE', 'SIM', 'CANCELADO', 'SIM', '3', 'NAO', 11)",
    };
    for (const char* v : vendas)
        Executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CLIENTE, ID_PEDIDO, TIPO_NF, STATUS, OPERACAO, "
                                   "NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, CUPOM, TOTAL_NF, EMISSAO, ID_PLANO_CONTAS) "
                                   "VALUES %1")
                        .arg(QString::fromLatin1(v).replace(QStringLiteral(")"), QStringLiteral(", '2025-07-10', 205)"))));
    for (const int v : {20, 21, 22, 23, 24})
        Executar(c, QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, QUANTIDADE, "
                                   "VLR_TOTAL, STATUS) SELECT CODIGO, 1, 1, 3, 'CAFE', 1, TOTAL_NF, 'N' FROM VENDAS "
                                   "WHERE CODIGO = %1")
                        .arg(v));
    Executar(c, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(1, 20, 'FECHAR')"));
    Executar(c, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(1, 21, 'FECHAR')"));
    Executar(c, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(1, 21, 'ABRIR')"));
    // A purchase posted and one still waiting to be posted.
    Executar(c, QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, TOTAL_NF, ATUALIZADO, ID_PLANO_CONTAS) "
                               "VALUES (1, 1, '2025-07-10', 100, 'SIM', 301)"));
    Executar(c, QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, DATA, TOTAL_NF, ATUALIZADO, ID_PLANO_CONTAS) "
                               "VALUES (2, 1, '2025-07-10', 40, 'NAO', 301)"));
    ASSERT_EQ(Linhas(c, QStringLiteral("SELECT CODIGO, TRIM(STATUS) FROM VENDAS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("20|SIM"), QStringLiteral("21|NAO"), QStringLiteral("22|SIM"),
                           QStringLiteral("23|FATURADO"), QStringLiteral("24|SIM")}));

    EXPECT_EQ(executar(), VersoesEntre(37, kUltima));
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT CODIGO, TRIM(OPERACAO), TRIM(STATUS), TRIM(NFE_TRANSMITIDO) FROM VENDAS "
                                       "ORDER BY CODIGO")),
              (QStringList{QStringLiteral("20|SAIDA|FECHADO|SIM"), QStringLiteral("21|SAIDA|ABERTO|NAO"),
                           QStringLiteral("22|SAIDA|TRANSMITIDO|SIM"), QStringLiteral("23|SAIDA|FATURADO|NAO"),
                           QStringLiteral("24|CANCELADO|CANCELADO|SIM")}));
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT TRIM(STATUS) FROM PEDIDOS WHERE CODIGO = 5")), QStringList{QStringLiteral("FATURADO")});
    // By hand: 50,00 + 30,00 + 7,00 = 87,00 in force; the income statement adds the posted
    // purchase's 100,00 on its own account.
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT LIST(CODIGO) || '|' || SUM(TOTAL_NF) FROM "
                                       "(SELECT CODIGO, TOTAL_NF FROM VIEW_VENDAS_VIGENTES ORDER BY CODIGO)")),
              QStringList{QStringLiteral("20,22,23|87.0000")});
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT CONTA, SUM(VALOR) FROM VIEW_DRE_LANCAMENTOS WHERE EMPRESA = 1 "
                                       "GROUP BY CONTA ORDER BY CONTA")),
              (QStringList{QStringLiteral("205|87"), QStringLiteral("301|100")}));
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT LIST(CODIGO_VENDA) || '|' || SUM(VALOR_TOTAL_ITEM) FROM "
                                       "(SELECT CODIGO_VENDA, VALOR_TOTAL_ITEM FROM VIEW_VENDAITEM WHERE EMPRESA = 1 "
                                       "AND CODIGO_CLIENTE = 9 ORDER BY CODIGO_VENDA)")),
              QStringList{QStringLiteral("20,22,23|87.0000")});
}

} // namespace

namespace {

// The remainders an older version wrote: the classification text alone (or nothing), no chart
// entry, and settled with the settlement window's empty entry. The upgrade gives each the entry
// of the title its link names, climbing a remainder of a remainder; one settled with an entry
// picked by hand keeps it; the rest stays unknown and is listed. The income statement then
// counts what was paid of them.
class FinancasEmCentavosAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(FinancasEmCentavosAtualizacao, RemaindersWrittenBeforeGetTheirTitlesEntry)
{
    executar(55);
    for (const char* sql : {
             // The company and the chart's group of financial expenses, as a shop's database has them.
             "UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)",
             "UPDATE OR INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, CODIGO_PLANO, NOME, TIPO) VALUES (6, '2.2',"
             " 'DESPESAS FINANCEIRAS', 'SINTETICA') MATCHING (CODIGO)",
             // A commission (283) of 100,00 paid 60,00; its remainder of 40,00 paid 25,00 with the
             // entry left empty; that one's remainder of 15,00 still open.
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, ID_PLANO_CONTA, QUITADO,"
             " VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR) VALUES (1, 1, 5, '2025-07-01', 'CM-1', 100, 283, 'SIM', 60,"
             " '2025-07-10', 'NAO')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, PLANO_CONTAS, QUITADO,"
             " VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR, ID_TITULO_ORIGEM) VALUES (2, 1, 5, '2025-07-01', 'CM-1-[P]', 40, '',"
             " 'SIM', 25, '2025-07-20', 'SIM', 1)",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, PLANO_CONTAS, QUITADO,"
             " COMPLEMENTAR, ID_TITULO_ORIGEM) VALUES (3, 1, 5, '2025-07-01', 'CM-1-[P]-[P]', 15, '', 'NAO', 'SIM', 2)",
             // A title entered without an entry, and its remainder: nothing to take.
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, VALOR_PAGO,"
             " DATA_PAGTO, COMPLEMENTAR) VALUES (4, 1, 5, '2025-07-02', 'SEM', 50, 'SIM', 30, '2025-07-11', 'NAO')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR,"
             " ID_TITULO_ORIGEM) VALUES (5, 1, 5, '2025-07-02', 'SEM-[P]', 20, 'NAO', 'SIM', 4)",
             // A remainder whose title could not be told (no link).
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, QUITADO, COMPLEMENTAR)"
             " VALUES (6, 1, 5, '2025-07-03', '001-[P]', 10, 'NAO', 'SIM')",
             // A remainder settled with the interest entry (330) picked by hand, of a commission.
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, ID_PLANO_CONTA, QUITADO,"
             " VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR) VALUES (7, 1, 5, '2025-07-04', 'CM-2', 50, 283, 'SIM', 50,"
             " '2025-07-12', 'NAO')",
             "INSERT INTO FIN_CTAPAGAR (CODIGO, EMPRESA, FORNECEDOR, DATA, DOCUMENTO, VALOR, ID_PLANO_CONTA, PLANO_CONTAS,"
             " QUITADO, VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR, ID_TITULO_ORIGEM) VALUES (8, 1, 5, '2025-07-04',"
             " 'CM-2-[P]', 5, 330, '', 'SIM', 5, '2025-07-13', 'SIM', 7)",
             // Received by hand (335), its remainder carrying the classification text only.
             "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, VALOR, ID_PLANO_CONTA,"
             " PLANO_CONTAS, QUITADO, VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR) VALUES (21, 1, 9, '2025-07-01', 'RC-1', 100,"
             " 335, '1.2.01', 'SIM', 60, '2025-07-12', 'NAO')",
             "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, DATA, DOCUMENTO, VALOR, PLANO_CONTAS, QUITADO,"
             " VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR, ID_TITULO_ORIGEM) VALUES (22, 1, 9, '2025-07-01', 'RC-1-(P)', 40,"
             " '1.2.01', 'SIM', 40, '2025-07-22', 'SIM', 21)"})
        Executar(conexao(), QString::fromLatin1(sql));

    EXPECT_EQ(executar(), VersoesEntre(56, kUltima));
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, COALESCE(ID_PLANO_CONTA, 0), COALESCE(PLANO_CONTAS, '')"
                                               " FROM FIN_CTAPAGAR ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1|283|"), QStringLiteral("2|283|2.1.02"), QStringLiteral("3|283|2.1.02"),
                           QStringLiteral("4|0|"), QStringLiteral("5|0|"), QStringLiteral("6|0|"),
                           QStringLiteral("7|283|"), QStringLiteral("8|330|")}));
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, COALESCE(ID_PLANO_CONTA, 0), PLANO_CONTAS"
                                               " FROM FIN_CTARECEBER ORDER BY CODIGO")),
              (QStringList{QStringLiteral("21|335|1.2.01"), QStringLiteral("22|335|1.2.01")}));
    // What stays unknown, for the office.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT TABELA, CODIGO, COALESCE(ID_TITULO_ORIGEM, 0)"
                                               " FROM VIEW_COMPLEMENTARES_SEM_CONTA ORDER BY TABELA, CODIGO")),
              (QStringList{QStringLiteral("PAGAR|5|4"), QStringLiteral("PAGAR|6|0")}));
    // July's income statement: commissions 60 + 25 (the remainder now counted) + 50; interest
    // paid 5; received 60 + 40.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, VALOR FROM SP_DRE('2025-07-01', '2025-07-31', 1)"
                                               " WHERE CODIGO IN (6, 7, 8) ORDER BY CODIGO")),
              (QStringList{QStringLiteral("6|-135"), QStringLiteral("7|100"), QStringLiteral("8|-5")}));
    // The receivables statement's column: each title what it took in plus what it still owes.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, VALOR_A_RECEBER FROM VIEW_FIN_CTARECEBER ORDER BY CODIGO")),
              (QStringList{QStringLiteral("21|60"), QStringLiteral("22|40")}));
    // The card company's fee entry is added to the chart and is the company's default.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT E.EMPRESA, P.CODIGO_PLANO, P.NOME, P.ID_DRE FROM CONFIG_EMPRESAS E"
                                               " JOIN PLANO_CONTAS_DETALHES P ON P.CODIGO = E.PLA_CONTAS_TARIFA_CARTAO")),
              QStringList{QStringLiteral("1|2.2.04|TARIFAS DE CARTÃO|8")});
}

} // namespace

namespace {

// Denials an older version stored where an authorisation's protocol goes (an NF-e denied by the
// key query, an NFC-e denied from a list): the upgrade keeps each as a denial's, in its own
// column, and leaves an authorised document's protocol where it is. A second run changes nothing.
class NFeFechadaUmaVezAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(NFeFechadaUmaVezAtualizacao, ProtocoloDaDenegacaoDeixaOLugarDaAutorizacao)
{
    ASSERT_EQ(executar(75), VersoesEntre(2, 75));
    Connection& c = conexao();
    // 30: an NF-e denied (302); 31: an NFC-e denied from a list (301, 'DENEGADO'); 32: an NF-e
    // authorised; 33: an NFC-e denied at the counter without a protocol.
    const char* vendas[] = {
        "(30, 1, 'NFE', 'ABERTO', '302', '135250000000030')",
        "(31, 1, 'NFCE', 'DENEGADO', '301', '135250000000031')",
        "(32, 1, 'NFE', 'FECHADO', '100', '135250000000032')",
        "(33, 1, 'NFCE', 'DENEGADO', '110', NULL)",
    };
    for (const char* v : vendas)
        Executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, TIPO_NF, STATUS, NFE_SITUACAOCODIGO, "
                                   "NFE_PROTOCOLOUSO) VALUES %1")
                        .arg(QString::fromLatin1(v)));
    const QStringList depois{QStringLiteral("30||135250000000030"), QStringLiteral("31||135250000000031"),
                             QStringLiteral("32|135250000000032|"), QStringLiteral("33||")};
    const QString sql = QStringLiteral("SELECT CODIGO, COALESCE(NFE_PROTOCOLOUSO, ''), COALESCE(NFE_PROTOCOLO_DENEGACAO, '') "
                                       "FROM VENDAS ORDER BY CODIGO");
    EXPECT_EQ(executar(), VersoesEntre(76, kUltima));
    EXPECT_EQ(Linhas(c, sql), depois);
    // Nothing waits for a register yet.
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA")), QStringList{QStringLiteral("0")});
    // Run again (its version put back), it changes nothing.
    Executar(c, QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '075'"));
    TFrmAtualizaBanco runner(c);
    runner.RegistrarAtualizacoes();
    for (const TAtualizacaoInfo& info : runner.Atualizacoes())
        if (info.Versao == 76)
            runner.AplicarAtualizacao(info);
    EXPECT_EQ(Linhas(c, sql), depois);
}

// A month as the previous version wrote it, upgraded: a purchase's payables paid in parts (the
// remainders of remainders carrying their title's entry and no purchase, a freight remainder and
// remainders the office gave an entry by hand, as it was told to), two remainders whose title
// could not be told, a commission paid in parts, and a counter sale on 0/30/60 whose down payment
// was written settled with nothing paid. Once upgraded every remainder of a purchase carries it,
// the income statement counts the purchase once, the list of remainders without an entry names
// only those the statement counts, and the receivables statement counts the down payment once,
// in what was received.
class FinancasUmaVezAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(FinancasUmaVezAtualizacao, PurchaseRemaindersCarryTheirPurchaseAndTheDownPaymentWhatItTookIn)
{
    ASSERT_EQ(executar(73), VersoesEntre(2, 73));
    for (const char* sql : {
             "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES (1, 1, 7, 'CAIXA-01', 'ABERTO')",
             // Purchases posted in July (entry 229): 800,00; 100,00 and 40,00 with one "001" each.
             "INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ATUALIZADO, ID_PLANO_CONTAS)"
             " VALUES (1, 1, 5, '2025-07-01', 800, 'SIM', 229)",
             "INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ATUALIZADO, ID_PLANO_CONTAS)"
             " VALUES (2, 1, 5, '2025-07-02', 100, 'SIM', 229)",
             "INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, DATA, TOTAL_NF, ATUALIZADO, ID_PLANO_CONTAS)"
             " VALUES (3, 1, 5, '2025-07-02', 40, 'SIM', 229)"})
        Executar(conexao(), QString::fromLatin1(sql));
    // CODIGO, FORNECEDOR, DATA, DOCUMENTO, VALOR, IDCOMPRA, ORIGEM, ID_PLANO_CONTA, QUITADO,
    // VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR, ID_TITULO_ORIGEM.
    for (const char* linha : {
             // Purchase 1: "001" paid whole; "002" paid 300,00 with the purchases' entry picked, its
             // remainder of 100,00 paid 60,00 and that one's 40,00 paid.
             "1, 5, '2025-07-01', '001', 400, 1, 'COMPRA', NULL, 'SIM', 400, '2025-07-05', 'NAO', NULL",
             "2, 5, '2025-07-01', '002', 400, 1, 'COMPRA', 229, 'SIM', 300, '2025-07-06', 'NAO', NULL",
             "3, 5, '2025-07-01', '002-[P]', 100, NULL, NULL, 229, 'SIM', 60, '2025-07-10', 'SIM', 2",
             "4, 5, '2025-07-01', '002-[P]-[P]', 40, NULL, NULL, 229, 'SIM', 40, '2025-07-20', 'SIM', 3",
             // Its freight (carrier 6) paid 30,00; the remainder of 20,00 listed without an entry
             // and given the purchases' one by hand, then paid.
             "5, 6, '2025-07-01', 'F1', 50, 1, 'FRETE', NULL, 'SIM', 30, '2025-07-07', 'NAO', NULL",
             "6, 6, '2025-07-01', 'F1-[P]', 20, NULL, NULL, 229, 'SIM', 20, '2025-07-21', 'SIM', 5",
             // Purchases 2 and 3: an instalment "001" of the same supplier and day each, paid in
             // part; the remainder no link could name is of a purchase, whichever.
             "7, 5, '2025-07-02', '001', 60, 2, 'COMPRA', NULL, 'SIM', 50, '2025-07-08', 'NAO', NULL",
             "8, 5, '2025-07-02', '001', 40, 3, 'COMPRA', NULL, 'SIM', 40, '2025-07-08', 'NAO', NULL",
             "9, 5, '2025-07-02', '001-[P]', 10, NULL, NULL, NULL, 'NAO', 0, NULL, 'SIM', NULL",
             // Purchase 2's instalments "002" twice (two of its lines), one paid in part: its remainder
             // is purchase 2's though its title is not certain; it was given an entry by hand.
             "10, 5, '2025-07-02', '002', 20, 2, 'COMPRA', NULL, 'SIM', 10, '2025-07-09', 'NAO', NULL",
             "11, 5, '2025-07-02', '002', 20, 2, 'COMPRA', NULL, 'SIM', 20, '2025-07-09', 'NAO', NULL",
             "12, 5, '2025-07-02', '002-[P]', 10, NULL, NULL, 229, 'SIM', 10, '2025-07-19', 'SIM', NULL",
             // A commission (283) of 500,00 paid 200,00, its remainder paid 120,00, 180,00 open.
             "13, 5, '2025-07-03', 'CM-1', 500, NULL, NULL, 283, 'SIM', 200, '2025-07-08', 'NAO', NULL",
             "14, 5, '2025-07-03', 'CM-1-[P]', 300, NULL, NULL, 283, 'SIM', 120, '2025-07-18', 'SIM', 13",
             "15, 5, '2025-07-03', 'CM-1-[P]-[P]', 180, NULL, NULL, 283, 'NAO', 0, NULL, 'SIM', 14",
             // A title entered without an entry: its remainder is one the office gives an entry.
             "16, 5, '2025-07-04', 'SEM', 100, NULL, NULL, NULL, 'SIM', 50, '2025-07-09', 'NAO', NULL",
             "17, 5, '2025-07-04', 'SEM-[P]', 50, NULL, NULL, NULL, 'NAO', 0, NULL, 'SIM', 16"})
        Executar(conexao(), QStringLiteral("INSERT INTO FIN_CTAPAGAR (CODIGO, FORNECEDOR, DATA, DOCUMENTO, VALOR, IDCOMPRA,"
                                           " ORIGEM, ID_PLANO_CONTA, QUITADO, VALOR_PAGO, DATA_PAGTO, COMPLEMENTAR,"
                                           " ID_TITULO_ORIGEM, EMPRESA) VALUES (%1, 1)")
                                .arg(QString::fromLatin1(linha)));

    // Counter sale 50 of 300,00 on 0/30/60, posted to register 1; sale 51's money still waits for
    // a register; sale 52's down payment has a fraction of a cent.
    for (const char* venda : {"50, 300", "51, 99.99", "52, 30.01"})
        Executar(conexao(), QStringLiteral("INSERT INTO VENDAS (CODIGO, TOTAL_NF, EMPRESA, TIPO_NF, STATUS, OPERACAO,"
                                           " NFE_TRANSMITIDO, EMISSAO, ID_PLANO_CONTAS) VALUES (%1, 1, 'PDV', 'FATURADO',"
                                           " 'SAIDA', 'NAO', '2025-07-03', 205)")
                                .arg(QString::fromLatin1(venda)));
    for (const char* venda : {"50, 300", "52, 30.01"})
        Executar(conexao(), QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_VENDA, VLR_CREDITO, ID_CAIXA, EMPRESA, ESPECIE,"
                                           " DC, TIPO_MOVIMENTO) VALUES (%1, 1, 1, 'PRAZO', 'CREDITO', 'A PRAZO')")
                                .arg(QString::fromLatin1(venda)));
    // CODIGO, IDVENDA, DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, COMPLEMENTAR,
    // ID_TITULO_ORIGEM, ID_PLANO_CONTA.
    for (const char* linha : {
             "21, 50, '50/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL, NULL",
             // Received 60,00 in the office; its remainder received 25,00 and that one's open.
             "22, 50, '50/002', 100, 'SIM', 60, '2025-07-25', 'CAIXA', 'NAO', NULL, NULL",
             "23, 50, '50/002-(P)', 40, 'SIM', 25, '2025-07-28', 'CAIXA', 'SIM', 22, NULL",
             "24, NULL, '50/002-(P)-(P)', 15, 'NAO', 0, NULL, NULL, 'SIM', 23, NULL",
             "25, 50, '50/003', 100, 'NAO', 0, NULL, NULL, 'NAO', NULL, NULL",
             "26, 51, '51/001', 33.33, 'SIM', 0, NULL, NULL, 'NAO', NULL, NULL",
             "27, 52, '52/001', 10.005, 'SIM', 0, NULL, NULL, 'NAO', NULL, NULL",
             // Received by hand (335): 100,00 paid 70,00; a remainder no title can be found for.
             "28, NULL, 'RC-1', 100, 'SIM', 70, '2025-07-15', 'CAIXA', 'NAO', NULL, 335",
             "29, NULL, 'AVULSO-(P)', 10, 'NAO', 0, NULL, NULL, 'SIM', NULL, NULL"})
        Executar(conexao(), QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, IDVENDA, DOCUMENTO, VALOR, QUITADO,"
                                           " VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, COMPLEMENTAR, ID_TITULO_ORIGEM,"
                                           " ID_PLANO_CONTA, EMPRESA, CLIENTE, DATA, VENCIMENTO) VALUES (%1, 1, 9,"
                                           " '2025-07-03', '2025-07-03')")
                                .arg(QString::fromLatin1(linha)));
    const QString dre = QStringLiteral("SELECT CODIGO, VALOR FROM SP_DRE('2025-07-01', '2025-07-31', 1)"
                                       " WHERE CODIGO IN (1, 4, 6, 7, 9) ORDER BY CODIGO");
    // What the previous version showed: the remainders' entries count the purchase again
    // (60 + 40 + 20 + 10 beside 940,00), and the down payment is in no total.
    EXPECT_EQ(Linhas(conexao(), dre).value(1), QStringLiteral("4|-1070"));
    const QString extrato = QStringLiteral("SELECT SUM(VALOR_A_RECEBER), SUM(VALOR_PAGO), SUM(VALOR_SALDO)"
                                           " FROM VIEW_FIN_CTARECEBER WHERE CODIGO BETWEEN 21 AND 25");
    EXPECT_EQ(Linhas(conexao(), extrato), QStringList{QStringLiteral("200|85|115")});

    EXPECT_EQ(executar(), VersoesEntre(74, kUltima));
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, COALESCE(IDCOMPRA, 0), COALESCE(ORIGEM, ''),"
                                               " COALESCE(ID_PLANO_CONTA, 0) FROM FIN_CTAPAGAR"
                                               " WHERE COMPLEMENTAR = 'SIM' ORDER BY CODIGO")),
              (QStringList{QStringLiteral("3|1|COMPRA|229"), QStringLiteral("4|1|COMPRA|229"),
                           QStringLiteral("6|1|FRETE|229"), QStringLiteral("9|0||0"), QStringLiteral("12|2|COMPRA|229"),
                           QStringLiteral("14|0||283"), QStringLiteral("15|0||283"), QStringLiteral("17|0||0")}));
    // The remainder of a remainder of a sale climbs to it.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, COALESCE(IDVENDA, 0) FROM FIN_CTARECEBER"
                                               " WHERE COMPLEMENTAR = 'SIM' ORDER BY CODIGO")),
              (QStringList{QStringLiteral("23|50"), QStringLiteral("24|50"), QStringLiteral("29|0")}));
    // Only the remainders the income statement counts are left for the office to give an entry.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT TABELA, CODIGO FROM VIEW_COMPLEMENTARES_SEM_CONTA"
                                               " ORDER BY TABELA, CODIGO")),
              (QStringList{QStringLiteral("PAGAR|17"), QStringLiteral("RECEBER|29")}));
    // July by hand: sales 300 + 99,99 + 30,01 = 430,00; purchases 800 + 100 + 40 = 940,00 once,
    // and the freight by its payments, as every payable: its own 30,00 (paid with no entry: its
    // purchase's) and its remainder's 20,00 on the purchases' entry, 990,00; commissions
    // 200 + 120 = 320,00; received by hand 70,00; result 430 - 990 - 320 + 70.
    EXPECT_EQ(Linhas(conexao(), dre),
              (QStringList{QStringLiteral("1|430"), QStringLiteral("4|-990"), QStringLiteral("6|-320"),
                           QStringLiteral("7|70"), QStringLiteral("9|-810")}));
    // Sale 50's titles by hand: received 100 (the down payment) + 60 + 25 = 185,00; owed
    // 15 + 100 = 115,00; accounted for 300,00.
    EXPECT_EQ(Linhas(conexao(), extrato), QStringList{QStringLiteral("300|185|115")});
    // The down payment of a sale posted has the sale's date; one whose money waits has its amount
    // only (it still goes with its sale); a fraction of a cent is left as it was.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, VALOR_PAGO, COALESCE(CAST(DATA_PAGTO AS VARCHAR(10)), '')"
                                               " FROM FIN_CTARECEBER WHERE CODIGO IN (21, 22, 26, 27) ORDER BY CODIGO")),
              (QStringList{QStringLiteral("21|100|2025-07-03"), QStringLiteral("22|60|2025-07-25"),
                           QStringLiteral("26|33,33|"), QStringLiteral("27|0|")}));
}

// Rows as versions up to 073 wrote them, upgraded. A contingency NF-e denied after its closing
// was left 'FECHADO' with the denial's code (or, moved by 076, only its protocol): one whose cash
// reached a register, one whose cash waits for one (the next opening would post it) and whose
// order it billed. A draft kept no status. Beside them an authorised NF-e closed and an NFC-e the
// counter denied (its refund already handled) stay as they are; the first and the closed one
// have their register movement. After the upgrade the denials are
// denied: out of the sales in force, no money waiting, a refund waiting once only for the one whose
// money a register took and whose user is known (none for a refund of nothing, none to no one),
// the order open; the draft is 'ABERTO'. A second run, even after a refund was handed back, changes nothing.
class VendaUmaSituacaoAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(VendaUmaSituacaoAtualizacao, DenegadaDeixadaFechadaViraDenegadaComEstornoUmaVezERascunhoSemStatusAbre)
{
    ASSERT_EQ(executar(79), VersoesEntre(2, 79));
    Connection& c = conexao();
    for (const char* sql : {
             "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES (1, 1, 7, 'CAIXA-01', 'ABERTO')",
             "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, ATIVO, TIPO_PAGAMENTO) VALUES (1, 'DINHEIRO', 'SIM', 'FPDINHEIRO')",
             "INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) VALUES "
             "(90, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'FATURADO', 40)"})
        Executar(c, QString::fromLatin1(sql));
    // CODIGO, TIPO_NF, STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, NFE_PROTOCOLOUSO,
    // NFE_PROTOCOLO_DENEGACAO, ID_PEDIDO.
    for (const char* linha : {
             // Denied (110) after closing; its cash reached register 1.
             "40, 'NFE', 'FECHADO', 'NAO', '110', NULL, '135260000000040', NULL",
             // Denied (302) after closing, its cash waiting for a register, its order billed.
             "41, 'NFE', 'FECHADO', 'NAO', '302', NULL, '135260000000041', 90",
             // Denied, only its protocol kept (its code still the contingency's).
             "42, 'NFE', 'FECHADO', 'NAO', '7', NULL, '135260000000042', NULL",
             // A draft without a status.
             "43, 'NFE', NULL, NULL, '1', NULL, NULL, NULL",
             // Authorised and closed; denied at the counter with its refund handled.
             "44, 'NFE', 'FECHADO', 'SIM', '100', '135260000000044', NULL, NULL",
             "45, 'NFCE', 'DENEGADO', NULL, '110', NULL, '135260000000045', NULL",
             // Denied (301) after closing, its cash in register 1, but no user recorded.
             "46, 'NFE', 'FECHADO', 'NAO', '301', NULL, '135260000000046', NULL"})
        Executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, TIPO_NF, STATUS, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                                   "NFE_PROTOCOLOUSO, NFE_PROTOCOLO_DENEGACAO, ID_PEDIDO, EMPRESA, OPERACAO, ID_USUARIO, "
                                   "ID_CAIXA, ID_FORMAPAGTO, TOTAL_NF, EMISSAO) VALUES (%1, 1, 'SAIDA', 7, 1, 1, 40, "
                                   "CURRENT_DATE)")
                        .arg(QString::fromLatin1(linha)));
    Executar(c, QStringLiteral("UPDATE VENDAS SET ID_USUARIO = NULL WHERE CODIGO = 46"));
    for (const int venda : {40, 44, 46})
        Executar(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_VENDA, VLR_CREDITO, ID_CAIXA, EMPRESA, ESPECIE, DC, "
                                   "TIPO_MOVIMENTO) VALUES (%1, 40, 1, 1, 'DINHEIRO', 'CREDITO', 'VENDA')")
                            .arg(venda));
    Executar(c, QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 1"));
    const QString vigentes = QStringLiteral("SELECT CODIGO FROM VIEW_VENDAS_VIGENTES ORDER BY CODIGO");
    const QString aguardando = QStringLiteral("SELECT CODIGO FROM VIEW_VENDAS_AGUARDANDO_CAIXA ORDER BY CODIGO");
    // What the version before showed: the denials counted, sale 41's cash posted at the next opening.
    EXPECT_EQ(Linhas(c, vigentes), (QStringList{QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("42"),
                                                QStringLiteral("44"), QStringLiteral("46")}));
    EXPECT_EQ(Linhas(c, aguardando), (QStringList{QStringLiteral("41"), QStringLiteral("42")}));

    EXPECT_EQ(executar(), VersoesEntre(80, kUltima));
    const QString vendas = QStringLiteral("SELECT V.CODIGO, COALESCE(V.STATUS, ''), S.SITUACAO FROM VENDAS V JOIN "
                                          "VIEW_VENDAS_SITUACAO S ON S.CODIGO = V.CODIGO ORDER BY V.CODIGO");
    // Only sale 40 posted money a user's register hands back: 41 and 42 posted none, 46 names no user.
    const QStringList depois{QStringLiteral("40|DENEGADO|DENEGADA_ESTORNO_AGUARDANDO"),
                             QStringLiteral("41|DENEGADO|DENEGADA"),
                             QStringLiteral("42|DENEGADO|DENEGADA"),
                             QStringLiteral("43|ABERTO|RASCUNHO"), QStringLiteral("44|FECHADO|NFE_FECHADA"),
                             QStringLiteral("45|DENEGADO|DENEGADA"), QStringLiteral("46|DENEGADO|DENEGADA")};
    EXPECT_EQ(Linhas(c, vendas), depois);
    EXPECT_EQ(Linhas(c, vigentes), QStringList{QStringLiteral("44")});
    EXPECT_TRUE(Linhas(c, aguardando).isEmpty());
    const QString estornos = QStringLiteral("SELECT ID_VENDA, ID_USUARIO FROM ESTORNOS_AGUARDANDO_CAIXA ORDER BY ID_VENDA");
    EXPECT_EQ(Linhas(c, estornos), QStringList{QStringLiteral("40|7")});
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = 90")), QStringList{QStringLiteral("ABERTO")});

    // Sale 40's refund was handed back; the script run again (its version put back) sets none again.
    Executar(c, QStringLiteral("DELETE FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = 40"));
    Executar(c, QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '079'"));
    TFrmAtualizaBanco runner(c);
    runner.RegistrarAtualizacoes();
    for (const TAtualizacaoInfo& info : runner.Atualizacoes())
        if (info.Versao == 80)
            runner.AplicarAtualizacao(info);
    EXPECT_TRUE(Linhas(c, estornos).isEmpty());
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT V.CODIGO, COALESCE(V.STATUS, '') FROM VENDAS V ORDER BY V.CODIGO")),
              (QStringList{QStringLiteral("40|DENEGADO"), QStringLiteral("41|DENEGADO"), QStringLiteral("42|DENEGADO"),
                           QStringLiteral("43|ABERTO"), QStringLiteral("44|FECHADO"), QStringLiteral("45|DENEGADO"),
                           QStringLiteral("46|DENEGADO")}));
    EXPECT_EQ(Linhas(c, vigentes), QStringList{QStringLiteral("44")});
}

class CadaLinhaContadaAtualizacao : public AtualizacaoBancoTest
{
};

// An older database's down payments and remainders of sales in force and out of it, as the
// earlier versions left them, brought in line: only a sale in force whose movement stands counts
// its down payment as received; a sale out of force holds nothing owed and nothing received of
// its own money, a card's money in a closed register beside it included; a down payment with a
// fraction of a cent is listed. A second run changes nothing.
TEST_F(CadaLinhaContadaAtualizacao, OnlyASaleInForceWhoseMovementStandsCountsItsDownPayment)
{
    ASSERT_EQ(executar(73), VersoesEntre(2, 73));
    // Register 1 open; register 2 closed after it counted sale 63's card.
    for (const char* sql : {"INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES (1, 1, 7, 'CAIXA-01', 'ABERTO')",
                            "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS) VALUES (2, 1, 8, 'CAIXA-02', 'ABERTO')"})
        Executar(conexao(), QString::fromLatin1(sql));
    // CODIGO, STATUS, OPERACAO: 60 and 64 in force; 61, 63, 65 and 67 cancelled; 62 denied
    // before its money reached a register; 66 in force with its movement reversed.
    for (const char* venda : {"60, 'FATURADO', 'SAIDA'", "61, 'CANCELADO', 'CANCELADO'", "62, 'DENEGADO', 'SAIDA'",
                              "63, 'CANCELADO', 'CANCELADO'", "64, 'FATURADO', 'SAIDA'", "65, 'CANCELADO', 'CANCELADO'",
                              "66, 'FATURADO', 'SAIDA'", "67, 'CANCELADO', 'CANCELADO'"})
        Executar(conexao(), QStringLiteral("INSERT INTO VENDAS (CODIGO, STATUS, OPERACAO, TOTAL_NF, EMPRESA, TIPO_NF,"
                                           " NFE_TRANSMITIDO, EMISSAO, ID_PLANO_CONTAS) VALUES (%1, 300, 1, 'PDV', 'NAO',"
                                           " '2025-07-03', 205)")
                                .arg(QString::fromLatin1(venda)));
    // ID_VENDA, ESPECIE, ID_CAIXA, ESTORNADO.
    for (const char* movimento : {"60, 'PRAZO', 1, 'NAO'", "61, 'PRAZO', 1, 'SIM'", "63, 'C-CREDITO', 2, 'NAO'",
                                  "64, 'PRAZO', 1, 'NAO'", "65, 'PRAZO', 1, 'SIM'", "66, 'PRAZO', 1, 'SIM'"})
        Executar(conexao(), QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_VENDA, ESPECIE, ID_CAIXA, ESTORNADO, VLR_CREDITO,"
                                           " EMPRESA, DC, TIPO_MOVIMENTO, STATUS_MOVIMENTO) VALUES (%1, 100, 1, 'CREDITO',"
                                           " 'A PRAZO', 'ATIVO')")
                                .arg(QString::fromLatin1(movimento)));
    // Sale 67's second instalment received in the office on the sale's date, in cash, by an older
    // version that named no register on the title: only its movement tells it.
    Executar(conexao(), QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ESPECIE, ID_CAIXA, ESTORNADO, VLR_CREDITO, EMPRESA, DC,"
                                       " TIPO_MOVIMENTO, STATUS_MOVIMENTO, DOCUMENTO) VALUES ('DINHEIRO', 1, 'NAO', 200, 1,"
                                       " 'CREDITO', 'DUPLICATA-RE', 'ATIVO', 'CTARECEBER:672')"));
    Executar(conexao(), QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 2"));
    // CODIGO, IDVENDA, DOCUMENTO, VALOR, QUITADO, VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, COMPLEMENTAR,
    // ID_TITULO_ORIGEM: each sale's down payment (settled at the counter, nothing paid) and an
    // instalment; sale 65's second instalment received in part twice, the last remainder left
    // open with no sale.
    for (const char* linha : {
             "601, 60, '60/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL", "602, 60, '60/002', 200, 'NAO', 0, NULL, NULL, 'NAO', NULL",
             "611, 61, '61/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL", "612, 61, '61/002', 200, 'CENCELADO', 0, '2025-07-04', NULL, 'NAO', NULL",
             "621, 62, '62/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL", "622, 62, '62/002', 200, 'CENCELADO', 0, '2025-07-04', NULL, 'NAO', NULL",
             "631, 63, '63/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL", "632, 63, '63/002', 200, 'CENCELADO', 0, '2025-07-04', NULL, 'NAO', NULL",
             "641, 64, '64/001', 100.005, 'SIM', 0, NULL, NULL, 'NAO', NULL", "642, 64, '64/002', 199.995, 'NAO', 0, NULL, NULL, 'NAO', NULL",
             "651, 65, '65/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL", "652, 65, '65/002', 200, 'SIM', 60, '2025-07-05', 'CAIXA', 'NAO', NULL",
             "653, 65, '65/002-(P)', 140, 'SIM', 25, '2025-07-06', 'CAIXA', 'SIM', 652",
             "654, NULL, '65/002-(P)-(P)', 115, 'NAO', 0, NULL, NULL, 'SIM', 653",
             "661, 66, '66/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL", "662, 66, '66/002', 200, 'NAO', 0, NULL, NULL, 'NAO', NULL",
             "671, 67, '67/001', 100, 'SIM', 0, NULL, NULL, 'NAO', NULL",
             "672, 67, '67/002', 200, 'SIM', 200, '2025-07-03', NULL, 'NAO', NULL"})
        Executar(conexao(), QStringLiteral("INSERT INTO FIN_CTARECEBER (CODIGO, IDVENDA, DOCUMENTO, VALOR, QUITADO,"
                                           " VALOR_PAGO, DATA_PAGTO, BANCO_CAIXA, COMPLEMENTAR, ID_TITULO_ORIGEM,"
                                           " EMPRESA, CLIENTE, DATA, VENCIMENTO) VALUES (%1, 1, 9, '2025-07-03', '2025-07-03')")
                                .arg(QString::fromLatin1(linha)));
    const QString titulos = QStringLiteral("SELECT CODIGO, TRIM(QUITADO), VALOR_PAGO, IIF(DATA_PAGTO IS NULL, '-', 'data')"
                                           " FROM FIN_CTARECEBER ORDER BY CODIGO");
    const QString extrato = QStringLiteral("SELECT SUM(VALOR_A_RECEBER), SUM(VALOR_PAGO), SUM(VALOR_SALDO)"
                                           " FROM VIEW_FIN_CTARECEBER WHERE QUITADO <> 'CENCELADO'");

    EXPECT_EQ(executar(), VersoesEntre(74, kUltima));
    // By hand. 60: its down payment received (its movement stands). 61 and 62: nothing received,
    // nothing owed. 63: its card's 100,00 stays in closed register 2, but the down payment is a
    // store-credit instalment whose money was the sale's: cancelled with it. 64: the fraction of
    // a cent left, listed. 65: 60 + 25 received stay, the remainder cancelled with the sale. 66: its
    // movement reversed, the down payment as before upgrade 079: nothing paid, no date. 67: its
    // down payment cancelled; the instalment received in the office keeps its 200,00.
    const QStringList esperado{
        QStringLiteral("601|SIM|100|data"), QStringLiteral("602|NAO|0|-"),
        QStringLiteral("611|CENCELADO|0|data"), QStringLiteral("612|CENCELADO|0|data"),
        QStringLiteral("621|CENCELADO|0|data"), QStringLiteral("622|CENCELADO|0|data"),
        QStringLiteral("631|CENCELADO|0|data"), QStringLiteral("632|CENCELADO|0|data"),
        QStringLiteral("641|SIM|0|-"), QStringLiteral("642|NAO|0|-"),
        QStringLiteral("651|CENCELADO|0|data"), QStringLiteral("652|SIM|60|data"), QStringLiteral("653|SIM|25|data"),
        QStringLiteral("654|CENCELADO|0|data"),
        QStringLiteral("661|SIM|0|-"), QStringLiteral("662|NAO|0|-"),
        QStringLiteral("671|CENCELADO|0|data"), QStringLiteral("672|SIM|200|data")};
    EXPECT_EQ(Linhas(conexao(), titulos), esperado);
    // Received 100 (60) + 60 + 25 (65) + 200 (67) = 385,00;
    // owed 200 + 199,995 + 200 = 599,995; the statement adds each title once.
    EXPECT_EQ(Linhas(conexao(), extrato), QStringList{QStringLiteral("984,995|385|599,995")});
    EXPECT_EQ(Linhas(conexao(), QStringLiteral("SELECT CODIGO, IDVENDA FROM VIEW_ENTRADAS_SEM_VALOR_PAGO")),
              QStringList{QStringLiteral("641|64")});

    // A second run changes nothing.
    Executar(conexao(), QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = '079' WHERE ATIVO = 'SIM'"));
    EXPECT_EQ(executar(), VersoesEntre(80, kUltima));
    EXPECT_EQ(Linhas(conexao(), titulos), esperado);
}

// Two first starts on one empty server database: the first creates the base schema under the
// upgrade's turn; the second, started while the first is at a step, waits for the turn (its wait
// box naming the first computer) and, once its wait ends first, stops having created nothing;
// its next start finds the base made and creates nothing.
class ServidorPrimeiroInicio : public testing::Test
{
protected:
    void SetUp() override
    {
        Connection criar;
        const auto p = CriarBancoNoServidor(QStringLiteral("primeiro-inicio"), criar);
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams = *p;
        criar.close();
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        TFrmAtualizaBanco::DefinirEsperaMaxima(std::chrono::milliseconds(0));
        TFrmAtualizaBanco::DefinirComputador(QString());
        if (!FParams.database.isEmpty())
            QFile::remove(FParams.database);
    }

    TempDataRoot FRaiz;
    RecordingPresenter FApresentador;
    ConnectionParams FParams;
};

TEST_F(ServidorPrimeiroInicio, NucleoSemPontaSolta_DoisPrimeirosIniciosCriamOEsquemaUmaVez)
{
    Connection primeiro;
    primeiro.open(FParams);
    Connection segundo;
    segundo.open(FParams);
    TFrmAtualizaBanco::DefinirEsperaMaxima(std::chrono::milliseconds(1500));
    bool segundoRodou = false;
    bool segundoRodando = false;
    bool segundoSeguiu = true;
    QString erroDoSegundo;
    QStringList pontosDoSegundo;
    Checkpoint::setHandler([&](const QString& ponto) {
        if (segundoRodando) {
            pontosDoSegundo << ponto;
            return;
        }
        // The first holds the turn and is at a step of the creation.
        if (segundoRodou || ponto != QLatin1String("esquema_base.passo"))
            return;
        segundoRodou = segundoRodando = true;
        TFrmAtualizaBanco::DefinirComputador(QStringLiteral("CAIXA-2"));
        try {
            segundoSeguiu = CriarEsquemaBaseNaVez(segundo);
        } catch (const std::exception& e) {
            erroDoSegundo = QString::fromUtf8(e.what());
        }
        TFrmAtualizaBanco::DefinirComputador(QStringLiteral("CAIXA-1"));
        segundoRodando = false;
    });
    TFrmAtualizaBanco::DefinirComputador(QStringLiteral("CAIXA-1"));
    EXPECT_TRUE(CriarEsquemaBaseNaVez(primeiro));
    Checkpoint::setHandler({});

    ASSERT_TRUE(segundoRodou);
    EXPECT_TRUE(erroDoSegundo.isEmpty()) << erroDoSegundo.toStdString();
    EXPECT_FALSE(segundoSeguiu);
    EXPECT_FALSE(pontosDoSegundo.contains(QStringLiteral("esquema_base.passo"))) << pontosDoSegundo.join(u' ').toStdString();
    EXPECT_TRUE(pontosDoSegundo.contains(QStringLiteral("atualizacao.vez.esperando")));
    const QList<RecordingPresenter::Call> mensagens = FApresentador.messages();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last().text, TFrmAtualizaBanco::MensagemEsperaEsgotada(QStringLiteral("CAIXA-1")));
    EXPECT_TRUE(EsquemaBaseCompleto(primeiro));

    FApresentador.clear();
    QStringList pontos;
    Checkpoint::setHandler([&pontos](const QString& ponto) { pontos << ponto; });
    EXPECT_TRUE(CriarEsquemaBaseNaVez(segundo));
    EXPECT_FALSE(pontos.contains(QStringLiteral("esquema_base.passo"))) << pontos.join(u' ').toStdString();
    EXPECT_TRUE(FApresentador.messages().isEmpty());
    primeiro.close();
    segundo.close();
}

} // namespace

// A database an older version left with two open stock counts of one company: upgrade 101 cannot
// make the one-open-count index; every start after it tries again and makes it at the first start
// after the shop finalised one of them, from when a second open count is refused.
class CompraComoChegouAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(CompraComoChegouAtualizacao, IndiceDoBalancoAbertoFeitoQuandoPossivel)
{
    ASSERT_EQ(executar(100), VersoesEntre(2, 100));
    Connection& c = conexao();
    // As a database that had two open counts when upgrade 091 ran: no index.
    Executar(c, QStringLiteral("DROP INDEX UNQ_BALANCO_ABERTO_EMPRESA"));
    Executar(c, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS) VALUES (1, 1, 'ABERTO')"));
    Executar(c, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS) VALUES (2, 1, 'ABERTO')"));
    Executar(c, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS) VALUES (3, 2, 'ABERTO')"));
    const QString indice = QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                                          "'UNQ_BALANCO_ABERTO_EMPRESA'");
    const struct
    {
        const char* nome;
        const char* antes;  // what the shop did before this start
        const char* feito;
    } starts[] = {
        {"Upgrade", nullptr, "0"},
        {"AindaDoisAbertos", nullptr, "0"},
        {"UmFinalizado", "UPDATE BALANCO_ESTOQUE SET STATUS = 'FECHADO' WHERE CODIGO = 1", "1"},
        {"JaFeito", nullptr, "1"},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.nome);
        if (s.antes)
            Executar(c, QString::fromLatin1(s.antes));
        executar();
        EXPECT_TRUE(FSeguiu);
        EXPECT_EQ(Linhas(c, indice), QStringList{QString::fromLatin1(s.feito)});
    }
    EXPECT_ANY_THROW(
        Executar(c, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS) VALUES (4, 1, 'ABERTO')")));
    Executar(c, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA, STATUS) VALUES (5, 1, 'FECHADO')"));
}

// Products older versions let share a reference: one under no company and one under company 0
// share "X" (the same company to the key), and " CAFE" was typed with a space before it. Upgrade
// 111 leaves both "X" rows outside the key, names " CAFE" by its trimmed reference, and from then
// a product typed with a reference another one holds is refused naming the holder.
namespace {

class BalcaoGuardaCadaPagamentoAtualizacao : public AtualizacaoBancoTest
{
};

TEST_F(BalcaoGuardaCadaPagamentoAtualizacao, ReferenciasAntigasSemEmpresaEComEspacosAtualizam)
{
    ASSERT_EQ(executar(110), VersoesEntre(2, 110));
    Connection& c = conexao();
    Executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (1, NULL, 'SEM EMPRESA', 'X')"));
    Executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (2, 0, 'EMPRESA ZERO', 'X')"));
    Executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (3, 1, 'CAFE', ' CAFE')"));
    executar();
    ASSERT_TRUE(FSeguiu) << FApresentador.messages().size();
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT CODIGO || ':' || COALESCE(REFERENCIA_UNICA, '-') FROM CAD_PRODUTOS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("1:-"), QStringLiteral("2:-"), QStringLiteral("3:1|CAFE")}));
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_CAD_PRODUTOS_REFERENCIA'")),
              QStringList{QStringLiteral("1")});

    const struct
    {
        const char* nome;
        const char* empresa;
        const char* referencia;
        const char* esperado;
    } novos[] = {
        {"ReferenciaComEspacosGuardada", "1", "CAFE", "A referência CAFE já é do produto 3 (CAFE) desta empresa"},
        {"SemEmpresaContraEmpresaZero", "0", " X ", "A referência X já é do produto 1 (SEM EMPRESA) desta empresa"},
        {"EmpresaZeroContraSemEmpresa", "NULL", "X", "A referência X já é do produto 1 (SEM EMPRESA) desta empresa"},
    };
    for (const auto& n : novos) {
        SCOPED_TRACE(n.nome);
        QString mensagem;
        try {
            Executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, DESCRICAO, REFERENCIA) VALUES (9, %1, 'NOVO', '%2')")
                            .arg(QString::fromLatin1(n.empresa), QString::fromLatin1(n.referencia)));
        } catch (const std::exception& e) {
            mensagem = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(n.esperado))) << mensagem.toStdString();
    }
    EXPECT_EQ(Linhas(c, QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS")), QStringList{QStringLiteral("3")});
}

} // namespace
