#pragma once

// The office's list of point-of-sale documents: the company's NFC-e and non-fiscal sales of a
// period, by customer, split by situation into tabs, searched and sorted by a column, with
// cancel, void, print and e-mail. Its statement comes from TFiltroVendasNFCe and its actions from
// TOperacoesNFCe.

#include <memory>

#include "core/TfrmUniversal.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QueryModel;
class TOperacoesNFCe;

class TFrmManutencaoNFCe : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmManutencaoNFCe(QWidget* AOwner = nullptr);
    ~TFrmManutencaoNFCe() override;

    void FormCreate() override;

    QLabel* lblEmpresa = nullptr;
    QComboBox* cbCliente = nullptr;
    QTabBar* TabSet1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableView* DBGridVendas = nullptr;
    QTableView* DBGridItens = nullptr;
    QLabel* lblChave = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnInutilizar = nullptr;
    QPushButton* btnRecuperar = nullptr;
    QPushButton* btnTransmitir = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnEmail = nullptr;
    QPushButton* btnLancarCaixa = nullptr;
    QPushButton* btnSair = nullptr;
    QDateEdit* edtDataInicial = nullptr;
    QDateEdit* edtDataFinal = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QGroupBox* gbLocalizar = nullptr;
    QLineEdit* edtLocalizar = nullptr;

    // Reads the list again with the window's filter.
    void FiltrarVendas();
    [[nodiscard]] const TFiltroNFCe& Filtro() const { return FFiltro; }
    [[nodiscard]] QueryModel& Vendas() const { return *FVendas; }
    // A click on a column title of the list.
    void ClicarTitulo(int AColuna);

    void btnCancelarClick();
    void btnInutilizarClick();
    void btnRecuperarClick();
    void btnTransmitirClick();
    void btnImprimirClick();
    void btnEmailClick();
    // "F9 | Lançar no Caixa": the selected sale's waiting money into the user's open register.
    void btnLancarCaixaClick();

protected:
    void showEvent(QShowEvent* AEvento) override;

private:
    // The current row's sale id; 0 without one.
    [[nodiscard]] int VendaAtual() const;
    void LinhaMudou();
    // False (after telling it) when the user lacks the right.
    [[nodiscard]] bool Permitido(bool APermitido) const;

    TFiltroNFCe FFiltro;
    std::unique_ptr<QueryModel> FVendas;
    std::unique_ptr<QueryModel> FItens;
    std::unique_ptr<TOperacoesNFCe> FOperacoes;
    bool FTipoVendaFiscal = false;
    bool FMostrado = false;
    // The chosen column's title is marked once a title was clicked.
    bool FTituloClicado = false;
};
