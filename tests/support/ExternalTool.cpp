/*
 * Starts the tool, writes input to its standard input and closes that channel so tools that read
 * to end of input can finish, then collects both outputs; a start or finish timeout leaves
 * exitCode at -1.
 */
#include "ExternalTool.h"

#include <QProcess>

ToolResult runTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    ToolResult r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.output = p.readAllStandardOutput();
    r.errors = p.readAllStandardError();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}
