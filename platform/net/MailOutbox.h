#pragma once

// The mail that must never hold the counter: messages handed over are sent one after the other
// on a thread of their own, under SmtpClient's rules. A message that fails is reported (to the
// reporter the program installs, else FailureLog; on the thread that owns the application when
// there is one) and tried again later, a few times; one the server took whole is never sent
// again. Messages still queued when
// the program ends are lost (each failure was reported): the document stays on disk and can be
// sent again from the NFC-e list.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QString>

#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

class MailOutbox
{
public:
    // Rounds of sending one message gets (each round makes SmtpClient's own attempts).
    static constexpr int Rounds = 5;

    // The program's one outbox; its thread starts with the first message.
    [[nodiscard]] static MailOutbox& instance();

    // Queues the message and returns at once. Raises as MailMessage::checkAddresses when an
    // address holds a control character (nothing is queued then).
    void enqueue(const SmtpClient::Options& options, const MailMessage& message);
    // Messages queued or being sent.
    [[nodiscard]] int pending() const;
    // The wait before a failed message's next round (one minute; tests shorten it).
    void setRetryDelay(std::chrono::milliseconds delay);
    // Waits until nothing is pending or the limit passed; true when nothing is pending.
    bool waitIdle(std::chrono::milliseconds limit);

    // A failed round of one message: its recipients, the failure's text, and whether the outbox
    // gave the message up (a refusal, or the last round).
    struct Failure
    {
        QString recipients;
        QString text;
        int round = 0;
        bool givenUp = false;
    };
    using Reporter = std::function<void(const Failure&)>;
    // Where failures go instead of FailureLog; an empty function restores FailureLog.
    static void setReporter(Reporter reporter);

    MailOutbox(const MailOutbox&) = delete;
    MailOutbox& operator=(const MailOutbox&) = delete;

private:
    MailOutbox() = default;
    ~MailOutbox() = default;
    void run();

    struct Item
    {
        SmtpClient::Options options;
        MailMessage message;
        int round = 0;
        std::chrono::steady_clock::time_point due;
    };

    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<Item> FQueue;
    int FSending = 0;
    bool FStarted = false;
    std::chrono::milliseconds FRetryDelay {60000};
};
