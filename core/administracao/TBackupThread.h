#pragma once

// The worker of one backup: it writes the backup through the service manager while the
// program's connection is closed and, when asked, validates the database afterwards. It reaches
// the window only through its queued Log signal; the window reads the outcome once it finished.

#include <QStringList>
#include <QThread>

#include "platform/db/ConnectionParams.h"
#include "platform/db/Services.h"

class TBackupThread : public QThread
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

    // After the end: empty when the backup succeeded, else its failure.
    [[nodiscard]] const QString& ErroMensagem() const { return FErroMensagem; }
    // After the end: the lines of the validation that report errors (none when clean or not run).
    [[nodiscard]] const QStringList& ErrosVerificacao() const { return FErrosVerificacao; }

    // Whether a line of Firebird's validation report tells of an error.
    [[nodiscard]] static bool LinhaDeErro(const QString& ALinha);

Q_SIGNALS:
    // A line for the window's log; one that begins with "]" gets the window's time stamp.
    void Log(const QString& ALinha);

protected:
    void run() override;

private:
    TPedido FPedido;
    QString FErroMensagem;
    QStringList FErrosVerificacao;
};
