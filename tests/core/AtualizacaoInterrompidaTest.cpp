// The upgrade killed with SIGKILL while it runs (the driver zavo_atualizacao_driver stops at a
// checkpoint of the runner and is killed there, or is killed at an instant): the next start
// finishes the upgrade, with every row changed exactly once.

#include <csignal>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/AtualizacaoEmCopia.h"
#include "core/TFrmAtualizaBanco.h"
#include "platform/db/Connection.h"
#include "tests/core/AtualizacaoInterrompidaApoio.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ConsultaTeste;
using namespace AtualizacaoInterrompida;

TEST(EtapasDoScript, DividemNasLinhasCommitWork)
{
    struct Caso
    {
        QStringList memo;
        QList<QStringList> etapas;
    };
    const Caso casos[] = {
        {{"A;", "B;"}, {{"A;", "B;"}}},
        {{"A;", "COMMIT WORK;", "B;"}, {{"A;"}, {"B;"}}},
        {{"A;", "  commit work;  ", "B;", "Commit Work;"}, {{"A;"}, {"B;"}, {}}},
        // The Part's own "COMMIT;" stays with the splitter, which skips it.
        {{"A;", "COMMIT;", "B;"}, {{"A;", "COMMIT;", "B;"}}},
        {{"A; COMMIT WORK;"}, {{"A; COMMIT WORK;"}}},
        {{}, {{}}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(TFrmAtualizaBanco::DividirEtapas(caso.memo), caso.etapas) << caso.memo.join(u'|').toStdString();
}

class AtualizacaoMorta : public testing::Test
{
protected:
    QString copia(const QString& AOrigem, const QString& ANome)
    {
        const QString destino = FPasta.filePath(ANome);
        QFile::remove(destino);
        EXPECT_TRUE(QFile::copy(AOrigem, destino));
        QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    }

    TempDataRoot FRaiz;
    QTemporaryDir FPasta;
};

// A script that adds a column, commits, then updates every row with it and changes the rows
// again: killed before and after each statement and each commit, and started again.
TEST_F(AtualizacaoMorta, EmCadaFronteiraDoScriptDeEtapasORecomecoTerminaUmaVezSo)
{
    QString baseAtual;
    // The fixture script is the version after the newest.
    QString etapas;
    {
        TestDatabase banco;
        TFrmAtualizaBanco(banco.connection()).ExecutarAtualizacoes();
        etapas = QStringLiteral("%1").arg(Inteiro(banco.connection(), QStringLiteral("SELECT CAST(VERSAO_BANCO AS INTEGER)"
                                                                                     " FROM CONFIG_VERSAO")) + 1,
                                          3, 10, QLatin1Char('0'));
        Executar(banco.connection(), QStringLiteral("CREATE TABLE T_ETAPAS (ID INTEGER NOT NULL PRIMARY KEY, VALOR INTEGER)"));
        for (int id = 1; id <= 3; ++id)
            Executar(banco.connection(), QStringLiteral("INSERT INTO T_ETAPAS VALUES (%1, %2)").arg(id).arg(id * 10));
        banco.connection().close();
        baseAtual = copia(banco.path(), QStringLiteral("base-atual.fdb"));
    }

    QStringList paradas;
    for (int parar = 1;; ++parar) {
        SCOPED_TRACE(parar);
        const QString banco = copia(baseAtual, QStringLiteral("etapas.fdb"));
        QString saida;
        const TFim fim = RodarDriver(banco, parar, {QStringLiteral("etapas")}, &saida);
        ASSERT_NE(fim, TFim::Falhou) << saida.toStdString();
        if (fim == TFim::Terminou) {
            EXPECT_GT(parar, 8);
            break;
        }
        paradas << saida.section(u' ', 2).trimmed();
        ASSERT_EQ(RodarDriver(banco, 0, {QStringLiteral("etapas")}, &saida), TFim::Terminou) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("FIM ") + etapas)) << saida.toStdString();

        ConnectionParams parametros;
        parametros.database = banco;
        Connection c;
        c.open(parametros);
        EXPECT_EQ(Linhas(c, QStringLiteral("SELECT ID, VALOR, DOBRO FROM T_ETAPAS ORDER BY ID")),
                  (QStringList{QStringLiteral("1|11|20"), QStringLiteral("2|21|40"), QStringLiteral("3|31|60")}));
        EXPECT_EQ(Linhas(c, QStringLiteral("SELECT VERSAO_BANCO, OBSERVACOES FROM CONFIG_VERSAO")),
                  QStringList{etapas + QStringLiteral("|Etapas de teste")});
        EXPECT_EQ(Inteiro(c, QStringLiteral("SELECT COUNT(*) FROM CONFIG_VERSAO_ETAPA")), 0);
        c.close();
    }
    // Each of the two steps was killed before and after its commit.
    EXPECT_EQ(paradas.count(QStringLiteral("atualizacao.antes_commit")), 2) << paradas.join(u' ').toStdString();
    EXPECT_EQ(paradas.count(QStringLiteral("atualizacao.depois_commit")), 2);
    EXPECT_EQ(paradas.count(QStringLiteral("atualizacao.comando")), 3);
}

