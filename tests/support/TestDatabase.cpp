/*
 * Builds and hands out the template database that every TestDatabase copies. Schema steps collect
 * in a process-wide list; templatePath derives a key from the executable and those steps, then
 * takes a file lock per executable. Still holding the lock, it builds the template if no file with
 * that key exists, and only then returns the path. The constructor copies that file into its own
 * temporary folder and opens a connection to the copy; the destructor closes it.
 */
#include "tests/support/TestDatabase.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include "platform/db/DbError.h"

namespace {

// One registered schema step: its sort position, the name that goes into the template key, and the
// function that runs on the new database.
struct Passo
{
    int ordem;
    QString nome;
    TestDatabase::Step funcao;
};

// A function-local static, so registrars in other source files can add steps during static
// initialisation whatever order those files are initialised in.
std::vector<Passo>& passos()
{
    static std::vector<Passo> lista;
    return lista;
}

ConnectionParams parametros(const QString& caminho)
{
    ConnectionParams p;
    p.database = caminho;
    p.lockTimeoutSeconds = 1;
    p.forcedWrites = false;  // throw-away: no waiting for the disk on each commit
    return p;
}

QString pastaModelos()
{
    return QStringLiteral(ZAVO_BINARY_DIR "/test-databases");
}

QString nomeExecutavel()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// SHA-1 over the executable's absolute path, size and modification time, then each step's ordem
// and nome in registration order; the first 16 hex digits name the template, so any change to
// these gives a new file name.
QString chave()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(exe.absoluteFilePath().toUtf8());
    h.addData(QByteArray::number(exe.size()));
    h.addData(QByteArray::number(exe.lastModified().toMSecsSinceEpoch()));
    for (const Passo& p : passos()) {
        h.addData(QByteArray::number(p.ordem));
        h.addData(p.nome.toUtf8());
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

// Builds into "<destino>.tmp" and renames only after every step ran and the connection closed, so
// an interrupted build never leaves a file under the template's name; a leftover .tmp from an
// earlier attempt is removed first.
void construir(const QString& destino)
{
    const QString temporario = destino + QStringLiteral(".tmp");
    QFile::remove(temporario);
    {
        Connection c;
        c.createDatabase(parametros(temporario));
        std::vector<Passo> ordenados = passos();
        // stable_sort keeps steps with equal ordem in the order they were registered.
        std::stable_sort(ordenados.begin(), ordenados.end(),
                         [](const Passo& a, const Passo& b) { return a.ordem < b.ordem; });
        for (const Passo& p : ordenados)
            p.funcao(c);
        c.close();
    }
    if (!QFile::rename(temporario, destino))
        throw DbError(QStringLiteral("Não foi possível guardar o banco modelo %1").arg(destino));
}

} // namespace

void TestDatabase::registerSchemaStep(int ordem, const QString& nome, Step passo)
{
    passos().push_back(Passo{ordem, nome, std::move(passo)});
}

QString TestDatabase::templatePath()
{
    // The cached path is reused only while the file still exists; otherwise the lock-and-build
    // path runs again.
    static QString caminho;
    if (!caminho.isEmpty() && QFile::exists(caminho))
        return caminho;

    QDir().mkpath(pastaModelos());
    const QString base = nomeExecutavel();
    const QString arquivo = pastaModelos() + QLatin1Char('/') + base + QLatin1Char('-') + chave() + QStringLiteral(".fdb");
    QLockFile trava(pastaModelos() + QLatin1Char('/') + base + QStringLiteral(".lock"));
    trava.setStaleLockTime(0);  // a crashed builder is detected by its process id
    // lock() blocks until the lock is free, so a second process waits here while the first builds.
    if (!trava.lock())
        throw DbError(QStringLiteral("Não foi possível travar %1").arg(trava.error()));
    // Checked only after the lock is held: a process that waited finds the file its peer built and
    // just uses it.
    if (!QFile::exists(arquivo)) {
        // Templates of earlier builds of this executable are of no further use.
        const QStringList antigos = QDir(pastaModelos()).entryList({base + QStringLiteral("-*.fdb*")}, QDir::Files);
        for (const QString& antigo : antigos)
            QFile::remove(pastaModelos() + QLatin1Char('/') + antigo);
        construir(arquivo);
    }
    caminho = arquivo;
    return caminho;
}

TestDatabase::TestDatabase()
{
    if (!FPasta.isValid())
        throw DbError(QStringLiteral("Não foi possível criar a pasta temporária do banco de testes."));
    FCaminho = FPasta.path() + QStringLiteral("/teste.fdb");
    // templatePath() may build the template here, on the first TestDatabase of the process.
    if (!QFile::copy(templatePath(), FCaminho))
        throw DbError(QStringLiteral("Não foi possível copiar o banco modelo para %1").arg(FCaminho));
    // The copy is made readable and writable by its owner, whatever permissions the template file
    // carries.
    QFile::setPermissions(FCaminho, QFile::ReadOwner | QFile::WriteOwner);
    FConexao.open(params());
}

// A close error is recorded as a test failure instead of escaping the destructor.
TestDatabase::~TestDatabase()
{
    try {
        FConexao.close();
    } catch (const DbError& e) {
        ADD_FAILURE() << "Fechando o banco de testes: " << e.what();
    }
}

ConnectionParams TestDatabase::params() const
{
    return parametros(FCaminho);
}
