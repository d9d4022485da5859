#pragma once

// "Cadastro de Pedido Venda": the tab window of the sales orders. A thin shell over
// TFrmPedidoVendasLogica: the status tabs, the period, the search box filtered per column, the
// grid with its sortable titles and the total line; F2..F7 open the order editor, cancel, refresh
// and print; F8 goes to the search; Esc leaves; Enter moves on as Tab.

#include "core/TfrmUniversal.h"
#include "pos/pedidos/TFrmPedidoVendasLogica.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QWidget;
class TdmConexao;

class TFrmPedidoVendas : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmPedidoVendas(TdmConexao& ADm, QWidget* AOwner = nullptr);
    ~TFrmPedidoVendas() override;

    void FormCreate() override;

    // The window's operations (also its keys and buttons).
    void btnFiltrarClick();
    void BtnNovoClick();
    void BtnAlterarClick();
    void BtnCancelarClick();
    void BtnAtualizarClick();
    void BtnVizualizarClick();
    void BtnImprimirClick();
    void Localizar();
    // A title click on column AColuna.
    void JvDBGrid1TitleClick(int AColuna);

    [[nodiscard]] TFrmPedidoVendasLogica& Logica() { return FLogica; }

    QLineEdit* EditRazaoSocial = nullptr;
    QTabBar* TabSet1 = nullptr;
    QTableWidget* JvDBGrid1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* maskInicio = nullptr;
    QLineEdit* maskFim = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edtLoc = nullptr;
    QWidget* Pnl_BtnNovo = nullptr;
    QPushButton* BtnNovo = nullptr;
    QWidget* Pnl_BtnEditar = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnAtualizar = nullptr;
    QWidget* PnlVizualizar = nullptr;
    QPushButton* BtnVizualizar = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnSair = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // The logic's list, selection, titles and total into the widgets.
    void Mostrar();
    void LerTela();
    void Pesquisar();

    TdmConexao& FDm;
    TFrmPedidoVendasLogica FLogica;
    bool FMostrando = false;
    bool FMostrada = false;
};
