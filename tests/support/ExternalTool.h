#pragma once

// Runs a command-line tool (openssl, xmlsec1, gzip, sha1sum) for tests that check our output
// with an independent implementation.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ToolResult
{
    int exitCode = -1;    // -1 when the tool could not be started or crashed
    QByteArray output;    // standard output
    QByteArray errors;    // standard error
    [[nodiscard]] bool ok() const { return exitCode == 0; }
};

// Runs program with args, feeding input on standard input; waits up to 60 s.
ToolResult runTool(const QString& program, const QStringList& args, const QByteArray& input = {});
