#pragma once

// A network receipt printer for tests: a TCP listener on 127.0.0.1 at a port the system picks,
// served by its own thread. It keeps the bytes of each connection, answers the real-time status
// request DLE EOT n from a script (no answer scripted: silence), and can refuse connections or
// stop reading them (its small receive buffer then fills, as a jammed printer's does).

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

class SimulatedPrinter
{
public:
    SimulatedPrinter();
    ~SimulatedPrinter();
    SimulatedPrinter(const SimulatedPrinter&) = delete;
    SimulatedPrinter& operator=(const SimulatedPrinter&) = delete;

    [[nodiscard]] quint16 port() const { return FPorta; }
    // "TCP:127.0.0.1:<port>", the port text of the settings.
    [[nodiscard]] QString portText() const;

    // The byte answering DLE EOT n (n = 1, 2 or 4).
    void setStatusReply(int n, char resposta);
    void clearStatusReplies();
    // Closes the listener for good: further connections are refused.
    void refuse();
    // Accepted connections are no longer read.
    void stopReading();

    // The bytes of the next connection that ended (the client closed it), in order of ending;
    // empty when none ended within `ms` milliseconds.
    [[nodiscard]] QByteArray waitForJob(int ms = 10000);
    // Connections accepted so far, ended or not.
    [[nodiscard]] int connectionCount() const;
    // The status requests seen, in order (their n).
    [[nodiscard]] std::vector<int> statusRequests() const;

private:
    void servir();
    void atender(int conexao);

    int FSocket = -1;
    int FParar[2] = {-1, -1};
    quint16 FPorta = 0;
    std::thread FThread;
    mutable std::mutex FMutex;
    std::condition_variable FChegou;
    std::deque<QByteArray> FTrabalhos;
    std::map<int, char> FRespostas;
    std::vector<int> FConsultas;
    std::vector<int> FRetidas;
    int FConexoes = 0;
    bool FSemLer = false;
};
