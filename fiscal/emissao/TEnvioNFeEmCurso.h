#pragma once

// The turn of one terminal at a sale's NF-e: asking the authority about the key written ahead,
// building the document, writing it ahead and sending it happen while this terminal holds the
// sale's turn with the authority (core/TVezVenda: the sale's row of NFE_ENVIO_EM_CURSO held by a
// transaction never committed, so a program that dies mid-send lets it go with its attachment).
// Another terminal transmitting the same sale is told at once which terminal holds it; so an
// answer "not held" (217) about the key is final while the turn is held, and no second key is
// built for one number. The wizard's writes take the same row through Aguardar, from the draft's
// first save on (the row is made by whichever comes first): a write is told at once of a request
// in course, and a send meeting a write in course asks again briefly.
//
//     TVezDoEnvio vez(conexao, venda, terminal);   // raises ETransmissaoEmCurso when it is held
//     ... query, build, write ahead, send, store the answer ...
//     // leaving the scope gives the turn back

#include <QString>

#include "core/TVezVenda.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"

class Connection;

// Another terminal holds the sale's turn (a request to the authority), or kept it past the lock
// timeout (a write of the draft). Its text tells the user what to do: shown as it is wherever it
// ends up.
class ETransmissaoEmCurso : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

class TEnvioNFeEmCurso
{
public:
    TEnvioNFeEmCurso() = delete;

    // Inside the caller's transaction: waits while a terminal writes into this sale's draft, then
    // holds the sale's turn until that transaction ends; the sale's row of NFE_ENVIO_EM_CURSO is
    // made first when it has none. A request to the authority holding the turn (a send, a
    // cancellation, a query: TVezVenda) is told at once, naming its terminal; ETransmissaoEmCurso
    // past the lock timeout.
    static void Aguardar(Connection& aConexao, int aVenda);
};

// A send's turn as the sending paths hold it: the sale's turn with the authority (TVezVenda), taken
// the one way every request takes it: another terminal holding it is told at once, naming that
// terminal and what it does (ETransmissaoEmCurso with TVezVenda's text), never after a lock wait.
// What the paths tell the user while it is held waits until it is given back, so no message box
// keeps another terminal's write or send waiting for the user.
class TVezDoEnvio
{
public:
    TVezDoEnvio(Connection& aConexao, int aVenda, const QString& aTerminal);

private:
    TVezVenda FVez;
};
