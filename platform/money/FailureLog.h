#pragma once

// Failures that are handled without raising (a destructor's clean-up, a rollback on a dead
// connection, a log line that could not be written, a box that could not be shown) are reported
// here, once, so that none goes unseen. The program installs its log at start-up; until then, and
// when the handler itself fails, a line goes to stderr.

#include <functional>

#include <QString>

namespace FailureLog {

// `where`: the operation that swallowed the failure; `what`: the failure's text.
void report(const QString& where, const QString& what);

// Inside a catch block: report(where, currentExceptionText()).
void reportCurrent(const QString& where);

// The handler that receives the reports; an empty function restores stderr.
void setHandler(std::function<void(const QString& where, const QString& what)> handler);

// Inside a catch block: the text of the exception being handled (PlatformError's message,
// std::exception's what(), "exceção desconhecida" for anything else).
[[nodiscard]] QString currentExceptionText();

} // namespace FailureLog
