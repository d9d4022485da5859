#pragma once

// The worker of one restore: it restores a backup file of this computer through the service
// manager while the program's connection is closed, the service's report in the log. Replace
// goes through RestaurarSubstituindo: a separate file, checked, then swapped in.

#include "core/administracao/TTrabalhoServico.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Services.h"

class TRestoreThread : public TTrabalhoServico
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
        // With Replace: the database Destino names is the one in use, replaced safely
        // (RestaurarSubstituindo); without it, Replace writes over an earlier restore beside it.
        bool BancoEmUso = true;
    };

    TRestoreThread(TPedido APedido, QObject* AOwner);

protected:
    void run() override;

private:
    TPedido FPedido;
};