// The real scripts from 026 to the newest, killed at chosen checkpoints and at one instant, end as an
// uninterrupted upgrade does. The stress program zavo_atualizacao_estresse runs many more.
TEST_F(AtualizacaoMorta, ScriptsReaisDe026AteAUltimaTerminamComoSemInterrupcao)
{
    const QString base026 = FPasta.filePath(QStringLiteral("base026.fdb"));
    CriarBanco026(base026);
    const QString referencia = copia(base026, QStringLiteral("referencia.fdb"));
    QString saida;
    ASSERT_EQ(RodarDriver(referencia, 0, {}, &saida), TFim::Terminou) << saida.toStdString();
    const QStringList esperada = Impressao(referencia);
    ASSERT_EQ(esperada.filter(QStringLiteral("CONFIG_VERSAO:073|6.0.1.0|")).size(), 1)
        << esperada.filter(QStringLiteral("CONFIG_VERSAO")).join(u'\n').toStdString();
    // Version 27 cleared the item's IBS rate once, and it stays cleared.
    ASSERT_FALSE(esperada.filter(QStringLiteral("VENDAS_ITENS:")).isEmpty());

    const int pontos[] = {1, QRandomGenerator::global()->bounded(2, 60), QRandomGenerator::global()->bounded(60, 250)};
    for (int parar : pontos) {
        SCOPED_TRACE(parar);
        const QString banco = copia(base026, QStringLiteral("morto.fdb"));
        ASSERT_NE(RodarDriver(banco, parar, {}, &saida), TFim::Falhou) << saida.toStdString();
        ASSERT_EQ(RodarDriver(banco, 0, {}, &saida), TFim::Terminou) << saida.toStdString();
        EXPECT_EQ(Impressao(banco), esperada);
    }
    const int instante = QRandomGenerator::global()->bounded(50, 1500);
    SCOPED_TRACE(QStringLiteral("morto após %1 ms").arg(instante).toStdString());
    const QString banco = copia(base026, QStringLiteral("instante.fdb"));
    ASSERT_NE(MatarDriverApos(banco, instante), TFim::Falhou);
    ASSERT_EQ(RodarDriver(banco, 0, {}, &saida), TFim::Terminou) << saida.toStdString();
    EXPECT_EQ(Impressao(banco), esperada);
}

