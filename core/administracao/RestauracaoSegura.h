#pragma once

// "Substituir" of the backup window: a backup replaces the database in use only once it has been
// restored whole into a separate file and checked, and the database in use stays as it was until
// the replacement is certain to end whole. A truncated backup, a dropped connection, a program
// killed mid-restore or a check that fails leave the database in use untouched, and say so.
//
// An embedded database: the backup is restored into <database>.restaurando (a copy a restore cut
// short left there is thrown away first), checked, and the copy takes the database's name in one
// rename (TrocarPelaCopia, as the upgrade on a copy does) under the database's lock, while nobody
// else is attached.
//
// A database on a server, whose files this computer cannot rename: the backup travels from this
// computer into <database>.restaurando on the server and is checked there; the server then writes
// a backup of that checked copy beside it (<database>.restaurando.fbk, a file on the server), and
// only then restores the database in use from that file. From the moment that last restore starts
// the server reads nothing from this program: a program that ends or a network that drops in that
// phase leaves the server to finish it, and the database opens afterwards as restored (should the
// server itself fail to finish it, the checked copy is still there, whole, and the message names
// it). The second
// run's report is read and the restored database checked as the copy was; once it passed, the
// copy is dropped. The server-side backup stays beside the database until the next restore
// replaces it (nothing the program holds can delete a file on the server). A restore started
// while the database in use does not open (a replacement still running on the server) is refused
// before anything is written.
//
// The check: the service's report (every line goes to ALinhas and is read) names no error, warning
// or index that failed to activate; the restored database opens (it is online), has no inactive
// index, holds data (a metadata-only backup has no CONFIG_VERSAO row: refused, named as such) and
// is at a schema version this program knows (1 up to TFrmAtualizaBanco::UltimaVersao()).
//
// Checkpoint names of the seam: "restauracao.linha" (each line of a restore's report, while it
// runs), "restauracao.copia" (the copy restored, not checked), "restauracao.conferida" (checked,
// before the swap), on a server "restauracao.guardada" (the server's backup of the copy written),
// "restauracao.substituindo" (the server's restore over the database about to start),
// "restauracao.substituindo.linha" (each line of that restore's report) and
// "restauracao.substituida" (its report says the new database was created: the one in use is
// gone, only the server's restore brings it back), then "restauracao.trocada" (the database in
// use is the restored one, checked).

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/db/ConnectionParams.h"

// <database>.restaurando
[[nodiscard]] QString ArquivoDaRestauracao(const QString& ABanco);
// <database>.restaurando.fbk: the server's backup of the checked copy.
[[nodiscard]] QString BackupDaRestauracao(const QString& ABanco);

// The lines of a restore's report that name a failure, a warning or an index left inactive.
[[nodiscard]] QStringList ProblemasDoRelatorio(const QStringList& ALinhas);

// At a start whose database on a server opened: the checked copy a "Substituir" cut short after
// its server took over left there (its database is whole by now, as before or as restored) is
// dropped. Nothing for an embedded database (its next restore removes it) or when there is none;
// a copy another terminal's restore is writing is attached and stays. Never raises.
void RemoverRestauracaoDeixada(const ConnectionParams& ABanco);

// Raises PlatformError (or DbError) with a message that ends by saying the database in use was not
// changed, unless only the final flush after the swap failed, or the server's restore over it
// started (then the message says what the server does and where the checked copy is).
void RestaurarSubstituindo(const ConnectionParams& ABanco, const QString& ABackup,
                           const std::function<void(const QString&)>& ALinhas);
