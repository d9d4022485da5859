#pragma once

// The writes of a user's rights in a company: one row in force per user, company and window,
// which the database keeps (a unique key over the rows in force). A grant sets the row in force
// when there is one and inserts it otherwise; two terminals granting one window at once leave
// one row, since the second insert waits for the first, is refused by the key and then sets the
// row the first wrote. A revocation therefore always finds the one row there is.
//
// A grant first locks the user's row and is refused when the user is gone (deleted at another
// terminal): his rights would outlive him. The deletion, waiting on that lock, takes the rights
// just written away with the user.
//
// Each write runs in a transaction of its own (or joins the caller's, and is then run once).
// Test seam: a hook run after the write, just before the commit (none in the program).

#include <array>
#include <functional>
#include <vector>

#include <QString>

class Connection;

class TGravacaoDireitos
{
public:
    explicit TGravacaoDireitos(Connection& AConexao);

    // A row in force, as the login and the editor read it; P is PERMISSAO_USUARIO.
    static const char* const SqlEmVigor;

    void DefinirAntesDeConfirmar(std::function<void()> AGancho) { FAntesDeConfirmar = std::move(AGancho); }

    // Sets the rights whose PERMISSAO_USUARIO columns are AColunas to AValor on the window's
    // row in force; without one a grant inserts it, the other rights denied, and a revocation
    // has nothing to change. A grant for a user who no longer exists raises PlatformError
    // (TextoUsuarioExcluido) with nothing written. Raises DbError.
    void Definir(int AUsuario, int AEmpresa, int AFormulario, const std::vector<QString>& AColunas, bool AValor);
    // Removes the window's row in force. Raises DbError.
    void Remover(int AUsuario, int AEmpresa, int AFormulario);
    // Runs APostagem, which inserts rows of the user and company, after retiring the rows of
    // theirs whose end date has passed, again when another terminal got in first. Refused as
    // Definir's grant for a user who no longer exists. Raises DbError.
    void Inserir(int AUsuario, int AEmpresa, const std::function<void()>& APostagem);

    // "O usuário N foi excluído em outro terminal; nenhuma permissão foi gravada."
    [[nodiscard]] static QString TextoUsuarioExcluido(int AUsuario);

private:
    // Locks user AUsuario's row in the posting's transaction; raises PlatformError when it is gone.
    void TravarUsuario(int AUsuario);
    void Postar(const std::function<void()>& APostagem);
    // A row whose end date passed counts for nothing, yet holds its place under the key: it is
    // retired ('EXPIRADA') before a grant. AFormulario 0: every window.
    void RetirarVencidas(int AUsuario, int AEmpresa, int AFormulario);

    Connection& FConexao;
    std::function<void()> FAntesDeConfirmar;
};
