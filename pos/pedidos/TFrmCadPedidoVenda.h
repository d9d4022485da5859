#pragma once

// "Pedido de Venda": the modal window in which a sales order is entered, changed or looked at.
// A thin shell over TFrmCadPedidoVendaLogica: the header's fields and code edits, the product
// search as the user types, the items grid (only the quantity and the discount are typed; the
// arrows save the row, Ctrl+Delete deletes it), the totals, F3 to finalise and Esc to leave.
// The order list opens it through NovoPedido, AlterarPedido or VisualizarPedido.

#include "core/TfrmUniversal.h"
#include "pos/pedidos/TFrmCadPedidoVendaLogica.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;
class TEditCodigoPesquisa;
class TdmConexao;

class TFrmCadPedidoVenda : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmCadPedidoVenda(TdmConexao& ADm, QWidget* AOwner = nullptr);
    ~TFrmCadPedidoVenda() override;

    // The editor on the program's data module, shown modally in AModo for order ACodigo (none
    // for a new order); True when the order was finalised. Needs the right to view the orders.
    static bool Executar(TFrmCadPedidoVendaLogica::TModo AModo, int ACodigo = 0, QWidget* AOwner = nullptr);

    void FormCreate() override;
    // The three opening modes; False (with the window left as it was) when the order is missing.
    void NovoPedido();
    bool AlterarPedido(int ACodigo);
    bool VisualizarPedido(int ACodigo);

    // The window's operations (also its keys and buttons).
    bool GravarCabecalho();
    void PesquisarProduto();
    void AdicionarItem();
    void AtualizarTotais();
    void btnFinalizarClick();
    void btnSairClick();
    void BtnRecalcularClick();

    [[nodiscard]] TFrmCadPedidoVendaLogica& Logica() { return FLogica; }

    QGroupBox* GrupCliente = nullptr;
    QLineEdit* EditPedido = nullptr;
    QDateEdit* DBEdit1 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QDateEdit* DBEdit3 = nullptr;
    TEditCodigoPesquisa* EditCliente = nullptr;
    TEditCodigoPesquisa* EditVendedor = nullptr;
    TEditCodigoPesquisa* EditPagamento = nullptr;
    TEditCodigoPesquisa* EditTabela = nullptr;
    QPushButton* BtnRecalcular = nullptr;
    QGroupBox* DBRadioGroup2 = nullptr;
    QGroupBox* GropItens = nullptr;
    QLineEdit* EdtProduto = nullptr;
    QTableWidget* GridPesqProduto = nullptr;
    QTableWidget* JvDBGrid1 = nullptr;
    QLabel* lbValorBruto = nullptr;
    QLabel* lbTotalDesconto = nullptr;
    QLabel* lbTotalLiquido = nullptr;
    QWidget* PnlFinalizar = nullptr;
    QPushButton* btnFinalizar = nullptr;
    QWidget* PnlSair = nullptr;
    QPushButton* btnSair = nullptr;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // The header's fields into the logic, and back.
    void LerTela();
    void MostrarCabecalho();
    // The items grid and the labels from the logic, the current row kept.
    void MostrarItens();
    void AplicarModo();
    void FocarCampo();
    // Writes the grid row's typed quantity and discount when they changed; False when refused.
    bool SalvarLinha();
    // Up or Down in the items grid: saves the row, then moves.
    void Setas(int AChave);
    void ExcluirLinha();

    TFrmCadPedidoVendaLogica FLogica;
    QList<QRadioButton*> FStatus;
    QList<TFrmCadPedidoVendaLogica::TProdutoPesquisa> FResultados;
    int FLinhaAlterada = -1;
    bool FPreenchendo = false;
    bool FEntrandoItens = false;
};

// The editor while it exists (the order list and the tests reach it here); null otherwise.
[[nodiscard]] TFrmCadPedidoVenda* FrmCadPedidoVenda();
