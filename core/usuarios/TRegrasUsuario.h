#pragma once

// What the users register checks before a user is saved and how the password is kept: a login
// name, and for a new user (or whenever a password is typed) the password twice, equal. The
// password is stored as a salted hash of exactly what was typed, the rule of the first start's
// administrator and of the login too; an existing user whose two edits stay empty keeps the
// stored one. No stored password is ever shown again.
//
// Also the administrators' safety: the last administrator who can log in (active, not blocked
// by the login, user 1 or level 'ADMIN') cannot be deactivated, deleted or lose the level (an
// inactive or blocked administrator does not count; TGuardaAdministradores makes the check and
// the write under one lock); and the block the login puts on a user after three wrong
// passwords, which an administrator lifts here.

#include <optional>

#include <QString>

class Connection;
class Transaction;

// The first failed check: the message and whether the focus goes to the password edit.
struct TValidacaoUsuario
{
    bool Valido = true;
    QString Mensagem;
    bool FocoSenha = false;
    // A password was typed and must be stored.
    bool GravarSenha = false;
};

class TRegrasUsuario
{
public:
    TRegrasUsuario() = delete;

    // The checks in the register's order: "Digite o usuário!", "Digite a senha!",
    // "confirme a senha!", "Senhas são diferentes!" CR LF "Senhas devem ser iguais!" (focus to
    // the password). An existing user (ANovo False) with both edits empty passes without a
    // password to store.
    [[nodiscard]] static TValidacaoUsuario Validar(const QString& AUsuario, const QString& ASenha,
                                                   const QString& AConfirma, bool ANovo);
    // The value stored in CAD_USUARIO.SENHA for a typed password: the hash of it as typed.
    [[nodiscard]] static QString SenhaParaGravar(const QString& ASenha);
    // The CODIGO of another user (not ACodigoAtual) with the same login whatever its case.
    // Raises DbError.
    [[nodiscard]] static std::optional<int> LoginEmUso(Connection& AConexao, const QString& AUsuario,
                                                       int ACodigoAtual);
    // "Já existe um usuário com o login \"%s\"!".
    [[nodiscard]] static QString TextoLoginEmUso(const QString& AUsuario);

    // The administrator rule of the user session: user 1, or the level "ADMIN" in any case and
    // with blanks around it.
    [[nodiscard]] static bool EhAdministrador(int ACodigo, const QString& ANivel);
    // The level stored for the "Administrador" box: 'ADMIN' ticked; unticked, the level kept
    // when it was no administrator's, else 'OPERADOR'.
    [[nodiscard]] static QString NivelParaGravar(bool AAdministrador, const QString& ANivelAtual);
    // Why the change of an existing user would leave the shop without an administrator who can
    // log in, or "" when it would not: the user ACodigo is stored as one (active, not blocked,
    // administrator), it would become inactive (AAtivo False) or lose the level (AAdministrador
    // False), and no other one exists. Raises DbError.
    [[nodiscard]] static QString RecusaUltimoAdministrador(Connection& AConexao, int ACodigo, bool AAtivo,
                                                           bool AAdministrador);
    // Why user ACodigo may not be deleted (AExcluir) or deactivated while a register is open in
    // his name (its drawer would never reach a closing): "Não é possível excluir o usuário: o
    // caixa N da empresa E (terminal T) ainda está aberto em nome dele. ..." ("desativar" when
    // deactivating), naming the lowest such register, or "" when none is open. Read under the
    // user's lock (TravarUsuario), no register can be opened for him meanwhile. Raises DbError.
    [[nodiscard]] static QString RecusaComCaixaAberto(Connection& AConexao, int ACodigo, bool AExcluir);
    // The same for deleting the user. Raises DbError.
    [[nodiscard]] static QString RecusaExcluirUltimoAdministrador(Connection& AConexao, int ACodigo);
    // The user ACodigo is the one administrator who can log in (active, not blocked, user 1 or
    // level 'ADMIN') and no other exists. Raises DbError.
    [[nodiscard]] static bool UltimoAdministrador(Connection& AConexao, int ACodigo);
    // The user ACodigo is stored as an administrator who can log in. Raises DbError.
    [[nodiscard]] static bool AdministradorUtil(Connection& AConexao, int ACodigo);
    // Inside the caller's transaction: locks the row of every administrator who can log in, in
    // CODIGO order, until the transaction ends. Raises DbError (a lock conflict when another
    // terminal changed one of them meanwhile).
    static void TravarAdministradores(Connection& AConexao);

    // The user's row as it stands once locked.
    struct TUsuarioTravado
    {
        bool Ativo = false;
        bool Bloqueado = false;
    };
    // Inside ATransacao (the connection's default one when null): locks the row of user ACodigo
    // until the transaction ends and reads it; nothing for a user that no longer exists. Whoever
    // writes a row in a user's name (a register's opening) and whoever deletes or deactivates
    // him take this lock first, so each sees the other's commit. Raises DbError (a lock
    // conflict when another terminal holds the row past the wait).
    [[nodiscard]] static std::optional<TUsuarioTravado> TravarUsuario(Connection& AConexao, Transaction* ATransacao,
                                                                      int ACodigo);

    // The login's block of a user (BLOQUEADO 'SIM'), when and after how many wrong passwords.
    struct TBloqueio
    {
        bool Bloqueado = false;
        QString DATA_BLOQUEIO;  // "dd/mm/yyyy", empty when none
        int TENTATIVAS_LOGIN = 0;
    };
    // The stored block of the user (none for a user that does not exist). Raises DbError.
    [[nodiscard]] static TBloqueio LerBloqueio(Connection& AConexao, int ACodigo);
    // "Usuário bloqueado desde dd/mm/yyyy após N tentativas de senha." for a blocked user, ""
    // otherwise.
    [[nodiscard]] static QString TextoBloqueio(const TBloqueio& ABloqueio);
    // Lifts the block: BLOQUEADO 'NAO', no DATA_BLOQUEIO, no hold (RETIDO_ATE), TENTATIVAS_LOGIN
    // 0. Raises DbError.
    static void Desbloquear(Connection& AConexao, int ACodigo);
};
