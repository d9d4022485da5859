#pragma once

// The program's one list of functionality codes: every window whose opening or actions check
// the user's rights, under the code its rights are kept by (FORMULARIO.NOME_FORMULARIO; the
// window's component name unless the window sets its own code). The users editor offers
// these rows; a window without a code is for administrators only.

#include <vector>

#include <QString>

class Connection;

struct TFormularioSistema
{
    QString codigo;
    QString titulo;
    QString categoria;
    int ordem = 0;
};

[[nodiscard]] const std::vector<TFormularioSistema>& FormulariosSistema();

// The list's entry of that code (compared without regard to case), or nullptr.
[[nodiscard]] const TFormularioSistema* FormularioSistema(const QString& codigo);

// Inserts a FORMULARIO row for every code of the list the table lacks (compared without regard
// to case) and changes no existing row; returns how many it inserted. Runs at start-up after
// the schema upgrades, so codes added by a new version reach old databases. Raises DbError.
int RegistrarFormularios(Connection& conexao);
