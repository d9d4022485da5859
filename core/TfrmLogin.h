#pragma once

// The login window: company, user name and password, typed by keyboard alone (Enter moves from
// the user to the password and then enters; Esc cancels). A successful login closes it with
// OK; a confirmed exit closes it without. Its rules live in TfrmLoginLogica.

#include <QDialog>

#include "core/TfrmLoginLogica.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    TfrmLogin(Connection& AConexao, const TInfFile& AInfFile, QWidget* AOwner = nullptr);

    [[nodiscard]] TfrmLoginLogica& Logica() { return FLogica; }

    void btnEntrarClick();
    void btnCancelarClick();
    void lblMostrarSenhaClick();
    void lblEsqueceuSenhaClick();

    QComboBox* cbxEmpresa = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLabel* lblMostrarSenha = nullptr;
    QLabel* lblEsqueceuSenha = nullptr;
    QPushButton* btnEntrar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnFechar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void ConfigurarAparencia();
    void LimparCredenciais();
    void MostrarSenha(bool AVisivel);
    void Focar(TCampoLogin ACampo);

    TfrmLoginLogica FLogica;
};
