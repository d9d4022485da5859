#include "platform/db/FbClient.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include <QDir>
#include <QFileInfo>

namespace FbClient {

namespace {

QString GPastaLock;

// The embedded engine keeps its lock tables in FIREBIRD_LOCK, by default /tmp/firebird, which
// the Debian packages make writable for root and the "firebird" group only. A normal user
// would get "operating system directive access failed" on the first embedded attachment, and
// files root leaves there can stop the server later. So Zavo uses a private folder of its
// own: $XDG_RUNTIME_DIR/zavo-firebird, else <temp>/zavo-firebird-<uid>, created with mode 0700
// and refused when it belongs to someone else. An embedded database is opened exclusively by
// one process through a lock on the file itself, so a private lock folder shares nothing
// that another process would need. FIREBIRD_LOCK set by the user is kept.
QString prepararPastaLock()
{
    const QByteArray definido = qgetenv("FIREBIRD_LOCK");
    if (!definido.isEmpty())
        return QString::fromLocal8Bit(definido);

    QString base;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isWritable())
        base = QString::fromLocal8Bit(runtime) + QStringLiteral("/zavo-firebird");
    else
        base = QDir::tempPath() + QStringLiteral("/zavo-firebird-%1").arg(::getuid());

    const QByteArray caminho = QFile::encodeName(base);
    ::mkdir(caminho.constData(), 0700);
    struct stat info {};
    if (::lstat(caminho.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw DbError(QStringLiteral("Pasta de travas do Firebird inválida: %1").arg(base));
    ::setenv("FIREBIRD_LOCK", caminho.constData(), 1);
    return base;
}

Firebird::IMaster* GMaster = nullptr;
std::once_flag GInicio;

} // namespace

Firebird::IMaster* master()
{
    std::call_once(GInicio, [] {
        GPastaLock = prepararPastaLock();
        GMaster = Firebird::fb_get_master_interface();
    });
    return GMaster;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

QString lockFolder()
{
    (void)master();
    return GPastaLock;
}

Xpb::Xpb(unsigned tipo)
{
    FBuilder = call([&](auto* s) { return util()->getXpbBuilder(s, tipo, nullptr, 0); });
}

Xpb::~Xpb()
{
    if (FBuilder)
        FBuilder->dispose();
}

Xpb& Xpb::tag(unsigned char tag)
{
    call([&](auto* s) { FBuilder->insertTag(s, tag); });
    return *this;
}

Xpb& Xpb::integer(unsigned char tag, int valor)
{
    call([&](auto* s) { FBuilder->insertInt(s, tag, valor); });
    return *this;
}

Xpb& Xpb::text(unsigned char tag, const QString& valor)
{
    const QByteArray utf8 = valor.toUtf8();
    call([&](auto* s) { FBuilder->insertBytes(s, tag, utf8.constData(), static_cast<unsigned>(utf8.size())); });
    return *this;
}

Xpb& Xpb::bytes(unsigned char tag, const QByteArray& valor)
{
    call([&](auto* s) { FBuilder->insertBytes(s, tag, valor.constData(), static_cast<unsigned>(valor.size())); });
    return *this;
}

unsigned Xpb::length()
{
    return call([&](auto* s) { return FBuilder->getBufferLength(s); });
}

const unsigned char* Xpb::buffer()
{
    return call([&](auto* s) { return FBuilder->getBuffer(s); });
}

KeepProgramSignals::KeepProgramSignals()
{
    ::sigaction(SIGTERM, nullptr, &FTerm);
    ::sigaction(SIGINT, nullptr, &FInt);
}

KeepProgramSignals::~KeepProgramSignals()
{
    ::sigaction(SIGTERM, &FTerm, nullptr);
    ::sigaction(SIGINT, &FInt, nullptr);
}

} // namespace FbClient
