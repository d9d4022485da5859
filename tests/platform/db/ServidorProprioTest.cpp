// The tests' private Firebird server (zavo_firebird_server_fixture, which ctest runs as the
// fixture "firebird_server"), started here as two build trees' runs start it at once, and again
// after a run that ended without its stop. Each server has its own port, SYSDBA password and
// folders; neither the machine's server on 3050 nor its password plays a part.

#include <signal.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace {

constexpr std::intptr_t kIscLogin = 335544472; // "Your user name and password are not defined"

const QString kPrograma = QStringLiteral(ZAVO_BINARY_DIR "/tests/support/zavo_firebird_server_fixture");

// What a start recorded in its state file.
struct Registro
{
    QString Pasta, Dados, Senha;
    int Porta = 0;
    pid_t Pid = 0;
};

Registro Ler(const QString& estado)
{
    const QSettings s(estado, QSettings::IniFormat);
    return {s.value(QStringLiteral("pasta")).toString(), s.value(QStringLiteral("dados")).toString(),
            s.value(QStringLiteral("senha")).toString(), s.value(QStringLiteral("porta")).toInt(),
            static_cast<pid_t>(s.value(QStringLiteral("pid")).toLongLong())};
}

bool Vivo(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linha = f.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim > 0 && linha.size() > fim + 2 && linha.at(fim + 2) != 'Z';
}

ConnectionParams Parametros(const Registro& r, const QString& arquivo)
{
    ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1");
    p.port = r.Porta;
    p.user = QStringLiteral("SYSDBA");
    p.password = r.Senha;
    p.database = r.Dados + u'/' + arquivo;
    p.forcedWrites = false;
    return p;
}

