// ctest fixture "firebird_server": a private Firebird server for the tests of one build tree.
//
//   zavo_firebird_server_fixture start <state file>
//   zavo_firebird_server_fixture stop <state file>
//
// start: makes the server's folder beside the state file ("firebird-server" in the build
// folder) with its own configuration root, security database, lock, temporary and data folders,
// and starts /usr/sbin/firebird there on a free port of 127.0.0.1:
//   - raiz/: firebird.conf (RemoteServicePort, RemoteBindAddress, SecurityDatabase),
//     databases.conf naming the private security database, and links to the installed
//     package's other files (plugins, intl, messages...); the system's files are only read;
//   - raiz/security3.fdb: made new by the embedded engine, with SYSDBA and a password this
//     fixture draws from the system's random source;
//   - trava/, tmp/: the server's lock and sort files; dados/: the tests' databases.
// The server runs as the "firebird" user when the fixture runs as root, else as the current
// user. When that user cannot reach the build folder (a build tree under /root), the folder is
// made in /tmp instead. The state file (readable by its owner only) records the folder, the
// port, the password and the server's process id and start time; TestServer.h reads it.
// Nothing is shared with the machine's own server or with another build tree, so several test
// runs on one machine neither collide nor depend on how the machine's Firebird is set up.
// stop: stops the recorded server by its process id (checked against its start time) and
// removes its folder and the state file.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace {

const char* const Servidor = "/usr/sbin/firebird";
const char* const Isql = "/usr/bin/isql-fb";
const QString PrefixoTemporario = QStringLiteral("/tmp/zavo-fbserver-");

// The user the server runs as.
struct Conta
{
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray nome;
    bool trocar = false;  // root hands the server to this account
};

std::optional<Conta> contaDoServidor()
{
    if (::geteuid() != 0) {
        const passwd* eu = ::getpwuid(::geteuid());
        return Conta{::geteuid(), ::getegid(), eu ? QByteArray(eu->pw_name) : QByteArray(), false};
    }
    const passwd* fb = ::getpwnam("firebird");
    if (!fb)
        return std::nullopt;
    return Conta{fb->pw_uid, fb->pw_gid, QByteArray(fb->pw_name), true};
}

// In a child process: becomes the account; false when it could not.
bool tornarSe(const Conta& conta)
{
    if (!conta.trocar)
        return true;
    return ::initgroups(conta.nome.constData(), conta.gid) == 0 && ::setgid(conta.gid) == 0 &&
           ::setuid(conta.uid) == 0;
}

void entregar(const QString& caminho, const Conta& conta, mode_t modo)
{
    const QByteArray c = QFile::encodeName(caminho);
    if (conta.trocar && ::lchown(c.constData(), conta.uid, conta.gid) != 0)
        std::perror("chown");
    if (!QFileInfo(caminho).isSymLink())
        ::chmod(c.constData(), modo);
}

// The installed package's folder (plugins, intl, messages), e.g. /usr/lib/x86_64-linux-gnu/firebird/3.0.
QString pastaDoPacote()
{
    QStringList candidatas{QStringLiteral("/usr/lib/firebird/3.0")};
    for (const QString& d : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidatas.prepend(QStringLiteral("/usr/lib/%1/firebird/3.0").arg(d));
    for (const QString& c : candidatas)
        if (QFileInfo(c + QStringLiteral("/plugins")).isDir())
            return c;
    return {};
}

// Field 22 of /proc/<pid>/stat: the process start time, which tells a reused id apart.
QString inicioDoProcesso(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray linha = f.readAll();
    const qsizetype fim = linha.lastIndexOf(')');
    const QList<QByteArray> campos = linha.mid(fim + 2).split(' ');
    return campos.size() > 19 ? QString::fromLatin1(campos.at(19)) : QString();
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

// A port of 127.0.0.1 that nobody listens on now.
int portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0)
        porta = ntohs(endereco.sin_port);
    ::close(s);
    return porta;
}

enum class Escuta { ninguem, servidor, outro };

