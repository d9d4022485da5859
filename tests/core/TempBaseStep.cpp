/*
 * Registers schema step 100, named "base", which reads /tmp/upg/base.sql, splits it on semicolon
 * plus newline, and runs each non-blank statement on the connection.
 */
#include <QFile>
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
namespace {
const TestSchemaStep GBase(100, QStringLiteral("base"), [](Connection& c) {
    QFile f(QStringLiteral("/tmp/upg/base.sql"));
    f.open(QIODevice::ReadOnly);
    for (const QString& s : QString::fromUtf8(f.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (s.trimmed().isEmpty()) continue;
        Query q(c, s);
        q.execute();
    }
});
}
