#pragma once

// "Reforma Tributária - Cadastro NCM": the default IBS/CBS classification and rates of each NCM
// (REFORMA_TRIBUTARIA_NCM), which products that are not personalised take. A list with its own
// buttons and keys (each key the action of its button, inert while that button is disabled),
// the detail pages of the current link and a status bar with the mode and the row count.

#include "core/TfrmUniversal.h"

class EditBuffer;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class TCampoLista;
class TCampoMarcador;
class TCampoNumero;
class TCampoTexto;
class TEditCodigoPesquisa;

class TFrmReformaTributariaNCM : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmReformaTributariaNCM(QWidget* AOwner = nullptr);
    ~TFrmReformaTributariaNCM() override;

    void FormCreate() override;

    void btnNovoClick();
    void btnEditarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnAtualizarClick();
    void btnPesquisarClick();

    // The ID of the NCM chosen for the link being entered or edited; 0 when none.
    int FIDNCMSelecionado = 0;

    QLineEdit* edtPesquisa = nullptr;
    QPushButton* btnPesquisar = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QTableView* grdDados = nullptr;
    QLabel* lblModo = nullptr;
    QLabel* lblRegistros = nullptr;
    QTabWidget* pgcDetalhes = nullptr;
    TEditCodigoPesquisa* edtNCM = nullptr;
    TCampoLista* cbCST = nullptr;
    TCampoMarcador* chkAtivo = nullptr;
    TCampoNumero* edtAliqIBSUF = nullptr;
    TCampoNumero* edtAliqIBSMun = nullptr;
    TCampoNumero* edtAliqCBS = nullptr;
    TCampoNumero* edtAliqIS = nullptr;
    TCampoMarcador* chkTemIS = nullptr;
    TCampoTexto* edtCSTIS = nullptr;
    TCampoTexto* edtCClassTribIS = nullptr;
    TCampoTexto* edtCCredPres = nullptr;
    TCampoTexto* memObservacoes = nullptr;
    EditBuffer* QryReforma = nullptr;

protected:
    void showEvent(QShowEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void AbrirLista(const QString& AFiltro);
    void CarregarCST();
    void AtualizarEstado();
    void NCMSaiu();
    // The description box of an empty NCM field.
    void MostrarNenhumNCM();
    static void Clicar(QPushButton* ABotao);

    bool FListasAbertas = false;
};