// Who listens on `porta` of 127.0.0.1: process `pid` itself (its socket's inode in
// /proc/net/tcp), another program that took the port meanwhile, or nobody. A Firebird server
// that cannot take its port does not end: it goes on without listening.
Escuta quemEscuta(pid_t pid, int porta)
{
    QFile tabela(QStringLiteral("/proc/net/tcp"));
    if (!tabela.open(QIODevice::ReadOnly))
        return Escuta::ninguem;
    const QByteArray local = QByteArray(":") + QByteArray::number(porta, 16).toUpper().rightJustified(4, '0');
    QStringList inodes;
    tabela.readLine();
    while (!tabela.atEnd()) {
        const QList<QByteArray> campos = tabela.readLine().simplified().split(' ');
        if (campos.size() > 9 && campos.at(1).endsWith(local) && campos.at(3) == "0A")
            inodes.append(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(campos.at(9))));
    }
    if (inodes.isEmpty())
        return Escuta::ninguem;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
        char alvo[64] = {};
        const QByteArray caminho = QFile::encodeName(fds + u'/' + fd);
        if (::readlink(caminho.constData(), alvo, sizeof alvo - 1) > 0 && inodes.contains(QString::fromLatin1(alvo)))
            return Escuta::servidor;
    }
    return Escuta::outro;
}

