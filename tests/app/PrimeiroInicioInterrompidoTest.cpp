// The first start killed with SIGKILL while it creates the database: every next start reaches
// the first-company question on a database that opens, and no half-made file is ever taken for
// the database.

#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/CriarBancoNovo.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/ProgramaParaOutroUsuario.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDataRoot.h"

namespace {

// A guard against a driver that hangs, never a time the test relies on.
constexpr int kEsperaMaximaMs = 300000;

struct TRodada
{
    bool parado = false;
    int codigo = -1;
    QString erros;
};

const QString DriverDaArvore = QStringLiteral(ZAVO_PRIMEIRO_INICIO_DRIVER);

// Runs the driver (APrograma); AComo, when given, is the command that runs it (setpriv as another
// user).
TRodada Rodar(const QStringList& AArgumentos = {}, const QStringList& AComo = {},
              const QString& APrograma = DriverDaArvore)
{
    QProcess driver;
    if (AComo.isEmpty())
        driver.start(APrograma, AArgumentos);
    else
        driver.start(AComo.first(), AComo.mid(1) + QStringList{APrograma} + AArgumentos);
    EXPECT_TRUE(driver.waitForStarted(kEsperaMaximaMs));
    TRodada rodada;
    QByteArray saida;
    while (driver.state() != QProcess::NotRunning && !saida.contains("PARADO ")) {
        driver.waitForReadyRead(kEsperaMaximaMs);
        saida += driver.readAllStandardOutput();
    }
    if (saida.contains("PARADO ")) {
        ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
        rodada.parado = true;
    }
    driver.waitForFinished(kEsperaMaximaMs);
    rodada.codigo = driver.exitCode();
    rodada.erros = QString::fromUtf8(driver.readAllStandardError());
    return rodada;
}

struct CasoParada
{
    const char* ponto;
    int vez;
};

class PrimeiroInicioInterrompido : public ::testing::TestWithParam<CasoParada>
{
};

TEST_P(PrimeiroInicioInterrompido, ProximoInicioChegaAPerguntaDaEmpresa)
{
    TempDataRoot raiz;
    const QString banco = raiz.file(QStringLiteral("DB/Zavo.FDB"));
    const TRodada morta = Rodar({QString::fromLatin1(GetParam().ponto), QString::number(GetParam().vez)});
    ASSERT_TRUE(morta.parado) << morta.erros.toStdString();
    // Before it has its name, the half-made database does not exist for anyone.
    if (std::string(GetParam().ponto) != "banco_novo.nomeado") {
        EXPECT_FALSE(QFileInfo::exists(banco));
    }

    const TRodada seguinte = Rodar();
    EXPECT_FALSE(seguinte.parado);
    EXPECT_TRUE(seguinte.erros.contains(QStringLiteral("Nenhuma empresa cadastrada."))) << seguinte.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ArquivoTemporarioDoBanco(banco)));
    ConnectionParams p;
    p.database = banco;
    Connection c;
    c.open(p);
    Query versao(c, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO"));
    versao.open();
    EXPECT_EQ(versao.field(0).asString(), QStringLiteral("073"));
    c.close();
}

INSTANTIATE_TEST_SUITE_P(Pontos, PrimeiroInicioInterrompido,
                         // The empty file, deep in the base schema (about 140 steps), before and after
                         // the name.
                         ::testing::Values(CasoParada{"banco_novo.criado", 1}, CasoParada{"banco_novo.esquema", 100},
                                           CasoParada{"banco_novo.completo", 1}, CasoParada{"banco_novo.nomeado", 1}),
                         [](const auto& caso) {
                             QString nome = QString::fromLatin1(caso.param.ponto).section(u'.', 1)
                                            + QString::number(caso.param.vez);
                             return nome.toStdString();
                         });

