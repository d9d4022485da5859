#pragma once

// "Cadastro Empresa Nova": the small dialog in which the first company of a new database is
// entered (identity, address, registrations, tax regime). The start-up opens it when there is
// no company; "&Gravar e Sair" inserts the row and closes with OK, "&Cancelar e Sair" or Esc
// leaves without a row. Enter moves to the next field. The document is checked on leaving it and
// at the save, the state registration at the save (TRegrasParte). Look-ups, the logo and the city
// code come with the full company register.

#include <QDialog>

#include "catalogue/TCadEmpresaNova.h"

class Connection;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmCadEmpresa : public QDialog
{
    Q_OBJECT

public:
    TFrmCadEmpresa(Connection& AConexao, QWidget* AOwner = nullptr);

    // The fields as typed.
    [[nodiscard]] TCadEmpresaNova Dados() const;
    // The company inserted by the last save; 0 before.
    [[nodiscard]] int EmpresaGravada() const { return FEmpresaGravada; }

    // Leaving the document edit and saving: a document typed must be a valid CPF ("Física") or
    // CNPJ, shown formatted. The save also checks the state registration against the UF.
    bool ValidarDocumento();
    bool ValidarInscricaoEstadual();
    void btnGravarClick();
    void btnCancelarClick();

    QLabel* lblCNPJ = nullptr;
    QLineEdit* edtEmpresa = nullptr;
    QLineEdit* edtRazaoSocial = nullptr;
    QLineEdit* edtNomeFantasia = nullptr;
    QLineEdit* EditCNPJ = nullptr;
    QLineEdit* edtIE = nullptr;
    QLineEdit* edtIM = nullptr;
    QLineEdit* edtCNAE = nullptr;
    QLineEdit* edtCEP = nullptr;
    QLineEdit* edtEndereco = nullptr;
    QLineEdit* edtNumero = nullptr;
    QLineEdit* edtComplemento = nullptr;
    QLineEdit* edtBairro = nullptr;
    QLineEdit* edtUF = nullptr;
    QLineEdit* edtFone = nullptr;
    QLineEdit* edtSite = nullptr;
    QLineEdit* edtEmail = nullptr;
    QButtonGroup* TipoCliente = nullptr;
    QButtonGroup* RegimeTributario = nullptr;
    QPushButton* btnGravar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void TipoClienteClick();

    Connection& FConexao;
    int FEmpresaGravada = 0;
    bool FVerificandoDocumento = false;
};
