#pragma once

// The turn to upgrade a database on a shop server: the computer that starts first after an
// update takes it, and every other computer that starts meanwhile waits for it before it reads
// the schema, then finds the upgrade finished and runs no script itself. The turn is the row
// ID = 1 of CONFIG_VERSAO_VEZ, locked on an attachment of its own for the whole upgrade; the row
// ID = 2 names the computer that holds it (committed apart, so a waiting computer can read it).
// A program that dies holding the turn loses its attachment, and the server hands the turn on.
//
// Checkpoint names of the seam: "atualizacao.vez" (the turn taken, nothing of the upgrade run),
// "atualizacao.vez.esperando" (another computer holds the turn; the waiter was told its name).

#include <chrono>
#include <functional>
#include <memory>

#include <QString>

#include "platform/db/ConnectionParams.h"

class Connection;
class Transaction;

class TVezAtualizacao
{
public:
    // Told once per try while another computer holds the turn: that computer's name (empty when
    // it has not written it yet).
    using TAoEsperar = std::function<void(const QString& AComputador)>;

    // The turn of the database AParams names, for computer AComputador.
    TVezAtualizacao(ConnectionParams AParams, QString AComputador);
    ~TVezAtualizacao();
    TVezAtualizacao(const TVezAtualizacao&) = delete;
    TVezAtualizacao& operator=(const TVezAtualizacao&) = delete;

    // Attaches, creates the turn's table and rows when missing, and takes the turn, waiting while
    // another computer holds it, up to AEsperaMaxima. False when the wait ended first (the other
    // computer in Ocupante()). Raises DbError when the database fails otherwise.
    [[nodiscard]] bool Tomar(std::chrono::milliseconds AEsperaMaxima, const TAoEsperar& AAoEsperar);
    // Clears the holder's name and gives the turn back; the attachment closes. Never raises.
    void Liberar();
    // The computer that held the turn when the wait ended.
    [[nodiscard]] const QString& Ocupante() const { return FOcupante; }

private:
    void PrepararTabela();
    [[nodiscard]] QString LerOcupante();
    void GravarOcupante(const QString& AComputador);

    ConnectionParams FParams;
    QString FComputador;
    QString FOcupante;
    std::unique_ptr<Connection> FConexao;
    std::unique_ptr<Transaction> FVez;
};