// The embedded engine dies inside the commits of schema changes (the driver's own timer fires
// halfway through a measured commit) and around the copy's renaming: the database is untouched
// until the upgraded copy takes its name, the next start throws the copy away, and every start
// reaches the newest version as an uninterrupted upgrade does. The stress program zavo_atualizacao_estresse kills
// at instants spread over the whole upgrade, many more times.
TEST_F(AtualizacaoMorta, MorteEEntradaHostil_MortaNosCommitsENaCopiaOBancoAbreEChegaAUltima)
{
    const QString base026 = FPasta.filePath(QStringLiteral("base026.fdb"));
    CriarBanco026(base026);
    const QStringList original = Impressao(base026);
    const QString referencia = copia(base026, QStringLiteral("referencia.fdb"));
    const QList<TPonto> pontos = PontosDoDriver(referencia);
    const QStringList esperada = Impressao(referencia);
    const QStringList versao = esperada.filter(QStringLiteral("CONFIG_VERSAO:"));
    ASSERT_EQ(versao.size(), 1);
    const QString ultima = versao.first().section(u':', 1).section(u'|', 0, 0);
    ASSERT_GE(ultima.toInt(), 40) << versao.first().toStdString();
    EXPECT_FALSE(QFile::exists(ArquivoDaAtualizacao(referencia)));
    const QList<TCommit> commits = Commits(pontos);
    ASSERT_GE(commits.size(), 14);
    QStringList nomes;
    for (const TPonto& p : pontos)
        nomes << p.nome;
    // Attached under the lock; the lock taken for the upgrade with the database still attached;
    // then the copy.
    ASSERT_EQ(nomes.mid(0, 3), (QStringList{QStringLiteral("conexao.travar"), QStringLiteral("atualizacao_copia.travada"),
                                            QStringLiteral("atualizacao_copia.copiada")}));
    ASSERT_EQ(nomes.last(), QStringLiteral("atualizacao_copia.nomeada"));

    const auto reiniciar = [&](const QString& banco) {
        QString saida;
        ASSERT_EQ(RodarDriver(banco, 0, {}, &saida), TFim::Terminou) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("FIM ") + ultima)) << saida.toStdString();
        EXPECT_EQ(Impressao(banco), esperada);
        EXPECT_FALSE(QFile::exists(ArquivoDaAtualizacao(banco)));
    };

    // Inside the first, a middle and the last commit, halfway through each.
    for (const TCommit& commit : {commits.first(), commits.at(commits.size() / 2), commits.last()}) {
        SCOPED_TRACE(QStringLiteral("commit %1 de %2 us").arg(commit.ordem).arg(commit.duracao).toStdString());
        const QString banco = copia(base026, QStringLiteral("commit.fdb"));
        QString saida;
        ASSERT_NE(MatarDentroDoCommit(banco, commit.ordem, commit.duracao / 2, &saida), TFim::Falhou) << saida.toStdString();
        EXPECT_EQ(Impressao(banco), original);
        reiniciar(banco);
    }
    // The lock held; the copy made; upgraded and flushed, not yet named; named.
    for (const QString& nome : {QStringLiteral("atualizacao_copia.travada"), QStringLiteral("atualizacao_copia.copiada"),
                                QStringLiteral("atualizacao_copia.completa"), QStringLiteral("atualizacao_copia.nomeada")}) {
        SCOPED_TRACE(nome.toStdString());
        const QString banco = copia(base026, QStringLiteral("copia.fdb"));
        ASSERT_EQ(RodarDriver(banco, static_cast<int>(nomes.indexOf(nome)) + 1), TFim::Parado);
        EXPECT_EQ(Impressao(banco), nome.endsWith(u".nomeada") ? esperada : original);
        reiniciar(banco);
    }
}

class PrimeiroDiaDaLojaAtualizacao : public AtualizacaoMorta
{
protected:
    // How one start ended: upgraded (or found upgraded) with its database open, or refused the
    // database another program holds, with the start-up's explanation. Never on a closed
    // connection ("FECHADA").
    static void ConferirInicio(QProcess& AInicio, QByteArray& ASaida, const QString& AUltima, bool& AAbriu)
    {
        ASSERT_TRUE(AInicio.waitForFinished(300000));
        ASaida += AInicio.readAllStandardOutput();
        const QString erros = QString::fromUtf8(AInicio.readAllStandardError());
        EXPECT_FALSE(ASaida.contains("FECHADA")) << ASaida.constData();
        ASSERT_EQ(AInicio.exitStatus(), QProcess::NormalExit);
        if (AInicio.exitCode() == 0) {
            EXPECT_TRUE(ASaida.contains("FIM " + AUltima.toUtf8())) << ASaida.constData();
            AAbriu = true;
        } else {
            EXPECT_EQ(AInicio.exitCode(), 1);
            EXPECT_TRUE(erros.contains(QStringLiteral("já está aberto por outro programa"))) << erros.toStdString();
        }
    }
};

