#pragma once

// The worker of one backup: it writes the backup through the service manager while the
// program's connection is closed and, when asked, validates the database afterwards.

#include <QStringList>

#include "core/administracao/TTrabalhoServico.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Services.h"

class TBackupThread : public TTrabalhoServico
{
    Q_OBJECT

public:
    struct TPedido
    {
        // The database backed up: embedded, the local service manager writes the file; on a
        // server, the file comes through the service's data stream.
        ConnectionParams Banco;
        // A file on this computer.
        QString ArquivoDestino;
        BackupOptions Opcoes;
        // Online validation of the database after a good backup.
        bool Verificar = false;
    };

    TBackupThread(TPedido APedido, QObject* AOwner);

    // After the end: the lines of the validation that report errors (none when clean or not run).
    [[nodiscard]] const QStringList& ErrosVerificacao() const { return FErrosVerificacao; }

    // Whether a line of Firebird's validation report tells of an error.
    [[nodiscard]] static bool LinhaDeErro(const QString& ALinha);

    // '' when ADestino may receive a backup of ABanco; else why not: it is the database in use, a
    // database Zavo makes beside it (the "_restore" one, the copies of an upgrade or a restore), or
    // a database file (".fdb", ".gdb", ".ib"). The window asks before it starts; the worker again
    // before it writes.
    [[nodiscard]] static QString DestinoRecusado(const ConnectionParams& ABanco, const QString& ADestino);

protected:
    void run() override;

private:
    TPedido FPedido;
    QStringList FErrosVerificacao;
};
