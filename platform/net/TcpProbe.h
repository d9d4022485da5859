#pragma once

// Whether a TCP connection to a host opens within a time limit: the name is resolved and the
// connection made within that one limit, and the connection is closed at once without sending
// anything. The counter asks it before each fiscal document, so it never waits beyond the limit,
// whatever the resolver or the link does.

#include <QString>

namespace TcpProbe {

// True when a connection to host:port opened within timeoutMs, name resolution included: the
// name is resolved on a worker thread, and a resolution still running at the limit is left to
// finish on its own (false is answered at once). `nameServer` ("address" or "address:port",
// IPv4) sends the resolution's query to that DNS server instead of the system's resolver. While
// a few resolutions left behind are still running, false is answered without starting another.
// Never raises. When it did not open and `cause` is given, it receives why (the resolver's or the
// system's words, or the time limit).
[[nodiscard]] bool canConnect(const QString& host, quint16 port, int timeoutMs, const QString& nameServer = {},
                              QString* cause = nullptr);

// Resolutions left behind by canConnect that have not ended yet.
[[nodiscard]] int pendingResolutions();

} // namespace TcpProbe
