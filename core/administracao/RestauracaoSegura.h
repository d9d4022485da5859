#pragma once

// "Substituir" of the backup window: a backup replaces the database in use only once it has been
// restored whole into a separate file and checked, and the database in use stays as it was until
// the swap has succeeded. A truncated backup, a dropped connection, a program killed mid-restore or
// a check that fails leave the database in use untouched, and say so.
//
// An embedded database: the backup is restored into <database>.restaurando (a copy a restore cut
// short left there is thrown away first), checked, and the copy takes the database's name in one
// rename (TrocarPelaCopia, as the upgrade on a copy does) under the database's lock, while nobody
// else is attached. A database on a server, whose files this computer cannot rename: the backup is
// restored and checked in <database>.restaurando on the server first; only a backup that passed is
// then restored over the database in use (the server's engine finishes a restore whatever becomes
// of the program).
//
// The check: the service's report (every line goes to ALinhas and is read) names no error, warning
// or index that failed to activate; the restored database opens (it is online), has no inactive
// index, holds data (a metadata-only backup has no CONFIG_VERSAO row: refused, named as such) and
// is at a schema version this program knows (1 up to TFrmAtualizaBanco::UltimaVersao()).
//
// Checkpoint names of the seam: "restauracao.linha" (each line of the restore's report, while it
// runs), "restauracao.copia" (the copy restored, not checked), "restauracao.conferida" (checked,
// before the swap), "restauracao.trocada" (the copy has the database's name).

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/db/ConnectionParams.h"

// <database>.restaurando
[[nodiscard]] QString ArquivoDaRestauracao(const QString& ABanco);

// The lines of a restore's report that name a failure, a warning or an index left inactive.
[[nodiscard]] QStringList ProblemasDoRelatorio(const QStringList& ALinhas);

// Raises PlatformError (or DbError) with a message that ends by saying the database in use was not
// changed, unless only the final flush after the swap failed.
void RestaurarSubstituindo(const ConnectionParams& ABanco, const QString& ABackup,
                           const std::function<void(const QString&)>& ALinhas);
