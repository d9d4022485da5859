/*
 * Tests whether a TCP connection to a host opens within a single time limit. tentar resolves the
 * name on a detached worker thread, through the system resolver or by a direct A query to a given
 * IPv4 DNS server, and waits on a shared Resolucao until the deadline. A worker that outlives the
 * wait is counted in gPendentes and takes itself off the count when it ends. The resolved
 * addresses are then tried in order with non-blocking connects, each given only what remains of
 * the same deadline. Each socket is closed at once.
 */
#include "platform/net/TcpProbe.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>

namespace {

using Relogio = std::chrono::steady_clock;

// One address to try, as connect takes it.
struct Endereco
{
    int familia = AF_INET;
    // Large enough for either an IPv4 or an IPv6 address; tamanho gives the length actually used.
    sockaddr_storage endereco {};
    socklen_t tamanho = 0;
};

// Resolutions whose caller gave up and that still run; past this many the network is plainly
// not answering and no thread more is started.
constexpr int MaximoPendentes = 4;
// Raised by a caller that gives up on a resolution, and lowered by that resolution's worker when
// it ends.
std::atomic<int> gPendentes {0};

// What the worker hands to the caller; shared, since either may end first.
struct Resolucao
{
    std::mutex trava;
    std::condition_variable pronta;
    // The condition the caller's wait checks, so a spurious wake-up does not end the wait early.
    bool terminada = false;
    std::vector<Endereco> enderecos;
    // Set and read under trava, so each increment of gPendentes is matched by exactly one
    // decrement in the worker.
    bool abandonada = false;
};

std::vector<Endereco> resolverSistema(const QByteArray& nome, const QByteArray& porta)
{
    addrinfo dica {};
    // AF_UNSPEC returns both IPv4 and IPv6 addresses, in the order getaddrinfo gives them.
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    std::vector<Endereco> saida;
    // A failed lookup gives an empty list, which tentar reports as "nome não resolvido".
    if (::getaddrinfo(nome.constData(), porta.constData(), &dica, &lista) != 0)
        return saida;
    for (const addrinfo* a = lista; a != nullptr; a = a->ai_next) {
        // Entries too large for sockaddr_storage are skipped rather than copied past its end.
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Endereco e;
        e.familia = a->ai_family;
        std::memcpy(&e.endereco, a->ai_addr, a->ai_addrlen);
        e.tamanho = a->ai_addrlen;
        saida.push_back(e);
    }
    ::freeaddrinfo(lista);
    return saida;
}

// The IPv4 addresses of the name as that DNS server answers (its own timeouts; the caller's
// limit cuts the wait).
std::vector<Endereco> resolverServidor(const QByteArray& nome, quint16 porta, const sockaddr_in& servidor)
{
    std::vector<Endereco> saida;
    struct __res_state estado {};
    if (::res_ninit(&estado) != 0)
        return saida;
    // The state's server list is replaced by the single given server, so the query goes only
    // there.
    estado.nscount = 1;
    estado.nsaddr_list[0] = servidor;
    unsigned char resposta[NS_PACKETSZ * 4];
    const int tamanho = ::res_nquery(&estado, nome.constData(), ns_c_in, ns_t_a, resposta, sizeof resposta);
    ns_msg mensagem {};
    if (tamanho > 0 && ::ns_initparse(resposta, tamanho, &mensagem) == 0) {
        for (int i = 0; i < ns_msg_count(mensagem, ns_s_an); ++i) {
            ns_rr registro {};
            // Records other than A, and A records whose data is not 4 bytes, are skipped; only
            // IPv4 addresses result.
            if (::ns_parserr(&mensagem, ns_s_an, i, &registro) != 0 || ns_rr_type(registro) != ns_t_a
                || ns_rr_rdlen(registro) != 4)
                continue;
            Endereco e;
            sockaddr_in destino {};
            destino.sin_family = AF_INET;
            // The caller's port is stored in network byte order, since DNS answers carry no port.
            destino.sin_port = htons(porta);
            std::memcpy(&destino.sin_addr, ns_rr_rdata(registro), 4);
            std::memcpy(&e.endereco, &destino, sizeof destino);
            e.tamanho = sizeof destino;
            saida.push_back(e);
        }
    }
    ::res_nclose(&estado);
    return saida;
}

// "10.0.0.1" or "10.0.0.1:5353"; false for anything else.
bool lerServidor(const QString& texto, sockaddr_in& servidor)
{
    const QString limpo = texto.trimmed();
    const qsizetype doisPontos = limpo.indexOf(u':');
    const QByteArray ip = (doisPontos < 0 ? limpo : limpo.left(doisPontos)).toLatin1();
    int porta = 53;
    if (doisPontos >= 0) {
        bool ok = false;
        porta = limpo.mid(doisPontos + 1).toInt(&ok);
        if (!ok || porta <= 0 || porta > 65535)
            return false;
    }
    servidor = {};
    servidor.sin_family = AF_INET;
    servidor.sin_port = htons(static_cast<quint16>(porta));
    // inet_pton returns 1 only for a valid IPv4 text; anything else makes the server unusable.
    return ::inet_pton(AF_INET, ip.constData(), &servidor.sin_addr) == 1;
}

// Opens and closes one connection; when it does not open, `causa` says why.
bool conectar(const Endereco& endereco, int restanteMs, QString& causa)
{
    // The socket is non-blocking, so connect returns EINPROGRESS and poll below can enforce the
    // remaining time.
    const int fd = ::socket(endereco.familia, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        causa = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool aberta =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&endereco.endereco), endereco.tamanho) == 0;
    int erro = aberta ? 0 : errno;
    // Any other error, such as ECONNREFUSED, is an immediate failure with no wait.
    if (!aberta && erro == EINPROGRESS) {
        pollfd p {fd, POLLOUT, 0};
        // Becoming writable means the connect finished, successfully or not, and SO_ERROR tells
        // which. A poll that returns 0 or -1 is reported as a time-out.
        if (::poll(&p, 1, restanteMs) == 1) {
            socklen_t tamanho = sizeof erro;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0)
                erro = errno;
            aberta = erro == 0;
        } else {
            erro = ETIMEDOUT;
        }
    }
    ::close(fd);
    if (!aberta)
        causa = erro == ETIMEDOUT ? QStringLiteral("sem resposta em %1 ms").arg(restanteMs)
                                  : QString::fromLocal8Bit(std::strerror(erro));
    return aberta;
}

