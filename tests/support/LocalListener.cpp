#include "LocalListener.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket bound to 127.0.0.1 at a free port; returns the port.
quint16 vincular(int s)
{
    // The zeroed address leaves port 0, so bind picks a free port and getsockname reads it back.
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof end;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr*>(&end), &tam) != 0)
        throw std::runtime_error("LocalListener: cannot bind 127.0.0.1");
    return ntohs(end.sin_port);
}

} // namespace

LocalListener::LocalListener()
{
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FPorta = vincular(FSocket);
    if (::listen(FSocket, 4) != 0)
        throw std::runtime_error("LocalListener: cannot listen");
}

LocalListener::~LocalListener()
{
    ::close(FSocket);
}

int LocalListener::listenOnLoopback(quint16& porta, int bufferRecepcao)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The size is set before listen, so it is in place before any connection arrives.
    if (bufferRecepcao > 0)
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bufferRecepcao, sizeof bufferRecepcao);
    porta = vincular(s);
    if (::listen(s, 8) != 0) {
        ::close(s);
        throw std::runtime_error("LocalListener: cannot listen");
    }
    return s;
}

QString LocalListener::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPorta).arg(path);
}

bool LocalListener::anyoneConnected() const
{
    pollfd p {FSocket, POLLIN, 0};
    // A listening socket polls readable while a connection is pending. A timeout of 0 makes this a
    // check, not a wait.
    return ::poll(&p, 1, 0) > 0;
}

quint16 LocalListener::closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const quint16 porta = vincular(s);
    ::close(s);
    return porta;
}
