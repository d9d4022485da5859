#pragma once

// "Relatórios de Estoque": one page per stock report with its filters, "Gerar Relatório",
// "Exportar PDF" and "Exportar Excel" on every page, a shared progress bar and "Fechar". While a
// report runs its buttons are disabled and the window refuses to close, since the progress steps
// let it repaint. Its rules live in TfrmFiltrosRelatoriosLogica.

#include <functional>

#include <QList>

#include "catalogue/relatorios/TfrmFiltrosRelatoriosLogica.h"
#include "core/TfrmUniversal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TRelatoriosEstoque;

class TfrmFiltrosRelatorios : public TfrmUniversal
{
    Q_OBJECT

public:
    // Takes the program's connection (dmConexao) when there is one.
    explicit TfrmFiltrosRelatorios(QWidget* AOwner = nullptr);

    // The connection the reports read; the lists are filled when the window is shown with one.
    void DefinirConexao(Connection* AConnection);
    [[nodiscard]] TfrmFiltrosRelatoriosLogica& Logica() { return FLogica; }
    // The fields of every page as they stand.
    [[nodiscard]] TFiltrosRelatorios LerFiltros() const;
    [[nodiscard]] bool EmExecucao() const { return FEmExecucao; }

    // Pages from 1.
    void GerarRelatorio(int APagina);
    void Exportar(int APagina, bool APdf);
    void btnBuscarClick();

    QTabWidget* pgcRelatorios = nullptr;
    QDateEdit* edtDataReferencia = nullptr;
    QComboBox* cbxGrupo1 = nullptr;
    QComboBox* cbxSubGrupo1 = nullptr;
    QComboBox* cbxFornecedor = nullptr;
    QLineEdit* edtLocal1 = nullptr;
    QComboBox* cbxAtivo = nullptr;
    QComboBox* cbxOrdenacao1 = nullptr;
    QDateEdit* edtDataIni2 = nullptr;
    QDateEdit* edtDataFim2 = nullptr;
    QLineEdit* edtProduto2 = nullptr;
    QComboBox* cbxTipo2 = nullptr;
    QComboBox* cbxSubTipo2 = nullptr;
    QLineEdit* edtUsuario2 = nullptr;
    QLineEdit* edtLocal2 = nullptr;
    QComboBox* cbxGrupo3 = nullptr;
    QComboBox* cbxSubGrupo3 = nullptr;
    QCheckBox* chkIncluirZerados = nullptr;
    QComboBox* cbxOrdenacao3 = nullptr;
    QComboBox* cbxGrupo4 = nullptr;
    QComboBox* cbxSubGrupo4 = nullptr;
    QLineEdit* edtLocal4 = nullptr;
    QCheckBox* chkSomenteComEstoque = nullptr;
    QDateEdit* edtDataIni5 = nullptr;
    QDateEdit* edtDataFim5 = nullptr;
    QComboBox* cbxGrupo5 = nullptr;
    QComboBox* cbxTipoAnalise = nullptr;
    QComboBox* cbxGrupo6 = nullptr;
    QComboBox* cbxSubGrupo6 = nullptr;
    QCheckBox* chkIncluirInativos = nullptr;
    QLineEdit* edtDias6 = nullptr;
    QLineEdit* edtProduto7 = nullptr;
    QPushButton* btnBuscar = nullptr;
    QDateEdit* edtDataIni7 = nullptr;
    QDateEdit* edtDataFim7 = nullptr;
    QComboBox* cbxTipo7 = nullptr;
    // btnGerar1..7, btnPDF1..7, btnExcel1..7 by page (index 0 is page 1).
    QList<QPushButton*> btnGerar;
    QList<QPushButton*> btnPDF;
    QList<QPushButton*> btnExcel;
    QPushButton* btnFechar = nullptr;
    QProgressBar* pbProgresso = nullptr;

protected:
    void AposConfigurar() override;
    bool FormCloseQuery() override { return !FEmExecucao; }
    void showEvent(QShowEvent* AEvento) override;

private:
    void CriarPaginas();
    void PreencherListas();
    // After the page's checks, its report on a new report object with the buttons disabled, then
    // ADepois on the same object; a failure (already shown) is logged here.
    void ExecutarPagina(int APagina, const std::function<void(TRelatoriosEstoque&)>& ADepois);
    [[nodiscard]] QString EscolherArquivo(int APagina, bool APdf);

    TfrmFiltrosRelatoriosLogica FLogica;
    bool FEmExecucao = false;
    bool FListasPreenchidas = false;
};