// Declared ahead so canConnect can call it before its definition.
bool tentar(const QString& host, quint16 port, int timeoutMs, const QString& nameServer, QString& causa);

} // namespace

bool TcpProbe::canConnect(const QString& host, quint16 port, int timeoutMs, const QString& nameServer, QString* cause)
{
    QString causa;
    const bool aberta = tentar(host, port, timeoutMs, nameServer, causa);
    // The caller's text is written only on failure; on success it keeps whatever it held.
    if (!aberta && cause)
        *cause = causa;
    return aberta;
}

namespace {

bool tentar(const QString& host, quint16 port, int timeoutMs, const QString& nameServer, QString& causa)
{
    // One deadline covers both the resolution and every connect attempt.
    const auto fim = Relogio::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray nome = host.trimmed().toUtf8();
    if (nome.isEmpty()) {
        causa = QStringLiteral("nenhum host configurado");
        return false;
    }
    sockaddr_in servidor {};
    const bool comServidor = !nameServer.trimmed().isEmpty();
    if (comServidor && !lerServidor(nameServer, servidor)) {
        causa = QStringLiteral("servidor DNS inválido: ") + nameServer;
        return false;
    }
    // Refuses before starting a thread, so at most a few abandoned resolvers run at once.
    if (gPendentes.load() >= MaximoPendentes) {
        causa = QStringLiteral("resoluções de nome anteriores ainda sem resposta");
        return false;
    }

    auto resolucao = std::make_shared<Resolucao>();
    try {
        // The lambda holds copies of its inputs and a shared_ptr to the result, so the worker's
        // data outlives tentar returning early.
        std::thread([resolucao, nome, port, comServidor, servidor] {
            std::vector<Endereco> enderecos = comServidor ? resolverServidor(nome, port, servidor)
                                                          : resolverSistema(nome, QByteArray::number(port));
            const std::lock_guard<std::mutex> trava(resolucao->trava);
            resolucao->enderecos = std::move(enderecos);
            resolucao->terminada = true;
            // Only an abandoned resolution lowers the counter, since only abandonment raised it.
            if (resolucao->abandonada)
                --gPendentes;
            resolucao->pronta.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        causa = QStringLiteral("sem recursos para resolver o nome");
        return false;
    }
    std::vector<Endereco> enderecos;
    {
        std::unique_lock<std::mutex> trava(resolucao->trava);
        // wait_until returns false when the deadline passed without terminada being set.
        if (!resolucao->pronta.wait_until(trava, fim, [&] { return resolucao->terminada; })) {
            // The resolver still waits: the network does not answer within the limit.
            resolucao->abandonada = true;
            // Raised under the same lock the worker takes, so the worker either sees abandonada
            // and decrements, or finished before this point.
            ++gPendentes;
            causa = QStringLiteral("nome não resolvido em %1 ms").arg(timeoutMs);
            return false;
        }
        enderecos = std::move(resolucao->enderecos);
    }
    if (enderecos.empty()) {
        causa = QStringLiteral("nome não resolvido");
        return false;
    }
    // This preset reason covers a loop that stops for lack of time; conectar overwrites it on each
    // failed attempt.
    causa = QStringLiteral("sem resposta em %1 ms").arg(timeoutMs);
    bool aberta = false;
    for (const Endereco& e : enderecos) {
        // With a 3000 ms limit and a resolution that took 1200 ms, the first connect gets about
        // 1800 ms and each later one gets less.
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
        if (restante <= 0)
            break;
        // The first address that opens ends the loop; on failure, causa keeps the reason from the
        // last attempt.
        if ((aberta = conectar(e, static_cast<int>(restante), causa)))
            break;
    }
    return aberta;
}

} // namespace

int TcpProbe::pendingResolutions()
{
    return gPendentes.load();
}
