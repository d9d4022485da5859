#pragma once

// "Demonstrativos": the statements window the main window opens in a tab. A top bar with the
// company ("EMPRESA"), "DATA INICIAL", "DATA FINAL" and "Atualizar"; a left bar with "Análise de
// vendas", "D.R.E" and "Sair | Esc."; the analysis page with the five cards of the period and the
// two charts of the last twelve months, and the DRE page with the income statement's two grids,
// "Imprimir" and "Exportar Excel". Its rules live in TFrmDemonstrativosLogica.

#include "core/TfrmUniversal.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QWidget;

class TFrmDemonstrativos : public TfrmUniversal
{
    Q_OBJECT

public:
    // Needs the program's connection (dmConexao).
    explicit TFrmDemonstrativos(QWidget* AOwner = nullptr);

    // The base window's creation, then the company list and the defaults.
    void FormCreate() override;

    [[nodiscard]] TFrmDemonstrativosLogica& Logica() { return FLogica; }

    // Reads the company and the dates into the logic, refreshes and shows the results.
    void AtualizarDemonstrativo(TTipoDemonstrativo ATipo, const QString& AOrigem);
    // Sets both dates and the company on screen and refreshes the analysis.
    void ConfigurarPeriodo(const QDate& AInicio, const QDate& AFim, int AEmpresa);

    void btnAnaliseVendasClick();
    void btnDREClick();
    void btnAtualizarClick();
    void btnImprimirClick();
    void btnExportarExcelClick();
    // "F9 | Títulos sem Conta": the titles without an analytic entry, then the D.R.E again.
    void btnTitulosSemContaClick();

    QComboBox* lbEmpresa = nullptr;
    QDateEdit* DataInicio = nullptr;
    QDateEdit* DataFim = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QPushButton* btnAnaliseVendas = nullptr;
    QPushButton* btnDRE = nullptr;
    QPushButton* btnDFC = nullptr;
    QPushButton* BtnSair = nullptr;
    QStackedWidget* PageControl = nullptr;
    QWidget* tsAnaliseVendas = nullptr;
    QWidget* tsDRE = nullptr;
    // The cards' values: "Vendas Líquidas", "Lucro Bruto", "Média Diária de Vendas",
    // "Clientes Atendidos", "Tickt Médio".
    QLabel* edtVendasLiquidas = nullptr;
    QLabel* edtLucroBruto = nullptr;
    QLabel* edtMediaDiaria = nullptr;
    QLabel* edtClientesAtendidos = nullptr;
    QLabel* edtTicketMedio = nullptr;
    QChartView* g1 = nullptr;
    QChartView* g2 = nullptr;
    QTableWidget* grdDRE = nullptr;
    QTableWidget* grdDRE02 = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnExportarExcel = nullptr;
    // The money on no line and the key to the titles without an entry.
    QLabel* lblSemLinha = nullptr;
    QPushButton* btnTitulosSemConta = nullptr;

protected:
    void AposConfigurar() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void CriarInterface();
    void PreencherEmpresas();
    void MostrarPadroes();
    void LerCampos();
    void AoCarregar(bool ACarregando);
    void MostrarCards();
    void MostrarGraficos();
    void MostrarDRE();

    TFrmDemonstrativosLogica FLogica;
    bool FMostrada = false;
};
