#pragma once

// "Cadastro do Administrador": the dialog of the first administrator of a new database. F5 or
// Enter confirms, Esc leaves (the start-up then ends).

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;

class TFrmCadAdministrador : public QDialog
{
    Q_OBJECT

public:
    TFrmCadAdministrador(Connection& AConexao, QWidget* AOwner = nullptr);

    // Checks, warns about the first failure, or inserts the user and closes with OK.
    void btnConfirmarClick();

    QLineEdit* edtNome = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtConfirmaSenha = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    Connection& FConexao;
};
