/*
 * Sends failures that were handled without raising to one replaceable handler, or to stderr when
 * none is set or the handler throws. The handler lives in a function-local static guarded by a
 * mutex. report copies it under the lock and calls the copy outside it, so a handler may itself
 * call report or setHandler without deadlock, and a handler replaced mid-call still finishes.
 */
#include "platform/money/FailureLog.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/money/Errors.h"

namespace {

std::mutex& trava()
{
    static std::mutex m;
    return m;
}

std::function<void(const QString&, const QString&)>& manipulador()
{
    static std::function<void(const QString&, const QString&)> atual;
    return atual;
}

void paraStderr(const QString& onde, const QString& oque) noexcept
{
    try {
        // Building the text can throw (for example bad_alloc); the fallback writes a fixed literal
        // that needs no allocation.
        const QByteArray linha = (QStringLiteral("[FALHA] ") + onde + QStringLiteral(": ") + oque + u'\n').toUtf8();
        std::fwrite(linha.constData(), 1, static_cast<std::size_t>(linha.size()), stderr);
    } catch (...) {
        std::fputs("[FALHA] falha sem texto (memória esgotada)\n", stderr);
    }
}

} // namespace

namespace FailureLog {

void report(const QString& where, const QString& what)
{
    std::function<void(const QString&, const QString&)> atual;
    {
        std::lock_guard guarda(trava());
        atual = manipulador();
    }
    if (!atual) {
        paraStderr(where, what);
        return;
    }
    try {
        atual(where, what);
    } catch (...) {
        // The log itself failed: both failures go to stderr.
        paraStderr(where, what);
        // Still inside catch(...), so currentExceptionText rethrows and names the handler's own
        // exception.
        paraStderr(QStringLiteral("FailureLog"), currentExceptionText());
    }
}

void reportCurrent(const QString& where)
{
    report(where, currentExceptionText());
}

void setHandler(std::function<void(const QString& where, const QString& what)> handler)
{
    std::lock_guard guarda(trava());
    manipulador() = std::move(handler);
}

QString currentExceptionText()
{
    try {
        // Rethrows the exception being handled; outside a catch block there is none and the bare
        // throw calls std::terminate.
        throw;
    } catch (const PlatformError& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("exceção desconhecida");
    }
}

} // namespace FailureLog
