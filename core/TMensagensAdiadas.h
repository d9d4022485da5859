#pragma once

// A window never waits for the user while a transaction holds locks: while a writing transaction
// of the program's connection is open (the connection tells, InstalarNaConexao), and while one of
// these lives, the one-way messages (Informar, Avisar, Erro, Atencao, Sucesso) are logged at once
// and held, and are shown in their order once the last of them ends, after the transaction has
// committed or rolled back. Questions are never held: a path that must ask asks before its
// transaction starts (a question asked inside one is logged as the fault it is). One per thread,
// as the presenter is.

#include <functional>

#include <QList>

class Connection;

class TMensagensAdiadas
{
public:
    TMensagensAdiadas();
    ~TMensagensAdiadas();
    TMensagensAdiadas(const TMensagensAdiadas&) = delete;
    TMensagensAdiadas& operator=(const TMensagensAdiadas&) = delete;

    // What was held since this one began forgotten (a transaction run again from the start will
    // say it again).
    void Descartar();

    // Called by TSistemaMensagens with the act that shows a message: True when it was held.
    [[nodiscard]] static bool Reter(const std::function<void()>& AExibir);

    // The program's connection holds the messages while a writing transaction of it is open.
    static void InstalarNaConexao(Connection& AConexao);
    // True while a writing transaction of a connection told here is open on this thread.
    [[nodiscard]] static bool EmTransacao();

private:
    // One more reason to hold; the last one to end shows what was held.
    static void Segurar();
    static void Soltar();
    static void TransacaoIniciada(bool AIniciou);

    qsizetype FInicio = 0;
};
