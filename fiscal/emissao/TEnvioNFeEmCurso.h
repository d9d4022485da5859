#pragma once

// The turn of one terminal at a sale's NF-e: asking the authority about the key written ahead,
// building the document, writing it ahead and sending it happen while the sale's row of
// NFE_ENVIO_EM_CURSO is held by this object's own transaction (never committed, so a program
// that dies mid-send lets it go with its attachment). Another terminal transmitting the same sale
// waits for its turn and then reads the sale as the first left it; so an answer "not held" (217)
// about the key is final while the turn is held, and no second key is built for one number. The
// wizard's writes take the same row through Aguardar, from the draft's first save on (the row is
// made by whichever comes first): a write waits for a send in course, and a send, the first one
// included, waits for a write in course.
//
//     TEnvioNFeEmCurso vez(conexao, venda, terminal);   // raises when the turn never came
//     ... query, build, write ahead, send, store the answer ...
//     // leaving the scope gives the turn back

#include <QString>

#include "core/TMensagensAdiadas.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"

class Connection;

// Another terminal kept the sale's turn past the lock timeout (a send, or a write of the draft).
// Its text tells the user what to do: shown as it is wherever it ends up.
class ETransmissaoEmCurso : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

class TEnvioNFeEmCurso
{
public:
    TEnvioNFeEmCurso(Connection& aConexao, int aVenda, const QString& aTerminal);
    ~TEnvioNFeEmCurso();
    TEnvioNFeEmCurso(const TEnvioNFeEmCurso&) = delete;
    TEnvioNFeEmCurso& operator=(const TEnvioNFeEmCurso&) = delete;

    // Inside the caller's transaction: waits while a terminal sends this sale's NF-e (or writes
    // into its draft), then holds the sale's turn until that transaction ends; the sale's row of
    // NFE_ENVIO_EM_CURSO is made first when it has none. ETransmissaoEmCurso past the lock timeout.
    static void Aguardar(Connection& aConexao, int aVenda);

private:
    Transaction FTransacao;
};

// A send's turn as the sending paths hold it: what they tell the user while it is held waits until
// it is given back, so no message box keeps another terminal's write or send waiting for the
// user. Given back first, then the held messages shown, in their order.
class TVezDoEnvio
{
public:
    TVezDoEnvio(Connection& aConexao, int aVenda, const QString& aTerminal)
        : FVez(aConexao, aVenda, aTerminal)
    {
    }

private:
    TMensagensAdiadas FMensagens; // declared first: ends after the turn
    TEnvioNFeEmCurso FVez;
};
