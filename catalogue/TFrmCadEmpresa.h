#pragma once

// "Cadastro Empresa Nova": the dialog in which the first company of a new database is entered
// (identity, address, registrations, tax regime, the logo of the fiscal documents). The start-up
// opens it when there is no company: the row is being inserted from the start with the values of
// every new company (TCadEmpresaNova); "&Gravar e Sair" writes it and closes with OK,
// "&Cancelar e Sair" or Esc drops it. Enter moves to the next field; typed text is upper case,
// site and e-mail lower case. The document is checked on leaving it and at the save, the state
// registration at the save; the city code, postal-code and company-registry fills are
// TRegrasParte's. FrmCadEmpresa is the open dialog.

#include <QDialog>

class Connection;
class EditBuffer;
class QLabel;
class QPushButton;
class TCampoOpcoes;
class TCampoTexto;
class TEditCodigoPesquisa;

class TFrmCadEmpresa : public QDialog
{
    Q_OBJECT

public:
    TFrmCadEmpresa(Connection& AConexao, QWidget* AOwner = nullptr);
    ~TFrmCadEmpresa() override;

    // The row being inserted.
    [[nodiscard]] EditBuffer& QryCadEmpresa() { return *FBuffer; }
    // The company written by the save; 0 before.
    [[nodiscard]] int EmpresaGravada() const { return FEmpresaGravada; }

    // A document typed must be a valid CPF ("Física") or CNPJ, shown formatted.
    bool ValidarDocumento();
    // The registration against END_UF ("Isncrição Estadua Invalida!"), written back as digits.
    bool ValidarInscricaoEstadual();
    void edtCEPExit();
    void btnCNPJClick();
    void btnBuscarCEPClick();
    // Loads a picture file's bytes into IMG_LOGO and shows it; false when it cannot be read.
    bool CarregarLogo(const QString& AArquivo);
    void BtnLogoRelatoriosClick();
    void btnGravarClick();
    void btnCancelarClick();
    void reject() override;

    TCampoOpcoes* TipoCliente = nullptr;
    QLabel* lblCNPJ = nullptr;
    TCampoTexto* edtEmpresa = nullptr;
    TCampoTexto* edtRazaoSocial = nullptr;
    TCampoTexto* edtNomeFantasia = nullptr;
    TCampoTexto* EditCNPJ = nullptr;
    QPushButton* btnCNPJ = nullptr;
    TCampoTexto* edtIE = nullptr;
    TCampoTexto* edtIM = nullptr;
    TCampoTexto* edtCNAE = nullptr;
    TCampoTexto* edtCEP = nullptr;
    QPushButton* btnBuscarCEP = nullptr;
    TCampoTexto* edtEndereco = nullptr;
    TCampoTexto* edtNumero = nullptr;
    TCampoTexto* edtComplemento = nullptr;
    TCampoTexto* edtBairro = nullptr;
    TEditCodigoPesquisa* IDBEditDialog1 = nullptr;
    TCampoTexto* edtUF = nullptr;
    TCampoTexto* edtFone = nullptr;
    TCampoTexto* edtSite = nullptr;
    TCampoTexto* edtEmail = nullptr;
    QLabel* ImgLogo = nullptr;
    QPushButton* BtnLogoRelatorios = nullptr;
    TCampoOpcoes* RegimeTributario = nullptr;
    QPushButton* btnGravar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    [[nodiscard]] TCampoTexto* Texto(const QString& ANome, const QString& ACampo, int AMaximo = 0);
    [[nodiscard]] bool Fisica() const;
    void TipoClienteClick();
    void Executar(void (TFrmCadEmpresa::*APasso)(), const char* AContexto);

    Connection& FConexao;
    EditBuffer* FBuffer;
    int FEmpresaGravada = 0;
};

// The open first-company dialog; nullptr when none.
extern TFrmCadEmpresa* FrmCadEmpresa;
