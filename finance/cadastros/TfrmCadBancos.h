#pragma once

// The banks register ("Cadastro Bancos"): the bank's number typed by the user (CAD_BANCOS's
// key), its name and status. The bank accounts name their bank by this number.

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class QPushButton;
class TCampoNumero;
class TCampoOpcoes;
class TCampoTexto;

class TfrmCadBancos : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TfrmCadBancos(QWidget* AOwner = nullptr);

    void ConfigurarCamposTabela() override;
    // A number above 0, else the focus on it and the error "Necessário informar o Nº do Banco.".
    [[nodiscard]] bool ValidarCampos() override;
    void QryCadastroNewRecord() override;
    // The "?" button: what the bank's number is.
    void btnAjudaClick();
    [[nodiscard]] static QString TextoAjuda();

    TCampoNumero* edtCodigo = nullptr;
    TCampoTexto* edtNome = nullptr;
    TCampoOpcoes* rgAtivo = nullptr;
    QPushButton* btnAjuda = nullptr;
};
