#pragma once

// A DNS server on a UDP port of 127.0.0.1 for the internet check's tests: it answers every name
// with 127.0.0.1, or (silent) takes each query and never answers, as a resolver behind a link
// that drops packets. The check is pointed at it by its VerificarInternetDNS setting.

#include <atomic>
#include <thread>

#include <QString>

class LocalDns
{
public:
    enum class Mode { Answer, Silent };
    explicit LocalDns(Mode mode);
    ~LocalDns();
    LocalDns(const LocalDns&) = delete;
    LocalDns& operator=(const LocalDns&) = delete;

    [[nodiscard]] quint16 port() const { return FPort; }
    // "127.0.0.1:<port>", as the setting takes it.
    [[nodiscard]] QString address() const;
    // Queries received so far.
    [[nodiscard]] int queries() const { return FQueries.load(); }
    // Waits (at most about 30 s) until a query arrived; true when one did.
    bool waitForQuery() const;

private:
    void run();

    Mode FMode;
    int FSocket = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop {false};
    std::atomic<int> FQueries {0};
    std::thread FThread;
};
