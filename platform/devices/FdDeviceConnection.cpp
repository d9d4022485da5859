/*
 * Moves bytes to a receipt device through a raw Unix descriptor: a TCP socket, or a file, FIFO or
 * device node. The constructors open the descriptor non-blocking. write and read wait for
 * readiness with poll, within one deadline (restante gives the milliseconds left, esgotado whether
 * it has passed). finish first calls aguardarEntrega, which for TCP waits until the peer has
 * acknowledged every byte, and then closes. FDescritor is -1 when nothing is open, and the
 * destructor closes only a descriptor that finish has not already taken.
 */
#include <cerrno>
#include <thread>

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/devices/DeviceConnections.h"
#include "platform/devices/DeviceError.h"

namespace {

// poll() for one event until `ms`; the events seen, 0 on time-out, -1 on error (errno set).
int esperar(int fd, short evento, int ms)
{
    pollfd p{fd, evento, 0};
    for (;;) {
        const int r = ::poll(&p, 1, ms);
        // An interrupted poll starts over with the whole `ms` again, not only what was left of it.
        if (r < 0 && errno == EINTR)
            continue;
        // Returns the revents bits rather than the count, which is always 1 here, so callers can
        // tell POLLOUT from POLLERR or POLLHUP.
        return r <= 0 ? r : p.revents;
    }
}

// write() that reports a reader gone as EPIPE instead of ending the process with SIGPIPE:
// sockets say so with MSG_NOSIGNAL, pipes and devices by the signal held back for this thread.
ssize_t escrever(int fd, const char* dados, size_t tamanho, bool soquete)
{
    if (soquete)
        return ::send(fd, dados, tamanho, MSG_NOSIGNAL);
    sigset_t sinal, anterior;
    sigemptyset(&sinal);
    sigaddset(&sinal, SIGPIPE);
    sigset_t pendentes;
    sigpending(&pendentes);
    // A SIGPIPE that was already pending is left alone: the one this write raises merges with it,
    // and taking it away would remove a signal that did not come from this write.
    const bool jaPendente = sigismember(&pendentes, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sinal, &anterior);
    const ssize_t n = ::write(fd, dados, tamanho);
    const int erro = errno;
    if (n < 0 && erro == EPIPE && !jaPendente) {
        const timespec zero{0, 0};
        // While SIGPIPE is blocked, a write to a closed pipe leaves the signal pending. The
        // zero-time sigtimedwait takes it off, so restoring the mask does not deliver it and end
        // the process.
        while (sigtimedwait(&sinal, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
    // pthread_sigmask and sigtimedwait may change errno, so the write's own error is put back for
    // the caller.
    errno = erro;
    return n;
}

} // namespace

FdDeviceConnection::~FdDeviceConnection()
{
    if (FDescritor >= 0)
        ::close(FDescritor);
}

void FdDeviceConnection::write(const QByteArray& dados)
{
    qsizetype enviados = 0;
    while (enviados < dados.size()) {
        const ssize_t n = escrever(FDescritor, dados.constData() + enviados,
                                   static_cast<size_t>(dados.size() - enviados), FEndereco.kind == DevicePortAddress::Kind::Tcp);
        if (n > 0) {
            enviados += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            falhar(QStringLiteral("enviar dados"), deviceErrorReason(errno));
        // Reached on a zero-byte write or on EAGAIN, when the non-blocking descriptor is full. It
        // waits for room, but only for what is left of the deadline.
        const int r = esperar(FDescritor, POLLOUT, restante());
        if (r == 0)
            falharTempo(QStringLiteral("enviar dados"));
        if (r < 0)
            falhar(QStringLiteral("enviar dados"), deviceErrorReason(errno));
        // An error or hang-up without room to write means the reader is gone, so it is reported as
        // a broken pipe.
        if ((r & (POLLERR | POLLHUP)) && !(r & POLLOUT))
            falhar(QStringLiteral("enviar dados"), deviceErrorReason(EPIPE));
    }
}

QByteArray FdDeviceConnection::read(int maximo, int ms)
{
    if (!FEndereco.twoWay())
        falhar(QStringLiteral("ler"), QStringLiteral("a porta não recebe respostas"));
    // The wait is the shorter of `ms` and the deadline. A time-out and a poll error both give an
    // empty array, the same as no data.
    const int r = esperar(FDescritor, POLLIN, std::min(ms, restante()));
    if (r <= 0)
        return {};
    QByteArray dados(maximo, '\0');
    const ssize_t n = ::read(FDescritor, dados.data(), static_cast<size_t>(maximo));
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        falhar(QStringLiteral("ler"), deviceErrorReason(errno));
    // After EAGAIN or EINTR, n is -1, and this clamps the result to empty. A read of 5 bytes with
    // maximo 64 gives 5 bytes.
    dados.resize(std::max<ssize_t>(n, 0));
    return dados;
}

void FdDeviceConnection::discardInput()
{
    if (!FEndereco.twoWay())
        return;
    char lixo[256];
    // Reads 256 bytes at a time while poll reports input ready at once. It stops at the first
    // empty read or error, so a closed peer cannot keep it looping.
    while (esperar(FDescritor, POLLIN, 0) > 0 && ::read(FDescritor, lixo, sizeof lixo) > 0) {
    }
}

void FdDeviceConnection::finish()
{
    aguardarEntrega();
    const int fd = FDescritor;
    // The member is cleared before close, so the destructor will not close the same number again,
    // even when close reports an error.
    FDescritor = -1;
    // EINTR is not taken as a failure, because on Linux the descriptor is released even when close
    // is interrupted.
    if (::close(fd) != 0 && errno != EINTR)
        falhar(QStringLiteral("concluir o envio"), deviceErrorReason(errno));
}

TcpDeviceConnection::TcpDeviceConnection(DevicePortAddress endereco, int ms)
    : FdDeviceConnection(std::move(endereco), ms)
{
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const QByteArray maquina = FEndereco.target.toUtf8();
    const QByteArray servico = QByteArray::number(FEndereco.port);
    const int erroNome = ::getaddrinfo(maquina.constData(), servico.constData(), &dica, &lista);
    if (erroNome != 0)
        falhar(QStringLiteral("conectar"), QStringLiteral("endereço não encontrado: %1").arg(FEndereco.target));
    // ultimoErro ends as the error of the last address tried. tempo records whether any address
    // ran out of time, and a time-out is then reported instead of that error.
    int ultimoErro = ECONNREFUSED;
    bool tempo = false;
    // Tries each resolved address in order until one connects. All of them share the one deadline,
    // so later addresses get only what earlier ones left.
    for (addrinfo* a = lista; a && FDescritor < 0; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (s < 0) {
            ultimoErro = errno;
            continue;
        }
        int erro = 0;
        if (::connect(s, a->ai_addr, a->ai_addrlen) != 0) {
            erro = errno;
            if (erro == EINPROGRESS) {
                // A non-blocking connect finishes in the background. Writability marks the end,
                // and SO_ERROR then says whether it succeeded.
                const int r = esperar(s, POLLOUT, restante());
                socklen_t tamanho = sizeof erro;
                if (r == 0) {
                    tempo = true;
                    erro = ETIMEDOUT;
                } else if (r < 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &tamanho) != 0) {
                    erro = errno;
                }
            }
        }
        if (erro == 0) {
            FDescritor = s;
            // TCP_NODELAY sends small writes, such as a status request, at once instead of holding
            // them back to merge with later data.
            const int sim = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
        } else {
            ultimoErro = erro;
            ::close(s);
        }
    }
    ::freeaddrinfo(lista);
    if (FDescritor < 0) {
        if (tempo)
            falharTempo(QStringLiteral("conectar"));
        falhar(QStringLiteral("conectar"), deviceErrorReason(ultimoErro));
    }
}

void TcpDeviceConnection::aguardarEntrega()
{
    // The printer's side has everything once no byte waits for its acknowledgement.
    for (;;) {
        int pendentes = 0;
        // SIOCOUTQ gives the bytes in the send queue that the peer has not yet acknowledged. If
        // the ioctl fails, the wait simply ends.
        if (::ioctl(FDescritor, SIOCOUTQ, &pendentes) != 0 || pendentes == 0)
            return;
        int erro = 0;
        socklen_t tamanho = sizeof erro;
        // A pending socket error, such as a reset from the peer, ends the wait as a failure
        // instead of polling until the deadline.
        if (::getsockopt(FDescritor, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 && erro != 0)
            falhar(QStringLiteral("enviar dados"), deviceErrorReason(erro));
        if (esgotado())
            falharTempo(QStringLiteral("enviar dados"));
        // Checks every 5 ms, or sooner near the deadline. The +1 keeps the pause at least 1 ms
        // when no time is left.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, restante() + 1)));
    }
}

FileDeviceConnection::FileDeviceConnection(DevicePortAddress endereco, const QString& caminho, bool podeCriar, int ms)
    : FdDeviceConnection(std::move(endereco), ms)
{
    const QByteArray nome = QFile::encodeName(caminho);
    // O_APPEND adds to an existing file instead of overwriting it. O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal. O_CREAT is used only when podeCriar allows a
    // new file.
    const int modos = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (podeCriar ? O_CREAT : 0);
    for (;;) {
        FDescritor = ::open(nome.constData(), modos, 0644);
        if (FDescritor >= 0)
            break;
        const int erro = errno;
        if (erro == EINTR)
            continue;
        // A FIFO or a printer node with nobody reading yet: try again until the time-out.
        if (erro == ENXIO) {
            if (esgotado())
                falharTempo(QStringLiteral("abrir"));
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, restante() + 1)));
            continue;
        }
        falhar(QStringLiteral("abrir"), deviceErrorReason(erro));
    }
    struct stat info {};
    if (::fstat(FDescritor, &info) == 0 && S_ISDIR(info.st_mode))
        falhar(QStringLiteral("abrir"), deviceErrorReason(EISDIR));
}
