#pragma once

// What the sale screen's small dialogs share: the caption, "F5 - Confirmar" and "Sair (Esc)"
// buttons with their keys, and a body laid out by each dialog. F5 runs Confirmar (OK when it
// answers True); Esc leaves with Cancel.

#include <QDialog>

class QPushButton;
class QVBoxLayout;

class TDialogoPDV : public QDialog
{
    Q_OBJECT

public:
    TDialogoPDV(const QString& ANome, const QString& ATitulo, QWidget* AOwner, bool ABotoes = true);

    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;

    // F5, Enter where the dialog takes it, and the button; True closes with OK.
    virtual bool Confirmar() { return true; }
    void ConfirmarClick();

protected:
    // Puts the cursor in the body's first field.
    void showEvent(QShowEvent* AEvento) override;

    // Where each dialog puts its controls (above the buttons).
    QVBoxLayout* Corpo = nullptr;
};
