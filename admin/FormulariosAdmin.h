#pragma once

// The administration windows that stand on the registers: the company and terminal settings and
// the users and rights register. Both are for administrators only (no functionality code).
// Each factory makes the window with its owner and runs its creation event.

class QWidget;
class TfrmUniversal;

// "Configuração e padronização do sistema" (modal).
[[nodiscard]] TfrmUniversal* CriarFrmConfigEmpresa(QWidget* AOwner);
// "Cadastro de Usuário" (in a tab).
[[nodiscard]] TfrmUniversal* CriarFrmCadUsuario(QWidget* AOwner);
