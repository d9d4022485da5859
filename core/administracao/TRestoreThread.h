#pragma once

// The worker of one restore: it restores a backup file of this computer through the service
// manager while the program's connection is closed. It reaches the window only through its
// queued Log signal; the window reads the outcome once it finished.

#include <QThread>

#include "platform/db/ConnectionParams.h"
#include "platform/db/Services.h"

class TRestoreThread : public QThread
{
    Q_OBJECT

public:
    struct TPedido
    {
        // The database restored: embedded, the local service manager reads the file; on a
        // server, the file goes through the service's data stream.
        ConnectionParams Destino;
        QString Arquivo;
        RestoreMode Modo = RestoreMode::Create;
    };

    TRestoreThread(TPedido APedido, QObject* AOwner);

    // After the end: empty when the restore succeeded, else its failure.
    [[nodiscard]] const QString& ErroMensagem() const { return FErroMensagem; }

Q_SIGNALS:
    // A line for the window's log; one that begins with "]" gets the window's time stamp.
    void Log(const QString& ALinha);

protected:
    void run() override;

private:
    TPedido FPedido;
    QString FErroMensagem;
};
