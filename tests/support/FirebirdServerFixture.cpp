// ctest fixture for the tests that need a Firebird server on 127.0.0.1:3050.
//
//   zavo_firebird_server_fixture start <state file>
//   zavo_firebird_server_fixture stop <state file>
//
// start: when nothing listens on 127.0.0.1:3050, starts /usr/sbin/firebird (as the "firebird"
// user when run as root, with a lock folder of its own) and waits until it accepts connections.
// In every case it makes a folder in /tmp that the server may write for the tests' databases.
// The state file records the folder and, when this fixture started the server, its process id
// and start time. When the server cannot be run here (a normal user cannot read the server's
// security database) the state file says why, and the server tests skip.
// stop: removes the folder and, when no other test run still uses the server this fixture
// started, stops that process by its id (checked against its start time).
//
// Several test runs may share the machine (several build trees): the server a fixture starts is
// recorded in /tmp/zavo-fbserver.shared with the runs that use it, under a file lock, so that one
// run's cleanup never stops the server while another run's tests still need it.

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace {

const char* const Servidor = "/usr/sbin/firebird";
const char* const BancoSeguranca = "/var/lib/firebird/3.0/system/security3.fdb";

bool escutando()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(3050);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
    ::close(s);
    return ok;
}

// Field 22 of /proc/<pid>/stat: the process start time, which tells a reused id apart.
std::string inicioDoProcesso(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray linha = f.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    const QList<QByteArray> campos = linha.mid(fim + 2).split(' ');
    return campos.size() > 19 ? campos.at(19).toStdString() : std::string();
}

bool vivo(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linha = f.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    return fim > 0 && linha.size() > fim + 2 && linha.at(fim + 2) != 'Z';  // a zombie has ended
}

const QString Compartilhado = QStringLiteral("/tmp/zavo-fbserver.shared");

