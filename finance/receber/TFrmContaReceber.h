#pragma once

// "Contas a Receber - Recebimento de Titulos": one customer's (or every customer's) open
// receivables, a customer's settled titles and the products he bought, and the way to enter,
// edit, receive, reverse and view a title. A thin window over TFrmContaReceberLogica; the
// entry and settlement windows open modally. The sale screen opens it modally too.

#include <memory>

#include "core/TfrmUniversal.h"
#include "finance/receber/TFrmCtaReceberBaixas.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TFrmContaReceberLogica;

class TFrmContaReceber : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmContaReceber(QWidget* AOwner = nullptr);
    ~TFrmContaReceber() override;

    // The base window's creation, the company and the customer list; the key stays empty until
    // a customer is chosen. Shadows the base's (the factory creates the window by its type).
    void FormCreate();

    void AbrirTitulos();
    void btnCarteiraClick();
    void btnHistoricoClick();
    void btnProdutosClick();
    void btnIncluirClick();
    void btnEditarClick();
    void btnBaixarClick();
    void btnEstornarClick();
    void btnVisualizarClick();
    // F9: corrects the down payments the notice names (TFrmContaReceberLogica).
    void btnCorrigirEntradasClick();

    [[nodiscard]] TFrmContaReceberLogica& Logica() const { return *FLogica; }

    QComboBox* cbClientes = nullptr;
    QLineEdit* EditCodCliente = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QTableView* GridAbertos = nullptr;
    QTableView* GridBaixados = nullptr;
    QTableView* GridProdutos = nullptr;
    QPushButton* btnCarteira = nullptr;
    QPushButton* btnHistorico = nullptr;
    QPushButton* btnProdutos = nullptr;
    QPushButton* btnIncluir = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnVisualizar = nullptr;
    QPushButton* btnSair = nullptr;
    // The notice of the counter's down payments with no amount received, and its key; hidden
    // when there is none.
    QLabel* lblEntradasSemValorPago = nullptr;
    QPushButton* btnCorrigirEntradas = nullptr;
    QAction* acCorrigirEntradas = nullptr;

private:
    void AplicarBotoes();
    void MostrarEntradasSemValorPago();
    void ClienteEscolhido(int AIndice);
    void CodigoDigitado();
    [[nodiscard]] std::optional<int> TituloSelecionado(bool AQuitados) const;
    void AbrirBaixas(int ACodigo, TFrmCtaReceberBaixas::TModo AModo, int ACaixa);

    std::unique_ptr<TFrmContaReceberLogica> FLogica;
};
