/*
 * Sends mail on one background thread. enqueue checks the addresses, queues an Item due at once
 * and starts the detached worker on the first call. run takes the item with the earliest due time,
 * sends it with the lock released, and on failure reports it and then either queues it again after
 * FRetryDelay or drops it. FLock guards the queue, FSending, FStarted and FRetryDelay. FWake wakes
 * the worker, and FIdle tells waitIdle that the queue is empty and nothing is being sent.
 */
#include "platform/net/MailOutbox.h"

#include <algorithm>
#include <exception>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/money/FailureLog.h"
#include "platform/net/CurlTls.h"

namespace {

std::mutex& travaRelator()
{
    static std::mutex m;
    return m;
}

MailOutbox::Reporter& relator()
{
    static MailOutbox::Reporter r;
    return r;
}

void entregar(const MailOutbox::Failure& falha)
{
    // The reporter is copied under its lock and called after the lock is released, so a concurrent
    // setReporter cannot replace the function while it runs.
    MailOutbox::Reporter atual;
    {
        std::lock_guard<std::mutex> trava(travaRelator());
        atual = relator();
    }
    if (!atual) {
        // With no reporter, round 2 of 5 that is not given up reads "Envio para a@x (tentativa 2
        // de 5), será tentado de novo: <text>".
        FailureLog::report(QStringLiteral("E-mail em segundo plano"),
                           QStringLiteral("Envio para %1 falhou (tentativa %2 de %3)%4: %5")
                               .arg(falha.recipients)
                               .arg(falha.round)
                               .arg(MailOutbox::Rounds)
                               .arg(falha.givenUp ? QStringLiteral(", desistindo")
                                                  : QStringLiteral(", será tentado de novo"),
                                    falha.text));
        return;
    }
    // An exception from the reporter is logged here, so it never escapes into the event loop or
    // the worker thread.
    try {
        atual(falha);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("E-mail em segundo plano"));
    }
}

// The program's log is written on the application's thread.
void relatar(const MailOutbox::Failure& falha)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to post to, so the failure is delivered
    // at once on the calling thread.
    if (app == nullptr) {
        entregar(falha);
        return;
    }
    QMetaObject::invokeMethod(app, [falha] { entregar(falha); }, Qt::QueuedConnection);
}

QString destinatarios(const MailMessage& m)
{
    return m.recipients().join(QStringLiteral(", "));
}

} // namespace

void MailOutbox::setReporter(Reporter reporter)
{
    std::lock_guard<std::mutex> trava(travaRelator());
    relator() = std::move(reporter);
}

MailOutbox& MailOutbox::instance()
{
    // Never destroyed: its thread may be inside a send when the program ends.
    static MailOutbox* const caixa = new MailOutbox;
    return *caixa;
}

void MailOutbox::enqueue(const SmtpClient::Options& options, const MailMessage& message)
{
    // The addresses are checked on the caller's thread, so a bad one throws to the caller and
    // nothing is queued.
    message.checkAddresses();
    CurlTls::initialize();
    std::lock_guard<std::mutex> trava(FLock);
    FQueue.push_back({options, message, 0, std::chrono::steady_clock::now()});
    if (!FStarted) {
        FStarted = true;
        // Started once and never joined; it loops for the program's life, which the
        // never-destroyed instance allows.
        std::thread([this] { run(); }).detach();
    }
    FWake.notify_one();
}

int MailOutbox::pending() const
{
    std::lock_guard<std::mutex> trava(FLock);
    // FSending counts the message taken off the queue while it is still being sent, so pending
    // never reads zero during a send.
    return static_cast<int>(FQueue.size()) + FSending;
}

void MailOutbox::setRetryDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> trava(FLock);
    FRetryDelay = delay;
    FWake.notify_one();
}

bool MailOutbox::waitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> trava(FLock);
    return FIdle.wait_for(trava, limit, [this] { return FQueue.empty() && FSending == 0; });
}

void MailOutbox::run()
{
    std::unique_lock<std::mutex> trava(FLock);
    for (;;) {
        if (FQueue.empty()) {
            FIdle.notify_all();
            FWake.wait(trava, [this] { return !FQueue.empty(); });
            continue;
        }
        // The earliest due time is chosen, not the front: retried items go to the back with later
        // due times, and new ones are due now.
        const auto proximo = std::min_element(FQueue.begin(), FQueue.end(),
                                              [](const Item& a, const Item& b) { return a.due < b.due; });
        if (proximo->due > std::chrono::steady_clock::now()) {
            FWake.wait_until(trava, proximo->due);
            continue;
        }
        // The item is moved out and erased before unlocking, since an enqueue's push_back during
        // the send would invalidate the deque iterator.
        Item item = std::move(*proximo);
        FQueue.erase(proximo);
        ++FSending;
        trava.unlock();
        QString falha;
        bool repetir = false;
        try {
            SmtpClient::send(item.options, item.message);
        } catch (const SmtpClient::SendError& e) {
            falha = e.mensagem();
            // Only SendError says whether to retry. Any other exception leaves repetir false, so
            // the message is given up on its first round.
            repetir = e.retryable();
        } catch (...) {
            falha = FailureLog::currentExceptionText();
        }
        trava.lock();
        --FSending;
        if (falha.isEmpty())
            continue;
        ++item.round;
        // A retryable failure queues the message again on rounds 1 to 4; round 5 reaches Rounds
        // and gives up. A refusal gives up on round 1.
        const bool desistir = !repetir || item.round >= Rounds;
        relatar({destinatarios(item.message), falha, item.round, desistir});
        if (!desistir) {
            item.due = std::chrono::steady_clock::now() + FRetryDelay;
            FQueue.push_back(std::move(item));
        }
    }
}