// A second start while the first upgrades the embedded database on a copy: the first holds the
// database's lock from before it closes its connection until it has opened the upgraded database
// again, so the second waits, then either finds the database upgraded or is told another program
// holds it. Neither goes on with a closed connection, and the database ends at the newest version
// as one uninterrupted upgrade leaves it. The first waits at each step of the copy; then the
// second starts at drawn instants of a running upgrade.
TEST_F(PrimeiroDiaDaLojaAtualizacao, SegundoInicioDuranteAAtualizacaoNaoFicaSemBanco)
{
    const QString base026 = FPasta.filePath(QStringLiteral("base026.fdb"));
    CriarBanco026(base026);
    const QString referencia = copia(base026, QStringLiteral("referencia.fdb"));
    const QList<TPonto> pontos = PontosDoDriver(referencia);
    const QStringList esperada = Impressao(referencia);
    const QString ultima = esperada.filter(QStringLiteral("CONFIG_VERSAO:")).value(0).section(u':', 1).section(u'|', 0, 0);
    ASSERT_GE(ultima.toInt(), 40);

    const auto conferirBanco = [&](const QString& banco, bool abriu) {
        EXPECT_TRUE(abriu);
        EXPECT_EQ(Impressao(banco), esperada);
        EXPECT_FALSE(QFile::exists(ArquivoDaAtualizacao(banco)));
    };

    for (const QString& ponto : {QStringLiteral("atualizacao_copia.travada"), QStringLiteral("atualizacao_copia.copiada"),
                                 QStringLiteral("atualizacao_copia.completa"), QStringLiteral("atualizacao_copia.nomeada")}) {
        SCOPED_TRACE(ponto.toStdString());
        const QString banco = copia(base026, QStringLiteral("corrida.fdb"));
        QProcess primeiro;
        QByteArray saidaPrimeiro;
        IniciarDriver(primeiro, banco, {QStringLiteral("0"), QStringLiteral("esperar=%1:1").arg(ponto)});
        ASSERT_TRUE(LerAte(primeiro, saidaPrimeiro, "ESPERANDO ")) << primeiro.readAllStandardError().constData();
        QProcess segundo;
        QByteArray saidaSegundo;
        IniciarDriver(segundo, banco, {QStringLiteral("0"), QStringLiteral("anunciar")});
        ASSERT_TRUE(LerAte(segundo, saidaSegundo, " conexao.travar ")) << segundo.readAllStandardError().constData();
        // The lock is the first one's while it waits: the second start neither attaches nor ends.
        EXPECT_FALSE(segundo.waitForFinished(2000)) << saidaSegundo.constData();
        ::kill(static_cast<pid_t>(primeiro.processId()), SIGCONT);
        bool abriu = false;
        ConferirInicio(primeiro, saidaPrimeiro, ultima, abriu);
        ConferirInicio(segundo, saidaSegundo, ultima, abriu);
        conferirBanco(banco, abriu);
    }

    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const int k = QRandomGenerator::global()->bounded(1, static_cast<int>(pontos.size()) + 1);
        SCOPED_TRACE(QStringLiteral("segundo início no ponto %1 (%2)").arg(k).arg(pontos[k - 1].nome).toStdString());
        const QString banco = copia(base026, QStringLiteral("corrida.fdb"));
        QProcess primeiro;
        QByteArray saidaPrimeiro;
        IniciarDriver(primeiro, banco, {QStringLiteral("0"), QStringLiteral("anunciar")});
        ASSERT_TRUE(LerAte(primeiro, saidaPrimeiro, QStringLiteral("PONTO %1 ").arg(k).toUtf8()));
        QProcess segundo;
        QByteArray saidaSegundo;
        IniciarDriver(segundo, banco, {QStringLiteral("0")});
        bool abriu = false;
        ConferirInicio(primeiro, saidaPrimeiro, ultima, abriu);
        ConferirInicio(segundo, saidaSegundo, ultima, abriu);
        conferirBanco(banco, abriu);
    }
}

} // namespace
