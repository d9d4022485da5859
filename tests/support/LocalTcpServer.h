#pragma once

// The listening half of the tests' local servers: a TCP socket on 127.0.0.1 at a port the system
// picks, an accept loop on a thread of its own, and each connection handed to the owner's handler
// on a thread of its own, with 10-second send and receive time-outs; the socket is shut down and
// closed when the handler returns. stop()
// (also on destruction) ends the loop and joins every connection's thread, so a handler must
// return by itself (its socket's time-out, or the owner's own stop flag).

#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include <QtGlobal>

class LocalTcpServer
{
public:
    using Handler = std::function<void(int fd)>;

    // Raises std::runtime_error when it cannot listen.
    explicit LocalTcpServer(Handler handler);
    ~LocalTcpServer();
    LocalTcpServer(const LocalTcpServer&) = delete;
    LocalTcpServer& operator=(const LocalTcpServer&) = delete;

    [[nodiscard]] quint16 port() const { return FPorta; }
    // Connections accepted so far.
    [[nodiscard]] int connections() const;
    void stop();

private:
    void run();

    Handler FHandler;
    int FSocket = -1;
    int FDespertar[2] = {-1, -1};
    quint16 FPorta = 0;
    std::thread FThread;
    std::list<std::thread> FAtendentes;
    mutable std::mutex FTrava;
    bool FParado = false;
    int FConexoes = 0;
};
