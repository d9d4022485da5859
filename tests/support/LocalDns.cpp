#include "tests/support/LocalDns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include <QByteArray>

// Answers DNS queries on a loopback UDP port from a thread the constructor starts. run polls the
// socket every 50 ms, so it sees the destructor's FStop within one interval; the destructor then
// joins the thread and closes the socket. FQueries is the only state both threads touch. Every
// datagram of header size is counted, whether or not it gets an answer.
LocalDns::LocalDns(Mode mode) : FMode(mode)
{
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        throw std::runtime_error("LocalDns: socket");
    sockaddr_in a {};
    a.sin_family = AF_INET;
    // The zeroed address leaves port 0, so the system picks a free port, which getsockname reads
    // back.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof a;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&a), &tamanho) != 0) {
        ::close(FSocket);
        throw std::runtime_error("LocalDns: bind");
    }
    FPort = ntohs(a.sin_port);
    FThread = std::thread([this] { run(); });
}

LocalDns::~LocalDns()
{
    FStop = true;
    FThread.join();
    ::close(FSocket);
}

QString LocalDns::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(FPort);
}

bool LocalDns::waitForQuery() const
{
    // 600 rounds of 50 ms make the 30 s ceiling. It returns as soon as the first query has been
    // counted.
    for (int i = 0; i < 600 && FQueries.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return FQueries.load() > 0;
}

void LocalDns::run()
{
    while (!FStop) {
        pollfd p {FSocket, POLLIN, 0};
        if (::poll(&p, 1, 50) != 1)
            continue;
        unsigned char pedido[512];
        sockaddr_in de {};
        socklen_t tamanho = sizeof de;
        const ssize_t n = ::recvfrom(FSocket, pedido, sizeof pedido, 0, reinterpret_cast<sockaddr*>(&de), &tamanho);
        // Anything shorter than the 12-byte header is ignored and not counted.
        if (n < 12)
            continue;
        ++FQueries;
        if (FMode == Mode::Silent)
            continue;
        // The header and the question as asked, then one A record 127.0.0.1 pointing at the name.
        ssize_t fim = 12;
        // Walks the question name's labels, each led by its length byte, up to the closing zero.
        // It then adds one byte for that zero and four for type and class. For "a.b": 12 → 14 → 16
        // at the zero, then fim = 21.
        while (fim < n && pedido[fim] != 0)
            fim += pedido[fim] + 1;
        fim += 1 + 4;
        // A question that runs past the end of the datagram gets no reply.
        if (fim > n)
            continue;
        // Only the header and the first question are echoed back; anything after them is dropped.
        QByteArray resposta(reinterpret_cast<const char*>(pedido), fim);
        resposta[2] = static_cast<char>(0x81); // a response, recursion desired
        resposta[3] = static_cast<char>(0x80); // recursion available, no error
        const char contagens[] = {0, 1, 0, 1, 0, 0, 0, 0}; // one question, one answer
        resposta.replace(4, 8, QByteArray(contagens, 8));
        const char registro[] = {'\xc0', 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
        resposta.append(registro, sizeof registro);
        ::sendto(FSocket, resposta.constData(), static_cast<size_t>(resposta.size()), 0,
                 reinterpret_cast<const sockaddr*>(&de), tamanho);
    }
}
