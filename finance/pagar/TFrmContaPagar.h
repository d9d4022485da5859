#pragma once

// " Contas a Pagar - Baixar Pagamento de Fornecedor": the company's open and settled payables
// of one supplier or of all, and the way to enter, edit, settle, reverse and view a title. A
// thin window over TFrmContaPagarLogica; the entry and settlement windows open modally.

#include <memory>

#include "core/TfrmUniversal.h"
#include "finance/pagar/TFrmCtaPagarBaixas.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TFrmContaPagarLogica;

class TFrmContaPagar : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TFrmContaPagar(QWidget* AOwner = nullptr);
    ~TFrmContaPagar() override;

    // The base window's creation, the company, the supplier list, "Todos os Fornecedores"
    // checked and the lists. Shadows the base's (the factory creates the window by its type).
    void FormCreate();

    void AbrirTitulos();
    void btnCarteiraClick();
    void btnHistoricoClick();
    void btnIncluirClick();
    void btnEditarClick();
    void btnBaixarClick();
    void btnEstornarClick();
    void btnVisualizarClick();

    [[nodiscard]] TFrmContaPagarLogica& Logica() const { return *FLogica; }

    QComboBox* cbFornecedor = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* chkTodosFornecedores = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QTableView* GridAbertos = nullptr;
    QTableView* GridBaixados = nullptr;
    QPushButton* btnCarteira = nullptr;
    QPushButton* btnHistorico = nullptr;
    QPushButton* btnIncluir = nullptr;
    QPushButton* btnEditar = nullptr;
    QPushButton* btnBaixar = nullptr;
    QPushButton* btnEstornar = nullptr;
    QPushButton* btnVisualizar = nullptr;
    QPushButton* btnSair = nullptr;

private:
    void AplicarBotoes();
    void TodosAlterado(bool ATodos);
    void FornecedorEscolhido(int AIndice);
    void CodigoDigitado();
    [[nodiscard]] std::optional<int> TituloSelecionado() const;
    void AbrirBaixas(int ACodigo, TFrmCtaPagarBaixas::TModo AModo, int ACaixa);

    std::unique_ptr<TFrmContaPagarLogica> FLogica;
};
