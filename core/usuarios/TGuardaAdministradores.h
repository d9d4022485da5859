#pragma once

// The shop always keeps an administrator who can log in. A change of a user (saved or deleted
// in "Usuários") that could take one away runs its check and its write in one transaction that
// first locks the rows of every such administrator: two terminals demoting, deactivating or
// deleting the last two at once are served one after the other, and the second finds the
// first's change and is refused. A posting that waited on the lock while the other committed
// runs again from the start.
//
// With an author (the logged-in user who saves), every change also checks, under those locks,
// that the author is still an administrator who can log in: one demoted, deactivated or blocked
// at another terminal a moment ago is refused, his own promotion included.
//
// Test seam: a hook run after the write, just before the commit (none in the program).

#include <functional>
#include <optional>

#include <QString>

#include "core/usuarios/TRegrasUsuario.h"

class Connection;

class TGuardaAdministradores
{
public:
    explicit TGuardaAdministradores(Connection& AConexao);

    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }
    // The user who makes the changes (CAD_USUARIO.CODIGO); 0: none is checked.
    void DefinirAutor(int AAutor) { FAutor = AAutor; }
    // "Somente um administrador pode alterar usuários e permissões."
    [[nodiscard]] static QString TextoSomenteAdministrador();
    // The attachment its transaction runs on (AEscrever writes there).
    [[nodiscard]] Connection& Conexao() const { return FConexao; }

    // Saves user ACodigo (0 for a new one) as it is to become (AAtivo, AAdministrador) through
    // AEscrever, which writes on the connection's default transaction. Returns the refusal of
    // TRegrasUsuario::RecusaComCaixaAberto (an active user made inactive) or
    // TRegrasUsuario::RecusaUltimoAdministrador with nothing written, or "" once written and
    // committed. A change that keeps the user an active administrator is written at once.
    // Raises what AEscrever and the database raise (nothing written).
    QString Alterar(int ACodigo, bool AAtivo, bool AAdministrador, const std::function<void()>& AEscrever);
    // The same for deleting the user: refused while a register is open in his name
    // (TRegrasUsuario::RecusaComCaixaAberto), or when he is the last administrator
    // (TRegrasUsuario::RecusaExcluirUltimoAdministrador).
    QString Excluir(int ACodigo, const std::function<void()>& AEscrever);

private:
    // ACodigo: the user whose row is locked after the administrators' (0: none).
    QString gravar(int ACodigo, const std::function<QString()>& ARecusa, const std::function<void()>& AEscrever);

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
    int FAutor = 0;
    // The changed user's row as gravar locked it (nothing when he no longer exists).
    std::optional<TRegrasUsuario::TUsuarioTravado> FUsuario;
};
