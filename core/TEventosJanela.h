#pragma once

// A long task keeps its window answering by processing the window's pending events (the wait
// box of MsgEsperar, a progress callback). Never while a writing transaction of the program's
// connection is open (TMensagensAdiadas::EmTransacao): a click, a timer or another tab's save
// handled then would join that transaction, be rolled back with it or commit with its partial
// rows. Inside one the events wait until it has ended.

class TEventosJanela
{
public:
    // The pending events processed, unless a writing transaction is open.
    static void Processar();
};
