#pragma once

// A window never waits for the user while a transaction holds locks: while a writing transaction
// of the program's connection (the global data module's, which tells, InstalarNaConexao) is open,
// and while one of these lives, the one-way messages (Informar, Avisar, Erro, Atencao, Sucesso)
// are logged at once and held, and are shown in their order once the last of them ends, after the
// transaction has committed or rolled back. Questions are never held: a path that must ask asks
// before its transaction starts (a question asked inside one is logged as the fault it is). One
// per thread, as the presenter is; another terminal's connection a test opens holds nothing here.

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

    // A data module's connection tells here when its writing transactions start and end; while
    // it is the program's (`dmConexao`) one of them is open, the messages are held.
    static void InstalarNaConexao(Connection& AConexao);
    // True while a writing transaction of the program's connection is open on this thread.
    [[nodiscard]] static bool EmTransacao();

private:
    static void TransacaoIniciada(const Connection* AConexao, bool AIniciou);
    // Shows what was held once nothing holds any more.
    static void SoltarSeLivre();

    qsizetype FInicio = 0;
};
