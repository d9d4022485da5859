#pragma once

// The stock count window ("Balanço de Estoque", a tab of the main window) and its two dialogs:
// "Novo Balanço" (the new count's type) and "Quantidade" (the quantity of an entry). The rules
// live in TBalancoEstoqueLogica; the window shows the pages "Consulta" (a closed count) and
// "Lançamento" (the search and the items of the open count) and maps the keys: F2 new, F5
// finalise, F6 reverse, F8 find a closed count, Delete delete (not while typing in a text box),
// Esc leave.

#include <memory>

#include <QDialog>

#include "catalogue/balanco/TBalancoEstoqueLogica.h"
#include "core/TfrmUniversal.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class TGradeBuffer;

class TFrmNovoBalanco : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmNovoBalanco(TNovoBalanco& ADados, QWidget* AOwner = nullptr);

    QLineEdit* edtEmpresa = nullptr;
    QLineEdit* edtData = nullptr;
    QLineEdit* edtHora = nullptr;
    QRadioButton* rbBasico = nullptr;
    QRadioButton* rbCompleto = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    TNovoBalanco& FDados;
};

class TFrmQtdBalancoEstoque : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmQtdBalancoEstoque(QWidget* AOwner = nullptr);

    QLineEdit* edtQtd = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnSair = nullptr;
    // The accepted quantity.
    [[nodiscard]] Currency Quantidade() const { return FQuantidade; }

    // Unreadable text shows "Erro: " and the reason, and keeps the dialog open.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    Currency FQuantidade;
};

class TFrmBalancoEstoque : public TfrmUniversal, public IBalancoJanela
{
    Q_OBJECT

public:
    explicit TFrmBalancoEstoque(QWidget* AOwner = nullptr);
    ~TFrmBalancoEstoque() override;

    void FormCreate() override;
    [[nodiscard]] TBalancoEstoqueLogica& Logica() { return *FLogica; }

    QComboBox* cbEmpresa = nullptr;
    QStackedWidget* pgcBalanco = nullptr;
    QWidget* tsConsulta = nullptr;
    QWidget* tsLancamento = nullptr;
    QLabel* lblCabecalho = nullptr;
    QLineEdit* edtPesquisa = nullptr;
    QTableView* grdProdutos = nullptr;
    QTableView* grdItens = nullptr;
    QTableView* grdConsulta = nullptr;
    QPushButton* btnNovo = nullptr;
    QPushButton* btnFinalizar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnProcurar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnSair = nullptr;

    // IBalancoJanela
    bool EditarNovoBalanco(TNovoBalanco& ADados) override;
    std::optional<Currency> PedirQuantidade() override;
    std::optional<int> EscolherBalancoFechado(Connection& AConexao, int AEmpresa) override;
    void Ocupado(bool AOcupado) override;
    void EstadoCarregado() override;

protected:
    bool FormCloseQuery() override { return !FLogica->Processando(); }
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void PesquisaMudou();
    void AdicionarEntrada();
    void Executar(void (TBalancoEstoqueLogica::*AAcao)());

    std::unique_ptr<TBalancoEstoqueLogica> FLogica;
    TGradeBuffer* FGradeProdutos = nullptr;
    TGradeBuffer* FGradeItens = nullptr;
    TGradeBuffer* FGradeConsulta = nullptr;
};
