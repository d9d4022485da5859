#pragma once

// A sale's turn with the tax authority: one terminal at a time asks the authority about a sale
// (sends, resends, recovers, settles a sale given up, cancels) and records its answer, while the
// sale's own row stays free for every other reader and short write. The turn is the sale's row of
// NFE_ENVIO_EM_CURSO held by a transaction of this object (never committed, so a program that dies
// mid-request lets it go with its attachment, and the next terminal takes it over); the NF-e's send
// takes the same row (TEnvioNFeEmCurso), first in the order of locks. Another terminal meeting a turn
// held is told at once, never after a lock wait, which terminal holds it and what it does, read from
// VENDAS_EM_CONVERSA (upgrade 088), which the holder writes right after it took the turn and holds
// locked with it (so a name is read as the holder's only while its holder lives and holds the turn):
// "A venda 12 está sendo transmitida no terminal CAIXA-02; aguarde o fim e tente de novo."
//
//     TVezVenda vez(conexao, venda, terminal, TVezVenda::TAcao::Transmissao); // raises EVendaEmConversa
//     ... ask the authority; record its answer in short transactions that lock the sale ...
//     // leaving the scope gives the turn back

#include <QString>

#include "core/TMensagensAdiadas.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"

class Connection;

// The sale's turn is another terminal's: the text names the sale, the terminal and what it does.
class EVendaEmConversa : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

class TVezVenda
{
public:
    // What the holder does, in the words the other terminal reads ("está sendo ...").
    enum class TAcao { Transmissao, Consulta, Resolucao, Cancelamento, Inutilizacao, CartaCorrecao };

    // Checkpoints (inactive in the shipped program): before each short wait of a turn's retries,
    // and when the holder's name is recorded, before its record is held with the turn.
    static constexpr const char* PassoTentativa = "vezvenda.tentativa";
    static constexpr const char* PassoRegistrada = "vezvenda.registrada";

    // Takes sale AVenda's turn at once or raises EVendaEmConversa; the one-way messages of the
    // program shown while it is held wait until it is given back (TMensagensAdiadas).
    TVezVenda(Connection& AConexao, int AVenda, const QString& ATerminal, TAcao AAcao);
    ~TVezVenda();
    TVezVenda(const TVezVenda&) = delete;
    TVezVenda& operator=(const TVezVenda&) = delete;

    // Gives the turn back now (the destructor does nothing more).
    void Devolver();

    // Empty when sale AVenda's turn is free now (asked without taking it for long); else
    // MensagemOcupada. For a path that must ask the user something before it takes the turn: told
    // at once, before the question.
    [[nodiscard]] static QString Ocupada(Connection& AConexao, int AVenda);

    // "transmitida", "consultada" ...
    [[nodiscard]] static QString Texto(TAcao AAcao);
    // "A venda 12 está sendo transmitida no terminal CAIXA-02 desde 31/07/2025 10:00:00; ...", then
    // what frees a turn whose terminal died, from what the holder recorded (the time on the
    // server's clock); held under this terminal's own name by another run since before this run
    // began (ComecarExecucao), "A
    // venda 12 ainda está presa a este terminal (CAIXA-01) desde ..., por uma execução do Zavo
    // anterior a esta ..." and what frees it (a restart after a power cut waits for no one else);
    // read only while the holder holds that record with the turn: a name another terminal left (it
    // gave the turn back, or died and its turn was taken over by a holder that recorded nothing)
    // is never read as the holder's ("em outro terminal").
    [[nodiscard]] static QString MensagemOcupada(Connection& AConexao, int AVenda);
    // MensagemOcupada when a request holds sale AVenda's turn now (its holder's record held with
    // it); empty otherwise (free, or held by a short write that records no holder). Never waits.
    [[nodiscard]] static QString EmConversa(Connection& AConexao, int AVenda);
    // Records, committed alone, that terminal ATerminal holds sale AVenda's turn for AAcao: read by
    // the terminals that meet the turn held. Called right after the turn was taken (the NF-e's send
    // turn too); a failure is logged, never raised (the turn holds all the same).
    static void RegistrarDono(Connection& AConexao, int AVenda, const QString& ATerminal, TAcao AAcao);
    // The terminal this program runs as (the session's terminal, else the connection's name).
    [[nodiscard]] static QString TerminalAtual();
    // This run of the program: a random id made once per process, recorded with every turn it
    // takes (RegistrarDono), so that a turn is known as this run's or another's whatever process id
    // the system gave each.
    [[nodiscard]] static QString Execucao();
    // This run began now, on AConexao's server clock: a turn held under this terminal's name by
    // another run since before then is an earlier run's, dead with a power cut or a lost cable
    // (MensagemOcupada). The program's connection calls it when first made (TdmConexao::Conectar);
    // a failure is logged, never raised (no other run is then called an earlier one).
    static void ComecarExecucao(Connection& AConexao);
    // The sale's row of NFE_ENVIO_EM_CURSO, committed once (in a transaction of its own), so that
    // every turn is a lock on a row both sides see: the counter's and lists' turn and the NF-e's send.
    static void CriarLinha(Connection& AConexao, int AVenda);

private:
    TMensagensAdiadas FMensagens; // declared first: ends after the turn
    Transaction FTransacao;
};
