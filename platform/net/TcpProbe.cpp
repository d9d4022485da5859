#include "platform/net/TcpProbe.h"

#include <chrono>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

namespace {

bool conectar(const addrinfo& endereco, int restanteMs)
{
    const int fd = ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            endereco.ai_protocol);
    if (fd < 0)
        return false;
    bool aberta = ::connect(fd, endereco.ai_addr, endereco.ai_addrlen) == 0;
    if (!aberta && errno == EINPROGRESS) {
        pollfd p {fd, POLLOUT, 0};
        if (::poll(&p, 1, restanteMs) == 1) {
            int erro = 0;
            socklen_t tamanho = sizeof erro;
            aberta = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 && erro == 0;
        }
    }
    ::close(fd);
    return aberta;
}

} // namespace

bool TcpProbe::canConnect(const QString& host, quint16 port, int timeoutMs)
{
    using Relogio = std::chrono::steady_clock;
    const auto fim = Relogio::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo dica {};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const QByteArray nome = host.trimmed().toUtf8();
    const QByteArray porta = QByteArray::number(port);
    if (nome.isEmpty() || ::getaddrinfo(nome.constData(), porta.constData(), &dica, &lista) != 0)
        return false;
    bool aberta = false;
    for (const addrinfo* a = lista; a != nullptr && !aberta; a = a->ai_next) {
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
        if (restante <= 0)
            break;
        aberta = conectar(*a, static_cast<int>(restante));
    }
    ::freeaddrinfo(lista);
    return aberta;
}
