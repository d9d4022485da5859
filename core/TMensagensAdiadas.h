#pragma once

// A window never waits for the user while a transaction holds locks: while one of these lives
// (around the transaction), the one-way messages (Informar, Avisar, Erro, Atencao, Sucesso) are
// logged at once and held, and are shown in their order once it ends, after the transaction has
// committed or rolled back. Questions are never held: a path that must ask asks before its
// transaction starts. Nested ones hand what they hold to the outer one, which shows it. One per
// thread, as the presenter is.

#include <functional>

#include <QList>

class TMensagensAdiadas
{
public:
    TMensagensAdiadas();
    ~TMensagensAdiadas();
    TMensagensAdiadas(const TMensagensAdiadas&) = delete;
    TMensagensAdiadas& operator=(const TMensagensAdiadas&) = delete;

    // What is held so far forgotten (a transaction run again from the start will say it again).
    void Descartar();

    // Called by TSistemaMensagens with the act that shows a message: True when it was held.
    [[nodiscard]] static bool Reter(const std::function<void()>& AExibir);

private:
    TMensagensAdiadas* FExterna = nullptr;
    QList<std::function<void()>> FRetidas;
};