// 24 letters and digits from the system's random source.
QString senhaNova()
{
    static const char alfabeto[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QFile aleatorio(QStringLiteral("/dev/urandom"));
    if (!aleatorio.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = aleatorio.read(24);
    QString senha;
    for (const char b : bytes)
        senha.append(QLatin1Char(alfabeto[static_cast<unsigned char>(b) % (sizeof alfabeto - 1)]));
    return senha;
}

struct Ambiente
{
    QString raiz, trava, tmp;
};

// Starts `programa` as the account, with the private configuration root (none: the client's own
// defaults), `entrada` (a file or empty) as its input and `log` as its output; returns its process
// id, or -1.
pid_t executar(const Conta& conta, const Ambiente& ambiente, const char* programa, const std::vector<QByteArray>& args,
               const QString& entrada, const QString& log, bool sessaoPropria)
{
    const QByteArray arquivoEntrada = QFile::encodeName(entrada.isEmpty() ? QStringLiteral("/dev/null") : entrada);
    const QByteArray arquivoLog = QFile::encodeName(log);
    const QByteArray raiz = QFile::encodeName(ambiente.raiz), trava = QFile::encodeName(ambiente.trava),
                     tmp = QFile::encodeName(ambiente.tmp);
    std::vector<char*> argv{const_cast<char*>(programa)};
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (sessaoPropria)
        ::setsid();
    const int in = ::open(arquivoEntrada.constData(), O_RDONLY);
    const int out = ::open(arquivoLog.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0)
        ::_exit(125);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Nothing of ctest's (its output pipes) stays open in a server that outlives this program.
    ::close_range(3, ~0U, 0);
    if (!tornarSe(conta))
        ::_exit(126);
    if (ambiente.raiz.isEmpty()) {
        ::unsetenv("FIREBIRD");
        ::unsetenv("FIREBIRD_LOCK");
    } else {
        ::setenv("FIREBIRD", raiz.constData(), 1);
        ::setenv("FIREBIRD_LOCK", trava.constData(), 1);
        ::setenv("FIREBIRD_TMP", tmp.constData(), 1);
    }
    ::unsetenv("ISC_USER");
    ::unsetenv("ISC_PASSWORD");
    ::execv(programa, argv.data());
    ::_exit(127);
}

int esperar(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

bool gravarArquivo(const QString& caminho, const QByteArray& conteudo, const Conta& conta, mode_t modo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        return false;
    f.close();
    entregar(caminho, conta, modo);
    return true;
}

// Whether the account can write in `pasta` (and reach it through every folder above).
bool alcancavel(const Conta& conta, const QString& pasta)
{
    if (!conta.trocar)
        return true;
    const QByteArray c = QFile::encodeName(pasta);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(tornarSe(conta) && ::access(c.constData(), R_OK | W_OK | X_OK) == 0 ? 0 : 1);
    return pid > 0 && esperar(pid) == 0;
}

// Where the server's folder goes: beside the state file, or in /tmp when the account cannot
// reach the build folder. Made new, empty and the account's; empty on failure.
QString criarPastaServidor(const QString& estado, const Conta& conta)
{
    const QString pasta = QFileInfo(estado).absolutePath() + QStringLiteral("/firebird-server");
    QDir(pasta).removeRecursively();
    if (QDir().mkpath(pasta)) {
        entregar(pasta, conta, 0700);
        if (alcancavel(conta, pasta))
            return pasta;
        QDir(pasta).removeRecursively();
    }
    QByteArray modelo = QFile::encodeName(PrefixoTemporario) + "XXXXXX";
    if (!::mkdtemp(modelo.data())) {
        std::perror("mkdtemp");
        return {};
    }
    const QString temporaria = QFile::decodeName(modelo);
    entregar(temporaria, conta, 0700);
    std::printf("A conta do servidor não alcança %s; pasta do servidor em %s.\n", qPrintable(pasta),
                qPrintable(temporaria));
    return temporaria;
}

bool removerPasta(const QString& estado, const QString& pasta)
{
    if (pasta.isEmpty())
        return true;
    const bool nossa = pasta == QFileInfo(estado).absolutePath() + QStringLiteral("/firebird-server") ||
                       pasta.startsWith(PrefixoTemporario);
    return !nossa || QDir(pasta).removeRecursively();
}

bool servidorRegistradoVivo(const QSettings& s)
{
    const auto pid = static_cast<pid_t>(s.value(QStringLiteral("pid"), 0).toLongLong());
    return pid > 0 && vivo(pid) && inicioDoProcesso(pid) == s.value(QStringLiteral("inicio")).toString();
}

void pararProcesso(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (vivo(pid) && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (vivo(pid)) {
        // The tests are over; a server that does not end in time is ended by force.
        ::kill(pid, SIGKILL);
        std::fprintf(stderr, "O servidor Firebird (processo %d) não terminou em 30 s; encerrado à força.\n", pid);
    }
}

int parar(const QString& estado)
{
    if (!QFile::exists(estado))
        return 0;
    QString pasta;
    {
        const QSettings s(estado, QSettings::IniFormat);
        if (servidorRegistradoVivo(s))
            pararProcesso(static_cast<pid_t>(s.value(QStringLiteral("pid")).toLongLong()));
        pasta = s.value(QStringLiteral("pasta")).toString();
    }
    removerPasta(estado, pasta);
    QFile::remove(estado);
    return 0;
}

// The private configuration root: our own firebird.conf and databases.conf, links to the rest of
// the installed package's root.
bool montarRaiz(const QString& raiz, const QString& pacote, const QString& seguranca, int porta, const Conta& conta)
{
    if (!QDir().mkpath(raiz))
        return false;
    entregar(raiz, conta, 0700);
    for (const QString& nome : QDir(pacote).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (nome == u"firebird.conf" || nome == u"databases.conf")
            continue;
        const QString link = raiz + u'/' + nome;
        if (!QFile::link(pacote + u'/' + nome, link))
            return false;
        entregar(link, conta, 0);
    }
    const QByteArray conf = QStringLiteral("# The tests' private server (written by zavo_firebird_server_fixture).\n"
                                           "RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "SecurityDatabase = %2\n"
                                           "UdfAccess = None\n")
                                .arg(porta)
                                .arg(seguranca)
                                .toUtf8();
    const QByteArray bancos = QStringLiteral("security.db = %1\n{\n\tRemoteAccess = false\n}\n").arg(seguranca).toUtf8();
    return gravarArquivo(raiz + QStringLiteral("/firebird.conf"), conf, conta, 0600) &&
           gravarArquivo(raiz + QStringLiteral("/databases.conf"), bancos, conta, 0600);
}

// Rewrites the port of firebird.conf (a new try after another program took the first one).
bool trocarPorta(const QString& raiz, int porta, const Conta& conta)
{
    QString conf = lerArquivo(raiz + QStringLiteral("/firebird.conf"));
    const qsizetype inicio = conf.indexOf(QStringLiteral("RemoteServicePort = "));
    const qsizetype fim = conf.indexOf(u'\n', inicio);
    if (inicio < 0 || fim < 0)
        return false;
    conf.replace(inicio, fim - inicio, QStringLiteral("RemoteServicePort = %1").arg(porta));
    return gravarArquivo(raiz + QStringLiteral("/firebird.conf"), conf.toUtf8(), conta, 0600);
}

// Runs isql-fb as the account on the SQL text (kept in a file of the private folder while it
// runs); its output goes to `log`. True when it ended well.
bool isql(const Conta& conta, const Ambiente& ambiente, const QString& pasta, const QByteArray& sql, const QString& log,
          const std::vector<QByteArray>& args = {})
{
    const QString script = pasta + QStringLiteral("/script.sql");
    if (!gravarArquivo(script, sql, conta, 0600))
        return false;
    std::vector<QByteArray> todos{"-q", "-bail"};
    todos.insert(todos.end(), args.begin(), args.end());
    const pid_t pid = executar(conta, ambiente, Isql, todos, script, log, false);
    const bool ok = pid > 0 && esperar(pid) == 0;
    QFile::remove(script);
    return ok;
}

QByteArray literal(const QString& texto)
{
    QString t = texto;
    return (u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'').toUtf8();
}

// isql-fb as this program's user, a client with the system's client settings, makes and drops a
// database through the port as SYSDBA with the password.
bool verificarLogin(int porta, const QString& dados, const QString& senha, const QString& pasta, const QString& log)
{
    const QString banco = QStringLiteral("127.0.0.1/%1:%2/verificacao.fdb").arg(porta).arg(dados);
    const QString script = pasta + QStringLiteral("/verificacao.sql");
    const Conta eu{::geteuid(), ::getegid(), {}, false};
    if (!gravarArquivo(script, "CREATE DATABASE " + literal(banco) + " USER 'SYSDBA' PASSWORD " + literal(senha) +
                                   ";\nDROP DATABASE;\n",
                       eu, 0600))
        return false;
    const pid_t pid = executar(eu, Ambiente{}, Isql, {"-q", "-bail"}, script, log, false);
    const bool ok = pid > 0 && esperar(pid) == 0;
    QFile::remove(script);
    return ok;
}

int falhar(const QString& estado, const QString& pasta, const QString& motivo, const QString& log = {})
{
    std::fprintf(stderr, "O servidor Firebird dos testes não iniciou: %s\n", qPrintable(motivo));
    if (!log.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(lerArquivo(log)));
    removerPasta(estado, pasta);
    QFile::remove(estado);
    return 1;
}

int iniciar(const QString& estado)
{
    if (QFile::exists(estado)) {
        // A start of this build tree's run without its stop: its server goes on serving.
        const QSettings anterior(estado, QSettings::IniFormat);
        if (servidorRegistradoVivo(anterior) && QFileInfo(anterior.value(QStringLiteral("dados")).toString()).isDir())
            return 0;
        parar(estado);
    }
    const std::optional<Conta> conta = contaDoServidor();
    if (!conta)
        return falhar(estado, {}, QStringLiteral("não há o usuário \"firebird\" para rodar o servidor"));
    if (!QFileInfo(QString::fromLatin1(Servidor)).isExecutable() || !QFileInfo(QString::fromLatin1(Isql)).isExecutable())
        return falhar(estado, {}, QStringLiteral("%1 ou %2 ausente (scripts/install-deps.sh instala)")
                                      .arg(QLatin1String(Servidor), QLatin1String(Isql)));
    const QString pacote = pastaDoPacote();
    if (pacote.isEmpty())
        return falhar(estado, {}, QStringLiteral("pasta do pacote firebird3.0-server-core não encontrada"));
    const QString senha = senhaNova();
    if (senha.size() != 24)
        return falhar(estado, {}, QStringLiteral("sem /dev/urandom para a senha"));

    const QString pasta = criarPastaServidor(estado, *conta);
    if (pasta.isEmpty())
        return falhar(estado, {}, QStringLiteral("não foi possível criar a pasta do servidor"));
    const Ambiente ambiente{pasta + QStringLiteral("/raiz"), pasta + QStringLiteral("/trava"), pasta + QStringLiteral("/tmp")};
    const QString dados = pasta + QStringLiteral("/dados");
    for (const QString& p : {ambiente.trava, ambiente.tmp, dados}) {
        if (!QDir().mkpath(p))
            return falhar(estado, pasta, QStringLiteral("não foi possível criar %1").arg(p));
        entregar(p, *conta, 0700);
    }
    const QString seguranca = ambiente.raiz + QStringLiteral("/security3.fdb");
    const QString log = pasta + QStringLiteral("/servidor.log");
    int porta = portaLivre();
    if (porta == 0 || !montarRaiz(ambiente.raiz, pacote, seguranca, porta, *conta))
        return falhar(estado, pasta, QStringLiteral("não foi possível montar a raiz de configuração em %1").arg(ambiente.raiz));

    // The security database, by the embedded engine of this root, before the server opens it.
    if (!isql(*conta, ambiente, pasta,
              "CREATE DATABASE " + literal(seguranca) + ";\nCREATE USER SYSDBA PASSWORD " + literal(senha) +
                  " USING PLUGIN Srp;\nCOMMIT;\n",
              log))
        return falhar(estado, pasta, QStringLiteral("não foi possível criar o banco de segurança %1").arg(seguranca), log);

    pid_t pid = -1;
    for (int tentativa = 0; tentativa < 5 && pid < 0; ++tentativa) {
        if (tentativa > 0 && ((porta = portaLivre()) == 0 || !trocarPorta(ambiente.raiz, porta, *conta)))
            break;
        const pid_t filho = executar(*conta, ambiente, Servidor, {}, {}, log, true);
        if (filho < 0)
            break;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (true) {
            const Escuta escuta = quemEscuta(filho, porta);
            if (escuta == Escuta::servidor) {
                pid = filho;
                break;
            }
            int status = 0;
            if (::waitpid(filho, &status, WNOHANG) == filho)
                break;
            if (escuta == Escuta::outro) {
                // Another program took the port after it was chosen: another port.
                ::kill(filho, SIGKILL);
                esperar(filho);
                break;
            }
            if (std::chrono::steady_clock::now() > limite) {
                ::kill(filho, SIGKILL);
                esperar(filho);
                return falhar(estado, pasta, QStringLiteral("o servidor não escutou a porta %1 em 30 s").arg(porta), log);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (pid < 0)
        return falhar(estado, pasta, QStringLiteral("o servidor terminou ao iniciar"), log);

    QFile::remove(estado);
    {
        QSettings s(estado, QSettings::IniFormat);
        s.setValue(QStringLiteral("pasta"), pasta);
        s.setValue(QStringLiteral("dados"), dados);
        s.setValue(QStringLiteral("porta"), porta);
        s.setValue(QStringLiteral("senha"), senha);
        s.setValue(QStringLiteral("pid"), static_cast<qlonglong>(pid));
        s.setValue(QStringLiteral("inicio"), inicioDoProcesso(pid));
        s.sync();
    }
    QFile::setPermissions(estado, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A database made and dropped through the port with the password: the tests' own path.
    if (!verificarLogin(porta, dados, senha, pasta, log)) {
        pararProcesso(pid);
        return falhar(estado, pasta, QStringLiteral("o servidor da porta %1 não aceitou o SYSDBA").arg(porta), log);
    }
    std::printf("Servidor Firebird dos testes em 127.0.0.1:%d (processo %d, pasta %s).\n", porta, pid, qPrintable(pasta));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s start|stop <arquivo de estado>\n", argv[0]);
        return 2;
    }
    const QString estado = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (std::strcmp(argv[1], "start") == 0)
        return iniciar(estado);
    if (std::strcmp(argv[1], "stop") == 0)
        return parar(estado);
    return 2;
}
