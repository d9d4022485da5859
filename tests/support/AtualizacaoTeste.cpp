/*
 * Sets up the update check's surroundings for a test. The constructor points config.ini at the
 * fake server's descriptor and the test CA, and makes the temporary folder the program folder; the
 * destructor clears that folder again. Each Descritor call queues one reply. InstalarAtualizador
 * writes a shell script that records how it was called, and ChamadaDoAtualizador polls until that
 * record appears.
 */
#include "tests/support/AtualizacaoTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "core/administracao/Atualizacao.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/TestPki.h"

namespace {

// The name of the file the test script writes in the program folder.
const QString Chamada = QStringLiteral("chamada.txt");

} // namespace

AtualizacaoTeste::AtualizacaoTeste() : Servidor(TestPki::instance())
{
    Servidor.setRequireClientCertificate(false);
    // The URL is read from the server after it has been constructed, so the address in config.ini
    // matches the port the server actually listens on.
    Endereco = Servidor.url(QStringLiteral("/zavo/versao.txt"));
    IniFile config(DataRoot::path(QStringLiteral("config.ini")));
    config.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("EnderecoAtualizacao"), Endereco);
    config.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("ArquivoCAAtualizacao"), TestPki::instance().caPem());
    // Passing an empty string in the destructor undoes this, so the setting does not carry over
    // into the next test.
    DefinirPastaPrograma(Pasta());
}

AtualizacaoTeste::~AtualizacaoTeste()
{
    DefinirPastaPrograma(QString());
}

QString AtualizacaoTeste::Pasta() const
{
    // The canonical path has no symbolic links or "." and ".." segments, so paths built from it
    // match the resolved form.
    return QDir(FPasta.path()).canonicalPath();
}

void AtualizacaoTeste::Descritor(const QByteArray& ACorpo, int AStatus)
{
    FakeSefazServer::Reply resposta;
    resposta.status = AStatus;
    resposta.contentType = "text/plain";
    resposta.body = ACorpo;
    // Each reply is queued for this path and serves one request.
    Servidor.enqueue("/zavo/versao.txt", resposta);
}

void AtualizacaoTeste::InstalarAtualizador()
{
    // The lines appear at once (written aside, then renamed).
    const QString saida = Pasta() + QLatin1Char('/') + Chamada;
    QFile script(Pasta() + QStringLiteral("/Updater"));
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("#!/bin/sh\n"
                                "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > '%1.tmp'\n"
                                "mv '%1.tmp' '%1'\n")
                     .arg(saida)
                     .toUtf8());
    script.close();
    // Without the owner's execute bit the script could not be started.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool AtualizacaoTeste::AtualizadorChamado() const
{
    return QFile::exists(Pasta() + QLatin1Char('/') + Chamada);
}

QStringList AtualizacaoTeste::ChamadaDoAtualizador(int AEsperaMs) const
{
    QElapsedTimer relogio;
    relogio.start();
    // Polls every 20 ms until the file exists or AEsperaMs has passed. After a timeout, the open
    // below fails and the result is empty.
    while (!AtualizadorChamado() && relogio.elapsed() < AEsperaMs)
        QThread::msleep(20);
    QFile arquivo(Pasta() + QLatin1Char('/') + Chamada);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops empty lines, so an empty argument leaves no entry of its own while the
    // count line still includes it.
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
