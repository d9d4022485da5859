#include "app/TEncerramentoPorSinal.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "platform/money/FailureLog.h"

namespace {

// [0] is read by the notifier, [1] written by the handler. One program, one pair.
int g_par[2] = {-1, -1};

void aoSinal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t escritos = ::write(g_par[1], &byte, 1);
}

} // namespace

TEncerramentoPorSinal::TEncerramentoPorSinal()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_par) != 0) {
        FailureLog::report(QStringLiteral("SIGTERM"), QStringLiteral("socketpair falhou: o sinal encerra o programa "
                                                                     "sem fechar as janelas"));
        return;
    }
    FNotificador = new QSocketNotifier(g_par[0], QSocketNotifier::Read, this);
    connect(FNotificador, &QSocketNotifier::activated, this, &TEncerramentoPorSinal::Ler);
    // The data layer keeps this handler when the database engine would put its own here.
    struct sigaction acao = {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &acao, &FAnterior);
}

TEncerramentoPorSinal::~TEncerramentoPorSinal()
{
    if (!FNotificador)
        return;
    ::sigaction(SIGTERM, &FAnterior, nullptr);
    delete FNotificador;
    ::close(g_par[0]);
    ::close(g_par[1]);
    g_par[0] = g_par[1] = -1;
}

void TEncerramentoPorSinal::Ler()
{
    char byte = 0;
    if (::read(g_par[0], &byte, 1) == 1) {
        FRecebido = true;
        Q_EMIT Pedido();
    }
}
