#pragma once

// Access to the Firebird client library for the classes of this folder: the master interface,
// a status vector per call, and the conversion of Firebird's failures into DbError.
// Only platform/db includes this header; callers above see Connection, Query and DbError.

#include <csignal>
#include <utility>

#include <QByteArray>
#include <QString>

#include <firebird/Interface.h>

#include "platform/db/DbError.h"

namespace FbClient {

// The master interface. The first call prepares the environment the embedded engine needs
// (a lock folder the current user can write, see FbClient.cpp) before the library starts.
[[nodiscard]] Firebird::IMaster* master();
[[nodiscard]] Firebird::IUtil* util();

// The lock folder chosen for the embedded engine (FIREBIRD_LOCK).
[[nodiscard]] QString lockFolder();

// Keeps the program's own handling of SIGTERM and SIGINT while it lives: the embedded engine
// puts handlers of its own there when it opens its first database (they shut the engine down
// under the program's feet); an attachment is made inside one of these.
class KeepProgramSignals
{
public:
    KeepProgramSignals();
    ~KeepProgramSignals();
    KeepProgramSignals(const KeepProgramSignals&) = delete;
    KeepProgramSignals& operator=(const KeepProgramSignals&) = delete;

private:
    struct sigaction FTerm;
    struct sigaction FInt;
};

// Runs f(Firebird::ThrowStatusWrapper*) with a fresh status vector; a Firebird failure
// comes out as DbError.
template <class F>
decltype(auto) call(F&& f)
{
    Firebird::ThrowStatusWrapper status(master()->getStatus());
    struct Dispose
    {
        Firebird::ThrowStatusWrapper& s;
        ~Dispose() { s.dispose(); }
    } dispose{status};
    try {
        return std::forward<F>(f)(&status);
    } catch (const Firebird::FbException& e) {
        throw DbError::fromStatus(e.getStatus()->getErrors());
    }
}

// Builds a parameter block (DPB, SPB, TPB) with the library's builder.
class Xpb
{
public:
    explicit Xpb(unsigned tipo);
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    Xpb& tag(unsigned char tag);
    Xpb& integer(unsigned char tag, int valor);
    Xpb& text(unsigned char tag, const QString& valor);
    Xpb& bytes(unsigned char tag, const QByteArray& valor);

    [[nodiscard]] unsigned length();
    [[nodiscard]] const unsigned char* buffer();

private:
    Firebird::IXpbBuilder* FBuilder = nullptr;
};

} // namespace FbClient
