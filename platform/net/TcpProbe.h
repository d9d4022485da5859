#pragma once

// Whether a TCP connection to a host opens within a time limit: the connection is made without
// blocking, waited for at most the limit, and closed at once without sending anything.

#include <QString>

namespace TcpProbe {

// True when a connection to host:port opened within timeoutMs (name resolution included in the
// limit only as far as the system resolver allows). Never raises. When it did not open and
// `cause` is given, it receives why (the resolver's or the system's words, or the time limit).
[[nodiscard]] bool canConnect(const QString& host, quint16 port, int timeoutMs, QString* cause = nullptr);

} // namespace TcpProbe
