#include "platform/net/TcpProbe.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

namespace {

// Opens and closes one connection; when it does not open, `causa` says why.
bool conectar(const addrinfo& endereco, int restanteMs, QString& causa)
{
    const int fd = ::socket(endereco.ai_family, endereco.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            endereco.ai_protocol);
    if (fd < 0) {
        causa = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool aberta = ::connect(fd, endereco.ai_addr, endereco.ai_addrlen) == 0;
    int erro = aberta ? 0 : errno;
    if (!aberta && erro == EINPROGRESS) {
        pollfd p {fd, POLLOUT, 0};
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

} // namespace

bool TcpProbe::canConnect(const QString& host, quint16 port, int timeoutMs, QString* cause)
{
    QString causa;
    using Relogio = std::chrono::steady_clock;
    const auto fim = Relogio::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo dica {};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const QByteArray nome = host.trimmed().toUtf8();
    const QByteArray porta = QByteArray::number(port);
    const int resolucao = nome.isEmpty() ? EAI_NONAME : ::getaddrinfo(nome.constData(), porta.constData(), &dica, &lista);
    if (resolucao != 0) {
        if (cause)
            *cause = QStringLiteral("nome não resolvido: ") + QString::fromLocal8Bit(::gai_strerror(resolucao));
        return false;
    }
    bool aberta = false;
    causa = QStringLiteral("sem resposta em %1 ms").arg(timeoutMs);
    for (const addrinfo* a = lista; a != nullptr && !aberta; a = a->ai_next) {
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
        if (restante <= 0)
            break;
        aberta = conectar(*a, static_cast<int>(restante), causa);
    }
    ::freeaddrinfo(lista);
    if (!aberta && cause)
        *cause = causa;
    return aberta;
}
