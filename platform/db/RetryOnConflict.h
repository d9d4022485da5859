#pragma once

// A posting that waited on a row another attachment held gets, once that attachment commits,
// a conflict from Firebird 3 (read committed: the statement is not restarted). The other
// attachment is done by then, so the posting runs again from the start and reads the row as it
// now is. A conflict that came only after the whole lock timeout means the row is still held:
// it raises, as every other failure does.

#include <functional>

class Connection;

// Runs `postagem`, which starts and ends a transaction of its own, up to `tentativas` times: again
// after a DbError lock conflict that came back before the connection's lock timeout ran out.
// When the connection's default transaction is already active at the start (the caller's
// posting, which cannot be run again) it runs once. Returns what the last run returned.
bool retryOnConflict(Connection& conexao, const std::function<bool()>& postagem, int tentativas = 5);
