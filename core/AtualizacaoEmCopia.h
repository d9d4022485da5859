#pragma once

// The schema upgrade of an embedded database runs on a copy of its file, which takes the
// database's name only once the upgrade has ended well. The embedded engine lives inside the
// program, and Firebird's commit of a schema change is not atomic when the engine dies inside
// it: a program killed there could leave a database that no start opens again. Killed at any
// instant, the upgrade now leaves the shop's database as it was, and a copy that the next start
// throws away before it upgrades again from the untouched database. A database on a server is
// upgraded in place: its engine outlives a program that is killed.

#include <functional>

#include <QString>

class Connection;

// The swap of a whole copy (already flushed, closed) for the database ABanco: the copy takes the
// database's name in one rename, then the folder is flushed. Until the rename the database is
// untouched; ANomeada runs right after it. Raises InputOutputError when the rename fails (the
// database is then as it was) or the flush fails (the copy has the name already).
void TrocarPelaCopia(const QString& ACopia, const QString& ABanco, const std::function<void()>& ANomeada = {});

// The name of the copy being upgraded: the database's path + ".atualizando".
[[nodiscard]] QString ArquivoDaAtualizacao(const QString& ABanco);

// For a connection open on an embedded database: when a copy an interrupted upgrade left exists,
// or APrecisa says the database needs an upgrade, takes the database's lock file
// (TravarBancoEmbarcado) with the connection still open, then closes it, removes the copy left
// behind, opens the database again and asks APrecisa once more; when it still says so, copies the
// file beside itself, points the connection at the copy (forced writes off while the upgrade
// runs: a copy cut short is thrown away) and runs AAtualizar on it. When AAtualizar returns true
// the copy gets the database's forced-writes mode back, is flushed to the disk and takes the
// database's name in one rename; otherwise it is removed. All of it under the lock, so another
// start waits and then finds the database whole. The connection ends open on the database (the
// upgraded one or the untouched one); the caller's queries on it stay usable (they are prepared
// again).
// Raises InputOutputError when the lock file cannot be made (nothing was changed), when the copy
// cannot be made, flushed or named (no room on the disk), DbError from the engine; the database
// is then as it was before (or upgraded whole, when only the flush after the rename failed) and
// open again, unless even opening it failed: the connection is then left closed.
// Checkpoint names of the seam: "atualizacao_copia.travada" (the lock held, the connection still
// open), "atualizacao_copia.copiada" (the copy made, before it is opened),
// "atualizacao_copia.completa" (upgraded, closed and flushed, before it takes the name),
// "atualizacao_copia.nomeada" (it has the name).
void AtualizarEmCopia(Connection& AConexao, const std::function<bool(Connection&)>& APrecisa,
                      const std::function<bool(Connection&)>& AAtualizar);
