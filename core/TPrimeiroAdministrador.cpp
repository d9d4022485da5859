/*
 * Validar checks the typed first administrator in a fixed order and returns the first failure's
 * text. Gravar inserts the user once the caller has accepted it, and SemUsuarios tells whether one
 * is needed.
 */
#include "core/TPrimeiroAdministrador.h"

#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"

QString TPrimeiroAdministrador::Validar() const
{
    if (Usuario.trimmed().isEmpty())
        return QStringLiteral("Digite o usuário!");
    // The length counts the trimmed name: "  ab " has 2 characters and is refused.
    if (Usuario.trimmed().size() < 3)
        return QStringLiteral("O usuário deve ter pelo menos 3 caracteres");
    // The login refuses a password of blanks, so none is kept.
    if (Senha.trimmed().isEmpty())
        return QStringLiteral("Digite a senha!");
    // The confirmation is compared as typed, untrimmed, so blanks around either entry make the two
    // differ.
    if (ConfirmaSenha.isEmpty())
        return QStringLiteral("confirme a senha!");
    if (Senha != ConfirmaSenha)
        return QStringLiteral("Senhas são diferentes!\r\nSenhas devem ser iguais!");
    return {};
}

int TPrimeiroAdministrador::Gravar(Connection& AConexao) const
{
    Query inserir(AConexao, QStringLiteral(
        "INSERT INTO CAD_USUARIO (NOME, USERNAME, SENHA, NIVEL, ATIVO, BLOQUEADO, TENTATIVAS_LOGIN, FK_EMPRESA) "
        "VALUES (:NOME, :USERNAME, :SENHA, 'ADMIN', 'SIM', 'NAO', 0, "
        "(SELECT MIN(EMPRESA) FROM CONFIG_EMPRESAS)) RETURNING CODIGO"));
    inserir.param(QStringLiteral("NOME")).setString(Nome.trimmed().toUpper());
    inserir.param(QStringLiteral("USERNAME")).setString(Usuario.trimmed().toUpper());
    inserir.param(QStringLiteral("SENHA")).setString(TSenhaUsuario::GerarHashSenha(Senha));
    inserir.execute();
    return inserir.field(QStringLiteral("CODIGO")).asInteger();
}

bool TPrimeiroAdministrador::SemUsuarios(Connection& AConexao)
{
    Query contar(AConexao, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CAD_USUARIO"));
    contar.open();
    // COUNT(*) always returns one row, so the field is read without an eof check.
    return contar.field(QStringLiteral("TOTAL")).asInteger() == 0;
}
