/*
 * Listens on a loopback port and runs an accept loop on its own thread. Each accepted socket gets
 * a thread of its own, which calls the handler and then shuts down and closes the socket. stop
 * wakes the loop through a pipe, joins it, then joins every connection thread and closes the
 * descriptors. Whichever caller reaches stop first does this work, and it happens only once.
 */
#include "LocalTcpServer.h"

#include <csignal>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LocalTcpServer::LocalTcpServer(Handler handler) : FHandler(std::move(handler))
{
    // A client that gives up mid-reply must not kill the test process.
    std::signal(SIGPIPE, SIG_IGN);
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof end;
    // Any failed step throws. Port 0 in the zeroed address lets the system pick a port, which
    // getsockname reads back.
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0
        || ::listen(FSocket, 16) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&end), &tam) != 0
        || ::pipe2(FDespertar, O_CLOEXEC) != 0)
        throw std::runtime_error("LocalTcpServer: cannot listen on 127.0.0.1");
    FPorta = ntohs(end.sin_port);
    FThread = std::thread([this] { run(); });
}

LocalTcpServer::~LocalTcpServer()
{
    stop();
}

int LocalTcpServer::connections() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FConexoes;
}

void LocalTcpServer::stop()
{
    {
        std::lock_guard<std::mutex> g(FTrava);
        if (FParado)
            return;
        FParado = true;
    }
    // The byte on the pipe wakes the poll, which otherwise waits with no time limit.
    if (FDespertar[1] >= 0)
        (void)!::write(FDespertar[1], "x", 1);
    // The accept thread is joined before FAtendentes is read, because only that thread adds to the
    // list.
    if (FThread.joinable())
        FThread.join();
    // Waits for every handler to return. Each blocked read or write in a handler can last up to
    // the 10 s timeout set below.
    for (std::thread& t : FAtendentes)
        t.join();
    FAtendentes.clear();
    for (int* fd : {&FSocket, &FDespertar[0], &FDespertar[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void LocalTcpServer::run()
{
    for (;;) {
        pollfd fds[2] = {{FSocket, POLLIN, 0}, {FDespertar[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Any event on the wake pipe ends the loop, even if a connection is pending.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> g(FTrava);
        // FParado is checked under the same lock that stop sets it with, so no thread is added
        // once stop has begun.
        if (FParado) {
            ::close(fd);
            return;
        }
        ++FConexoes;
        FAtendentes.emplace_back([this, fd] {
            // A client that stops talking cannot hold a connection's thread for ever.
            timeval limite {10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
            FHandler(fd);
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        });
    }
}
