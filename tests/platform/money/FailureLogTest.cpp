/*
 * Checks FailureLog, which turns the exception in flight into text and passes a place and message
 * to one installed handler, writing to stderr with a "[FALHA]" prefix when there is no handler or
 * the handler throws. The handler is global state set by setHandler, so the test clears it at the
 * end.
 */
#include "platform/money/FailureLog.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"

namespace {

// Runs lancar and returns FailureLog's text for whatever it threw, calling currentExceptionText
// only inside the catch, where an exception is current; an empty string means nothing was thrown.
QString textoDe(const std::function<void()>& lancar)
{
    try {
        lancar();
    } catch (...) {
        return FailureLog::currentExceptionText();
    }
    return {};
}

TEST(FailureLog, TextoDaExcecaoDeCadaTipo)
{
    EXPECT_EQ(textoDe([] { throw PlatformError(QStringLiteral("ação negada")); }), QStringLiteral("ação negada"));
    EXPECT_EQ(textoDe([] { throw std::runtime_error("disco cheio"); }), QStringLiteral("disco cheio"));
    // A thrown value that is not an exception class gets a fixed placeholder text.
    EXPECT_EQ(textoDe([] { throw 42; }), QStringLiteral("exceção desconhecida"));
}

// Each report reaches the installed handler once; without one, and when the handler itself
// fails, it goes to stderr.
TEST(FailureLog, RelatoVaiAoManipuladorOuAoStderr)
{
    QStringList recebidos;
    FailureLog::setHandler([&](const QString& onde, const QString& oque) { recebidos << onde + u'|' + oque; });
    try {
        throw std::runtime_error("sem rede");
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Consulta"));
    }
    EXPECT_EQ(recebidos, QStringList{QStringLiteral("Consulta|sem rede")});

    // A handler that throws must not let the error escape report, and both the report and the
    // handler's message go to stderr.
    FailureLog::setHandler([](const QString&, const QString&) { throw std::runtime_error("log cheio"); });
    testing::internal::CaptureStderr();
    FailureLog::report(QStringLiteral("Gravação"), QStringLiteral("falhou"));
    const std::string comFalha = testing::internal::GetCapturedStderr();
    EXPECT_NE(comFalha.find("[FALHA] Gravação: falhou"), std::string::npos) << comFalha;
    EXPECT_NE(comFalha.find("log cheio"), std::string::npos) << comFalha;

    FailureLog::setHandler({});
    testing::internal::CaptureStderr();
    FailureLog::report(QStringLiteral("Início"), QStringLiteral("antes do log"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FALHA] Início: antes do log\n");
    // Still one entry: the later reports did not reach the first handler once it was replaced.
    EXPECT_EQ(recebidos.size(), 1);
}

} // namespace