// Holds the lock on the shared record while it lives.
class TravaCompartilhada
{
public:
    TravaCompartilhada() : FDescritor(::open("/tmp/zavo-fbserver.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666))
    {
        if (FDescritor >= 0)
            ::flock(FDescritor, LOCK_EX);
    }
    ~TravaCompartilhada()
    {
        if (FDescritor >= 0)
            ::close(FDescritor);
    }
    TravaCompartilhada(const TravaCompartilhada&) = delete;
    TravaCompartilhada& operator=(const TravaCompartilhada&) = delete;

private:
    int FDescritor;
};

// The runs that use the recorded server, without those whose state file is gone.
QStringList usuarios(const QSettings& c)
{
    QStringList r;
    for (const QString& u : c.value(QStringLiteral("usuarios")).toStringList()) {
        if (QFile::exists(u))
            r.append(u);
    }
    return r;
}

bool servidorRegistradoVivo(const QSettings& c)
{
    const auto pid = static_cast<pid_t>(c.value(QStringLiteral("pid"), 0).toLongLong());
    return pid > 0 && vivo(pid) && inicioDoProcesso(pid) == c.value(QStringLiteral("inicio")).toString().toStdString();
}

// Gives a folder to the "firebird" user (when `fb` is set), else opens it to everyone.
void entregar(const QString& caminho, const passwd* fb)
{
    const QByteArray c = QFile::encodeName(caminho);
    if (fb) {
        if (::chown(c.constData(), fb->pw_uid, fb->pw_gid) != 0)
            std::perror("chown");
        ::chmod(c.constData(), 0770);
    } else {
        ::chmod(c.constData(), 0777);
    }
}

// A new folder from a mkdtemp pattern, given as above; empty on failure.
QString criarPasta(const char* padrao, const passwd* fb)
{
    QByteArray modelo(padrao);
    if (!::mkdtemp(modelo.data())) {
        std::perror("mkdtemp");
        return {};
    }
    const QString pasta = QString::fromLocal8Bit(modelo);
    entregar(pasta, fb);
    return pasta;
}

int iniciar(const QString& estado)
{
    const TravaCompartilhada trava;
    QSettings comum(Compartilhado, QSettings::IniFormat);
    if (QFile::exists(estado)) {
        // A previous start of this run without its stop: keep what it made.
        if (servidorRegistradoVivo(comum) && usuarios(comum).contains(estado))
            return 0;
        QSettings antigo(estado, QSettings::IniFormat);
        const QString pasta = antigo.value(QStringLiteral("pasta")).toString();
        if (pasta.startsWith(QLatin1String("/tmp/zavo-fbserver-")))
            QDir(pasta).removeRecursively();
    }
    QFile::remove(estado);
    QSettings s(estado, QSettings::IniFormat);
    const passwd* fb = ::getpwnam("firebird");
    const bool root = ::geteuid() == 0;

    // The run's folder for the test databases; the server (another user) must write in it.
    const QString pasta = criarPasta("/tmp/zavo-fbserver-XXXXXX", root ? fb : nullptr);
    if (pasta.isEmpty())
        return 1;
    QDir().mkpath(pasta + QStringLiteral("/dados"));
    entregar(pasta + QStringLiteral("/dados"), root ? fb : nullptr);
    s.setValue(QStringLiteral("pasta"), pasta);
    s.setValue(QStringLiteral("dados"), pasta + QStringLiteral("/dados"));

    s.sync();
    if (escutando()) {
        if (servidorRegistradoVivo(comum)) {
            comum.setValue(QStringLiteral("usuarios"), usuarios(comum) << estado);
            std::printf("Servidor Firebird de outro teste em uso; registrado como usuário.\n");
        } else {
            std::printf("Servidor Firebird já escutando em 127.0.0.1:3050; nada a iniciar.\n");
        }
        return 0;
    }
    if (!root && ::access(BancoSeguranca, R_OK | W_OK) != 0) {
        s.setValue(QStringLiteral("indisponivel"),
                   QStringLiteral("sem servidor em 127.0.0.1:3050 e sem acesso a %1 para iniciar um").arg(QLatin1String(BancoSeguranca)));
        std::printf("Servidor Firebird indisponível para este usuário; os testes de servidor serão ignorados.\n");
        return 0;
    }

    // The server's own folder (lock files, log) lives as long as the server, which may outlive
    // this run when another run still uses it.
    const QString pastaServidor = criarPasta("/tmp/zavo-fbserver-srv-XXXXXX", root ? fb : nullptr);
    if (pastaServidor.isEmpty())
        return 1;
    const QByteArray log = QFile::encodeName(pastaServidor + QStringLiteral("/servidor.log"));
    const QByteArray pastaTrava = QFile::encodeName(pastaServidor);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        ::setsid();
        const int nulo = ::open("/dev/null", O_RDONLY);
        const int saida = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(nulo, 0);
        ::dup2(saida, 1);
        ::dup2(saida, 2);
        if (root && fb) {
            if (::initgroups("firebird", fb->pw_gid) != 0 || ::setgid(fb->pw_gid) != 0 || ::setuid(fb->pw_uid) != 0)
                ::_exit(126);
        }
        ::setenv("FIREBIRD_LOCK", pastaTrava.constData(), 1);
        ::execl(Servidor, Servidor, static_cast<char*>(nullptr));
        ::_exit(127);
    }

    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!escutando()) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid || std::chrono::steady_clock::now() > limite) {
            ::kill(pid, SIGKILL);
            QFile f(QString::fromLocal8Bit(log));
            f.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "O servidor Firebird não iniciou:\n%s\n", f.readAll().constData());
            QDir(pastaServidor).removeRecursively();
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    comum.setValue(QStringLiteral("pid"), static_cast<qlonglong>(pid));
    comum.setValue(QStringLiteral("inicio"), QString::fromStdString(inicioDoProcesso(pid)));
    comum.setValue(QStringLiteral("usuarios"), QStringList{estado});
    comum.setValue(QStringLiteral("pastaServidor"), pastaServidor);
    std::printf("Servidor Firebird iniciado (processo %d).\n", pid);
    return 0;
}

int parar(const QString& estado)
{
    const TravaCompartilhada trava;
    if (QFile::exists(estado)) {
        const QSettings s(estado, QSettings::IniFormat);
        const QString pasta = s.value(QStringLiteral("pasta")).toString();
        if (pasta.startsWith(QLatin1String("/tmp/zavo-fbserver-")))
            QDir(pasta).removeRecursively();
    }
    QFile::remove(estado);

    QSettings comum(Compartilhado, QSettings::IniFormat);
    const QStringList restantes = usuarios(comum);
    comum.setValue(QStringLiteral("usuarios"), restantes);
    if (!restantes.isEmpty())
        return 0;
    if (!servidorRegistradoVivo(comum)) {
        QFile::remove(Compartilhado);
        return 0;
    }
    const auto pid = static_cast<pid_t>(comum.value(QStringLiteral("pid")).toLongLong());
    ::kill(pid, SIGTERM);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (vivo(pid) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (vivo(pid)) {
        // The tests are over; a server that does not end in time is ended by force.
        ::kill(pid, SIGKILL);
        std::fprintf(stderr, "O servidor Firebird (processo %d) não terminou em 30 s; encerrado à força.\n", pid);
    }
    const QString pastaServidor = comum.value(QStringLiteral("pastaServidor")).toString();
    if (pastaServidor.startsWith(QLatin1String("/tmp/zavo-fbserver-srv-")))
        QDir(pastaServidor).removeRecursively();
    comum.clear();
    comum.sync();
    QFile::remove(Compartilhado);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s start|stop <arquivo de estado>\n", argv[0]);
        return 2;
    }
    const QString estado = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "start") == 0)
        return iniciar(estado);
    if (std::strcmp(argv[1], "stop") == 0)
        return parar(estado);
    return 2;
}
