#pragma once

// The customer register: persons (CPF) and companies (CNPJ) of CAD_CLIENTES on the register
// framework. The page shown follows TIPO (person or company, tabs hidden); the document is
// checked and formatted on leaving its edit and refused when another customer has it; the
// company's state registration is checked before a save; the postal-code, company-registry and
// city fills; the customer's order and receivable history of the active company with its totals
// on both pages. Showing the window on an empty table creates "CONSUMIDOR FINAL". The checks and
// fills are TRegrasParte's, the rules without a screen TFrmCadClientesLogica's.
//
// The type and document of a saved customer are locked while it is edited. A document typed in
// this edit is checked again by the save, so a click that slipped past its exit check cannot
// store an invalid or duplicate one.

#include <memory>

#include <QString>

#include "catalogue/cadastro/TfrmBaseCadastro.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TCampoData;
class TCampoNumero;
class TCampoOpcoes;
class TCampoTexto;
class TEditCodigoPesquisa;
class TFrmCadClientesLogica;
class TSaidaCampos;

class TFrmCadClientes : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadClientes(QWidget* AOwner = nullptr);
    ~TFrmCadClientes() override;

    void ConfigurarCamposTabela() override;
    [[nodiscard]] bool ValidarCampos() override;
    void DepoisDeIniciarEdicao() override;
    void QryCadastroNewRecord() override;
    void btnNovoClick() override;
    void btnEditarClick() override;
    void btnSalvarClick() override;

    [[nodiscard]] TFrmCadClientesLogica& Logica() { return *FLogica; }

    // The register's steps, public for the tests.
    bool CriarConsumidorFinal();
    void ExibirPaginaTipo();
    // Leaving the CPF or CNPJ edit. False: refused (the focus is back in the edit).
    bool EditCPFExit();
    bool EditCNPJExit();
    // The company's registration against END_UF ("Inscrição Estadual Inválida!"). False: refused.
    bool ValidarInscricaoEstadual();
    void edtCEPExit();
    void btnBuscaCepClick();
    void btnCNPJClick();
    void AtualizarHistorico();

    // One address, contacts, billing and history set per page (person 0, company 1).
    struct TPaginaTipo
    {
        QTabWidget* Paginas = nullptr;
        QTabWidget* Endereco = nullptr;
        QWidget* Historico = nullptr;
        TCampoTexto* edtCEP = nullptr;
        QPushButton* btnBuscaCep = nullptr;
        TEditCodigoPesquisa* Cidade = nullptr;
        QLabel* LblQuantidade = nullptr;
        QLabel* LblVendas = nullptr;
        QLabel* LblReceber = nullptr;
        QLabel* LblPago = nullptr;
        QLabel* LblSaldoReceber = nullptr;
    };

    TCampoTexto* EditCodigo = nullptr;
    TCampoTexto* EditNome = nullptr;
    TCampoOpcoes* RadioTipoCliente = nullptr;
    TCampoOpcoes* RadioAtivo = nullptr;
    QStackedWidget* PageTipo = nullptr;
    TCampoTexto* EditCPF = nullptr;
    TCampoTexto* EditCNPJ = nullptr;
    QPushButton* btnCNPJ = nullptr;
    TCampoTexto* EditNomeFantasia = nullptr;
    TCampoTexto* EditInscEstadual = nullptr;
    TEditCodigoPesquisa* IDBEditDialog1 = nullptr;
    TEditCodigoPesquisa* IDBEditDialog2 = nullptr;
    TPaginaTipo PaginaPF;
    TPaginaTipo PaginaPJ;

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    [[nodiscard]] TCampoTexto* Texto(QWidget* APai, const QString& ANome, const QString& ACampo,
                                     bool AMaiusculas = true);
    void CriarPagina(TPaginaTipo& APagina, bool AJuridica);
    QWidget* CriarEndereco(TPaginaTipo& APagina, const QString& ASufixo);
    QWidget* CriarCobranca(const QString& ASufixo);
    QWidget* CriarHistorico(TPaginaTipo& APagina, const QString& ASufixo);
    [[nodiscard]] bool Juridica() const;
    void MostrarPagina(bool AInicio);
    [[nodiscard]] bool VerificarDocumento(bool AJuridica);
    [[nodiscard]] bool VerificarDocumentoDuplicado(bool AJuridica);
    void Executar(void (TFrmCadClientes::*APasso)(), const char* AContexto);

    std::unique_ptr<TFrmCadClientesLogica> FLogica;
    TSaidaCampos* FSaidas = nullptr;
    QString FDocumentoOriginal;
};

// The open customer window (the point of sale shows it modally); cleared when it goes.
extern TFrmCadClientes* FrmCadClientes;
