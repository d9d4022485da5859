#pragma once

// A TCP socket listening on 127.0.0.1 at a port the system picks, that nobody answers: tests
// point URLs at it and then check that nothing connected (nothing was fetched).

#include <QString>

class LocalListener
{
public:
    LocalListener();
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    [[nodiscard]] quint16 port() const { return FPorta; }
    // "http://127.0.0.1:<port>" + path
    [[nodiscard]] QString url(const QString& path = QStringLiteral("/")) const;
    // True when a connection is waiting to be accepted.
    [[nodiscard]] bool anyoneConnected() const;

    // A port on 127.0.0.1 where nothing listens (bound, read and released).
    [[nodiscard]] static quint16 closedPort();

    // A socket listening on 127.0.0.1 at a free port (written to `porta`), with that receive buffer
    // when above 0; the caller closes it. Raises std::runtime_error.
    [[nodiscard]] static int listenOnLoopback(quint16& porta, int bufferRecepcao = 0);

private:
    int FSocket = -1;
    quint16 FPorta = 0;
};
