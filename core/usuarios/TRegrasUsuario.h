#pragma once

// What the users register checks before a user is saved and how the password is kept: a login
// name, and for a new user (or whenever a password is typed) the password twice, equal. The
// password is stored as a salted hash of what was typed (the edits turn it upper case); an
// existing user whose two edits stay empty keeps the stored one. No stored password is ever
// shown again.

#include <optional>

#include <QString>

class Connection;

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
    // The value stored in CAD_USUARIO.SENHA for a typed password: the hash of its upper case.
    [[nodiscard]] static QString SenhaParaGravar(const QString& ASenha);
    // The CODIGO of another user (not ACodigoAtual) with the same login whatever its case.
    // Raises DbError.
    [[nodiscard]] static std::optional<int> LoginEmUso(Connection& AConexao, const QString& AUsuario,
                                                       int ACodigoAtual);
    // "Já existe um usuário com o login \"%s\"!".
    [[nodiscard]] static QString TextoLoginEmUso(const QString& AUsuario);
};
