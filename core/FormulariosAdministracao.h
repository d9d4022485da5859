#pragma once

// The administration windows the main window opens: company and terminal settings, users and rights, backup, server settings and updates.
// Each factory makes the window with its owner and runs its creation event. A window whose
// own issue has not been built yet is a placeholder ("Em construção") under its real
// component name; building it changes only its factory.

class QWidget;
class TfrmUniversal;

// The company and terminal settings (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmConfigEmpresa(QWidget* AOwner);
// The users and rights editor (placeholder).
[[nodiscard]] TfrmUniversal* CriarFrmCadUsuario(QWidget* AOwner);
// The backup and restore.
[[nodiscard]] TfrmUniversal* CriarfrmBackup(QWidget* AOwner);
// The server settings window.
[[nodiscard]] TfrmUniversal* CriarFrmServidorSistema(QWidget* AOwner);
// The update check.
[[nodiscard]] TfrmUniversal* CriarFrmAtualiza(QWidget* AOwner);
