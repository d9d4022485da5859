#include "platform/net/MailOutbox.h"

#include <algorithm>
#include <exception>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/money/FailureLog.h"
#include "platform/net/CurlTls.h"

namespace {

// The program's log is written on the application's thread.
void relatar(const QString& onde, const QString& falha)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        FailureLog::report(onde, falha);
        return;
    }
    QMetaObject::invokeMethod(app, [onde, falha] { FailureLog::report(onde, falha); }, Qt::QueuedConnection);
}

QString destinatarios(const MailMessage& m)
{
    return m.recipients().join(QStringLiteral(", "));
}

} // namespace

MailOutbox& MailOutbox::instance()
{
    // Never destroyed: its thread may be inside a send when the program ends.
    static MailOutbox* const caixa = new MailOutbox;
    return *caixa;
}

void MailOutbox::enqueue(const SmtpClient::Options& options, const MailMessage& message)
{
    message.checkAddresses();
    CurlTls::initialize();
    std::lock_guard<std::mutex> trava(FLock);
    FQueue.push_back({options, message, 0, std::chrono::steady_clock::now()});
    if (!FStarted) {
        FStarted = true;
        std::thread([this] { run(); }).detach();
    }
    FWake.notify_one();
}

int MailOutbox::pending() const
{
    std::lock_guard<std::mutex> trava(FLock);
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
        const auto proximo = std::min_element(FQueue.begin(), FQueue.end(),
                                              [](const Item& a, const Item& b) { return a.due < b.due; });
        if (proximo->due > std::chrono::steady_clock::now()) {
            FWake.wait_until(trava, proximo->due);
            continue;
        }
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
            repetir = e.retryable();
        } catch (...) {
            falha = FailureLog::currentExceptionText();
        }
        trava.lock();
        --FSending;
        if (falha.isEmpty())
            continue;
        ++item.round;
        const bool desistir = !repetir || item.round >= Rounds;
        relatar(QStringLiteral("E-mail em segundo plano"),
                QStringLiteral("Envio para %1 falhou (tentativa %2 de %3)%4: %5")
                    .arg(destinatarios(item.message))
                    .arg(item.round)
                    .arg(Rounds)
                    .arg(desistir ? QStringLiteral(", desistindo") : QStringLiteral(", será tentado de novo"), falha));
        if (!desistir) {
            item.due = std::chrono::steady_clock::now() + FRetryDelay;
            FQueue.push_back(std::move(item));
        }
    }
}