// A file that holds the database's name is never deleted or replaced; a leftover of an earlier
// attempt beside it is removed.
TEST(PrimeiroInicio, BancoExistenteFicaESobraDeCriacaoSai)
{
    TempDataRoot raiz;
    const QString banco = raiz.file(QStringLiteral("DB/Zavo.FDB"));
    ConnectionParams p;
    p.database = banco;
    p.forcedWrites = false;
    {
        Connection c;
        c.createDatabase(p);
        Query q(c, QStringLiteral("CREATE TABLE T_DA_LOJA (ID INTEGER)"));
        q.execute();
        c.close();
    }
    QFile sobra(ArquivoTemporarioDoBanco(banco));
    ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
    sobra.write("restos de uma criação interrompida");
    sobra.close();

    PrepararBancoEmbarcado(p);

    EXPECT_FALSE(QFileInfo::exists(ArquivoTemporarioDoBanco(banco)));
    Connection c;
    c.open(p);
    Query q(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('T_DA_LOJA', 'CONFIG_VERSAO')"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);  // the shop's table, and no base schema added beside it
    c.close();
}

// Runs the rest of its arguments as "nobody" (root only), with no lock folder of root's and HOME
// in AHome.
QStringList ComoNobody(const QString& AHome)
{
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), QStringLiteral("env"), QStringLiteral("-u"), QStringLiteral("FIREBIRD_LOCK"),
            QStringLiteral("HOME=") + AHome};
}

// The first start, with the program built at AProgramaDaArvore, on a database the user may not
// write (its folder and file belong to someone else): the message names the file and says to give
// the user write access to the folder. Root writes anyway, so as root the program runs as
// "nobody", from a copy and on a data root that user reaches wherever the build tree is.
void ConferirBancoSemPermissaoDeEscrita(const QString& AProgramaDaArvore)
{
    const TProgramaParaOutroUsuario driver(AProgramaDaArvore);
    TempDataRoot raiz(driver.pasta());
    const QString pasta = raiz.file(QStringLiteral("DB"));
    const QString banco = pasta + QStringLiteral("/Zavo.FDB");
    ConnectionParams p;
    p.database = banco;
    p.forcedWrites = false;
    {
        Connection c;
        c.createDatabase(p);
        c.close();
    }
    const bool root = ::geteuid() == 0;
    QFile(raiz.path()).setPermissions(QFileDevice::Permissions(0x7777));
    QFile(banco).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile(pasta).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);

    const TRodada rodada = Rodar({}, root ? ComoNobody(raiz.path()) : QStringList(), driver.programa());
    QFile(pasta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(rodada.codigo, 1);
    EXPECT_TRUE(rodada.erros.contains(QStringLiteral("Sem permissão para gravar no banco de dados %1.\r\nDê ao usuário que "
                                                     "abre o Zavo permissão de leitura e escrita na pasta %2")
                                          .arg(banco, pasta)))
        << rodada.erros.toStdString();
    EXPECT_FALSE(rodada.erros.contains(QStringLiteral("Verifique a instalação do Firebird")));
}

TEST(PrimeiroInicio, BancoSemPermissaoDeEscritaDizOQueFazer)
{
    ConferirBancoSemPermissaoDeEscrita(DriverDaArvore);
}

// The build tree inside a private folder (mode 0700, as a clone under /root): there, another user
// cannot even start the program (exit 126, "Permission denied"); the test above still passes, as
// that user runs the copy it is given.
TEST(PrimeiroDiaDaLojaPastaPrivada, OutroUsuarioRodaACopiaDoProgramaDeUmaArvorePrivada)
{
    QTemporaryDir privada;
    ASSERT_EQ(QFileInfo(privada.path()).permissions() & (QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const QString arvore = privada.filePath(QStringLiteral("zavo/build/tests/app"));
    ASSERT_TRUE(QDir().mkpath(arvore));
    const QString programa = arvore + QStringLiteral("/zavo_primeiro_inicio_driver");
    ASSERT_TRUE(QFile::copy(DriverDaArvore, programa));
    if (::geteuid() == 0) {
        const TRodada direta = Rodar({}, ComoNobody(QStringLiteral("/")), programa);
        EXPECT_EQ(direta.codigo, 126) << direta.erros.toStdString();
        EXPECT_TRUE(direta.erros.contains(QStringLiteral("Permission denied"))) << direta.erros.toStdString();
    }
    ConferirBancoSemPermissaoDeEscrita(programa);
}

} // namespace
