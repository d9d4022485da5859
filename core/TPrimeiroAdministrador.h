#pragma once

// The first administrator of a new database: while CAD_USUARIO is empty the start-up asks for
// one, so that no user or password ever ships with the program. Checks what was typed and
// inserts the user with level ADMIN for the first company, the password kept as a hash.

#include <QString>

class Connection;

class TPrimeiroAdministrador
{
public:
    QString Nome;
    QString Usuario;
    QString Senha;
    QString ConfirmaSenha;

    // The first failed check's text ("Digite o usuário!", ...), empty when all pass.
    [[nodiscard]] QString Validar() const;
    // Inserts NOME and USERNAME upper-cased, SENHA the hash of the password as typed, level
    // 'ADMIN', active, not blocked, no attempts, FK_EMPRESA the first company; CODIGO comes from
    // the database. Returns it. Raises DbError.
    int Gravar(Connection& AConexao) const;

    // True when CAD_USUARIO has no row. Raises DbError.
    [[nodiscard]] static bool SemUsuarios(Connection& AConexao);
};