// A database made through the port, a row written and read back on a new attachment.
QString Usar(const Registro& r, const QString& arquivo, int valor)
{
    try {
        const ConnectionParams p = Parametros(r, arquivo);
        Connection c;
        if (QFile::exists(p.database)) {
            c.open(p);
        } else {
            c.createDatabase(p);
            Query(c, QStringLiteral("create table T (V integer)")).execute();
        }
        Query(c, QStringLiteral("insert into T values (%1)").arg(valor)).execute();
        c.close();
        c.open(p);
        Query q(c, QStringLiteral("select max(V) from T"));
        q.open();
        const int lido = q.field(0).asInteger();
        q.close();
        c.close();
        return lido == valor ? QString() : QStringLiteral("lido %1 em vez de %2").arg(lido).arg(valor);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Whether the server of `r` refuses SYSDBA with `senha`, as it refuses an unknown login.
bool Recusa(const Registro& r, const QString& senha)
{
    ConnectionParams p = Parametros(r, QStringLiteral("qualquer.fdb"));
    p.password = senha;
    try {
        Connection c;
        c.createDatabase(p);
        return false;
    } catch (const DbError& e) {
        return e.hasCode(kIscLogin);
    }
}

class MenuPrincipalCompletoServidorProprio : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Whatever a failed check left running is stopped by its own state file.
        for (const QString& estado : FEstados)
            if (QFile::exists(estado))
                Rodar(QStringLiteral("stop"), estado);
    }

    // The fixture program on `estado`; its exit code, its output in `saida`.
    int Rodar(const QString& acao, const QString& estado, QString* saida = nullptr)
    {
        if (acao == u"start")
            FEstados.append(estado);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(kPrograma, {acao, estado});
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (saida)
            *saida = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // A build tree: the state file sits in it, as in the build folder.
    QString NovaArvore()
    {
        FArvores.push_back(std::make_unique<QTemporaryDir>());
        return FArvores.back()->filePath(QStringLiteral("firebird-server.state"));
    }

    QStringList FEstados;
    std::vector<std::unique_ptr<QTemporaryDir>> FArvores;
};

TEST_F(MenuPrincipalCompletoServidorProprio, TwoRunsAtOnceEachHaveTheirOwnServer)
{
    const QString estadoA = NovaArvore(), estadoB = NovaArvore();
    QString saida;
    ASSERT_EQ(Rodar(QStringLiteral("start"), estadoA, &saida), 0) << saida.toStdString();
    ASSERT_EQ(Rodar(QStringLiteral("start"), estadoB, &saida), 0) << saida.toStdString();
    const Registro a = Ler(estadoA), b = Ler(estadoB);

    for (const auto& [estado, r] : {std::pair{estadoA, a}, std::pair{estadoB, b}}) {
        EXPECT_GT(r.Porta, 0);
        EXPECT_NE(r.Porta, 3050);
        EXPECT_EQ(r.Senha.size(), 24);
        EXPECT_TRUE(Vivo(r.Pid));
        EXPECT_TRUE(QFileInfo(r.Dados).isDir());
        // Only its owner reads the password.
        EXPECT_EQ(QFile::permissions(estado) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        // The well-known default password opens neither.
        EXPECT_TRUE(Recusa(r, QStringLiteral("masterkey")));
    }
    EXPECT_NE(a.Porta, b.Porta);
    EXPECT_NE(a.Senha, b.Senha);
    EXPECT_NE(a.Pasta, b.Pasta);
    EXPECT_NE(a.Pid, b.Pid);

    // Each serves its own tests; the other's password is an unknown login there.
    EXPECT_EQ(Usar(a, QStringLiteral("a.fdb"), 1), QString());
    EXPECT_EQ(Usar(b, QStringLiteral("b.fdb"), 2), QString());
    EXPECT_TRUE(Recusa(a, b.Senha));
    EXPECT_TRUE(Recusa(b, a.Senha));

    // One run ends: its server and folder go, the other run goes on.
    ASSERT_EQ(Rodar(QStringLiteral("stop"), estadoA, &saida), 0) << saida.toStdString();
    EXPECT_FALSE(Vivo(a.Pid));
    EXPECT_FALSE(QFileInfo::exists(a.Pasta));
    EXPECT_FALSE(QFileInfo::exists(estadoA));
    EXPECT_EQ(Usar(b, QStringLiteral("b.fdb"), 3), QString());
    ASSERT_EQ(Rodar(QStringLiteral("stop"), estadoB, &saida), 0) << saida.toStdString();
    EXPECT_FALSE(Vivo(b.Pid));
    EXPECT_FALSE(QFileInfo::exists(b.Pasta));
}

// A second run of one build tree: after a run that stopped its server, and after one whose server
// was killed without the stop (its state file left behind), the next start serves with a new
// password; a start while the recorded server still runs keeps it.
TEST_F(MenuPrincipalCompletoServidorProprio, ASecondRunOfTheSameTreeIsServed)
{
    const QString estado = NovaArvore();
    QString saida;
    ASSERT_EQ(Rodar(QStringLiteral("start"), estado, &saida), 0) << saida.toStdString();
    const Registro primeira = Ler(estado);
    EXPECT_EQ(Usar(primeira, QStringLiteral("x.fdb"), 1), QString());

    ASSERT_EQ(Rodar(QStringLiteral("start"), estado, &saida), 0) << saida.toStdString();
    EXPECT_EQ(Ler(estado).Pid, primeira.Pid);
    EXPECT_EQ(Ler(estado).Senha, primeira.Senha);

    ASSERT_EQ(Rodar(QStringLiteral("stop"), estado, &saida), 0) << saida.toStdString();
    ASSERT_EQ(Rodar(QStringLiteral("start"), estado, &saida), 0) << saida.toStdString();
    const Registro segunda = Ler(estado);
    EXPECT_NE(segunda.Senha, primeira.Senha);
    EXPECT_TRUE(Recusa(segunda, primeira.Senha));
    EXPECT_EQ(Usar(segunda, QStringLiteral("x.fdb"), 2), QString());

    // The run is killed: its server goes without the stop, the state file stays.
    ASSERT_EQ(::kill(segunda.Pid, SIGKILL), 0);
    for (int i = 0; i < 200 && Vivo(segunda.Pid); ++i)
        QThread::msleep(50);
    ASSERT_FALSE(Vivo(segunda.Pid));
    ASSERT_EQ(Rodar(QStringLiteral("start"), estado, &saida), 0) << saida.toStdString();
    const Registro terceira = Ler(estado);
    EXPECT_NE(terceira.Pid, segunda.Pid);
    EXPECT_EQ(Usar(terceira, QStringLiteral("x.fdb"), 3), QString());
    EXPECT_EQ(Rodar(QStringLiteral("stop"), estado, &saida), 0) << saida.toStdString();
    EXPECT_FALSE(Vivo(terceira.Pid));
}

} // namespace
