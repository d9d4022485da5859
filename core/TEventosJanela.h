#pragma once

// A long task keeps its window answering by processing the window's pending events (the wait
// box of MsgEsperar, a progress callback). Never while the program connection's default
// transaction is open: a TransactionGuard joins that transaction, so a click, a timer or another
// tab's save handled then would become part of it, be rolled back with it or commit with its
// partial rows. The events wait until it has ended. A transaction of its own (a sale's turn with
// the authority, an import's) is joined by nobody: the window keeps answering during it.

class TEventosJanela
{
public:
    // The pending events processed, unless the default transaction is open.
    static void Processar();
};
