#pragma once

// The administration windows of the core the main window opens: backup, server settings and
// updates (the company settings and the users register are admin's).
// Each factory makes the window with its owner and runs its creation event.

class QWidget;
class TfrmUniversal;

// The backup and restore.
[[nodiscard]] TfrmUniversal* CriarfrmBackup(QWidget* AOwner);
// The server settings window.
[[nodiscard]] TfrmUniversal* CriarFrmServidorSistema(QWidget* AOwner);
// The update check.
[[nodiscard]] TfrmUniversal* CriarFrmAtualiza(QWidget* AOwner);
