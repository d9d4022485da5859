#pragma once

// The common part of the backup window's workers: one service operation on a thread of its own,
// which reaches the window only through the queued Log signal; the window reads the outcome once
// the thread has finished.

#include <functional>

#include <QString>
#include <QThread>

class TTrabalhoServico : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

    // After the end: empty when the operation succeeded, else its failure.
    [[nodiscard]] const QString& ErroMensagem() const { return FErroMensagem; }

Q_SIGNALS:
    // A line for the window's log; one that begins with "]" gets the window's time stamp.
    void Log(const QString& ALinha);

protected:
    // Runs AOperacao; a failure becomes ErroMensagem and the log line "[ERRO] " + message.
    // False after a failure. Never raises.
    bool Executar(const std::function<void()>& AOperacao);

private:
    QString FErroMensagem;
};
