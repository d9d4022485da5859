#pragma once

// The registers of suppliers, carriers and collaborators: one window over the framework,
// parametrised by a settings record that holds what differs between the three (table, caption,
// list filter and columns, new-row values, what "Novo" sets, when the state registration is
// checked before a save, the collaborator's role, salary and commission). Identification with
// the person-type switch, the CPF/CNPJ checked and formatted on leaving it and refused when
// another row of the same table has it, the company-registry and postal-code look-ups, the state
// registration check, address, contacts and notes. The checks and fills are TRegrasParte's.
//
// The fields' exit checks are TSaidaCampos's. The save checks again a document typed in this edit, so a click that slipped past the exit
// cannot store an invalid or duplicate document.

#include <QString>

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class QPushButton;
class TCampoNumero;
class TCampoOpcoes;
class TCampoTexto;
class TEditCodigoPesquisa;

struct TConfigParte
{
    QString Componente;      // the functionality code, "FrmCadFornecedor"
    QString Titulo;          // "Cadastro de Fornecedor"
    QString Tabela;          // main table and the duplicate check's table
    QString Filtro;          // the list's condition on :PROCURAR
    bool ColunasResumidas = true;  // the seven columns; otherwise every column of the row
    QString TipoNovo;        // TIPO of a new row
    QString ClassificacaoNova;     // CLASSIFICACAO of a new row (collaborators)
    bool NovoDefineTipo = true;    // "Novo" sets TIPO to TipoNovo again ('J')
    bool IESoJuridica = true;      // the IE check before a save only for type 'J'; else always
    bool CamposColaborador = false; // role, salary, commission
};

[[nodiscard]] const TConfigParte& ConfigFornecedor();
[[nodiscard]] const TConfigParte& ConfigTransportadora();
[[nodiscard]] const TConfigParte& ConfigColaborador();

class TFrmCadParte : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadParte(const TConfigParte& AConfig, QWidget* AOwner = nullptr);

    [[nodiscard]] const TConfigParte& Config() const { return FConfig; }

    void ConfigurarCamposTabela() override;
    [[nodiscard]] bool ValidarCampos() override;
    void DepoisDeIniciarEdicao() override;
    void QryCadastroNewRecord() override;
    void btnNovoClick() override;
    void btnEditarClick() override;
    void btnSalvarClick() override;

    // The Part's steps, public for the tests.
    // Leaving the CPF/CNPJ field: the document check, then the duplicate check. False: refused.
    bool EditCNPJExit();
    // The IE check (on leaving the field and before a save). False: refused.
    bool ValidarInscricaoEstadual();
    void edtCEPExit();
    void btnBuscaCepClick();
    void btnCNPJClick();
    void IDBEditDialog1Exit();

    TCampoOpcoes* TipoCadastro = nullptr;
    TCampoOpcoes* RadioAtivo = nullptr;
    TCampoTexto* EditNome = nullptr;
    TCampoTexto* EditNomeFantasia = nullptr;
    TCampoTexto* EditCNPJ = nullptr;
    QPushButton* btnCNPJ = nullptr;
    TCampoTexto* EditInscEstadual = nullptr;
    TCampoTexto* edtCEP = nullptr;
    QPushButton* btnBuscaCep = nullptr;
    TCampoTexto* EditEndereco = nullptr;
    TCampoTexto* EditNumero = nullptr;
    TCampoTexto* EditComplemento = nullptr;
    TCampoTexto* EditBairro = nullptr;
    TEditCodigoPesquisa* IDBEditDialog1 = nullptr;
    TCampoTexto* EditUF = nullptr;
    TCampoTexto* EditReferencia = nullptr;
    TCampoTexto* EditFone = nullptr;
    TCampoTexto* EditCelular = nullptr;
    TCampoTexto* EditEmail = nullptr;
    TCampoTexto* EditContato = nullptr;
    TCampoTexto* MemoObs = nullptr;
    TCampoOpcoes* RadioClassificacao = nullptr;
    TCampoNumero* EditSalario = nullptr;
    TCampoNumero* EditComissao = nullptr;

private:
    [[nodiscard]] TCampoTexto* Texto(const char* ANome, const QString& ACampo, bool AMaiusculas = true);
    [[nodiscard]] bool Pessoa() const;
    // The document check and the duplicate check of the document as it stands.
    [[nodiscard]] bool VerificarDocumento(bool AVazioRecusado);
    // Runs a look-up step with its failures shown.
    void Consultar(void (TFrmCadParte::*APasso)(), const char* AContexto);

    TConfigParte FConfig;
    QString FDocumentoOriginal;
};

// The three windows.
class TFrmCadFornecedor : public TFrmCadParte
{
    Q_OBJECT
public:
    explicit TFrmCadFornecedor(QWidget* AOwner = nullptr) : TFrmCadParte(ConfigFornecedor(), AOwner) {}
};

class TFrmCadTransportadora : public TFrmCadParte
{
    Q_OBJECT
public:
    explicit TFrmCadTransportadora(QWidget* AOwner = nullptr) : TFrmCadParte(ConfigTransportadora(), AOwner) {}
};

class TFrmCadColaborador : public TFrmCadParte
{
    Q_OBJECT
public:
    explicit TFrmCadColaborador(QWidget* AOwner = nullptr) : TFrmCadParte(ConfigColaborador(), AOwner) {}
};
