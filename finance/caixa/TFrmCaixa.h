#pragma once

// "Caixa": the back-office cash book the main window opens in a tab. A top bar with the company
// ("EMPRESA:"), the register ("CAIXA:"), "Abre Caixa" or "Fecha Caixa", the open/closed toggle,
// "Sangria" and "Suprimento"; a left bar with "Valores Caixa", "Vendas Realizadas" and "Sair |
// Esc."; the values page (movements, six totals, "Imprimir", "Atualizar") and the sales page
// (sales, their items, "Visualizar Produtos", "Atualizar"). Its rules live in TFrmCaixaLogica.

#include "core/TfrmUniversal.h"
#include "finance/caixa/TFrmCaixaLogica.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;

class TFrmCaixa : public TfrmUniversal
{
    Q_OBJECT

public:
    // Needs the program's connection (dmConexao).
    explicit TFrmCaixa(QWidget* AOwner = nullptr);

    // The base window's creation, then the cash book's own steps.
    void FormCreate() override;

    [[nodiscard]] TFrmCaixaLogica& Logica() { return FLogica; }

    void btnAbreCaixaClick();
    void btnFecharCaixaClick();
    void btnSangriaClick();
    void btnSuprimentoClick();
    void btnCaixaAbreFechaClick();
    void BtnValorCaixaClick();
    void BtnVendasRealizaClick();
    void BtnAtualizarValoresCaixaClick();
    void BtnAtualizarVendasClick();
    void BtnImprimirCaixaClick();
    void CheckBox1Click();

    QComboBox* LbEmpresa = nullptr;
    QComboBox* LbCaixa = nullptr;
    QFrame* pnlAbreCaixa = nullptr;
    QFrame* pnlFechaCaixa = nullptr;
    QPushButton* btnAbreCaixa = nullptr;
    QPushButton* btnFecharCaixa = nullptr;
    QPushButton* btnCaixaAbreFecha = nullptr;
    QPushButton* btnSangria = nullptr;
    QPushButton* btnSuprimento = nullptr;
    QPushButton* BtnValorCaixa = nullptr;
    QPushButton* BtnVendasRealiza = nullptr;
    QPushButton* BtnSair = nullptr;
    QStackedWidget* PageControl = nullptr;
    QWidget* tsValoresCaixa = nullptr;
    QWidget* tsVendasRealizadas = nullptr;
    QTableView* GridValoresCaixa = nullptr;
    // "Cartão", "Cheque", "Dinheiro", "Crédito", "Débito", "Saldo".
    QLineEdit* EdtCartao = nullptr;
    QLineEdit* EdtCheque = nullptr;
    QLineEdit* EdtDinheiro = nullptr;
    QLineEdit* EdtCredito = nullptr;
    QLineEdit* EdtDebito = nullptr;
    QLineEdit* EdtSaldo = nullptr;
    QPushButton* BtnImprimirCaixa = nullptr;
    QPushButton* BtnAtualizarValoresCaixa = nullptr;
    QTableView* GridVendas = nullptr;
    QTableView* GridItensVendas = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BtnAtualizarVendas = nullptr;

protected:
    void AposConfigurar() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void CriarInterface();
    // Everything shown from the logic: choosers, panels, toggle, boxes and grids.
    void Mostrar();
    void MostrarCaixas();
    void MostrarGrades();
    void LbEmpresaChange(int AIndice);
    void LbCaixaClick(int AIndice);

    TFrmCaixaLogica FLogica;
    bool FMostrada = false;
};
