/*
 * Serves one loopback listener from a single thread. servir accepts connections one at a time and
 * hands each to atender. atender reads a connection to its end, answers status requests as they
 * arrive and queues the collected bytes for waitForJob. The pipe FParar is the stop signal that
 * every poll also watches, so the destructor can wake the thread wherever it blocks. Scripted
 * replies, counters and the job queue are shared with the test thread under FMutex.
 */
#include "tests/support/SimulatedPrinter.h"

#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/LocalListener.h"

SimulatedPrinter::SimulatedPrinter()
{
    // Small, so that a connection nobody reads stops taking bytes soon.
    FSocket = LocalListener::listenOnLoopback(FPorta, 16384);
    // The destructor writes one byte to the write end; from then on the read end stays readable,
    // so every later poll returns at once.
    if (::pipe2(FParar, O_CLOEXEC) != 0)
        throw std::runtime_error("SimulatedPrinter: no pipe");
    FThread = std::thread([this] { servir(); });
}

SimulatedPrinter::~SimulatedPrinter()
{
    // The thread has ended before any descriptor it polls is closed.
    const char um = 1;
    (void)::write(FParar[1], &um, 1);
    FThread.join();
    for (int fd : FRetidas)
        ::close(fd);
    for (int fd : {FSocket, FParar[0], FParar[1]})
        if (fd >= 0)
            ::close(fd);
}

QString SimulatedPrinter::portText() const
{
    return QStringLiteral("TCP:127.0.0.1:%1").arg(FPorta);
}

void SimulatedPrinter::setStatusReply(int n, char resposta)
{
    std::lock_guard trava(FMutex);
    FRespostas[n] = resposta;
}

void SimulatedPrinter::clearStatusReplies()
{
    std::lock_guard trava(FMutex);
    FRespostas.clear();
}

void SimulatedPrinter::refuse()
{
    std::lock_guard trava(FMutex);
    // The serving thread sees the listener gone at its next wake-up; shutdown wakes it.
    ::shutdown(FSocket, SHUT_RDWR);
}

void SimulatedPrinter::stopReading()
{
    std::lock_guard trava(FMutex);
    FSemLer = true;
}

int SimulatedPrinter::connectionCount() const
{
    std::lock_guard trava(FMutex);
    return FConexoes;
}

std::vector<int> SimulatedPrinter::statusRequests() const
{
    std::lock_guard trava(FMutex);
    return FConsultas;
}

QByteArray SimulatedPrinter::waitForJob(int ms)
{
    std::unique_lock trava(FMutex);
    // The predicate returns at once when a job is already queued and ignores spurious wake-ups;
    // jobs come out oldest first.
    if (!FChegou.wait_for(trava, std::chrono::milliseconds(ms), [this] { return !FTrabalhos.empty(); }))
        return {};
    QByteArray trabalho = FTrabalhos.front();
    FTrabalhos.pop_front();
    return trabalho;
}

void SimulatedPrinter::servir()
{
    // Connections are served in turn: a second client waits in the backlog until atender returns
    // for the first.
    for (;;) {
        pollfd espera[2] = {{FSocket, POLLIN, 0}, {FParar[0], POLLIN, 0}};
        // A readable stop pipe ends the thread even when a connection is also pending.
        if (::poll(espera, 2, -1) < 0 || espera[1].revents)
            return;
        const int conexao = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (conexao < 0) {
            // The listener was shut down (refuse): wait only for the end.
            pollfd fim{FParar[0], POLLIN, 0};
            ::poll(&fim, 1, -1);
            return;
        }
        bool semLer = false;
        {
            std::lock_guard trava(FMutex);
            ++FConexoes;
            semLer = FSemLer;
        }
        if (semLer) {
            // Held open and unread until the destructor; only this thread and the destructor,
            // after the join, touch FRetidas, so it takes no lock.
            FRetidas.push_back(conexao);
            continue;
        }
        atender(conexao);
    }
}

void SimulatedPrinter::atender(int conexao)
{
    QByteArray dados;
    char bloco[65536];
    qsizetype analisado = 0;
    for (;;) {
        pollfd leitura[2] = {{conexao, POLLIN, 0}, {FParar[0], POLLIN, 0}};
        if (::poll(leitura, 2, -1) < 0 || leitura[1].revents)
            break;
        const ssize_t lidos = ::read(conexao, bloco, sizeof bloco);
        if (lidos <= 0)
            break;
        dados.append(bloco, lidos);
        // DLE EOT n is answered wherever it stands, as a printer does in real time.
        for (; analisado + 2 < dados.size(); ++analisado) {
            // analisado survives across reads, so a request split between two reads is found once
            // its third byte arrives; the bound analisado + 2 < size waits for that byte. After a
            // match the skip of 2 plus the loop's step passes all three bytes: 10 04 01 1B leaves
            // analisado on 1B.
            if (dados[analisado] != 0x10 || dados[analisado + 1] != 0x04)
                continue;
            const int n = dados[analisado + 2];
            std::optional<char> resposta;
            {
                std::lock_guard trava(FMutex);
                FConsultas.push_back(n);
                if (auto it = FRespostas.find(n); it != FRespostas.end())
                    resposta = it->second;
            }
            // Sent outside the lock; MSG_NOSIGNAL keeps a client that already closed from raising
            // SIGPIPE.
            if (resposta)
                (void)::send(conexao, &*resposta, 1, MSG_NOSIGNAL);
            analisado += 2;
        }
    }
    ::close(conexao);
    {
        std::lock_guard trava(FMutex);
        // Queued also when the stop pipe ended the read, with whatever had arrived by then.
        FTrabalhos.push_back(dados);
    }
    FChegou.notify_all();
}
